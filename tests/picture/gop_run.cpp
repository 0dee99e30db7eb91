#include "tests/picture/gop_run.h"

#include <algorithm>

#include "h265/src/picture/slice_setup.h"
#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

H265EncoderParams ParamsFor(const GopSettings& gop) {
  Host host;
  host.codec.gopSize = static_cast<uint16_t>(gop.size);
  host.codec.gopRefDistance = static_cast<uint16_t>(gop.distance);
  host.codec.refFrameCount = static_cast<uint16_t>(gop.references);
  host.codec.gopFlags = static_cast<uint16_t>(gop.flags);
  host.codec.idrInterval = static_cast<uint16_t>(gop.idrInterval);
  host.codec.qpI = host.codec.qpP = host.codec.qpB = 30;
  host.options.BPyramid = gop.pyramid ? kOptionOn : kOptionOff;
  host.options.PFramesAsB = gop.pFramesAsB ? kOptionOn : kOptionOff;
  const Initialised init(host);
  EXPECT_GE(init.status, ZVX_OK);
  return init.params;
}

CodedPicture Describe(const H265Frame& frame, const H265Slice& slice) {
  CodedPicture picture{frame, slice, {}, frame.refLists};
  for (int list = 0; list < kNumRefLists; ++list) {
    for (int i = 0; i < slice.numRefIdx[list]; ++i) {
      picture.listPocs[list].push_back(frame.refLists.list[list].frames[i]->poc);
    }
  }
  return picture;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const GopSettings& gop) {
  return out << "size " << gop.size << ", distance " << gop.distance << ", references " << gop.references
             << ", pyramid " << gop.pyramid << ", flags " << gop.flags << ", IDR interval " << gop.idrInterval
             << ", P as B " << gop.pFramesAsB << ", look-ahead " << gop.lookAhead;
}

GopRun::GopRun(const GopSettings& gop, int frameCount, const Fails& fails)
    : params(ParamsFor(gop)), sps(SetSPS(params, SetVPS(params))) {
  const H265PPS pps = SetPPS(params, sps, params.qpI);
  FrameSequencer sequencer(params, sps);

  const auto codeOne = [&] {
    H265Frame* const frame = sequencer.SelectNextToEncode();
    ASSERT_TRUE(frame) << "output is due, but no frame is ready";
    sequencer.Begin(*frame);
    H265Slice slice = SetSlice(params, sps, pps, sequencer.Dpb(), *frame);
    SetSliceQp(params, *frame, ConstantFrameQp(params, *frame), slice);
    if (fails && fails(static_cast<int>(coded.size()) + failures)) {
      sequencer.Abandon(*frame);
      ++failures;
    } else {
      sequencer.Complete(*frame);
      coded.push_back(Describe(*frame, slice));
    }
  };

  for (int i = 0; i < frameCount; ++i) {
    sequencer.InsertInputFrame(sequencer.FindFreeFrame(), UINT64_MAX);
    if ((i == 0 && !gop.lookAhead) || sequencer.WaitingCount() >= params.gopRefDist + gop.lookAhead) codeOne();
  }
  for (int held = sequencer.WaitingCount(); held > 0; --held) {
    sequencer.Drain();
    codeOne();
  }
}

const CodedPicture& GopRun::At(int displayIndex) const {
  const auto found = std::ranges::find(coded, displayIndex, [](const auto& p) { return p.frame.DisplayIndex(); });
  return coded.at(found - coded.begin());
}

}  // namespace H265Enc
