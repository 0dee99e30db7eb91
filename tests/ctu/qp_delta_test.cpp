// No host setting gives a CTU a QP of its own, so these streams are put together from the encoder's parts.
#include <gtest/gtest.h>

#include <memory>

#include "h265/src/ctu/ctu_coder.h"
#include "h265/src/encoder/access_unit_writer.h"
#include "h265/src/filter/deblocking.h"
#include "h265/src/picture/frame_sequencer.h"
#include "h265/src/picture/slice_setup.h"
#include "tests/ctu/scene.h"
#include "tests/support/clip.h"
#include "tests/support/decoder.h"

namespace H265Enc {
namespace {

// The one QP behind the PPS, the slice headers and the initial contexts. The decoder derives its
// starting contexts from the slice QP in the stream, so StartSubstream must use the same value as
// SetSliceQp.
constexpr int kSliceQp = 30;
constexpr int kFrames = 4;

// Two CTUs wide, so that a wavefront starts from the contexts at the end of the row above.
constexpr Clip kClip{.width = 64, .height = 176, .noise = 8};

// Codes I and P frames with a QP that jumps from CTU to CTU.
class QpDeltaStream {
 public:
  explicit QpDeltaStream(const std::string& settings)
      : scene_("size=64x176 usage=4 dist=1 gop=8 Sao=off " + settings, SliceType::kI, kSliceQp) {
    // The scene built its PPS before this flag was set, so the PPS is made again here, ahead of
    // the first frame.
    scene_.params.cuQpDeltaEnabled = true;
    scene_.pps = SetPPS(params_, scene_.sps, kSliceQp);
    for (int index = 0; index < kFrames; ++index) CodeFrame(index);
  }

  // A view into space_, valid only while the stream object lives.
  std::span<const uint8_t> Bytes() const { return std::span(space_).first(static_cast<size_t>(out_.Size())); }

  std::vector<uint8_t> dump;
  // CTUs whose first partition ended with another QP than ctuQp asked for. H.265 sends a QP delta
  // only along with a residual, so a CU without one keeps the predicted QP.
  int ctusStartingWithPredictedQp = 0;

 private:
  void CodeFrame(int index) {
    H265Frame& frame = sequencer_.FindFreeFrame();
    frame.Create(params_);
    frame.ExchangeCodingData(MakeCodingData(params_));
    Paint(frame, [&](int component, int x, int y) { return kClip.Sample(index, component, x, y); });
    sequencer_.InsertInputFrame(frame, 0);
    sequencer_.Begin(frame);
    H265Slice shared = SetSlice(params_, scene_.sps, scene_.pps, sequencer_.Dpb(), frame);
    SetSliceQp(params_, frame, kSliceQp, shared);
    scene_.picture.source = &frame;
    // Steps through 13 QPs, shifted by three per frame: CTU 0 gets 51 in frame 0, but entry 3,
    // which is 34, in frame 1.
    for (int address = 0; int8_t & qp : scene_.ctuQp) {
      constexpr int8_t kQps[] = {51, 0, 51, 34, 30, 30, 35, 29, 45, 19, 38, 44, 26};
      qp = kQps[(address++ + 3 * index) % std::size(kQps)];
    }

    const std::vector<int> boundaries = SliceBoundaries(params_);
    std::vector<CodedSlice> slices(params_.numSlices, {shared, {}});
    for (uint16_t i = 0; i < slices.size(); ++i) {
      slices[i].header.firstCtuAddr = boundaries[i];
      slices[i].header.lastCtuAddr = boundaries[i + 1] - 1;
      // Each slice claims everything up to the end and the next one overwrites its share. With
      // boundaries 0 and 3, all CTUs first get 0, then those from 3 on get 1.
      std::fill(sliceOfCtu_.begin() + boundaries[i], sliceOfCtu_.end(), i);
      for (int address = boundaries[i]; address < boundaries[i + 1]; ++address) CodeCtu(slices[i], address);
    }
    accessUnit_.PutParameterSets(out_, frame, index == 0);
    accessUnit_.PutSlices(out_, frame, slices);

    frame.SwapBuffers(scene_.reconstruction);
    // Paint serves as the loop here: the lambda appends each reconstructed sample to the dump and
    // returns it unchanged. The swap has to come first, or the dump would hold the source. Paint
    // also pads the borders for the P frames that follow.
    Paint(frame, [&](int component, int x, int y) { return dump.emplace_back(SampleOf(frame, component, x, y)); });
    sequencer_.Complete(frame);
  }

  void CodeCtu(CodedSlice& slice, int address) {
    const int row = address / params_.ctuColumns, column = address % params_.ctuColumns;
    if (slice.substreams.empty() || (params_.wpp && column == 0)) StartSubstream(slice);
    H265Bitstream& writer = slice.substreams.back();
    coder_->CodeCtu(scene_.picture, slice.header, address, writer.contexts);
    // Takes the contexts before the writer moves them, so that the counter and the writer code the
    // CTU from the same state and must end in the same one.
    H265RateEstimator estimator;
    estimator.contexts = writer.contexts;
    coder_->CountCuBits(estimator);
    coder_->PutCodingQuadtree(writer);
    EXPECT_TRUE(estimator.contexts == writer.contexts) << "the counter saw other bins in CTU " << address;
    ctusStartingWithPredictedQp +=
        scene_.reconstruction.CuData()[address * params_.numPartsInCtu].qp != scene_.ctuQp[address];

    // Column 1 is the last of a row. A wavefront row that ends inside a slice gets the bins 0 and
    // 1 before the flush; the end of a slice gets a single 1, even where a row ends too.
    const bool endsSlice = address == slice.header.lastCtuAddr, endsSubset = params_.wpp && column == 1;
    writer.EncodeBin(kCtxTerminate, endsSlice);
    if (endsSubset && !endsSlice) writer.EncodeBin(kCtxTerminate, 1);
    if (endsSubset || endsSlice) writer.FinishCabac();
    DeblockCtu({params_, *scene_.picture.source, scene_.reconstruction, sliceOfCtu_, slice.header, row, column});
  }

  static void StartSubstream(CodedSlice& slice) {
    Substream writer;
    writer.StartCabac();
    InitCabacContexts(writer.contexts, 2 - static_cast<int>(slice.header.type), kSliceQp);
    // Reads the previous substream before the new one is appended, since back() would otherwise be
    // the new one itself.
    if (!slice.substreams.empty()) writer.contexts = slice.substreams.back().contexts;
    slice.substreams.push_back(writer);
  }

  // Members are initialised in this order: the scene comes first because the others are built from
  // its parameters, and space_ precedes the writer that fills it.
  Scene scene_;
  const H265EncoderParams& params_ = scene_.params;
  const H265VPS vps_ = SetVPS(params_);
  FrameSequencer sequencer_{params_, scene_.sps};
  const std::unique_ptr<H265CtuCoder> coder_ = std::make_unique<H265CtuCoder>(params_, scene_.sps, scene_.pps);
  std::vector<uint16_t> sliceOfCtu_ = std::vector<uint16_t>(params_.ctuCount);
  AccessUnitWriter accessUnit_{vps_, scene_.sps, scene_.pps, params_.ctuCount};
  std::vector<uint8_t> space_ = std::vector<uint8_t>(1 << 20);
  NalWriter out_{space_};
};

// A wrong prediction scales a residual wrongly, and a wrong QP in a CU without residual shows in the deblocking.
TEST(CuQpDelta, StreamsDecodeToTheReconstruction) {
  for (const char* settings : {"Wpp=off", "Wpp=off slices=4", "Wpp=on", "Wpp=on slices=2"}) {
    SCOPED_TRACE(settings);
    const QpDeltaStream stream(settings);
    // Makes sure that the case of a predicted QP really occurs in each stream.
    EXPECT_GT(stream.ctusStartingWithPredictedQp, 4);
    EXPECT_EQ(CheckAgainstDecoder(stream.Bytes(), stream.dump), kFrames);
  }
}

}  // namespace
}  // namespace H265Enc
