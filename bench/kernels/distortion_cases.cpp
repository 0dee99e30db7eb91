// The distortion slots, on blocks that lie as the motion search finds them.
#include "bench/kernels/cases.h"

namespace H265Enc::Bench {
namespace {

// 2080 is a multiple of 32 but not of 64, so successive rows of an aligned buffer alternate
// between offsets 0 and 32 from a 64-byte boundary.
constexpr int kPitch = 1920 + 2 * 80;
constexpr int kRows = 64;

void AddCases(Cases& cases) {
  const uint8_t* source = cases.Buffer<uint8_t>(kRows * kPitch, 0, 255);
  // Starts 3 bytes past a 64-byte boundary, so that kernels load from unaligned addresses.
  const uint8_t* reference = cases.Buffer<uint8_t>(kRows * kPitch, 0, 255) + 3;
  const uint8_t* prediction = cases.Buffer<uint8_t>(kRows * kSadFixedPitch, 0, 255);
  int* sums = cases.Buffer<int>(2, 0, 0);

  // Passes one pitch only: the prediction's is `kSadFixedPitch`, which its buffer is laid out for.
  const auto fixed = [=](auto kernel) { kernel(source, prediction, kPitch); };
  const auto pitched = [=](auto kernel) { kernel(reference, source, kPitch, kPitch); };
#define ZVX_ADD_SAD_CASES(w, h)                  \
  cases.Add(ZVX_SLOT(SadFixed##w##x##h), fixed); \
  cases.Add(ZVX_SLOT(SadPitched##w##x##h), pitched);
  ZVX_FOR_EACH_BLOCK_SIZE(ZVX_ADD_SAD_CASES)

  const auto single = [=](auto kernel) { kernel(source, kPitch, prediction, kSadFixedPitch); };
  // `sums` has room for two results. The lambda copies the pointers, and `cases` owns the memory
  // behind them.
  const auto pair = [=](auto kernel) { kernel(source, kPitch, prediction, kSadFixedPitch, sums); };
  cases.Add(ZVX_SLOT(Satd4x4), single);
  cases.Add(ZVX_SLOT(Satd8x8), single);
  cases.Add(ZVX_SLOT(Satd4x4Pair), pair);
  cases.Add(ZVX_SLOT(Satd8x8Pair), pair);
}

const Family kFamily("distortion", AddCases);

}  // namespace
}  // namespace H265Enc::Bench
