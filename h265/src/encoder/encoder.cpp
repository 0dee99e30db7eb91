/*
 * Codes the pictures of one stream into access units. TakeIn copies a picture into a free frame,
 * and EncodeFrame later codes the next frame in coding order into the free end of the host's
 * buffer, whose length grows only once the frame is complete. Rate control judges each pass and
 * may ask for another at a new QP. Coding data circulates between the reconstruction, reference
 * frames and a spare list, so the reconstruction is supplied again before each picture.
 */
#include "h265/src/encoder/encoder.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "h265/kernels/kernel_table.h"
#include "h265/src/params/derive_params.h"
#include "h265/src/picture/slice_setup.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

// The frame being coded. Unless it is completed, it is abandoned.
class FrameInProgress {
 public:
  FrameInProgress(FrameSequencer& sequencer, H265Frame& frame) : sequencer_(sequencer), frame_(frame) {
    sequencer.Begin(frame);
  }
  FrameInProgress(const FrameInProgress&) = delete;
  FrameInProgress& operator=(const FrameInProgress&) = delete;
  ~FrameInProgress() {
    if (!completed_) sequencer_.Abandon(frame_);
  }

  void Complete() {
    sequencer_.Complete(frame_);
    // Set after the call, so that a Complete that throws still leads to Abandon.
    completed_ = true;
  }

 private:
  FrameSequencer& sequencer_;
  H265Frame& frame_;
  bool completed_ = false;
};

// The host may have handed the buffer to several submissions, so it can be fuller now than when it was checked.
std::span<uint8_t> FreeSpace(const zvxBitstreamBuffer& bitstream) {
  const uint64_t used = uint64_t{bitstream.dataOffset} + bitstream.dataLength;
  // Otherwise the subtraction below would wrap to a huge size. Offset 100, length 900 and capacity
  // 1500 leave 500 bytes from data + 1000.
  if (used >= bitstream.capacity) return {};
  return {bitstream.data + used, static_cast<size_t>(bitstream.capacity - used)};
}

int64_t Bits(uint64_t bytes) { return static_cast<int64_t>(bytes) * CHAR_BIT; }

int64_t SaturateToInt64(double value) {
  constexpr double kLimit = 0x1p63;
  // The limit, 2^63, is one above INT64_MAX and must not be converted, hence >=. Its negative is
  // exactly INT64_MIN, so clamping to it is enough below.
  return value >= kLimit ? INT64_MAX : static_cast<int64_t>(std::max(value, -kLimit));
}

// All that an encoder is made from, but its memory.
zvxStatusCode Plan(const EncoderSettings& settings, H265EncoderParams& params, std::optional<H265BRC>& rateControl) {
  if (const zvxStatusCode status = DeriveParams(settings.config, settings.options, params)) return status;
  if (settings.config.codec.rateControlMethod == kRateControlConstantQp) return ZVX_OK;
  return rateControl.emplace().Init(settings.config);
}

}  // namespace

zvxStatusCode H265Encoder::Create(const EncoderSettings& settings, WorkerRegion& region, bool continuesDump,
                                  std::unique_ptr<H265Encoder>& encoder) {
  H265EncoderParams params;
  std::optional<H265BRC> rateControl;
  if (const zvxStatusCode status = Plan(settings, params, rateControl)) return status;
  InitKernelTable();
  encoder.reset(new H265Encoder(params, rateControl, settings.dumpFileName, continuesDump, region));
  return ZVX_OK;
}

zvxStatusCode H265Encoder::CheckSettings(const EncoderSettings& settings) {
  H265EncoderParams params;
  std::optional<H265BRC> rateControl;
  return Plan(settings, params, rateControl);
}

bool H265Encoder::RunsGpuPreAnalysis(const EncoderSettings& settings) {
  H265EncoderParams params;
  return DeriveParams(settings.config, settings.options, params) == ZVX_OK && params.gpuPreAnalysis;
}

// The members are initialised in the order of their declaration, which matters here: each
// parameter set is built from the ones before it, and the PPS takes its QP from rateControl_.
H265Encoder::H265Encoder(const H265EncoderParams& params, const std::optional<H265BRC>& rateControl,
                         std::u16string dumpFileName, bool continuesDump, WorkerRegion& region)
    : params_(params),
      rateControl_(rateControl),
      vps_(SetVPS(params_)),
      sps_(SetSPS(params_, vps_)),
      pps_(SetPPS(params_, sps_, rateControl_ ? rateControl_->GetQP(kFrameTypeI) : params_.qpI)),
      sequencer_(params_, sps_),
      pictureCoder_(params_, sps_, pps_, region),
      accessUnit_(vps_, sps_, pps_, params_.ctuCount),
      dump_(params_, std::move(dumpFileName), continuesDump) {
  reconstruction_.Create(params_);
  ProvideCodingData();
  if (params_.gpuPreAnalysis) gpu_.emplace(params_, sps_, pps_, sequencer_);
}

void H265Encoder::TakeIn(const zvxSurfaceData& surface) {
  H265Frame& frame = sequencer_.FindFreeFrame();
  if (!frame.HasPlanes()) frame.Create(params_);
  // A frame that served as a reference still holds the coding data of its reconstruction, which
  // later pictures can use again.
  if (frame.CuData()) spareCodingData_.push_back(frame.ExchangeCodingData({}));
  frame.CopyFromSurface(surface);
  // Comes last, so that a copy that throws leaves no frame waiting without its picture.
  sequencer_.InsertInputFrame(frame, surface.timeStamp);
}

zvxStatusCode H265Encoder::EncodeFrame(zvxBitstreamBuffer& bitstream) {
  H265Frame* const frame = sequencer_.SelectNextToEncode();
  if (!frame) return ZVX_E_NEED_MORE_INPUT;

  FrameInProgress progress(sequencer_, *frame);
  NalWriter out(FreeSpace(bitstream));
  if (!CodeAccessUnit(*frame, out)) return ZVX_E_BUFFER_TOO_SMALL;
  KeepReconstruction(*frame);
  progress.Complete();

  bitstream.dataLength += static_cast<uint32_t>(out.Size());
  // Must precede the increment, because Stamp takes codedFrames_ as this frame's index in coding
  // order.
  Stamp(*frame, bitstream);
  ++codedFrames_;
  return ZVX_OK;
}

// The references are chosen and analysed once. A further pass renews only the QP and the slice data.
bool H265Encoder::CodeAccessUnit(H265Frame& frame, NalWriter& out) {
  ProvideCodingData();
  // If the first frame is dropped, the count stays 0 and the next frame is treated as the first
  // again.
  accessUnit_.PutParameterSets(out, frame, codedFrames_ == 0);
  const uint64_t parameterSetBytes = out.Size();
  H265Slice slice = SetSlice(params_, sps_, pps_, sequencer_.Dpb(), frame);
  if (gpu_) pictureCoder_.UseGpuResults(gpu_->Analyse(frame, slice), [this, &frame] { gpu_->LookAhead(frame); });

  for (bool recode = false;; recode = true) {
    SetSliceQp(params_, frame, FrameQp(frame), slice);
    const auto slices = pictureCoder_.CodePicture(frame, slice, reconstruction_);
    const uint64_t headerBytes = parameterSetBytes + accessUnit_.PutSlices(out, frame, slices);
    const Verdict verdict = rateControl_ ? AskRateControl(frame, out, headerBytes, recode) : Verdict::kAccept;
    // The verdict goes before the fit: a pass that overran the buffer may still be coded again,
    // but an accepted one that does not fit is dropped.
    if (verdict != Verdict::kCodeAgain) return verdict == Verdict::kAccept && out.Fits();
    out.Rewind(parameterSetBytes);
  }
}

int H265Encoder::FrameQp(const H265Frame& frame) const {
  return rateControl_ ? rateControl_->GetQP(frame.type) : ConstantFrameQp(params_, frame);
}

H265Encoder::Verdict H265Encoder::AskRateControl(const H265Frame& frame, NalWriter& out, uint64_t headerBytes,
                                                 bool recode) {
  const int answer = rateControl_->PostPackFrame(frame.type, Bits(out.Size()), Bits(headerBytes), recode, frame.poc);
  if (answer == kBrcAccepted) return Verdict::kAccept;
  // While the QP has room to move, another pass can help. Once it is exhausted, a frame that is
  // too small can still be padded, but any other is dropped.
  if (!(answer & kBrcQpExhausted)) return Verdict::kCodeAgain;
  return answer & kBrcTooSmall ? PadToMinimumSize(frame, out, headerBytes) : Verdict::kDrop;
}

H265Encoder::Verdict H265Encoder::PadToMinimumSize(const H265Frame& frame, NalWriter& out, uint64_t headerBytes) {
  int64_t minBits = 0;
  rateControl_->GetMinMaxFrameSize(&minBits, nullptr);
  // Rounded up, since 1001 bits need 126 bytes; 125 would stay one bit short.
  const auto minBytes = static_cast<uint64_t>(DivideUp(minBits, CHAR_BIT));
  if (minBytes > out.Capacity()) return Verdict::kDrop;

  const uint64_t padding = minBytes - std::min(minBytes, out.Size());
  out.PutZeroBytes(padding);
  // The padding counts in both the total and the header bits, so their difference, the slice data,
  // stays as it was. The verdict no longer depends on the answer.
  rateControl_->PostPackFrame(frame.type, Bits(out.Size()), Bits(headerBytes + padding), /*recode=*/true, frame.poc);
  return Verdict::kAccept;
}

void H265Encoder::ProvideCodingData() {
  if (reconstruction_.CuData()) return;
  // Stored before it is moved on, so an allocation that throws leaves the reconstruction and the
  // list unchanged.
  if (spareCodingData_.empty()) spareCodingData_.push_back(MakeCodingData(params_));
  reconstruction_.ExchangeCodingData(std::move(spareCodingData_.back()));
  spareCodingData_.pop_back();
}

// A reference takes the reconstruction's buffers, and leaves its source planes for the next reconstruction.
void H265Encoder::KeepReconstruction(H265Frame& frame) {
  // Has to come before the swap, after which reconstruction_ holds the source planes.
  dump_.DumpToFile(reconstruction_, frame.DisplayIndex());
  if (!BecomesReference(params_, frame)) return;
  reconstruction_.PadBorders();
  frame.SwapBuffers(reconstruction_);
}

void H265Encoder::Stamp(const H265Frame& frame, zvxBitstreamBuffer& bitstream) const {
  const double frameDuration = double{kTimeStampRate} * params_.frameRateDen / params_.frameRateNum;
  // Makes decode times rise by one frame duration per coded frame. With a reorder depth of 2 and
  // display indices 0, 4, 2 in coding order, this gives 2, 5, 2, and so decode times of -2, -1, 0
  // frames when the first picture is shown at 0.
  const int64_t framesAhead = vps_.ordering.max_num_reorder_pics + frame.DisplayIndex() - codedFrames_;
  bitstream.timeStamp = frame.timeStamp;
  bitstream.decodeTimeStamp =
      SaturateToInt64(static_cast<double>(frame.timeStamp) - frameDuration * static_cast<double>(framesAhead));
  bitstream.frameType = frame.type | (frame.idr ? kFrameTypeIdr : 0) | (frame.IsReference() ? kFrameTypeReference : 0);
}

}  // namespace H265Enc
