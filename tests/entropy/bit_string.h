// Bits as text, for expectations that can be read against the syntax tables of H.265.
#pragma once

#include <bitset>
#include <string>

#include "h265/src/entropy/bitstream.h"

namespace H265Enc {

inline std::string BitsOf(const H265Bitstream& writer) {
  std::string bits;
  for (const uint8_t byte : writer.Bytes()) bits += std::bitset<8>(byte).to_string();
  return bits;
}

// Drops the spaces, and fills the last byte with zeros.
inline std::string Aligned(std::string bits) {
  std::erase(bits, ' ');
  return bits.append((8 - bits.size() % 8) % 8, '0');
}

}  // namespace H265Enc
