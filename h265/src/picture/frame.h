// A picture as the encoder holds it: NV12 planes with a border, coding data, and its place among the other pictures.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/params/encoder_params.h"
#include "h265/src/picture/coding_data.h"
#include "primitives/aligned_buffer.h"
#include "primitives/plane_view.h"
#include "zvx/encode.h"
#include "zvx/frame.h"

namespace H265Enc {

inline constexpr int kMaxRefsPerList = 16;

class H265Frame;

// One reference picture list of a frame, as built when the frame was coded.
struct RefPicList {
  std::array<const H265Frame*, kMaxRefsPerList> frames{};
  std::array<int8_t, kMaxRefsPerList> pocDelta{};  // the frame's POC minus the reference's, clipped
  std::array<bool, kMaxRefsPerList> longTerm{};
};

struct RefLists {
  std::array<RefPicList, kNumRefLists> list{};
  std::array<int8_t, kMaxRefsPerList> list1ToList0{};  // the same picture's index in list 0, or -1
  bool noBackwardRefs = true;
};

// What the GOP structure and the reference marking know of a frame.
struct FramePosition {
  uint16_t type = kFrameTypeI;  // or kFrameTypeP, kFrameTypeB
  bool idr = false;
  int poc = 0;             // negative for the leading pictures of an IDR frame
  int64_t periodBase = 0;  // the display index of the IDR frame from which `poc` counts
  uint64_t timeStamp = 0;
  int miniGopPos = 0;  // frames behind the last I or P frame of the regular pattern
  int pCycle = 0;      // place in the cycle of the P frames' reference patterns and QP offsets

  int pyramidRank = 0;  // coding order within the mini-GOP
  int pyramidLayer = 0;
  bool leadingRef = false;  // at an even place of a pyramid, where B frames are references

  int64_t gpuCodingIndex = -1;  // its place in the order of the GPU pre-analysis, once it has one

  bool encoded = false;
  bool shortTermRef = false;
  bool longTermRef = false;
  bool rpsMark = false;  // named by the reference picture set that is being applied

  int64_t DisplayIndex() const { return periodBase + poc; }
  bool IsB() const { return type == kFrameTypeB; }
  bool IsReference() const { return shortTermRef || longTermRef; }
  void DropReferenceMarks() { shortTermRef = longTermRef = false; }

  void MoveToPeriod(int64_t newBase) {
    poc = static_cast<int>(DisplayIndex() - newBase);
    periodBase = newBase;
  }
};

using CodingData = AlignedBuffer<CuPartData>;

// The records mean nothing until their CTU is coded. Throws std::bad_alloc.
CodingData MakeCodingData(const H265EncoderParams& params);

// A new frame has neither planes nor coding data; ordering and reference marking need none.
class H265Frame : public FramePosition {
 public:
  // Allocates zeroed planes. Throws std::bad_alloc.
  void Create(const H265EncoderParams& params);

  // Gives the frame `data`, which may be empty, and returns what it held. Only the reconstruction and the references
  // need coding data, which is as large as the planes.
  CodingData ExchangeCodingData(CodingData data);

  // Swaps planes and coding data with a frame of the same size.
  void SwapBuffers(H265Frame& other);

  // `surface` is a mapped NV12 picture of the frame's size.
  void CopyFromSurface(const zvxSurfaceData& surface);

  // Repeats the edge samples over the border, for motion vectors that point outside the picture.
  void PadBorders();

  // Shows the luma of `owner`, which outlives this frame, in place of planes of its own: for a frame that only stands
  // in for another.
  void BorrowLuma(const H265Frame& owner);

  // The picture's planes, inside the border: luma, and chroma as interleaved U/V pairs in half as many rows. Their
  // first samples and the pitch are multiples of 64, and a vector load may pass the border by as many bytes. The pitch
  // is the same in all frames of an encoder. Null views before `Create`.
  PlaneView<uint8_t> Luma() { return {planeY_, pitch_, width, height}; }
  PlaneView<const uint8_t> Luma() const { return {planeY_, pitch_, width, height}; }
  PlaneView<uint8_t> Chroma() { return {planeUV_, pitch_, width, height / 2}; }
  PlaneView<const uint8_t> Chroma() const { return {planeUV_, pitch_, width, height / 2}; }
  bool HasPlanes() const { return planeY_ != nullptr; }

  // `numPartsInCtu` records per CTU, or null without coding data.
  CuPartData* CuData() { return codingData_.data(); }
  const CuPartData* CuData() const { return codingData_.data(); }

  int width = 0;
  int height = 0;
  int border = 0;  // in luma samples
  RefLists refLists;

 private:
  void PadChroma();

  AlignedBuffer<uint8_t> samples_;
  uint8_t* planeY_ = nullptr;
  uint8_t* planeUV_ = nullptr;
  int pitch_ = 0;  // of both planes
  CodingData codingData_;
};

}  // namespace H265Enc
