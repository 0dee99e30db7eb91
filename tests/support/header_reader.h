// Reads a stream's headers back (H.265 7.3), as far as the rules of stream_faults.h need them. It shares nothing with
// the encoder's writers, and throws Fault at a value out of range or a tool that the encoder never uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tests/support/picture_buffer_model.h"

struct SequenceHeader {
  int levelIdc;
  int croppedWidth;
  int croppedHeight;
  int ctuColumns;
  int ctuCount;
  PictureBufferModel::Limits limits;
  bool sao;
  bool temporalMvp;
  std::vector<std::vector<RpsEntry>> rpsSets;
};

struct PictureSetHeader {
  int initialQp;
  bool wavefronts;
};

struct SliceHeader {
  bool leading;  // by its NAL unit type
  int firstCtu;
  PictureBufferModel::Picture picture;
};

class HeaderReader {
 public:
  // Takes in the access unit's parameter sets, and answers its slices.
  std::vector<SliceHeader> ReadAccessUnit(std::span<const uint8_t> bytes);

  const SequenceHeader& Sequence() const { return sequence_.value(); }
  const PictureSetHeader& PictureSet() const { return pictureSet_.value(); }

 private:
  bool hasVps_ = false;
  std::optional<SequenceHeader> sequence_;
  std::optional<PictureSetHeader> pictureSet_;
};
