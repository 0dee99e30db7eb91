// Luma predictions of one PU for the searches, which ask for the same and for neighbouring places again and again. Each
// interpolated block is kept at 14-bit scale, where it serves one list or two, and each horizontal pass is kept for the
// vertical passes that share it. A vertical half-sample pass takes one row more where it can, so that it also serves
// the place one sample below.
#pragma once

#include <array>
#include <cstdint>

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/inter/interpolation.h"
#include "h265/src/ctu/inter/motion_compensation.h"

namespace H265Enc {

// Each picture in a slice's lists has one index, whichever lists it is in.
inline constexpr int kMaxRefPictures = kNumRefLists * kMaxRefFrames;

// Where a block is predicted from: a picture by that index, and a vector within the CTU's bounds.
struct RefVector {
  int picture;
  MotionVector mv;

  bool IsInteger() const { return ((mv.x | mv.y) & 3) == 0; }
  uint64_t Bits() const { return uint64_t{mv.Bits()} * kMaxRefPictures + picture; }
};

// The two places of a bi-prediction. They are the same place in a uni-prediction, which is the same average.
struct RefVectors {
  RefVector first;
  RefVector second;

  bool IsUni() const { return first.picture == second.picture && first.mv == second.mv; }
};

class PuPredictor {
 public:
  PuPredictor(const CtuSite& site, const MotionCompensator& compensator) : site_(site), compensator_(compensator) {}

  void StartCtu();
  // What is kept stays valid for as long as the PU stays the same.
  void SetPu(const PuRect& rect);

  int PictureOf(int list, int refIdx) const {
    const int twin = list == 0 ? refIdx : site_.Refs().list1ToList0[refIdx];
    return twin >= 0 ? twin : kMaxRefFrames + refIdx;
  }

  // The one form of all motions that predict alike.
  RefVectors Normalise(const Motion& motion) const;

  // The samples at the integer part of the vector.
  ConstBlockView Samples(RefVector ref) const {
    return ctuInPictures_[ref.picture].Crop(rect_.x + (ref.mv.x >> 2), rect_.y + (ref.mv.y >> 2));
  }

  // Defined below, so that the searches, which call it for each place they measure, inline it.
  void Predict(RefVectors refs, BlockView to);

 private:
  // A block, or the rows of a horizontal pass, in the arena.
  struct Kept {
    uint64_t generation = 0;
    int16_t* values;
    MotionVector mv;
    bool mayHaveSaturated;  // of a block that has not been checked yet
    int firstRow;           // of a pass, counted from the PU's own first row
    int endRow;             // of a pass; of a block, the rows it holds
  };

  // Rows of a horizontal pass, from the first that was asked for.
  struct Rows {
    int16_t* values;
    int count;
  };

  // Vectors this many quarter samples apart compete for one place in the tables.
  static constexpr int kPlaces = 8;
  static constexpr int kArenaValues = 128 * 1024;

  RefBlock Locate(RefVector ref) const { return {Samples(ref), ref.mv.x & 3, ref.mv.y & 3}; }
  IntermediateView InArena(int16_t* values, int rows) const { return {values, pitch_, rect_.width, rows}; }
  Kept& Block(RefVector ref);
  // The rows of a block at this fraction, when `rowsThere` of them could be filtered.
  int RowsToFilter(int fracY, int rowsThere) const;
  bool TakeFromAbove(RefVector ref, Kept& block);
  Rows FilteredRows(RefVector ref, int firstRow, int rows, int spareRows);
  bool HasSaturated(RefVector ref, Kept& block) const;
  int16_t* Allocate(int rows);
  void Forget();

  const CtuSite& site_;
  const MotionCompensator& compensator_;
  std::array<ConstBlockView, kMaxRefPictures> ctuInPictures_{};
  PuRect rect_{};
  int pitch_ = 0;  // in the arena
  int arenaUsed_ = 0;
  uint64_t generation_ = 1;  // what is kept under another is gone
  Kept blocks_[kMaxRefPictures][kPlaces][kPlaces];
  Kept passes_[kMaxRefPictures][kPlaces];
  alignas(64) int16_t arena_[kArenaValues];
};

inline void PuPredictor::Predict(RefVectors refs, BlockView to) {
  const int width = rect_.width, height = rect_.height;
  const auto [first, second] = refs.first.IsInteger() ? RefVectors{refs.second, refs.first} : refs;
  if (first.IsInteger()) return AverageBlocks(Samples(first), Samples(second), to, width, height);

  // Two blocks and two passes at most are made below.
  if (arenaUsed_ + 4 * (height + kLumaTapCount + 1) * pitch_ > kArenaValues) Forget();
  Kept& block = Block(first);
  const int16_t* const values = block.values;
  if (second.IsInteger()) {
    const ConstBlockView other = Samples(second);
    return Kernels().PredAvgPix8u(values, pitch_, other.data, other.pitch, to.data, to.pitch, width, height);
  }
  const int16_t* otherValues = values;
  if (!refs.IsUni()) {
    const bool saturated = HasSaturated(first, block);  // before the other block can take its place
    Kept& other = Block(second);
    if (saturated || HasSaturated(second, other)) {
      return Interpolator<Plane::kLuma>(width, height).PredictBi(Locate(first), Locate(second), to);
    }
    otherValues = other.values;
  }
  Kernels().PredAvg8u(values, pitch_, otherValues, pitch_, to.data, to.pitch, width, height);
}

}  // namespace H265Enc
