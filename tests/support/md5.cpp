/*
 * Pads a copy of the input to whole 64-byte blocks, runs them in order through Transform, which
 * folds each into four state words, and prints those words as 32 digits. The state carries over
 * from block to block, so the order matters.
 */
#include "tests/support/md5.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Block = std::array<uint32_t, 16>;

// The shift of each of the 64 steps, four per round, as RFC 1321 lists them.
constexpr std::array<std::array<int, 4>, 4> kShifts = {
    {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}};

// T[i] = floor(2^32 x |sin(i + 1)|).
std::array<uint32_t, 64> SineTable() {
  std::array<uint32_t, 64> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    // The sine takes radians. Its magnitude stays below 1, so the scaled value fits in 32 bits.
    table[i] = static_cast<uint32_t>(std::floor(std::ldexp(std::fabs(std::sin(static_cast<double>(i + 1))), 32)));
  }
  return table;
}

void Transform(std::array<uint32_t, 4>& state, const Block& x) {
  static const std::array<uint32_t, 64> kSine = SineTable();
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f = 0;
    int k = 0;
    switch (round) {
      case 0: f = (b & c) | (~b & d), k = i; break;
      case 1: f = (b & d) | (c & ~d), k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d, k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d), k = (7 * i) % 16; break;
    }
    const uint32_t rotated = std::rotl(a + f + kSine[i] + x[k], kShifts[round][i % 4]);
    // The order matters: each word is handed on before it is overwritten, and `b` still holds its
    // old value when the rotated sum is added.
    a = d, d = c, c = b, b += rotated;
  }
  state[0] += a, state[1] += b, state[2] += c, state[3] += d;
}

}  // namespace

std::string Md5Hex(std::span<const uint8_t> bytes) {
  // The message, a 1 bit, zeros up to 56 bytes modulo 64, and the length in bits, little-endian.
  std::vector<uint8_t> message(bytes.begin(), bytes.end());
  // Three bytes get this one and 52 zeros, filling one block with the length. A message of 56
  // bytes has no room left for the length and grows to 128.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  const uint64_t bits = uint64_t{bytes.size()} * 8;
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<uint8_t>(bits >> (8 * i)));

  std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (size_t offset = 0; offset < message.size(); offset += 64) {
    Block block{};
    for (size_t i = 0; i < block.size(); ++i) {
      // From the last byte down, so the first ends up lowest: 01 02 03 04 becomes 0x04030201.
      for (int j = 3; j >= 0; --j) block[i] = block[i] << 8 | message[offset + 4 * i + j];
    }
    Transform(state, block);
  }

  std::string hex;
  for (const uint32_t word : state) {
    // Lowest byte first again, so 0x67452301 would print as 01234567.
    for (int i = 0; i < 4; ++i) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", (word >> (8 * i)) & 0xff);
      hex += digits;
    }
  }
  return hex;
}
