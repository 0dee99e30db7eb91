// The generic intra kernels against the clauses of H.265, and every other set against the generic one.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

constexpr int kSizes[] = {4, 8, 16, 32};
constexpr int kAngularModes = 33;

// The neighbouring samples p[x][y] of clause 8.4.4.2.1 for one component.
struct Neighbours {
  // Copies the references in one run: the corner, then 2 * size samples above, then 2 * size to
  // the left, which makes 17 values for size 4. With two components it takes every second one,
  // starting where the caller points.
  template <typename T>
  Neighbours(const T* refs, int blockSize, int components = 1) : size(blockSize) {
    for (int i = 0; i <= 4 * size; ++i) values.push_back(refs[i * components]);
  }

  // For size 8 the corner is 0, the row above runs from 1 to 16 and the left column from 17 to 32.
  // From row 0 on, x is not looked at and is taken to be -1.
  int Index(int x, int y) const { return y < 0 ? x + 1 : 2 * size + 1 + y; }
  int operator()(int x, int y) const { return values.at(Index(x, y)); }

  int size;
  std::vector<int> values;
};

// predSamples[x][y].
using Prediction = std::function<int(int x, int y)>;

// Clause 8.4.4.2.3.
bool FilterFlag(int mode, int n) {
  // Size 4 is never filtered and has no entry, so the test for it must come before at(), which
  // would throw. With size 8 only modes at a distance above 7 qualify: 0, 2, 18 and 34.
  static const std::map<int, int> intraHorVerDistThres = {{8, 7}, {16, 1}, {32, 0}};
  return mode != 1 && n != 4 && std::min(std::abs(mode - 26), std::abs(mode - 10)) > intraHorVerDistThres.at(n);
}

Neighbours Filtered(const Neighbours& p) {
  // Reads come from `p` and writes go to the copy, so no filtered value feeds its neighbour. The
  // far end of each side has no next sample and keeps its value.
  Neighbours f = p;
  f.values[0] = (p(-1, 0) + 2 * p(-1, -1) + p(0, -1) + 2) >> 2;
  for (int i = 0; i <= 2 * p.size - 2; ++i) {
    f.values[p.Index(-1, i)] = (p(-1, i + 1) + 2 * p(-1, i) + p(-1, i - 1) + 2) >> 2;
    f.values[p.Index(i, -1)] = (p(i - 1, -1) + 2 * p(i, -1) + p(i + 1, -1) + 2) >> 2;
  }
  return f;
}

Neighbours StronglyFiltered(const Neighbours& p) {
  Neighbours f = p;
  // Draws a straight line from the corner to each far end, and those three samples stay as they
  // are. With a corner of 0 and an end of 64, i = 31 gives (32 * 64 + 32) >> 6 = 32. The constants
  // hold for size 32 only.
  for (int i = 0; i <= 62; ++i) {
    f.values[p.Index(-1, i)] = ((63 - i) * p(-1, -1) + (i + 1) * p(-1, 63) + 32) >> 6;
    f.values[p.Index(i, -1)] = ((63 - i) * p(-1, -1) + (i + 1) * p(63, -1) + 32) >> 6;
  }
  return f;
}

// Clause 8.4.4.2.4.
Prediction Planar(const Neighbours& p) {
  // Captures the neighbours by value because the returned function can outlive the argument. The
  // four weights add up to 2 * n and the added n rounds to nearest, so a flat 100 stays 100.
  return [p, n = p.size](int x, int y) {
    return ((n - 1 - x) * p(-1, y) + (x + 1) * p(n, -1) + (n - 1 - y) * p(x, -1) + (y + 1) * p(-1, n) + n) / (2 * n);
  };
}

// Clause 8.4.4.2.5.
Prediction Dc(const Neighbours& p, bool edgeFilter) {
  int sum = p.size;
  for (int i = 0; i < p.size; ++i) sum += p(i, -1) + p(-1, i);
  return [=, dc = sum / (2 * p.size)](int x, int y) {
    if (!edgeFilter || p.size == 32 || (x > 0 && y > 0)) return dc;
    if (x == 0 && y == 0) return (p(-1, 0) + 2 * dc + p(0, -1) + 2) >> 2;
    return ((y == 0 ? p(x, -1) : p(-1, y)) + 3 * dc + 2) >> 2;
  };
}

// Clause 8.4.4.2.6.
Prediction Angular(const Neighbours& p, int mode, bool edgeFilter) {
  constexpr int kMagnitudes[] = {0, 2, 5, 9, 13, 17, 21, 26, 32};
  const bool vertical = mode >= 18;
  // Counts modes from the straight direction, 26 or 10, which gives -8 to 8. Mode 18 has -8 and an
  // angle of -32; mode 2 has 8 and an angle of 32.
  const int steps = vertical ? mode - 26 : 10 - mode;
  const int angle = steps < 0 ? -kMagnitudes[-steps] : kMagnitudes[steps];
  const auto ref = [=](int x) {
    if (x >= 0) return vertical ? p(-1 + x, -1) : p(-1, -1 + x);
    // Rounds 8192 / angle, for example 8205 / -26 = -315. With that angle ref(-1) gets (315 + 128)
    // >> 8 = 1 and takes the first sample of the other side. An angle of 0 never comes here, since
    // its index is at least 1.
    const int invAngle = (8192 - angle / 2) / angle;
    const int projected = -1 + ((x * invAngle + 128) >> 8);
    return vertical ? p(-1, projected) : p(projected, -1);
  };
  return [=](int x, int y) {
    if (edgeFilter && p.size < 32) {
      if (mode == 26 && x == 0) return std::clamp(p(x, -1) + ((p(-1, y) - p(-1, -1)) >> 1), 0, 255);
      if (mode == 10 && y == 0) return std::clamp(p(-1, y) + ((p(x, -1) - p(-1, -1)) >> 1), 0, 255);
    }
    // From here on x runs along the main references. The edge cases above work in picture
    // coordinates, so the swap must follow them.
    if (!vertical) std::swap(x, y);
    // Shift and mask agree for negative angles too: -26 in row 0 gives index -1 and fraction 6, so
    // the weights are 26 for ref(x) and 6 for ref(x + 1).
    const int iIdx = ((y + 1) * angle) >> 5;
    const int iFact = ((y + 1) * angle) & 31;
    // Without this return, mode 2 would ask for one reference past the end in its last sample, and
    // at() would throw even though the weight is 0.
    if (iFact == 0) return ref(x + iIdx + 1);
    return ((32 - iFact) * ref(x + iIdx + 1) + iFact * ref(x + iIdx + 2) + 16) >> 5;
  };
}

// Modes below 18 are worked out with rows and columns swapped, and the search kernels leave out
// the final transposition.
Prediction AsTheSearchKeepsIt(const Prediction& prediction, int mode) {
  return [=](int x, int y) { return mode < 18 ? prediction(y, x) : prediction(x, y); };
}

// Expects `kernel` to write the interleaved `components` into a block, and nothing between its rows.
template <typename T>
void ExpectBlock(const char* name, Trial& trial, int size, const std::vector<Prediction>& components,
                 const std::function<void(T* dst, int pitch)>& kernel) {
  const int count = static_cast<int>(components.size());
  const Block<T> block = trial.Rows<T>(size * count, size, 0, 255);
  // The end is one past the last sample of the last row, so the copy also holds the gaps between
  // rows with their random values. It must be taken before the kernel runs.
  std::vector<T> expected(block.data, &block.Sample(size * count, size - 1));
  for (int y = 0; y < size; ++y) {
    for (int i = 0; i < size * count; ++i) expected[y * block.pitch + i] = components[i % count](i / count, y);
  }
  kernel(block.data, block.pitch);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.data)) << name;
}

template <typename Refs = IntraRefSamples>
Refs& DrawRefs(Trial& trial) {
  return *reinterpret_cast<Refs*>(trial.Buffer<uint8_t>(sizeof(Refs), 0, 255));
}

void ForEachSize(int trials, const std::function<void(Trial&, int size)>& check) {
  for (const int size : kSizes) {
    // HasFailure covers the whole test, so after a failing trial the remaining seeds and sizes are
    // skipped as well.
    for (int seed = 0; seed < trials && !testing::Test::HasFailure(); ++seed) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", seed " << seed);
      Trial trial(seed);
      check(trial, size);
    }
  }
}

class IntraTest : public testing::Test {
 protected:
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
};

TEST_F(IntraTest, SmoothingFollowsTheStandard) {
  ForEachSize(30, [&](Trial& trial, int size) {
    for (int mode = 0; mode < kIntraModeCount; ++mode) EXPECT_EQ(UsesSmoothedRefs(mode, size), FilterFlag(mode, size));

    // Two copies, because the kernels filter in place; `p` keeps the unfiltered values for the
    // formulas.
    IntraRefSamples refs = DrawRefs(trial), strong = refs;
    const Neighbours p(refs.samples, size);
    generic.IntraFilterRef8u(refs, size);
    EXPECT_EQ(Neighbours(refs.samples, size).values, Filtered(p).values);
    if (size != 32) return;
    generic.IntraFilterRefStrong8u(strong, size, p(-1, -1), p(-1, 63), p(63, -1));
    EXPECT_EQ(Neighbours(strong.samples, size).values, StronglyFiltered(p).values);
  });
}

TEST_F(IntraTest, PlanarDcHorizontalAndVerticalFollowTheStandard) {
  ForEachSize(30, [&](Trial& trial, int size) {
    const IntraRefSamples& refs = DrawRefs(trial);
    const Neighbours p(refs.samples, size);
    ExpectBlock<uint8_t>("planar", trial, size, {Planar(p)},
                         [&](uint8_t* dst, int pitch) { generic.IntraPlanar8u(refs, dst, pitch, size); });
    for (const bool edge : {false, true}) {
      ExpectBlock<uint8_t>("DC", trial, size, {Dc(p, edge)},
                           [&](uint8_t* dst, int pitch) { IntraDc8u(refs, dst, pitch, size, edge); });
      ExpectBlock<uint8_t>("horizontal", trial, size, {Angular(p, 10, edge)},
                           [&](uint8_t* dst, int pitch) { IntraHor8u(refs, dst, pitch, size, 8, edge); });
      ExpectBlock<uint8_t>("vertical", trial, size, {Angular(p, 26, edge)},
                           [&](uint8_t* dst, int pitch) { IntraVer8u(refs, dst, pitch, size, 8, edge); });
    }
  });
}

TEST_F(IntraTest, AngularModesFollowTheStandard) {
  ForEachSize(6, [&](Trial& trial, int size) {
    for (int mode = 2; mode <= 34; ++mode) {
      SCOPED_TRACE(mode);
      const IntraRefSamples& refs = DrawRefs(trial);
      const Prediction expected = Angular({refs.samples, size}, mode, false);
      ExpectBlock<uint8_t>("final", trial, size, {expected},
                           [&](uint8_t* dst, int pitch) { generic.IntraAngle8u(mode, refs, dst, pitch, size); });
      ExpectBlock<uint8_t>("search", trial, size, {AsTheSearchKeepsIt(expected, mode)}, [&](uint8_t* dst, int pitch) {
        generic.IntraAngleNoTranspose8u(mode, refs, dst, pitch, size);
      });

      // References may use all 16 bits: interpolation never leaves the range of its two inputs,
      // and (32 * 65535 + 16) >> 5 is still 65535, so no clamp is involved.
      const uint16_t* wide = trial.Buffer<uint16_t>(4 * size + 1, 0, 65535);
      ExpectBlock<uint16_t>("16 bits", trial, size, {Angular({wide, size}, mode, false)},
                            [&](uint16_t* dst, int pitch) { generic.IntraAngle16u(mode, wide, dst, pitch, size); });
    }
  });
}

TEST_F(IntraTest, AllModeKernelsPickReferencesAndFilterBoundaries) {
  ForEachSize(10, [&](Trial& trial, int size) {
    const IntraRefSamples& refs = DrawRefs(trial);
    // Drawn apart from `refs` and not smoothed from them, so that a kernel reading the wrong
    // record gives a different block.
    const IntraRefSamples& filtered = DrawRefs(trial);
    for (const int step : {1, 2}) {
      uint8_t* out = trial.Buffer<uint8_t>(kAngularModes * size * size, 0, 255);
      // Starts as a copy of the output, so with step 2 the places of the odd modes are expected to
      // stay untouched. A mode has the same place for both steps: mode 4 at size 8 begins at 2 *
      // 64 = 128.
      std::vector<uint8_t> expected(out, out + kAngularModes * size * size);
      for (int mode = 2; mode <= 34; mode += step) {
        const Neighbours p((FilterFlag(mode, size) ? filtered : refs).samples, size);
        const Prediction block = AsTheSearchKeepsIt(Angular(p, mode, true), mode);
        for (int i = 0; i < size * size; ++i) expected[(mode - 2) * size * size + i] = block(i % size, i / size);
      }
      (step == 1 ? generic.IntraAngleAllModes8u : generic.IntraAngleEvenModes8u)(refs, filtered, out, size);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out)) << "step " << step;
    }
  });
}

TEST_F(IntraTest, ChromaPredictsEachComponentFromItsOwnBytes) {
  const std::map<int, decltype(&IntraDcUV8u)> ownKernels = {
      {0, IntraPlanarUV8u}, {1, IntraDcUV8u}, {10, IntraHorUV8u}, {26, IntraVerUV8u}};
  ForEachSize(8, [&](Trial& trial, int size) {
    for (int mode = 0; mode <= 34; ++mode) {
      SCOPED_TRACE(mode);
      const auto& refs = DrawRefs<IntraRefSamplesUV>(trial);
      const auto component = [&](int c) {
        const Neighbours p(refs.samples + c, size, 2);
        return mode == 0 ? Planar(p) : mode == 1 ? Dc(p, false) : Angular(p, mode, false);
      };
      ExpectBlock<uint8_t>("chroma", trial, size, {component(0), component(1)}, [&](uint8_t* dst, int pitch) {
        if (ownKernels.contains(mode)) return ownKernels.at(mode)(refs, dst, pitch, size);
        IntraAngleUV8u(refs, dst, pitch, size, mode);
      });
    }
  });
}

// One case for each size, and for the single-mode slots for each mode too.
TEST_F(IntraTest, EveryFormMatchesGeneric) {
  std::vector<SlotCase> cases;
  for (const int size : kSizes) {
    const std::string ofSize = "size " + std::to_string(size);
    const auto manyModes = [=](auto kernel, Trial& trial) {
      kernel(DrawRefs(trial), DrawRefs(trial), trial.Buffer<uint8_t>(kAngularModes * size * size, 0, 255), size);
    };
    for (int mode = 2; mode <= 34; ++mode) {
      const std::string variant = ofSize + ", mode " + std::to_string(mode);
      const auto singleMode = [=](auto kernel, Trial& trial) {
        const auto dst = trial.Rows<uint8_t>(size, size, 0, 255);
        kernel(mode, DrawRefs(trial), dst.data, dst.pitch, size);
      };
      cases.push_back(CaseOf(ZVX_SLOT(IntraAngle8u), 8, singleMode, variant));
      cases.push_back(CaseOf(ZVX_SLOT(IntraAngleNoTranspose8u), 8, singleMode, variant));
      cases.push_back(CaseOf(
          ZVX_SLOT(IntraAngle16u), 8,
          [=](auto kernel, Trial& trial) {
            const auto dst = trial.Rows<uint16_t>(size, size, 0, 1023);
            kernel(mode, trial.Buffer<uint16_t>(4 * size + 1, 0, 1023), dst.data, dst.pitch, size);
          },
          variant));
    }
    cases.push_back(CaseOf(ZVX_SLOT(IntraAngleAllModes8u), 30, manyModes, ofSize));
    cases.push_back(CaseOf(ZVX_SLOT(IntraAngleEvenModes8u), 30, manyModes, ofSize));
    cases.push_back(CaseOf(
        ZVX_SLOT(IntraFilterRef8u), 50, [=](auto kernel, Trial& trial) { kernel(DrawRefs(trial), size); }, ofSize));
    cases.push_back(CaseOf(
        ZVX_SLOT(IntraPlanar8u), 50,
        [=](auto kernel, Trial& trial) {
          const auto dst = trial.Rows<uint8_t>(size, size, 0, 255);
          kernel(DrawRefs(trial), dst.data, dst.pitch, size);
        },
        ofSize));
  }
  cases.push_back(CaseOf(ZVX_SLOT(IntraFilterRefStrong8u), 100, [](auto kernel, Trial& trial) {
    IntraRefSamples& refs = DrawRefs(trial);
    // For size 32 these are the corner at 0, the lowest left sample at 4 * 32 and the last one
    // above at 2 * 32, in the order the kernel takes them.
    kernel(refs, 32, refs.samples[0], refs.samples[128], refs.samples[64]);
  }));
  ExpectEveryFormMatchesGeneric(kIntraFamily, cases);
}

TEST_F(IntraTest, UnsupportedSizesWriteNothing) {
  ForEachRunnableSet([](KernelSet set, const KernelTable& table) {
    const IntraRefSamples refs;
    // 260 shares its low byte with 4, so a size cut to 8 bits would look valid; 12 lies between
    // supported sizes without being one.
    for (const int size : {-4, 0, 2, 12, 64, 260}) {
      // The generic loops run for any size whose references the record holds, and more than one set has them.
      const bool genericServes = size > 0 && size <= kMaxIntraSize;
      if (!genericServes) {
        IntraRefSamples smoothed;
        // If the filter ran, the corner would become (9 + 2) >> 2 = 2, so a 0 there shows that it
        // was not written.
        smoothed.samples[1] = 9;
        table.IntraFilterRef8u(smoothed, size);
        EXPECT_EQ(smoothed.samples[0], 0) << size;
      }
      if (set == KernelSet::kGeneric && genericServes) continue;
      uint8_t dst = 1;
      table.IntraAngle8u(17, refs, &dst, size, size);
      table.IntraAngleNoTranspose8u(17, refs, &dst, size, size);
      table.IntraAngleAllModes8u(refs, refs, &dst, size);
      table.IntraAngleEvenModes8u(refs, refs, &dst, size);
      table.IntraPlanar8u(refs, &dst, size, size);
      EXPECT_EQ(dst, 1) << size;
      const uint16_t wideRefs[4 * 64 + 1] = {};
      uint16_t wideDst = 1;
      table.IntraAngle16u(17, wideRefs, &wideDst, size, size);
      EXPECT_EQ(wideDst, 1) << size;
    }
  });
}

}  // namespace
}  // namespace H265Enc::Test
