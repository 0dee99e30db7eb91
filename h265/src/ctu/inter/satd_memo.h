// Remembers, tile by tile, the SATD that each motion gave within one CTU. A block's SATD is the sum of its tiles', and
// the CUs and PUs that cover the same samples mostly try the same motion, so the smaller ones find theirs measured.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "h265/kernels/distortion_wrappers.h"
#include "h265/src/ctu/inter/pu_predictor.h"

namespace H265Enc {

// The tiles of a CTU's SATD memo are kept by rows of this many.
inline constexpr int kSatdTilesAcross = 8;

// The sum of `rows` rows of tiles' SATDs, each weighed by its column's weight of 0 or 1. No SATD reaches 2^15.
inline int SumOfWeightedTiles(const uint16_t* firstRow, int rows, const int16_t* weights) {
  const auto load = [](const auto* values) { return _mm_loadu_si128(reinterpret_cast<const __m128i_u*>(values)); };
  const __m128i columnWeights = load(weights);
  __m128i sums = _mm_setzero_si128();
  for (int row = 0; row < rows; ++row) {
    sums = _mm_add_epi32(sums, _mm_madd_epi16(load(firstRow + row * kSatdTilesAcross), columnWeights));
  }
  const auto lanes = std::bit_cast<std::array<int, 4>>(sums);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The plain definition of the same, for the tests.
inline int SumOfWeightedTiles_px(const uint16_t* firstRow, int rows, const int16_t* weights) {
  int sum = 0;
  for (int tile = 0; tile < rows * kSatdTilesAcross; ++tile) sum += firstRow[tile] * weights[tile % kSatdTilesAcross];
  return sum;
}

class SatdMemo {
 public:
  // Entries of an earlier generation no longer match any scope, so no slot needs clearing.
  void Forget() {
    if (++generation_ == kGenerations) {
      for (Entry& entry : entries_) entry.scope = 0;
      generation_ = 1;
    }
    used_ = 0;
    SetPuScope();
  }

  // A PU that 8x8 tiles do not fill has 4x4 tiles, and lies within a quarter of the largest CTU.
  void SetPu(const PuRect& rect) {
    rect_ = rect;
    log2Tile_ = (rect.width | rect.height) % 8 == 0 ? 3 : 2;
    region_ = log2Tile_ == 3 ? 0 : 1 + rect.x / 32 + rect.y / 32 * 2;
    SetPuScope();
    const int columns = rect.width >> log2Tile_;
    rows_ = rect.height >> log2Tile_;
    firstTile_ = (rect.y >> log2Tile_) % kTilesAcross * kTilesAcross + (rect.x >> log2Tile_) % kTilesAcross;
    const uint64_t firstColumn = uint64_t{0x0101010101010101} >> (kTilesAcross * (kTilesAcross - rows_));
    tiles_ = firstColumn * ((1u << columns) - 1) << firstTile_;
    for (int column = 0; column < kTilesAcross; ++column) {
      columnWeights_[column] =
          static_cast<unsigned>(column - firstTile_ % kTilesAcross) < static_cast<unsigned>(columns);
    }
  }

  // The SATD of the PU. `predict` gives its prediction, and is called only when a tile is not known.
  template <typename Predict>
  int Satd(RefVectors refs, ConstBlockView source, Predict predict) {
    Entry& entry = Find(refs);
    uint16_t* const satds = &entry.satds[firstTile_];
    if ((entry.known & tiles_) == tiles_) return SumOfTiles(entry);
    int sum = 0;
    entry.known |= tiles_;
    const ConstBlockView prediction = predict();
    ForEachSatdTile(source.data, source.pitch, prediction.data, prediction.pitch, rect_.width, rect_.height,
                    [&](int column, int row, int satd) {
                      satds[row * kTilesAcross + column] = static_cast<uint16_t>(satd);
                      sum += satd;
                    });
    return sum;
  }

 private:
  static constexpr int kTilesAcross = kSatdTilesAcross;
  static constexpr int kLog2Slots = 12;
  static constexpr int kMaxEntries = 2048;
  static constexpr uint64_t kGenerations = uint64_t{1} << 32;

  // The signature, which is never 0, settles nearly every miss without a look at the entry.
  struct Slot {
    uint16_t signature;
    uint16_t entry;
  };

  struct Entry {
    uint64_t vectors;
    uint64_t scope = 0;  // the generation above the region and the pictures
    uint64_t known;      // a bit for each tile
    std::array<uint16_t, kTilesAcross * kTilesAcross> satds;
  };

  // Whole rows of tiles are weighed, those beside the PU with 0.
  int SumOfTiles(const Entry& entry) const {
    return SumOfWeightedTiles(&entry.satds[firstTile_ / kTilesAcross * kTilesAcross], rows_, columnWeights_.data());
  }

  void SetPuScope() { puScope_ = generation_ << 32 | region_ * kMaxRefPictures * kMaxRefPictures; }

  // Each motion has one slot, which it takes from whatever was there. Entries are handed out in order, so the few that
  // a CTU mostly needs stay in the cache.
  Entry& Find(RefVectors refs) {
    constexpr uint64_t kSpread = 0x9E3779B97F4A7C15;
    const uint64_t vectors = uint64_t{refs.first.mv.Bits()} << 32 | refs.second.mv.Bits();
    const int pictures = refs.first.picture * kMaxRefPictures + refs.second.picture;
    uint64_t scope = puScope_ + pictures;
    const uint64_t hash = (vectors + (static_cast<uint32_t>(scope) << 8)) * kSpread;
    const auto signature = static_cast<uint16_t>(hash >> 32 | 1);
    Slot& slot = slots_[hash >> (64 - kLog2Slots)];
    if (slot.signature == signature) {
      if (Entry& entry = entries_[slot.entry]; entry.vectors == vectors && entry.scope == scope) return entry;
    }

    if (used_ == kMaxEntries) {
      Forget();
      scope = puScope_ + pictures;  // of the new generation
    }
    slot = {signature, used_++};
    Entry& entry = entries_[slot.entry];
    entry.vectors = vectors;
    entry.scope = scope;
    entry.known = 0;
    return entry;
  }

  PuRect rect_{};
  int log2Tile_ = 0;
  int region_ = 0;
  int rows_ = 0;
  int firstTile_ = 0;
  uint64_t tiles_ = 0;
  std::array<int16_t, kTilesAcross> columnWeights_{};
  uint16_t used_ = 0;
  uint64_t generation_ = 1;                    // no entry has generation 0
  uint64_t puScope_ = generation_ << 32;       // the generation and the region of the PU
  std::array<Slot, 1 << kLog2Slots> slots_{};  // every entry index within bounds from the start
  std::array<Entry, kMaxEntries> entries_;
};

}  // namespace H265Enc
