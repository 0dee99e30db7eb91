// Remembers, tile by tile, the SATD that each motion gave within one CTU. A block's SATD is the sum of its tiles', and
// the CUs and PUs that cover the same samples mostly try the same motion, so the smaller ones find theirs measured.
#pragma once

#include <array>
#include <cstdint>

#include "h265/kernels/distortion_wrappers.h"
#include "h265/src/ctu/inter/pu_predictor.h"

namespace H265Enc {

class SatdMemo {
 public:
  void Forget() {
    slots_.fill(kNoEntry);
    used_ = 0;
  }

  // A PU that 8x8 tiles do not fill has 4x4 tiles, and lies within a quarter of the largest CTU.
  void SetPu(const PuRect& rect) {
    rect_ = rect;
    log2Tile_ = (rect.width | rect.height) % 8 == 0 ? 3 : 2;
    region_ = log2Tile_ == 3 ? 0 : 1 + rect.x / 32 + rect.y / 32 * 2;
    columns_ = rect.width >> log2Tile_;
    rows_ = rect.height >> log2Tile_;
    firstTile_ = (rect.y >> log2Tile_) % kTilesAcross * kTilesAcross + (rect.x >> log2Tile_) % kTilesAcross;
    const uint64_t firstColumn = uint64_t{0x0101010101010101} >> (kTilesAcross * (kTilesAcross - rows_));
    tiles_ = firstColumn * ((1u << columns_) - 1) << firstTile_;
  }

  // The SATD of the PU. `predict` gives its prediction, and is called only when a tile is not known.
  template <typename Predict>
  int Satd(RefVectors refs, ConstBlockView source, Predict predict) {
    Entry& entry = Find(refs);
    uint16_t* const satds = &entry.satds[firstTile_];
    int sum = 0;
    if ((entry.known & tiles_) == tiles_) {
      for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) sum += satds[row * kTilesAcross + column];
      }
      return sum;
    }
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
  static constexpr int kTilesAcross = 8;
  static constexpr int kLog2Slots = 12;
  static constexpr int kMaxEntries = 2048;
  static constexpr uint16_t kNoEntry = kMaxEntries;

  struct Entry {
    uint64_t vectors;
    int scope;       // the region and the pictures
    uint64_t known;  // a bit for each tile
    std::array<uint16_t, kTilesAcross * kTilesAcross> satds;
  };

  // Each motion has one slot, which it takes from whatever was there. Entries are handed out in order, so the few that
  // a CTU mostly needs stay in the cache.
  Entry& Find(RefVectors refs) {
    constexpr uint64_t kSpread = 0x9E3779B97F4A7C15;
    const uint64_t vectors = uint64_t{refs.first.mv.Bits()} << 32 | refs.second.mv.Bits();
    const int scope = (region_ * kMaxRefPictures + refs.first.picture) * kMaxRefPictures + refs.second.picture;
    uint16_t& slot = slots_[((vectors + (scope << 8)) * kSpread) >> (64 - kLog2Slots)];
    if (slot != kNoEntry && entries_[slot].vectors == vectors && entries_[slot].scope == scope) return entries_[slot];

    if (used_ == kMaxEntries) Forget();
    slot = used_++;
    Entry& entry = entries_[slot];
    entry.vectors = vectors;
    entry.scope = scope;
    entry.known = 0;
    return entry;
  }

  PuRect rect_{};
  int log2Tile_ = 0;
  int region_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int firstTile_ = 0;
  uint64_t tiles_ = 0;
  uint16_t used_ = 0;
  std::array<uint16_t, 1 << kLog2Slots> slots_;
  std::array<Entry, kMaxEntries> entries_;
};

}  // namespace H265Enc
