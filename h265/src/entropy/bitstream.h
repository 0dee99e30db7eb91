// The writer of one RBSP or substream: plain bits and Exp-Golomb codes (H.265 clause 9.2), and the CABAC engine
// (clause 9.3.4.3) with its context states. The buffer grows as needed and keeps its capacity across `Reset`.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "h265/src/entropy/cabac_contexts.h"

namespace H265Enc {

class H265Bitstream {
 public:
  void Reset();

  // All that was written; the unwritten bits of the last byte are 0.
  std::span<const uint8_t> Bytes() const { return bytes_; }

  void PutBit(bool bit);
  void PutBits(uint32_t value, int count);
  void PutUe(uint32_t value);
  void PutSe(int value);
  void ByteAlign() { bitPosition_ = 0; }
  // A 1 and then zeros up to the byte boundary: rbsp_trailing_bits() and byte_alignment().
  void PutTrailingBits();
  // At a byte boundary.
  void PutBytes(std::span<const uint8_t> bytes);

  // Begins arithmetic coding at the next byte boundary.
  void StartCabac();
  void EncodeBin(int context, int bin);
  void EncodeBypass(int bin) { EncodeBypassBins(bin, 1); }
  // The `count` low bits of `value`, up to 32, the highest first.
  void EncodeBypassBins(uint32_t value, int count);
  // After a terminate bin of 1. The last bit written is the 1 that ends the slice segment or the substream.
  void FinishCabac();

  void LoadWppContexts(const CabacContexts& saved) { contexts = saved; }
  void SaveWppContexts(CabacContexts& saved) const { saved = contexts; }

  CabacContexts contexts{};

 private:
  static constexpr int kLowBits = 10;
  static const uint8_t kLpsRanges[64][4];

  void ShiftOut(int count) {
    queuedBits_ += count;
    if (queuedBits_ >= 8) EmitQueuedBytes();
  }
  void EmitQueuedBytes();

  std::vector<uint8_t> bytes_;
  int bitPosition_ = 0;  // bits used of the last byte, 0 at a byte boundary

  uint64_t low_ = 0;  // the low register, and above it the queued bits and a carry into `bytes_`
  uint32_t range_ = 0;
  int queuedBits_ = 0;
};

inline void H265Bitstream::EncodeBin(int context, int bin) {
  const auto state = static_cast<unsigned>(contexts[context]);
  contexts[context] = NextState(contexts[context], bin);
  const uint32_t lpsRange = kLpsRanges[state & 63][(range_ >> 6) & 3];
  range_ -= lpsRange;
  if (static_cast<unsigned>(bin) != state >> kMpsShift) {
    low_ += range_;
    range_ = lpsRange;
  }
  const int shift = 9 - std::bit_width(range_);
  low_ <<= shift;
  range_ <<= shift;
  ShiftOut(shift);
}

inline void H265Bitstream::EncodeBypassBins(uint32_t value, int count) {
  low_ = (low_ << count) + range_ * (value & ((uint64_t{1} << count) - 1));
  ShiftOut(count);
}

}  // namespace H265Enc
