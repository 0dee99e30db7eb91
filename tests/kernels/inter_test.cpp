// The inter kernels: the generic forms and the wrappers against H.265 8.5.3.3, and every set against the generic one.
#include <algorithm>
#include <type_traits>

#include "h265/kernels/interp_wrappers.h"
#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

// Tables 8-8 and 8-9; the whole-sample position only scales.
const std::vector<std::vector<int>> kLumaFilters = {{0, 0, 0, 64, 0, 0, 0, 0},
                                                    {-1, 4, -10, 58, 17, -5, 1, 0},
                                                    {-1, 4, -11, 40, 40, -11, 4, -1},
                                                    {0, 1, -5, 17, 58, -10, 4, -1}};
// Each row sums to 64, so a flat area keeps its value after a shift of 6. The row index is the
// fraction in eighths of a sample, while luma counts in quarters.
const std::vector<std::vector<int>> kChromaFilters = {{0, 64, 0, 0},    {-2, 58, 10, -2}, {-4, 54, 16, -2},
                                                      {-6, 46, 28, -4}, {-4, 36, 36, -4}, {-4, 28, 46, -6},
                                                      {-2, 16, 54, -4}, {-2, 10, 58, -2}};

// The kernels store 16 bits and saturate instead of wrapping, so a formula worked out in int must
// do the same before it is compared.
int Saturate(int value) { return std::clamp(value, INT16_MIN, INT16_MAX); }
int Clip(int64_t value, int depth) { return static_cast<int>(std::clamp<int64_t>(value, 0, (1 << depth) - 1)); }

template <typename T>
Block<T> AnyRows(Trial& trial, int width, int height) {
  return trial.Rows<T>(width, height, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

template <typename T>
testing::AssertionResult Holds(Block<T> block, int width, int height, const std::function<int(int, int)>& expected) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (block.Sample(x, y) == expected(x, y)) continue;
      return testing::AssertionFailure() << "(" << x << ", " << y << ") of " << width << "x" << height << " is "
                                         << +block.Sample(x, y) << ", not " << expected(x, y);
    }
  }
  return testing::AssertionSuccess();
}

// Each case checks its result against a formula whichever set runs it, and draws only arguments that all sets take.

template <typename Source>
InterpRounding DrawRounding(Trial& trial, bool vertical) {
  // An offset is either 0, which rounds down, or half of what the shift divides by: 6 goes with
  // 32, 10 with 512 and 12 with 2048. Vector forms may refuse other pairs, such as 6 with 16 in
  // the test of unsupported arguments below.
  if (sizeof(Source) == 1) return trial.Pick<InterpRounding>({{0, 0}, {6, 32}});
  if (!vertical) return trial.Pick<InterpRounding>({{0, 0}, {1, 0}, {2, 0}, {6, 32}});
  return trial.Pick<InterpRounding>({{1, 0}, {2, 0}, {6, 0}, {6, 32}, {10, 512}, {11, 1024}, {12, 2048}});
}

template <typename Source, typename... Kind>
using InterpSlot = void (*InterKernels::*)(const Source*, int, int16_t*, int, int, int, int, int, int, Kind...);

template <typename Source, typename... Kind>
SlotCase InterpCase(const char* name, InterpSlot<Source, Kind...> slot, InterpPlane plane, InterpDirection direction) {
  const auto run = [=](const KernelTable& table, Trial& trial) {
    const bool luma = plane == InterpPlane::kLuma, vertical = direction == InterpDirection::kVertical;
    const int frac = trial.Int(1, luma ? 3 : 7);
    const std::vector<int>& taps = (luma ? kLumaFilters : kChromaFilters)[frac];
    const int width = luma ? 4 * trial.Int(1, 17) : 2 * trial.Int(1, 34), height = trial.Int(1, 12);
    // In an interleaved row the next sample of the same component is two places on, so four chroma
    // taps span 3 * 2 = 6 places after the first, against 3 when planar and 7 for the eight luma
    // taps.
    const int step = sizeof...(Kind) ? trial.Int(1, 2) : 1, reach = (static_cast<int>(taps.size()) - 1) * step;
    const InterpRounding rounding = DrawRounding<Source>(trial, vertical);
    // An 8-bit row is as long as 16-byte loads at the start of each group of 8 outputs need: width
    // 12 has groups at 0 and 8, hence 8 + 16 = 24 bytes, where the luma taps alone need 12 + 7 =
    // 19. A 16-bit row holds exactly what the taps reach.
    const int readWidth = sizeof(Source) == 1 ? (width - 1) / 8 * 8 + 16 : width + reach;
    // The source pointer given to a kernel is the sample under the first tap, not the one under
    // the centre, so the extra rows or columns all come after the predicted area.
    const auto src =
        vertical ? AnyRows<Source>(trial, width, height + reach) : AnyRows<Source>(trial, readWidth, height);
    const auto dst = AnyRows<int16_t>(trial, width, height);

    (table.*slot)(src.data, src.pitch, dst.data, dst.pitch, frac, width, height, rounding.shift, rounding.offset,
                  Kind{step == 2 ? PlaneKind::kInterleaved : PlaneKind::kPlanar}...);

    EXPECT_TRUE(Holds(dst, width, height, [&](int x, int y) {
      int sum = rounding.offset;
      for (int k = 0; k * step <= reach; ++k)
        sum += taps[k] * (vertical ? src.Sample(x, y + k) : src.Sample(x + k * step, y));
      return Saturate(sum >> rounding.shift);
    })) << name;
  };
  return {name, 200, run};
}

std::vector<SlotCase> InterpolationCases() {
  using enum InterpPlane;
  using enum InterpDirection;
  return {
      InterpCase(ZVX_SLOT(InterpLumaHor8to16), kLuma, kHorizontal),
      InterpCase(ZVX_SLOT(InterpChromaHor8to16), kChroma, kHorizontal),
      InterpCase(ZVX_SLOT(InterpLumaVer8to16), kLuma, kVertical),
      InterpCase(ZVX_SLOT(InterpChromaVer8to16), kChroma, kVertical),
      InterpCase(ZVX_SLOT(InterpLumaVer16to16), kLuma, kVertical),
      InterpCase(ZVX_SLOT(InterpChromaVer16to16), kChroma, kVertical),
      InterpCase(ZVX_SLOT(InterpLumaHor16to16), kLuma, kHorizontal),
      InterpCase(ZVX_SLOT(InterpChromaHor16to16), kChroma, kHorizontal),
  };
}

// Calls an 8-bit kernel, or a 16-bit one with the bit depth added.
template <typename Sample>
void Call(auto kernel, int depth, const auto&... args) {
  // Both tests are constexpr so that only the matching call is compiled; a kernel given one
  // argument too many or too few would not build.
  if constexpr (sizeof(Sample) == 1) kernel(args...);
  if constexpr (sizeof(Sample) == 2) kernel(args..., depth);
}

template <typename Sample>
int DrawDepth(Trial& trial) {
  return sizeof(Sample) == 1 ? 8 : trial.Int(9, 10);
}

// `Other` is void for the kernels that only clip.
template <typename Other, typename Sample>
SlotCase OutputCase(const char* name, auto slot) {
  const auto run = [=](const KernelTable& table, Trial& trial) {
    // Width 10 is missing because the vector forms of PredWriteClip16u leave it unwritten.
    const int width = trial.Pick({2, 4, 6, 8, 12, 16, 24, 32, 48, 56, 64}), height = trial.Int(1, 9);
    const int depth = DrawDepth<Sample>(trial);
    // In the slots that only clip, values from the whole int16_t range nearly always hit a limit.
    // The range -99 to 1100 crosses both limits at each depth yet leaves many samples unclipped.
    const auto a =
        trial.Int(0, 1) ? AnyRows<int16_t>(trial, width, height) : trial.Rows<int16_t>(width, height, -99, 1100);
    const auto dst = AnyRows<Sample>(trial, width, height);
    if constexpr (std::is_void_v<Other>) {
      Call<Sample>(table.*slot, depth, a.data, a.pitch, dst.data, dst.pitch, width, height);
      EXPECT_TRUE(Holds(dst, width, height, [&](int x, int y) { return Clip(a.Sample(x, y), depth); })) << name;
    } else {
      const auto drawn = std::is_signed_v<Other> ? AnyRows<Other>(trial, width, height)
                                                 : trial.Rows<Other>(width, height, 0, (1 << depth) - 1);
      const auto* other = &drawn;
      if constexpr (std::is_signed_v<Other>) {
        if (trial.Int(0, 3) == 0) other = &a;  // a uni-prediction averages a block with itself
      }
      const auto& b = *other;
      // `unit` does two jobs: it lifts a sample to 14 bits, and it is half of the divisor 1 << (15
      // - depth). At depth 8 it is 64, so a = 6400 with a sample of 100 gives (6400 + 6400 + 64)
      // >> 7 = 100.
      const int unit = 1 << (14 - depth), scale = std::is_signed_v<Other> ? 1 : unit;
      Call<Sample>(table.*slot, depth, a.data, a.pitch, b.data, b.pitch, dst.data, dst.pitch, width, height);
      EXPECT_TRUE(Holds(dst, width, height, [&](int x, int y) {
        return Clip((a.Sample(x, y) + b.Sample(x, y) * scale + unit) >> (15 - depth), depth);
      })) << name;
    }
  };
  return {name, 150, run};
}

// Adding the rounding term to b first would saturate and give 0.
SlotCase AverageOfExtremesCase() {
  const auto run = [](auto kernel, Trial& trial) {
    uint8_t* dst = trial.Buffer<uint8_t>(8, 9, 9);
    // The sum is 127, and (127 + 64) >> 7 = 1; with 32767 + 64 held at 32767 it would be 127 >> 7
    // = 0. The pitches can be 0 because there is one row.
    kernel(trial.Buffer<int16_t>(8, -32640, -32640), 0, trial.Buffer<int16_t>(8, 32767, 32767), 0, dst, 0, 8, 1);
    EXPECT_EQ(dst[7], 1);
  };
  return CaseOf(ZVX_SLOT(PredAvg8u), 1, run, "rounding the whole sum");
}

std::vector<SlotCase> OutputCases() {
  return {
      OutputCase<void, uint8_t>(ZVX_SLOT(PredWriteClip8u)),
      OutputCase<uint8_t, uint8_t>(ZVX_SLOT(PredAvgPix8u)),
      OutputCase<int16_t, uint8_t>(ZVX_SLOT(PredAvg8u)),
      OutputCase<void, uint16_t>(ZVX_SLOT(PredWriteClip16u)),
      OutputCase<uint16_t, uint16_t>(ZVX_SLOT(PredAvgPix16u)),
      OutputCase<int16_t, uint16_t>(ZVX_SLOT(PredAvg16u)),
      AverageOfExtremesCase(),
  };
}

template <typename T>
struct Planes {
  Planes(Trial& trial, int width, int height)
      : luma(AnyRows<T>(trial, width, height)), chroma(AnyRows<T>(trial, width, height / 2)) {}

  template <typename View>
  operator BlockPlanes<View>() const {
    return {luma.data, chroma.data, luma.pitch, chroma.pitch};
  }
  int64_t At(int component, int x, int y) const { return (component == 0 ? luma : chroma).Sample(x, y); }

  Block<T> luma, chroma;
};

template <typename Sample, bool kBi>
SlotCase WeightedCase(const char* name, auto slot) {
  const auto run = [=](const KernelTable& table, Trial& trial) {
    const int width = 2 * trial.Int(1, 33), height = trial.Int(2, 8), depth = DrawDepth<Sample>(trial);
    const Planes<int16_t> p0(trial, width, height), p1(trial, width, height);
    const Planes<Sample> dst(trial, width, height);
    const bool extreme = trial.Int(0, 3) == 0;
    // ~m is -m - 1, so the ranges below are full signed ones: -128 to 127, or all of int16_t and
    // int32_t in an extreme trial.
    const int maxWeight = extreme ? INT16_MAX : 127, maxTerm = extreme ? INT32_MAX : 127;
    UniWeights uni;
    BiWeights bi;
    for (int c = 0; c < 3; ++c) {
      // The uni and bi records share this weight and the shift, which lets `expected` form its
      // first product from uni.weight in both cases.
      uni.weight[c] = bi.weight0[c] = trial.Int(~maxWeight, maxWeight);
      uni.shift[c] = bi.shift[c] = extreme ? trial.Int(0, 31) : trial.Int(10, 14);
      uni.offset[c] = trial.Int(~maxTerm, maxTerm);
      uni.rnd[c] = trial.Int(INT16_MIN, INT16_MAX);
      bi.weight1[c] = trial.Int(~maxWeight, maxWeight);
      bi.rnd[c] = extreme ? trial.Int(~maxTerm, maxTerm) : trial.Int(-255, 255) * (1 << 13);
    }

    if constexpr (kBi) Call<Sample>(table.*slot, depth, p0, p1, dst, width, height, bi);
    if constexpr (!kBi) Call<Sample>(table.*slot, depth, p0, dst, width, height, uni);

    const auto expected = [&](int c, int x, int y) {
      const int64_t first = p0.At(c, x, y) * uni.weight[c];
      // The cast wraps the 64-bit sum to 32 bits before the shift. Two products of -32768 * -32768
      // make 2^31, which becomes -2^31 and clips to 0 when rnd is 0.
      if (kBi) return Clip(int32_t(first + p1.At(c, x, y) * bi.weight1[c] + bi.rnd[c]) >> bi.shift[c], depth);
      return Clip(int32_t(((first + uni.rnd[c]) >> uni.shift[c]) + uni.offset[c]), depth);
    };
    EXPECT_TRUE(Holds(dst.luma, width, height, [&](int x, int y) { return expected(0, x, y); })) << name;
    // Even columns take the parameters of component 1 and odd ones those of component 2. An odd
    // height rounds down, so 3 luma rows go with one chroma row.
    EXPECT_TRUE(Holds(dst.chroma, width, height / 2, [&](int x, int y) { return expected(1 + x % 2, x, y); })) << name;
  };
  return {name, 100, run};
}

std::vector<SlotCase> WeightedCases() {
  return {
      WeightedCase<uint8_t, false>(ZVX_SLOT(WeightedPredUni8u)),
      WeightedCase<uint8_t, true>(ZVX_SLOT(WeightedPredBi8u)),
      WeightedCase<uint16_t, false>(ZVX_SLOT(WeightedPredUni16u)),
      WeightedCase<uint16_t, true>(ZVX_SLOT(WeightedPredBi16u)),
  };
}

// Each case checks its formula in every form, and every form against the generic one.
TEST(InterKernels, EveryFormFollowsTheStandardAndMatchesGeneric) {
  std::vector<SlotCase> cases = InterpolationCases();
  std::ranges::move(OutputCases(), std::back_inserter(cases));
  std::ranges::move(WeightedCases(), std::back_inserter(cases));
  ExpectEveryFormMatchesGeneric(kInterFamily, cases);
}

TEST(InterKernels, VectorFormsWriteNothingForWhatTheyDoNotSupport) {
  ForEachRunnableSet([](KernelSet set, const KernelTable& table) {
    if (set == KernelSet::kGeneric) return;
    const uint8_t samples[32] = {};
    const int16_t values[32] = {};
    std::vector<int16_t> passOut(16, 7);
    std::vector<uint16_t> out(16, 7);
    const BlockPlanes<uint16_t> planes{out.data(), out.data(), 0, 0};

    // Each call has one thing that the cases above do not draw: here a shift of 2 on 8-bit input,
    // then an odd width, offset 16 with shift 6, a vertical pass without a shift, a horizontal one
    // with shift 12, width 10, and depths 8 and 11.
    table.InterpLumaHor8to16(samples, 0, passOut.data(), 0, 1, 8, 2, 2, 0);
    table.InterpChromaHor8to16(samples, 0, passOut.data(), 0, 1, 5, 2, 0, 0, PlaneKind::kPlanar);
    table.InterpLumaVer16to16(values, 0, passOut.data(), 0, 1, 8, 2, 6, 16);
    table.InterpChromaVer16to16(values, 0, passOut.data(), 0, 1, 8, 2, 0, 0);
    table.InterpLumaHor16to16(values, 0, passOut.data(), 0, 1, 8, 2, 12, 2048);
    table.PredWriteClip16u(values, 0, out.data(), 0, 10, 2, 10);
    table.PredAvg16u(values, 0, values, 0, out.data(), 0, 8, 2, 8);
    table.WeightedPredUni16u({values, values, 0, 0}, planes, 8, 2, {}, 11);

    EXPECT_EQ(passOut, std::vector<int16_t>(16, 7));
    EXPECT_EQ(out, std::vector<uint16_t>(16, 7));
  });
}

// A reference block at a fractional position, predicted through the wrappers as motion compensation does it.
class Prediction {
 public:
  // The 12 extra columns cover both the taps and the 16-byte loads of a horizontal pass: width 4
  // may be read up to 16 and width 12 up to 24. The extra rows are what a vertical filter needs
  // beyond the height.
  Prediction(Trial& trial, InterpPlane plane, int width, int height)
      : plane_(plane),
        filters_(plane == InterpPlane::kLuma ? kLumaFilters : kChromaFilters),
        taps_(static_cast<int>(filters_[0].size())),
        step_(plane == InterpPlane::kLuma ? 1 : 2),
        width_(width),
        height_(height),
        reference_(AnyRows<uint8_t>(trial, width + 12, height + taps_ - 1)) {
    // Position 0 is left out because it needs no filter. Luma has 4 * 4 positions, and 6 stands
    // for fracX_ 2 and fracY_ 1.
    const int positions = static_cast<int>(filters_.size()), position = trial.Int(1, positions * positions - 1);
    fracX_ = position % positions;
    fracY_ = position / positions;
  }

  // The standard's 14-bit prediction, which the kernels hold in 16 bits.
  int Expected(int x, int y) const {
    // Filters in both directions at once. At a whole position the lone 64 selects one row or
    // column and the shift takes it out again, so the formula covers the single-pass cases too.
    int sum = 0;
    for (int j = 0; j < taps_; ++j) {
      for (int i = 0; i < taps_; ++i) {
        sum += filters_[fracY_][j] * filters_[fracX_][i] * reference_.Sample(x + i * step_, y + j);
      }
    }
    // The half-sample luma filter in both directions can reach 255 * (88 * 88 + 24 * 24) >> 6 =
    // 33150, which is past 32767, so the saturation matters here.
    return Saturate(sum >> 6);
  }

  void Store(const PredOutput& out) const {
    using enum InterpDirection;
    const bool uni = out.type == PredOutputType::kClip;
    const int before = taps_ / 2 - 1;
    // The constructor never leaves both fractions at 0, so exactly one is non-zero here and their
    // sum is that fraction.
    if (fracX_ == 0 || fracY_ == 0) {
      // The unfiltered axis must skip the places before the centre tap, 3 for luma and 1 for
      // chroma (2 bytes along an interleaved row), because Expected counts from the first tap in
      // both directions.
      const uint8_t* src = fracY_ ? &reference_.Sample(before * step_, 0) : &reference_.Sample(0, before);
      return InterpFirstPassStore(src, reference_.pitch, out, fracX_ + fracY_, width_, height_,
                                  uni ? kFirstPassToSamples : kFirstPassTo14Bits, fracY_ ? kVertical : kHorizontal,
                                  plane_);
    }
    // The second pass reads taps_ - 1 more rows than it writes, so a 64x64 luma block stores 64 *
    // 71 values. Row 0 lies under the first vertical tap.
    std::vector<int16_t> rows(width_ * (height_ + taps_ - 1));
    InterpFirstPass(reference_.data, reference_.pitch, rows.data(), width_, fracX_, width_, height_ + taps_ - 1,
                    kFirstPassTo14Bits, kHorizontal, plane_);
    InterpSecondPassStore(rows.data(), width_, out, fracY_, width_, height_,
                          uni ? kSecondPassToSamples : kSecondPassTo14Bits, kVertical, plane_);
  }

 private:
  // The order of these members matters, as they are initialised in it: filters_ gives taps_, and
  // taps_ gives the height of reference_.
  InterpPlane plane_;
  const std::vector<std::vector<int>>& filters_;
  int taps_, step_, width_, height_;
  Block<uint8_t> reference_;
  int fracX_, fracY_;
};

TEST(InterpWrappers, FormTheStandardsUniAndBiPredictions) {
  InitKernelTable();
  for (int seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE(seed);
    Trial trial(seed);
    const int width = trial.Pick({4, 8, 12, 16, 24, 32, 48, 64}), height = trial.Pick({2, 4, 6, 8, 16, 64});
    const Prediction first(trial, seed % 2 ? InterpPlane::kLuma : InterpPlane::kChroma, width, height);
    const auto dst = AnyRows<uint8_t>(trial, width, height), samples = AnyRows<uint8_t>(trial, width, height);
    // The limits are what one pass over 8-bit samples can give. The half-sample luma taps add up
    // to -24 and 88 by sign, so 255 * -24 = -6120 and 255 * 88 = 22440.
    const auto values = trial.Rows<int16_t>(width, height, -6120, 22440);
    const auto averagedWith = [&](auto other, int scale) {
      first.Store(PredOutput::Average(dst.data, dst.pitch, other.data, other.pitch));
      return Holds(dst, width, height, [&](int x, int y) {
        return Clip((first.Expected(x, y) + other.Sample(x, y) * scale + 64) >> 7, 8);
      });
    };

    first.Store(PredOutput::Clip(dst.data, dst.pitch));
    // Dropping 6 bits and then rounding off 6 more equals one rounding by 12: a sum of 6143 gives
    // (95 + 32) >> 6 = 1 and (6143 + 2048) >> 12 = 1, while 6144 gives 2 both ways.
    ASSERT_TRUE(Holds(dst, width, height, [&](int x, int y) { return Clip((first.Expected(x, y) + 32) >> 6, 8); }));
    ASSERT_TRUE(averagedWith(samples, 64));
    ASSERT_TRUE(averagedWith(values, 1));
  }
}

}  // namespace
}  // namespace H265Enc::Test
