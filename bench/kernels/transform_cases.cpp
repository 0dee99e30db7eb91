// The transform and quantisation slots, with the arguments of an 8-bit picture at QP 28.
#include <bit>

#include "bench/kernels/cases.h"

namespace H265Enc::Bench {
namespace {

constexpr int kPitch = 1920 + 2 * 80;
constexpr int kMaxSize = 32;
constexpr int kMaxCount = kMaxSize * kMaxSize;
constexpr int kBitDepth = 8;

void AddTransformCases(Cases& cases) {
  // The range of the difference between two 8-bit samples.
  const int16_t* input = cases.Buffer<int16_t>(kMaxCount, -255, 255);
  int16_t* output = cases.Buffer<int16_t>(kMaxCount, 0, 0);
  uint8_t* picture = cases.Buffer<uint8_t>(kMaxSize * kPitch, 0, 255);

  const auto forward = [=](auto kernel) { kernel(input, output, kBitDepth); };
  // The same slot takes either destination: with `true` it adds to 8-bit samples in the picture,
  // with `false` it writes a 16-bit residual.
  const auto add = [=](auto kernel) { kernel(picture, input, kPitch, true, kBitDepth); };
  // The residual is packed, so its pitch is the block size.
  const auto residual = [=](int size) { return [=](auto kernel) { kernel(output, input, size, false, kBitDepth); }; };
  cases.Add(ZVX_SLOT(FwdDst4x4), forward);
  cases.Add(ZVX_SLOT(FwdDct4x4), forward);
  cases.Add(ZVX_SLOT(FwdDct8x8), forward);
  cases.Add(ZVX_SLOT(FwdDct16x16), forward);
  cases.Add(ZVX_SLOT(FwdDct32x32), forward);
  // Luma is added to its prediction; chroma, which has neither the DST nor the largest size, takes the residual.
  cases.Add(ZVX_SLOT(InvDst4x4), "add", add);
  cases.Add(ZVX_SLOT(InvDct4x4), "add", add);
  cases.Add(ZVX_SLOT(InvDct4x4), "residual", residual(4));
  cases.Add(ZVX_SLOT(InvDct8x8), "add", add);
  cases.Add(ZVX_SLOT(InvDct8x8), "residual", residual(8));
  cases.Add(ZVX_SLOT(InvDct16x16), "add", add);
  cases.Add(ZVX_SLOT(InvDct16x16), "residual", residual(16));
  cases.Add(ZVX_SLOT(InvDct32x32), "add", add);
}

void AddCases(Cases& cases) {
  AddTransformCases(cases);
  const int16_t* coeffs = cases.Buffer<int16_t>(kMaxCount, -2000, 2000);
  int16_t* levels = cases.Buffer<int16_t>(kMaxCount, 0, 0);
  int32_t* remainders = cases.Buffer<int32_t>(kMaxCount, 0, 0);
  // Unsigned, since `std::countr_zero` accepts no signed type.
  for (const unsigned size : {4, 8, 32}) {
    // At QP 28 the scale is entry 28 % 6 = 4 of the HEVC table, 16384. The shift is 14 + 28 / 6 +
    // (15 - 8 - log2 of the size), which is 25 less that log2: 23 for size 4, 22 for 8 and 20 for
    // 32. The offset is 85 / 512 of one level, about a sixth, at every size; for size 4 it is 85
    // << 14. The largest product, 2000 * 16384, plus the offset stays within 32 bits.
    const int count = size * size, scale = 16384, shift = 25 - std::countr_zero(size), offset = 85 << (shift - 9);
    cases.Add(ZVX_SLOT(QuantFwd), std::to_string(count),
              [=](auto kernel) { kernel(coeffs, levels, count, scale, offset, shift); });
    // Takes the same arguments and also a 32-bit output for each coefficient.
    cases.Add(ZVX_SLOT(QuantFwdDelta), std::to_string(count),
              [=](auto kernel) { kernel(coeffs, levels, remainders, count, scale, offset, shift); });
  }
}

const Family kFamily("transform", AddCases);

}  // namespace
}  // namespace H265Enc::Bench
