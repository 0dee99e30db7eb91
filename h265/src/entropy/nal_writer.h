// Writes the NAL units of one access unit in the byte-stream format of H.265 Annex B.
#pragma once

#include <cstdint>
#include <span>

namespace H265Enc {

// H.265 Table 7-1.
enum class NalUnitType : uint8_t {
  kTrailR = 1,
  kRadlN = 6,
  kRadlR = 7,
  kIdrWRadl = 19,
  kVps = 32,
  kSps = 33,
  kPps = 34,
};

// The size of a payload with its emulation-prevention bytes.
uint64_t EscapedSize(std::span<const uint8_t> payload);

// What does not fit is counted but not written, so that rate control learns the size of a frame that is too large.
class NalWriter {
 public:
  explicit NalWriter(std::span<uint8_t> space) : space_(space) {}

  // `rbsp` ends in a byte that is not 0. Parameter sets and the first unit get the four-byte start code.
  void PutNalUnit(NalUnitType type, std::span<const uint8_t> rbsp);
  // trailing_zero_8bits
  void PutZeroBytes(uint64_t count);
  // Forgets all behind an earlier `Size`.
  void Rewind(uint64_t size) { size_ = size; }

  uint64_t Size() const { return size_; }
  uint64_t Capacity() const { return space_.size(); }
  bool Fits() const { return size_ <= Capacity(); }

 private:
  void PutByte(uint8_t byte) {
    if (size_ < Capacity()) space_[static_cast<size_t>(size_)] = byte;
    ++size_;
  }

  std::span<uint8_t> space_;
  uint64_t size_ = 0;
};

}  // namespace H265Enc
