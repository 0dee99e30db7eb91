// A picture with hand-made references and one slice, on which the CTU coder or one of its parts can be set to work.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "h265/src/ctu/ctu_site.h"
#include "h265/src/entropy/cabac_contexts.h"

namespace H265Enc {

// For the messages of failed expectations.
void PrintTo(const Motion& motion, std::ostream* out);
void PrintTo(MotionVector mv, std::ostream* out);

// `settings` is the text of a `StreamCase`.
H265EncoderParams ParamsOf(const std::string& settings);

// The samples of a picture, by component and by coordinates in that component's plane.
using Painter = std::function<int(int component, int x, int y)>;

// Fills the planes and their border.
void Paint(H265Frame& frame, const Painter& painter);
template <typename Frame>
auto& SampleOf(Frame& frame, int component, int x, int y) {
  return component == kLuma ? frame.Luma().Sample(x, y) : frame.Chroma().Sample(2 * x + component - kCb, y);
}

// Three painters: one without anything to tell places apart, one without any structure, and one that a search can
// descend on.
int Grey(int component, int x, int y);
int Noise(int component, int x, int y);
int Hills(int component, int x, int y);

struct Scene {
  // List 0 holds the first reference, which precedes the picture, and list 1 the second, which follows it. Their CUs
  // are intra, as large as a CTU, and have the slice's QP.
  Scene(const std::string& settings, SliceType type, int qp);
  Scene(const Scene&) = delete;

  void PaintAll(const Painter& painter);
  // The contexts at the start of the slice.
  CabacContexts StartContexts() const;
  void CodeCtu(int address);

  // The coding data at a luma position of the picture.
  CuPartData& RecordAt(int x, int y) const;

  H265EncoderParams params;
  H265SPS sps;
  H265PPS pps;
  H265Slice slice;
  H265Frame source;
  H265Frame reconstruction;
  std::array<H265Frame, kNumRefLists> references;
  std::vector<int8_t> ctuQp;
  std::vector<CtuSplitStats> splitStats;
  PictureCoding picture;
  CtuSite site{params, sps, pps};  // at the first CTU, from before anything was painted
};

}  // namespace H265Enc
