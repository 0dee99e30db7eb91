// The interpolation and output slots, on square blocks that lie as motion compensation has them.
#include "bench/kernels/cases.h"

namespace H265Enc::Bench {
namespace {

constexpr int kPitch = 1920 + 2 * 80;
constexpr int kFirstPassPitch = 80;
constexpr int kBlockPitch = 64;
// Enough for the tallest first pass: 64 rows and the 7 more that an 8-tap filter needs make 71.
constexpr int kRows = 72;

void AddSize(Cases& cases, int size) {
  const std::string variant = std::to_string(size);
  const uint8_t* reference = cases.Buffer<uint8_t>(kRows * kPitch, 0, 255) + 5;
  // 16320 is 255 * 64, the largest 8-bit sample after a filter whose taps add up to 64 and no
  // shift.
  int16_t* firstPass = cases.Buffer<int16_t>(kRows * kFirstPassPitch, 0, 16320);
  int16_t* block = cases.Buffer<int16_t>(kRows * kBlockPitch, 0, 16320);
  const int16_t* other = cases.Buffer<int16_t>(kRows * kBlockPitch, 0, 16320);
  uint8_t* prediction = cases.Buffer<uint8_t>(kRows * kBlockPitch, 0, 0);

  // `planeKind` is empty for luma and holds one value for chroma, whose kernel takes one argument
  // more.
  const auto horizontal = [=](int height, auto... planeKind) {
    return [=](auto kernel) {
      kernel(reference, kPitch, firstPass, kFirstPassPitch, 1, size, height, 0, 0, planeKind...);
    };
  };
  const auto vertical = [=](int height) {
    // The offset 32 is half of 1 << 6, so this single pass takes out its gain of 64 with rounding.
    return [=](auto kernel) { kernel(reference, kPitch, block, kBlockPitch, 1, size, height, 6, 32); };
  };
  const auto second = [=](int height) {
    // Two passes have a gain of 64 * 64 = 1 << 12, and 2048 is half of that.
    return [=](auto kernel) { kernel(firstPass, kFirstPassPitch, block, kBlockPitch, 1, size, height, 12, 2048); };
  };
  // The pack goes between source and destination: empty for a plain write, or the pointer and
  // pitch of a second input to average with.
  const auto output = [=](auto... averagedWith) {
    return [=](auto kernel) { kernel(block, kBlockPitch, averagedWith..., prediction, kBlockPitch, size, size); };
  };
  cases.Add(ZVX_SLOT(InterpLumaHor8to16), variant, horizontal(size + kLumaTapCount - 1));
  // Interleaved 4:2:0 chroma has as many values in a row as luma but half the rows. For size 8
  // that is 4 + 3 = 7 rows, the 3 being for the second pass.
  cases.Add(ZVX_SLOT(InterpChromaHor8to16), variant,
            horizontal(size / 2 + kChromaTapCount - 1, PlaneKind::kInterleaved));
  cases.Add(ZVX_SLOT(InterpLumaVer8to16), variant, vertical(size));
  cases.Add(ZVX_SLOT(InterpChromaVer8to16), variant, vertical(size / 2));
  cases.Add(ZVX_SLOT(InterpLumaVer16to16), variant, second(size));
  cases.Add(ZVX_SLOT(InterpChromaVer16to16), variant, second(size / 2));
  cases.Add(ZVX_SLOT(PredWriteClip8u), variant, output());
  cases.Add(ZVX_SLOT(PredAvgPix8u), variant, output(reference, kPitch));
  cases.Add(ZVX_SLOT(PredAvg8u), variant, output(other, kBlockPitch));
}

const Family kFamily("inter", [](Cases& cases) {
  for (int size : {8, 16, 32, 64}) AddSize(cases, size);
});

}  // namespace
}  // namespace H265Enc::Bench
