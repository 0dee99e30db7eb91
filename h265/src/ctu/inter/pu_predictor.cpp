/*
 * Turns a motion into places in the reference pictures and filters each place as rarely as it can
 * while the PU stays the same. A block is found in its table, borrowed from the block one sample
 * above, or filtered, if possible from a horizontal pass that is already kept. Tables hold only
 * pointers into one arena, which grows until Forget. StartCtu must precede SetPu, and SetPu any
 * prediction, because the CTU views, the rectangle and the pitch feed all later lookups.
 */
#include "h265/src/ctu/inter/pu_predictor.h"

#include <bit>

namespace H265Enc {
namespace {

using LumaInterpolator = Interpolator<Plane::kLuma>;

}  // namespace

void PuPredictor::StartCtu() {
  // Rectangles are relative to the CTU, so the next CTU can bring an equal one. Emptying this one
  // makes SetPu drop blocks filtered at the old position.
  rect_ = {};
  for (int list = 0; list < site_.NumRefLists(); ++list) {
    for (int refIdx = 0; refIdx < site_.slice->numRefIdx[list]; ++refIdx) {
      const H265Frame& frame = site_.RefFrame(list, refIdx);
      ctuInPictures_[PictureOf(list, refIdx)] = frame.Luma().Crop(site_.ctuX, site_.ctuY);
    }
  }
}

void PuPredictor::SetPu(const PuRect& rect) {
  if (rect == rect_) return;
  rect_ = rect;
  // A width of 12 gets a pitch of 16. Rows laid out at the old pitch could not be read at the new
  // one.
  pitch_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(rect.width)));
  Forget();
}

RefVectors PuPredictor::Normalise(const Motion& motion) const {
  const auto of = [&](int list) {
    return RefVector{PictureOf(list, motion.refIdx[list]), compensator_.Bounds().ClipMv(motion.mv[list])};
  };
  const RefVector first = of(motion.FirstList()), second = motion.IsBi() ? of(1) : first;
  // Averaging is symmetric, so A with B and B with A become one key.
  return first.Bits() <= second.Bits() ? RefVectors{first, second} : RefVectors{second, first};
}

PuPredictor::Kept& PuPredictor::Block(RefVector ref) {
  Kept& block = blocks_[ref.picture][ref.mv.y & (kPlaces - 1)][ref.mv.x & (kPlaces - 1)];
  if (block.generation == generation_ && block.mv == ref.mv) return block;
  block.generation = generation_;
  block.mv = ref.mv;
  block.mayHaveSaturated = true;

  const RefBlock place = Locate(ref);
  const int height = rect_.height;
  if (place.fracY == 0) {
    // Without a vertical fraction the pass is the result, so the block points straight into its
    // rows.
    block.values = FilteredRows(ref, 0, height, 0).values;
    block.endRow = height;
  } else if (TakeFromAbove(ref, block)) {
    // Nothing is filtered.
  } else if (place.fracX == 0) {
    block.endRow = RowsToFilter(place.fracY, height + 1);
    block.values = Allocate(block.endRow);
    LumaInterpolator(rect_.width, block.endRow).PredictIntermediate(place, InArena(block.values, block.endRow));
  } else {
    // The search patterns begin at their top, so one more row also serves their lower points.
    constexpr int kTapRows = kLumaTapCount - 1;
    const Rows rows = FilteredRows(ref, -LumaInterpolator::kRowsBefore, height + kTapRows, 1);
    // At height 16 a new pass has 24 rows, enough for 24 - 7 = 17. Entered one row lower, the same
    // pass leaves 23, enough for 16.
    block.endRow = RowsToFilter(place.fracY, rows.count - kTapRows);
    block.values = Allocate(block.endRow);
    LumaInterpolator(rect_.width, block.endRow)
        .FilterColumns(InArena(rows.values, rows.count), place.fracY, InArena(block.values, block.endRow));
  }
  return block;
}

// Only the half-sample square has places one sample apart down a column.
int PuPredictor::RowsToFilter(int fracY, int rowsThere) const {
  constexpr int kHalf = 2;
  return fracY == kHalf && rowsThere > rect_.height ? rect_.height + 1 : rect_.height;
}

// The block one sample above holds this one's rows from its second on, if it took the row more.
bool PuPredictor::TakeFromAbove(RefVector ref, Kept& block) {
  const int aboveY = ref.mv.y - kWholeSample;
  const Kept& above = blocks_[ref.picture][aboveY & (kPlaces - 1)][ref.mv.x & (kPlaces - 1)];
  if (above.generation != generation_ || above.mv.x != ref.mv.x || above.mv.y != aboveY ||
      above.endRow <= rect_.height) {
    return false;
  }
  block.values = above.values + pitch_;
  // A block of height + 1 rows hands on just height, too few to be borrowed from again.
  block.endRow = above.endRow - 1;
  return true;
}

// `firstRow` counts from the vector's integer part.
PuPredictor::Rows PuPredictor::FilteredRows(RefVector ref, int firstRow, int rows, int spareRows) {
  const int first = (ref.mv.y >> 2) + firstRow;
  Kept& pass = passes_[ref.picture][ref.mv.x & (kPlaces - 1)];
  if (pass.generation != generation_ || pass.mv.x != ref.mv.x || first < pass.firstRow || first + rows > pass.endRow) {
    // Blocks that point into the replaced pass stay valid, since its rows remain in the arena.
    pass = {generation_, Allocate(rows + spareRows), ref.mv, false, first, first + rows + spareRows};
    LumaInterpolator(rect_.width, rect_.height)
        .FilterRows(Locate(ref), firstRow, rows + spareRows, InArena(pass.values, rows + spareRows));
  }
  return {pass.values + (first - pass.firstRow) * pitch_, pass.endRow - first};
}

bool PuPredictor::HasSaturated(RefVector ref, Kept& block) const {
  // Only a negative answer is remembered; a saturated block is checked again each time.
  block.mayHaveSaturated =
      block.mayHaveSaturated &&
      LumaInterpolator(rect_.width, rect_.height).HasSaturated(Locate(ref), InArena(block.values, rect_.height));
  return block.mayHaveSaturated;
}

int16_t* PuPredictor::Allocate(int rows) {
  // Nothing is checked here: Predict makes room for two blocks and two passes beforehand.
  int16_t* const values = arena_ + arenaUsed_;
  arenaUsed_ += rows * pitch_;
  return values;
}

void PuPredictor::Forget() {
  // Entries of the old generation stop matching, so no table needs clearing.
  ++generation_;
  arenaUsed_ = 0;
}

}  // namespace H265Enc
