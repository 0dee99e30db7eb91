/*
 * Compares the block SAD functions with a plain model that sums absolute differences sample by
 * sample. Blocks allocates just the source and reference bytes that a mode needs, so reading
 * beyond them can be caught, and its Reference forms the interpolated sample. The tests cover each
 * class's forms through their tables, the largest possible sum, and the 8x8 kernels called
 * directly.
 */
#include "primitives/sad.h"

#include <cstdlib>

#include "tests/primitives/support.h"

namespace opx::Test {
namespace {

// The steps are odd and unequal, so alignment changes from row to row and a mix-up of the two
// shows. Both exceed 17, the widest row read.
constexpr int32_t kSrcStep = 19;
constexpr int32_t kRefStep = 23;

// A block and exactly the reference area that a mode may read.
struct Blocks {
  Blocks(opxSize blockSize, int32_t mode)
      : size(blockSize),
        down(mode / 4 % 2),
        right(mode / 8),
        src((size.height - 1) * kSrcStep + size.width, 1),
        ref((size.height - 1 + down) * kRefStep + size.width + right, 0) {}

  int Reference(const uint8_t* r) const {
    // The four samples are rounded once, together: 0, 1, 0, 0 gives (1 + 2) >> 2 = 0, while
    // averaging rounded averages would give 1.
    if (down && right) return (r[0] + r[1] + r[kRefStep] + r[kRefStep + 1] + 2) >> 2;
    if (down) return (r[0] + r[kRefStep] + 1) >> 1;
    return right ? (r[0] + r[1] + 1) >> 1 : r[0];
  }

  int32_t ModelSad() const {
    int32_t sum = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        sum += std::abs(src.Start()[y * kSrcStep + x] - Reference(ref.Start() + y * kRefStep + x));
      }
    }
    return sum;
  }

  opxSize size;
  int down, right;
  Buffer src, ref;
};

TEST_P(EveryClass, SadsEqualTheirFormulas) {
  const struct {
    opxSadForm* const* forms;
    opxSize size;
    bool halfSample;
  } families[] = {{opxiSad4x8_8u_forms, {4, 8}, false},
                  {opxiSad8x16_8u_forms, {8, 16}, false},
                  {opxiSad8x4_8u_forms, {8, 4}, false},
                  {opxiSadHalf16x8_8u_forms, {16, 8}, true},
                  {opxiSadHalf16x16_8u_forms, {16, 16}, true}};
  // A sum of absolute differences can't be negative, so -1 proves that a rejected call wrote no
  // result.
  constexpr int32_t kUntouched = -1;
  for (const auto& [forms, size, halfSample] : families) {
    for (int32_t mode = -1; mode <= 16; ++mode) {
      // Only the half-sample families judge the mode; the others accept any value and compare
      // whole samples.
      const bool rejected = halfSample && (mode < 0 || mode > 15);
      const Blocks blocks(size, halfSample && !rejected ? mode : 0);
      const uint8_t *src = blocks.src.Start(), *ref = blocks.ref.Start();
      int32_t sad = kUntouched;
      EXPECT_EQ(forms[GetParam()](src, kSrcStep, ref, kRefStep, &sad, mode), rejected ? OPX_E_BAD_SAD_MODE : OPX_OK);
      EXPECT_EQ(sad, rejected ? kUntouched : blocks.ModelSad()) << size.width << "x" << size.height << ", " << mode;
      EXPECT_EQ(forms[GetParam()](src, kSrcStep, ref, kRefStep, nullptr, mode), OPX_E_NULL_POINTER);
    }
  }
}

TEST_P(EveryClass, TheLargestSadFits) {
  // With steps of 0 every row reads the same bytes. Black has 17 because interpolating to the
  // right reads one more, and the sum is 16 * 16 * 255.
  const Bytes white(16, 255), black(17, 0);
  int32_t sad = 0;
  opxiSadHalf16x16_8u_forms[GetParam()](white.data(), 0, black.data(), 0, &sad, OPX_SAD_HALF_BOTH);
  EXPECT_EQ(sad, 65280);
}

TEST(Sad, The8x8KernelsEqualTheirFormulas) {
  for (const auto& [kernel, mode] : {std::pair{&opxSad8x8_8u_sse2, OPX_SAD_WHOLE},
                                     {opxSadHalfDown8x8_8u_sse2, OPX_SAD_HALF_DOWN},
                                     {opxSadHalfRight8x8_8u_sse2, OPX_SAD_HALF_RIGHT},
                                     {opxSadHalfBoth8x8_8u_sse2, OPX_SAD_HALF_BOTH}}) {
    const Blocks blocks({8, 8}, mode);
    int32_t sad = 0;
    kernel(blocks.src.Start(), kSrcStep, blocks.ref.Start(), kRefStep, &sad);
    EXPECT_EQ(sad, blocks.ModelSad()) << mode;
  }
}

}  // namespace
}  // namespace opx::Test
