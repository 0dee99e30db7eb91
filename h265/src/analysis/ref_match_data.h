// Which reference picture lies in which of the GPU's reference slots.
#pragma once

#include <optional>
#include <vector>

#include "h265/src/picture/frame_list.h"

namespace H265Enc {

class H265RefMatchData {
 public:
  static constexpr int kNoSlot = -1;

  explicit H265RefMatchData(int count) : pocs_(count) {}

  int FindSlot(int poc) const { return FirstHolding(poc); }
  // Takes the first free slot. Throws KrRuntimeError when there is none.
  int AddFrame(int poc);
  // Frees the slots of the pictures that are not among the list's coded references.
  void Invalidate(H265FrameList& dpb);
  // POCs start again at an IDR frame, so no slot may outlast one.
  void Clear();

 private:
  int FirstHolding(std::optional<int> poc) const;

  // By slot. Any POC can be a picture's: those of leading pictures are negative.
  std::vector<std::optional<int>> pocs_;
};

}  // namespace H265Enc
