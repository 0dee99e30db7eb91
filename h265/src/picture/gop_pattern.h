// The regular pattern of frame types in display order, and what follows from a frame's place in it.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/params/encoder_params.h"
#include "h265/src/picture/frame.h"

namespace H265Enc {

// The halving of a mini-GOP. Positions count from the previous anchor; rank 0 is the anchor that ends the mini-GOP.
struct PyramidTables {
  explicit PyramidTables(int size);

  std::array<int, kMaxGopRefDist + 1> rank{};          // by position: the coding order
  std::array<int, kMaxGopRefDist + 1> layer{};         // by position
  std::array<int, kMaxGopRefDist + 1> prerequisite{};  // by rank: the rank of the nearest later reference
};

class GopPattern {
 public:
  explicit GopPattern(const H265EncoderParams& params);

  // The place of the next input frame. An unset time stamp (all ones) continues from the previous frame's.
  FramePosition Next(uint64_t timeStamp);

  // When the period at `oldBase` is still the running one, later frames count their POCs from `newBase`.
  void MovePeriod(int64_t oldBase, int64_t newBase);

  int64_t InputCount() const { return inputCount_; }
  const PyramidTables& Pyramid() const { return pyramid_; }

 private:
  void DecideFrameType(FramePosition& frame);
  bool MustEndGopWithP() const;
  uint64_t CompleteTimeStamp(uint64_t timeStamp) const;

  const H265EncoderParams& params_;
  PyramidTables pyramid_;
  int64_t inputCount_ = 0;
  int64_t periodBase_ = 0;
  uint64_t lastTimeStamp_ = 0;
  int gopPosition_ = 0;  // of the last frame
  int miniGopPos_ = 0;   // likewise
  int gopsSinceIdr_ = 0;
  int pCycle_ = 0;  // of the next anchor
};

bool BecomesReference(const H265EncoderParams& params, const FramePosition& frame);

// The frame's QP without rate control.
int ConstantFrameQp(const H265EncoderParams& params, const FramePosition& frame);

}  // namespace H265Enc
