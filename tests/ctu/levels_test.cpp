// The choice of a block's levels, and the estimate of their bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/residual/sign_hiding.h"
#include "h265/src/ctu/residual/tu_coder.h"
#include "h265/src/entropy/bitstream.h"
#include "h265/src/entropy/rate_estimator.h"
#include "h265/src/entropy/residual_syntax.h"
#include "h265/src/params/encoder_params.h"
#include "tests/ctu/level_models.h"
#include "tests/ctu/scene.h"

namespace H265Enc {
namespace {

// Holds each random block twice: block_ for the models, and coefs_, levels_ and tu_ for the
// encoder's functions. The fixed seed makes each test draw the same blocks on every run. DrawBlock
// leaves levels_ stale, so a quantiser has to run before Result is read.
class BlockLevels : public testing::Test {
 protected:
  BlockLevels() { InitKernelTable(); }

  int Below(int limit) { return static_cast<int>(random_() % limit); }
  // The added half keeps the value strictly between 0 and 1, so its logarithm is finite and below
  // zero.
  double Fraction() { return (Below(1 << 20) + 0.5) / (1 << 20); }

  // From nearly empty to saturated, fading towards the high frequencies, and with quiet groups in between.
  void DrawBlock() {
    block_.log2Size = 2 + Below(4);
    block_.chroma = block_.log2Size < 5 && Below(3) == 0;
    // Scans other than the diagonal are drawn just for luma up to 8x8 and chroma 4x4.
    block_.scanKind = ScanKind(block_.log2Size <= (block_.chroma ? 2 : 3) ? Below(kScanKindCount) : 0);
    block_.qp = Below(kMaxQp + 1);
    const int size = 1 << block_.log2Size;
    // The quantiser step in units of coefficients: at QP 4 a 4x4 block has shift 19 and scale
    // 16384, so 2^19 / 16384 = 32.
    const double step = std::ldexp(1.0, block_.Shift()) / block_.Scale();
    const double strength = step * std::array{0.2, 0.4, 0.7, 1.5, 4.0, 60.0}[Below(6)], fade = 6 * Fraction() / size;
    const auto quietGroups = random_();
    block_.coefs.clear();
    for (int i = 0; i < size * size; ++i) {
      const int x = i % size, y = i / size;
      // The bit number reaches 7 + 7 * 3 = 28 at most, within the 32 random bits; some groups
      // share a bit.
      const bool quiet = quietGroups >> (x / 4 + y / 4 * 3) & 1;
      // The logarithm gives exponentially distributed magnitudes, many small and a few large; the
      // sign is drawn separately below.
      const double value = strength * std::log(Fraction()) / (1 + fade * (x + y)) / (quiet ? 3 : 1);
      block_.coefs.push_back(static_cast<int16_t>(std::clamp(Below(2) ? value : -value, -32768.0, 32767.0)));
    }
    std::ranges::copy(block_.coefs, coefs_);
    tu_ = {levels_, block_.log2Size, block_.chroma, block_.scanKind};
  }

  void QuantizePlainly() {
    const int shift = block_.Shift();
    // 171 / 512 rounds up from about a third of a step. The remainders are kept because
    // SignDataHiding takes them as input.
    Kernels().QuantFwdDelta(coefs_, levels_, remainders_, tu_.Area(), block_.Scale(), 171 << (shift - 9), shift);
    tu_.FindCodedGroups();
  }

  Levels Result() const { return {levels_, levels_ + tu_.Area()}; }

  // Searches the levels again on a copy, so the flags that the tested function left in tu_ are
  // compared and not overwritten.
  bool CodedGroupsAreRight() const {
    TuLevels fresh = tu_;
    fresh.FindCodedGroups();
    return fresh.codedGroups == tu_.codedGroups;
  }

  std::mt19937 random_{1};
  CoefBlock block_;
  TuLevels tu_;
  alignas(64) int16_t coefs_[kMaxTuArea];
  alignas(64) int16_t levels_[kMaxTuArea];
  alignas(64) int32_t remainders_[kMaxTuArea];
};

TEST_F(BlockLevels, RdoqEqualsItsModelInAllFourVariants) {
  for (int round = 0; round < 3000; ++round) {
    DrawBlock();
    CabacContexts contexts;
    // Dividing by 1, 2 or 3 in turn limits the state to 62, 31 or 20, so two rounds in three stay
    // with less skewed probabilities.
    for (ContextState& state : contexts) state = ContextState(Below(63) / (1 + round % 3) | Below(2) << kMpsShift);
    // Doubles every three QP, as is usual for H.265, then varies by a random factor between 0.2
    // and 2.2.
    const double lambda = std::exp2((block_.qp - 12) / 3.0) / kOneBit * (0.2 + 2 * Fraction());
    for (int variant = 0; variant < 4; ++variant) {
      const RdoqSettings settings{.lambda = lambda, .decideGroups = variant >= 2, .signHiding = variant % 2 == 1};
      RdoQuantize(coefs_, tu_, QuantStep(block_.qp), contexts, settings);
      ASSERT_EQ(Result(), ModelRdoq(block_, contexts, settings)) << "round " << round << ", variant " << variant;
      ASSERT_TRUE(CodedGroupsAreRight()) << round;
      ASSERT_TRUE(!settings.signHiding || HiddenSignsAreRight(block_, Result())) << round;
    }
  }
}

TEST_F(BlockLevels, SignHidingEqualsItsModel) {
  int changedBlocks = 0;
  for (int round = 0; round < 3000; ++round) {
    DrawBlock();
    QuantizePlainly();
    if (!tu_.IsCoded()) continue;
    // A copy is needed, because SignDataHiding changes the levels in place.
    const Levels plain = Result();
    SignDataHiding(tu_, coefs_, remainders_);
    ASSERT_EQ(Result(), ModelSignHiding(block_, plain)) << round;
    ASSERT_TRUE(CodedGroupsAreRight() && HiddenSignsAreRight(block_, Result())) << round;
    changedBlocks += Result() != plain;
  }
  // Guards against a test that passes because hardly any block needed a repair.
  EXPECT_GT(changedBlocks, 1000);
}

TEST_F(BlockLevels, TheEstimateFollowsTheBitsThatAreWritten) {
  for (int round = 0; round < 8; ++round) {
    H265PPS pps;
    pps.sign_data_hiding_enabled_flag = round % 2;
    H265Bitstream writer;
    writer.StartCabac();
    InitCabacContexts(writer.contexts, round % 3, 6 * round);
    H265RateEstimator estimator;
    // Both coders start from equal contexts and code the same blocks, so their contexts must still
    // agree at the end.
    estimator.contexts = writer.contexts;
    double estimate = 0;
    for (int blocks = 0; blocks < 200; ++blocks) {
      DrawBlock();
      QuantizePlainly();
      CodeResidual(writer, tu_, pps);
      CodeResidual(estimator, tu_, pps);
      estimate += estimator.TakeBits() / double{kOneBit};
    }
    EXPECT_TRUE(estimator.contexts == writer.contexts);
    // Compares the sum over 200 blocks, as a ratio with a tolerance of half a percent, since
    // fractional estimates match whole bytes only in the long run.
    EXPECT_NEAR(estimate / (8.0 * static_cast<double>(writer.Bytes().size())), 1, 0.005) << round;
  }
}

// Without RDOQ, a level is rounded up from a third of a step below it in I slices and from a sixth in the others:
// (|coefficient| x scale + (171 or 85 << (shift - 9))) >> shift.
TEST(PlainQuantiser, RoundsByTheSliceType) {
  constexpr int kLog2Size = 5, kSize = 1 << kLog2Size;
  for (const SliceType type : {SliceType::kI, SliceType::kP}) {
    const int rounding = type == SliceType::kI ? 171 : 85;
    int decisive = 0;  // levels that a rounding of one 512th more or less would change
    for (const int qp : {4, 22, 37}) {
      // With RDOQ and sign hiding off, nothing alters the levels after plain rounding.
      Scene scene("size=64x64 usage=1 Rdoq=off SignDataHiding=off", type, qp);
      Paint(scene.source, Noise);
      scene.site.InitCtu(scene.picture, scene.slice, 0);
      H265RateEstimator rateEst;
      TuCoder coder(scene.site, rateEst);
      coder.StartCtu();
      CuSamples prediction, reconstruction;
      const BlockView grey = prediction.View().luma;
      // A flat prediction of 128 makes the residual the source minus 128, which is recomputed
      // below as the input of the transform.
      for (int y = 0; y < kSize; ++y) std::fill_n(grey.Row(y), kSize, uint8_t{128});
      alignas(64) int16_t levels[kMaxTuArea];
      const QuadBlock tu = scene.site.Root().Quarter(0);
      coder.EncodeLumaTu({tu, kNoIntraMode, grey, reconstruction.View().luma}, levels);

      alignas(64) int16_t coefs[kSize * kSize];
      for (int i = 0; i < kSize * kSize; ++i)
        coefs[i] = static_cast<int16_t>(SampleOf(scene.source, kLuma, i % kSize, i / kSize) - 128);
      Kernels().FwdDct32x32(coefs, coefs, 8);
      const CoefBlock block{kLog2Size, false, ScanKind::kDiagonal, qp, {coefs, coefs + kSize * kSize}};
      const auto level = [&](int i, int offset) {
        const int magnitude = static_cast<int>((block.Scaled(i) + offset) >> block.Shift());
        return block.coefs[i] < 0 ? -magnitude : magnitude;
      };
      const int unit = 1 << (block.Shift() - 9);
      for (int i = 0; i < kSize * kSize; ++i) {
        ASSERT_EQ(levels[i], level(i, rounding * unit)) << "QP " << qp << ", coefficient " << i;
        // Counts levels that tell the expected rounding from its neighbours, such as 171 from 170
        // and 172; without one, the equality above would prove little.
        decisive += level(i, (rounding - 1) * unit) != levels[i] || level(i, (rounding + 1) * unit) != levels[i];
      }
    }
    EXPECT_GT(decisive, 0) << int(type);
  }
}

}  // namespace
}  // namespace H265Enc
