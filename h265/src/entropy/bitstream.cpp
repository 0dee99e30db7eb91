/*
 * Collects bits into bytes, either directly or through the arithmetic coder. StartCabac aligns and
 * sets the registers, each bin shifts bits into `low_`, EmitQueuedBytes moves whole bytes out, and
 * FinishCabac flushes the rest. Contexts are set separately by the caller.
 */
#include "h265/src/entropy/bitstream.h"

namespace H265Enc {

// H.265 table 9-52.
const uint8_t H265Bitstream::kLpsRanges[64][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205}, {116, 142, 169, 195},
    {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166}, {95, 116, 137, 158},  {90, 110, 130, 150},
    {85, 104, 123, 142},  {81, 99, 117, 135},   {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},
    {66, 80, 95, 110},    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},     {41, 50, 59, 69},
    {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},     {33, 41, 48, 56},     {32, 39, 46, 53},
    {30, 37, 43, 50},     {29, 35, 41, 48},     {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},
    {23, 28, 33, 39},     {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},     {14, 18, 21, 24},
    {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},     {12, 14, 17, 20},     {11, 14, 16, 19},
    {11, 13, 15, 18},     {10, 12, 15, 17},     {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},
    {8, 10, 12, 14},      {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2}};

void H265Bitstream::Reset() {
  bytes_.clear();
  bitPosition_ = 0;
}

void H265Bitstream::PutBit(bool bit) {
  if (bitPosition_ == 0) bytes_.push_back(0);
  bytes_.back() |= bit << (7 - bitPosition_);
  bitPosition_ = (bitPosition_ + 1) % 8;
}

void H265Bitstream::PutBits(uint32_t value, int count) {
  while (count-- > 0) PutBit((value >> count) & 1);
}

// Writes value + 1 after one zero fewer than it has bits: 4 becomes 5, binary 101, and is sent as
// 00101. The value must be below the uint32_t maximum, or the sum wraps.
void H265Bitstream::PutUe(uint32_t value) {
  const int length = std::bit_width(value + 1);
  PutBits(0, length - 1);
  PutBits(value + 1, length);
}

// Positive values take the odd codes and the others the even ones: 1, -1, 2 become 1, 2, 3.
void H265Bitstream::PutSe(int value) { PutUe(value > 0 ? 2 * value - 1 : -2 * value); }

void H265Bitstream::PutTrailingBits() {
  PutBit(true);
  ByteAlign();
}

void H265Bitstream::PutBytes(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void H265Bitstream::StartCabac() {
  while (bitPosition_ != 0) PutBit(true);
  low_ = 0;
  range_ = 510;
  queuedBits_ = -1;  // the first bit is always 0 and is not written
}

// Leaves at most 7 bits queued, so even 32 more bypass bins keep `low_` within 10 + 7 + 32 bits
// and a carry.
void H265Bitstream::EmitQueuedBytes() {
  for (; queuedBits_ >= 8; queuedBits_ -= 8) {
    const int rest = kLowBits + queuedBits_ - 8;
    const uint64_t byteAndCarry = low_ >> rest;
    low_ -= byteAndCarry << rest;
    // The code's value stays below 1, so a carry ends inside this substream.
    if (byteAndCarry > 0xFF) {
      // Bytes of 0xFF wrap to 0 and pass the carry on. After 12 FF, a value of 0x134 gives 13 00
      // 34.
      for (auto byte = bytes_.rbegin(); ++*byte == 0;) ++byte;
    }
    bytes_.push_back(static_cast<uint8_t>(byteAndCarry));
  }
}

void H265Bitstream::FinishCabac() {
  constexpr int kFlushedBits = 3;
  constexpr int kDroppedBits = kLowBits - kFlushedBits;
  bitPosition_ = (queuedBits_ + kFlushedBits) % 8;
  // Pads the flushed bits with zeros to a full byte. With 2 bits queued, 5 bits of the last byte
  // are used and the shift is 3 + 3 = 6, which brings the queue to exactly 8.
  const int shift = kFlushedBits + (8 - bitPosition_) % 8;
  low_ = ((low_ >> kDroppedBits) | 1) << (kDroppedBits + shift);
  ShiftOut(shift);
}

}  // namespace H265Enc
