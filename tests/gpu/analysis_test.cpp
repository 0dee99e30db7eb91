// The GPU's resources and passes. Wrong vectors would still decode, so the results are checked against known motion.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "h265/kernels/distortion_wrappers.h"
#include "h265/src/analysis/control_blocks.h"
#include "h265/src/analysis/gpu_pre_analysis.h"
#include "h265/src/picture/slice_setup.h"
#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

// A landscape without repeats, at any position: random heights on grids of two sizes, joined smoothly.
double Texture(double x, double y) {
  // Hashes the grid point, keeps the top 8 bits of the product and halves them, which gives 0 to
  // 127.5. The two grids together thus stay within 255, the range of a sample. Negative positions
  // work too, as they wrap when they become unsigned.
  const auto height = [](double column, double row) {
    uint32_t hash = static_cast<int>(column) * 0x9E3779B1u ^ static_cast<int>(row) * 0x85EBCA77u;
    return ((hash ^ hash >> 15) * 0x2C1B3C6Du >> 24) / 2.0;
  };
  // The slope is 0 at both ends, so neighbouring cells join without a kink.
  const auto ease = [](double t) { return t * t * (3 - 2 * t); };
  double sum = 0;
  for (const double cell : {5.0, 13.0}) {
    const double column = std::floor(x / cell), row = std::floor(y / cell), right = ease(x / cell - column);
    const auto along = [&](double atRow) { return std::lerp(height(column, atRow), height(column + 1, atRow), right); };
    sum += std::lerp(along(row), along(row + 1), ease(y / cell - row));
  }
  return sum;
}

// The frame loop without the coding: a reference keeps its source samples.
class AnalysisRun {
 public:
  using Painter = std::function<double(int frame, int x, int y)>;
  using Check = std::function<void(const H265Frame&, const H265Slice&, const GpuMeResults&)>;

  // `adjust` runs after the defaults in ParamsFor, so a test can override each of them.
  AnalysisRun(uint16_t width, uint16_t height, const std::function<void(Host&)>& adjust)
      : params_(ParamsFor(width, height, adjust)) {}

  // Paints and inserts the frames in display order, but analyses one only when more than
  // gopRefDist are waiting. With a distance of 1, the first analysis follows the second frame. The
  // frames left at the end are drained one by one.
  void Run(int frames, const Painter& paint, const Check& check) {
    for (int index = 0; index < frames; ++index) {
      H265Frame& frame = sequencer_.FindFreeFrame();
      if (!frame.HasPlanes()) frame.Create(params_);
      for (int y = 0; y < frame.height; ++y) {
        // The conversion to a sample cuts off the fraction, so adding 0.5 rounds to the nearest
        // value.
        for (int x = 0; x < frame.width; ++x) frame.Luma().Sample(x, y) = paint(index, x, y) + 0.5;
      }
      sequencer_.InsertInputFrame(frame, 0);
      if (sequencer_.WaitingCount() > params_.gopRefDist) AnalyseOne(check);
    }
    while (sequencer_.WaitingCount() > 0) {
      sequencer_.Drain();
      AnalyseOne(check);
    }
  }

 private:
  static H265EncoderParams ParamsFor(uint16_t width, uint16_t height, const std::function<void(Host&)>& adjust) {
    Host host;
    host.SetSize(width, height);
    host.codec.targetUsage = 1;
    host.codec.gopRefDistance = 1;
    host.options.GpuPreAnalysis = kOptionOn;
    adjust(host);
    return Initialised(host).params;
  }

  // Begin comes before SetSlice and Analyse, which work with the frame's place among its
  // references. The check runs after LookAhead, so it also shows that the results of Analyse
  // outlast that call, and before Complete, while the frame is still the current one.
  void AnalyseOne(const Check& check) {
    H265Frame& frame = *sequencer_.SelectNextToEncode();
    sequencer_.Begin(frame);
    const H265Slice slice = SetSlice(params_, sps_, pps_, sequencer_.Dpb(), frame);
    const GpuMeResults& results = gpu_.Analyse(frame, slice);
    gpu_.LookAhead(frame);
    check(frame, slice, results);
    sequencer_.Complete(frame);
  }

  // The order of these members matters, as each is built from those above it.
  const H265EncoderParams params_;
  const H265SPS sps_ = SetSPS(params_, SetVPS(params_));
  const H265PPS pps_ = SetPPS(params_, sps_, params_.qpI);
  FrameSequencer sequencer_{params_, sps_};
  GpuPreAnalysis gpu_{params_, sps_, pps_, sequencer_};
};

// Calls `visit` for the blocks of a size in the middle 64x64 samples of a 192x192 picture.
void ForEachMiddleBlock(int size, const std::function<void(int column, int row)>& visit) {
  // A margin of 64 samples remains on each side. The largest shift in these tests, 248 quarter
  // samples, is 62 samples, so the matching block still lies inside the reference. For 16x16
  // blocks, columns and rows run from 4 to 7.
  const auto [width, height] = kGpuBlocks[size];
  for (int y = 64; y < 128; y += height) {
    for (int x = 64; x < 128; x += width) visit(x / width, y / height);
  }
}

// Vectors count quarter samples. Frame 1 shows at x what frame 0 has at x + shift.x / 4, so the
// search has to find the shift itself: 12 means 3 samples and -27 means -6.75.
TEST(GpuPasses, AShiftedPictureGivesItsVectorForAllNineSizes) {
  for (const MotionVector shift : {MotionVector{0, 0}, {12, -20}, {-240, 152}, {200, -248}, {-27, 9}, {6, 1}}) {
    const auto paint = [&](int frame, int x, int y) {
      return Texture(x + frame * shift.x / 4.0, y + frame * shift.y / 4.0);
    };
    AnalysisRun(192, 192, HOST()).Run(2, paint, [&](const H265Frame& frame, const H265Slice&, const GpuMeResults& all) {
      if (frame.idr) return;
      const GpuReferenceResults& results = *all.references[0][0];
      for (int size = 0; size < kGpuBlockSizeCount; ++size) {
        ForEachMiddleBlock(size, [&](int column, int row) {
          MotionVector found = results.vectors[size].At(column, row);
          // For the large sizes the stored vector is only the centre of a 3x3 field of
          // distortions, one quarter sample apart. The smallest of the nine gives the last step:
          // index 5 means one to the right (5 % 3 - 1) and none down (5 / 3 - 1).
          if (size < kGpuLargeSizeCount) {
            const int32_t* const around = &results.distortions[size].At(column * kRefinedDistortionStride, row);
            const auto best = static_cast<int>(std::min_element(around, around + 9) - around);
            found = MotionVector::Of(found.x + best % 3 - 1, found.y + best / 3 - 1);
          }
          ASSERT_EQ(std::pair(found.x, found.y), std::pair(shift.x, shift.y)) << "size " << size;
        });
      }
    });
  }
}

TEST(GpuPasses, DistortionsAreTheEncodersOwnSatds) {
  InitKernelTable();
  // The second frame moves by two samples and gains a pattern of 0 to 2, so that the distortions
  // are not simply 0. The factor 0.9 keeps the sum within the range of a sample.
  const auto paint = [](int frame, int x, int y) { return Texture(x + 2 * frame, y) * 0.9 + frame * (x * y % 3); };
  AnalysisRun(192, 192, HOST()).Run(2, paint, [](const H265Frame& frame, const H265Slice&, const GpuMeResults& all) {
    if (frame.idr) return;
    const PlaneView<const uint8_t> picture = frame.Luma(), reference = frame.refLists.list[0].frames[0]->Luma();
    for (int size = 0; size < kGpuBlockSizeCount; ++size) {
      int compared = 0;
      ForEachMiddleBlock(size, [&](int column, int row) {
        // Only blocks with the vector of exactly two whole samples are compared, because their
        // prediction can be read straight from the reference, without interpolation. The count
        // below makes sure that some were.
        if (all.references[0][0]->vectors[size].At(column, row) != MotionVector{8, 0}) return;
        const auto [width, height] = kGpuBlocks[size];
        const int x = column * width, y = row * height;
        // Large sizes store several distortions per block, and the one at offset (0, 0) belongs to
        // the vector itself.
        const int element =
            size < kGpuLargeSizeCount ? column * kRefinedDistortionStride + RefinedPosition(0, 0) : column;
        EXPECT_EQ(
            all.references[0][0]->distortions[size].At(element, row),
            SatdBlock(picture.Row(y) + x, picture.pitch, reference.Row(y) + x + 2, reference.pitch, width, height));
        ++compared;
      });
      EXPECT_GT(compared, 0) << "size " << size;
    }
  });
}

TEST(GpuPasses, StripesGiveTheirIntraModeAndCostLittle) {
  // Vertical stripes, with a texture to their right.
  const auto paint = [](int, int x, int y) { return x < 40 ? x % 4 * 50 : Texture(3 * x, 3 * y); };
  AnalysisRun(64, 48, HOST()).Run(2, paint, [](const H265Frame& frame, const H265Slice&, const GpuMeResults& results) {
    GradientHistogram vertical{};
    // All 16 samples of a 4x4 block add 4 * 100 to the vertical mode, 6400 in all. An 8x8 block
    // has four times as many samples and so reaches 25600.
    vertical[kIntraVertical] = 16 * 4 * 100;
    EXPECT_EQ(results.histograms4x4.At(5, 9), vertical);
    vertical[kIntraVertical] *= 4;
    EXPECT_EQ(results.histograms8x8.At(2, 4), vertical);
    if (frame.idr) return;
    // Stripes continue the row above without a difference, so predicting them costs nothing. The
    // second block lies in the texture, where no direction fits.
    EXPECT_EQ(results.intraEstimates.At(1, 2).cost, 0);
    EXPECT_GT(results.intraEstimates.At(3, 2).cost, 1000);
  });
}

// The picture pans by one sample a frame, so each vector tells which two frames were compared.
TEST(GpuPasses, EveryFrameIsSearchedInEachOfItsOwnReferences) {
  // The cases vary the distance, the GOP size, the number of references and the IDR interval, so
  // that references lie before and after a frame and at several distances.
  const struct {
    uint16_t distance, gopSize, references, idrInterval;
    int frames;
  } cases[] = {{4, 32, 0, 0, 34}, {8, 32, 0, 0, 37}, {1, 25, 2, 1, 30},
               {1, 4, 4, 0, 14},  {4, 8, 0, 0, 27},  {3, 7, 3, 1, 24}};
  for (const auto& gop : cases) {
    AnalysisRun run(80, 16, [&](Host& host) {
      host.codec.gopRefDistance = gop.distance;
      host.codec.gopSize = gop.gopSize;
      host.codec.refFrameCount = gop.references;
      host.codec.idrInterval = gop.idrInterval;
    });
    const auto paint = [](int frame, int x, int y) { return Texture(x + frame, y); };
    run.Run(gop.frames, paint, [&](const H265Frame& frame, const H265Slice& slice, const GpuMeResults& results) {
      for (int list = 0; list < kNumRefLists; ++list) {
        // A frame without references has no entries here, so it passes without a check.
        for (int refIdx = 0; refIdx < slice.numRefIdx[list]; ++refIdx) {
          const int64_t reference = frame.refLists.list[list].frames[refIdx]->DisplayIndex();
          // One sample a frame is 4 quarter samples: frame 6 searched in frame 4 gives 8, and
          // frame 2 searched in frame 4 gives -8. A result taken from the wrong reference would
          // show another multiple of 4.
          EXPECT_EQ(results.references[list][refIdx]->vectors[kGpu16x16].At(2, 0).x,
                    4 * (frame.DisplayIndex() - reference))
              << "distance " << gop.distance << ", frame " << frame.DisplayIndex() << " from " << reference;
        }
      }
    });
  }
}

TEST(GpuResources, SizesAndControlBlocksFollowTheFrame) {
  const GpuGeometry hd(1920, 1080);
  // Extents are rounded up to a multiple of 16: 1080 becomes 1088, and below, half of 720 is 360
  // and becomes 368. The grids divide the rounded extent, so 1088 / 32 gives 34 rows.
  EXPECT_EQ(hd.full, (GpuExtent{1920, 1088}));
  EXPECT_EQ(hd.Grid(kGpu32x32), (GpuExtent{60, 34}));
  EXPECT_EQ(hd.Grid(kGpu4x8), (GpuExtent{480, 136}));
  EXPECT_EQ(GpuGeometry(720, 576).half, (GpuExtent{368, 288}));

  using Bytes = std::vector<uint8_t>;
  const IntraControl intra = InitIntraControl(hd.full);
  EXPECT_EQ(Bytes(&intra[14], &intra[20]), (Bytes{0xA4, 0x7E, 67, 67, 120, 16}));
  const Me2xControl me = InitMe2xControl(hd.half);
  EXPECT_EQ(Bytes(me.begin() + 56, me.end()), (Bytes{57, 16, 0, 0, 0xC0, 0x03, 0x20, 0x02}));
  // The 56 bytes from 64 on in the intra block have to equal the first 56 of the motion search
  // block.
  EXPECT_EQ(Bytes(&intra[64], &intra[120]), Bytes(&me[0], &me[56]));
}

TEST(GpuResources, SlotsHoldCodedReferencesOfAnyPoc) {
  H265RefMatchData slots(3);
  H265FrameList dpb;
  // -1 is a valid POC, so an empty slot must not be mistaken for a frame with that number.
  EXPECT_EQ(slots.FindSlot(-1), H265RefMatchData::kNoSlot);
  for (const int poc : {-1, 0, 4}) {
    // The new slot's index equals the length of the list before the frame joins it, so slots and
    // list stay in step, as Invalidate needs below.
    EXPECT_EQ(slots.AddFrame(poc), std::ssize(dpb));
    H265Frame& frame = dpb.emplace_back();
    frame.poc = poc;
    // Only POC -1 is both a short-term reference and encoded. POC 0 lacks the first and POC 4 the
    // second.
    frame.shortTermRef = poc != 0;
    frame.encoded = poc != 4;
  }
  // All three slots are taken, and adding a frame does not push out an old one.
  EXPECT_THROW(slots.AddFrame(8), KrRuntimeError);

  slots.Invalidate(dpb);
  EXPECT_EQ(slots.FindSlot(-1), 0);
  EXPECT_EQ(slots.FindSlot(4), H265RefMatchData::kNoSlot);
  // Invalidate freed slots 1 and 2, and the lowest free one is used first.
  EXPECT_EQ(slots.AddFrame(8), 1);
}

}  // namespace
}  // namespace H265Enc
