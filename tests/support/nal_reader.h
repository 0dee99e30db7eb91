// The byte stream format (H.265 B.2) and the bits of one NAL unit (7.3.1, 9.2). Throws Fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/fault.h"

// Keeps a copy of the unit without its escape bytes, and a position in bits that starts at the
// highest bit of the first byte. Every read goes through Flag, which checks the end.
class NalReader {
 public:
  explicit NalReader(std::span<const uint8_t> unit) {
    constexpr uint8_t kEscape = 3;
    int zeros = 0;
    for (const uint8_t byte : unit) {
      // After two zeros, a byte below 3 could pass for part of a start code, so 00 00 01 must be
      // written as 00 00 03 01. The 3 is dropped and ends the run of zeros.
      Require(zeros < 2 || byte >= kEscape, "a NAL unit lacks an emulation prevention byte");
      if (zeros < 2 || byte != kEscape) bytes_.push_back(byte);
      zeros = byte == 0 ? zeros + 1 : 0;
    }
  }

  bool Flag() {
    Require(position_ / 8 < bytes_.size(), "a header is longer than its NAL unit");
    const size_t bit = position_++;
    return bytes_[bit / 8] << bit % 8 & 0x80;
  }
  int Bits(int count) {
    int value = 0;
    while (count-- > 0) value = 2 * value + Flag();
    return value;
  }
  int Ue() {
    // Keeps the largest result, 2^31 - 2, within int.
    constexpr int kLongestPrefix = 30;
    int prefix = 0;
    while (!Flag()) Require(++prefix <= kLongestPrefix, "an Exp-Golomb code is too long");
    // The bits 00101 have two leading zeros, and so give 3 + 1 = 4.
    return (1 << prefix) - 1 + Bits(prefix);
  }
  int Se() {
    const int code = Ue();
    // Codes 1, 2, 3 and 4 stand for 1, -1, 2 and -2.
    return code % 2 ? code / 2 + 1 : -code / 2;
  }

  // Unchecked by itself; the next Flag throws if this went past the end.
  void Skip(int bits) { position_ += bits; }
  void SkipUe(int count = 1) {
    while (count-- > 0) Ue();
  }
  void RequireZero(const char* name, int bits = 1) { Require(Bits(bits) == 0, name, " is not 0"); }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// Without their start codes and the zero bytes between them.
inline std::vector<std::span<const uint8_t>> SplitNalUnits(std::span<const uint8_t> accessUnit) {
  constexpr uint8_t kLongStartCode[] = {0, 0, 0, 1};
  const auto startCode = std::span(kLongStartCode).subspan(1);
  Require(accessUnit.size() > sizeof kLongStartCode &&
              std::ranges::equal(accessUnit.first(sizeof kLongStartCode), kLongStartCode),
          "an access unit does not begin with the long start code");
  std::vector<std::span<const uint8_t>> units;
  for (auto rest = accessUnit.subspan(sizeof kLongStartCode); !rest.empty();) {
    const auto next = std::search(rest.begin(), rest.end(), startCode.begin(), startCode.end());
    auto end = next;
    while (end != rest.begin() && end[-1] == 0) --end;
    units.emplace_back(rest.begin(), end);
    rest = {next == rest.end() ? next : next + std::ssize(startCode), rest.end()};
  }
  return units;
}
