// Sign data hiding: a decoder takes the sign of a group's first level from the parity of the group's levels. Where the
// two disagree, the level that is cheapest to change moves by one.
#pragma once

#include <cstdint>
#include <limits>

#include "h265/src/entropy/coef_scan.h"

namespace H265Enc {

// A change of one level's magnitude.
struct LevelChange {
  int64_t cost;
  int step;  // +1 or -1
};

// A level that could change.
struct LevelPlace {
  int rank;      // of its group
  int position;  // in the group's scan
  int index;     // in the block
  int level;
  bool isLastOfBlock;
};

namespace detail {

template <typename Price>
void FixGroupParity(TuLevels& tu, const int16_t* coefs, int rank, bool isLastGroup, Price price) {
  const unsigned mask = tu.NonZeroMask(rank);
  if (mask == 0 || !HidesSign(mask)) return;
  const CoefScan& scan = tu.Scan();
  const auto indexOf = [&](int position) { return scan.groupOffset[rank] + scan.offset[position]; };
  const int first = LowestPosition(mask), last = HighestPosition(mask);
  const bool negative = tu.levels[indexOf(first)] < 0;
  int sum = 0;
  for (unsigned rest = mask; rest != 0; rest &= rest - 1) sum += tu.levels[indexOf(LowestPosition(rest))];
  if ((sum & 1) == negative) return;

  LevelChange best{std::numeric_limits<int64_t>::max(), 0};
  int bestIndex = 0;
  for (int position = isLastGroup ? last : kGroupArea - 1; position >= 0; --position) {
    const int index = indexOf(position), level = tu.levels[index];
    // The first level must stay, and a new first level must have the hidden sign.
    if (position < first && (coefs[index] < 0) != negative) continue;
    const LevelChange change = price(LevelPlace{rank, position, index, level, isLastGroup && position == last});
    if (position == first && change.step < 0 && (level == 1 || level == -1)) continue;
    if (change.cost < best.cost) {
      best = change;
      bestIndex = index;
    }
  }
  int16_t& level = tu.levels[bestIndex];
  if (level == INT16_MAX || level == INT16_MIN) best.step = -1;
  level = static_cast<int16_t>(level + (coefs[bestIndex] < 0 ? -best.step : best.step));
}

}  // namespace detail

// `price` turns a `LevelPlace` into its cheaper `LevelChange`. No group becomes empty.
template <typename Price>
void HideSigns(TuLevels& tu, const int16_t* coefs, Price price) {
  const int lastRank = tu.LastGroup();
  for (GroupSet rest = tu.codedGroups; rest != 0; rest &= rest - 1) {
    const int rank = tu.Scan().groupRank[std::countr_zero(rest)];
    detail::FixGroupParity(tu, coefs, rank, rank == lastRank, price);
  }
}

// For the plain quantiser: a change costs what it adds to the quantisation error. `remainders` is as `QuantFwdDelta`
// leaves it.
inline void SignDataHiding(TuLevels& tu, const int16_t* coefs, const int32_t* remainders) {
  HideSigns(tu, coefs, [remainders](const LevelPlace& place) {
    const int remainder = remainders[place.index];
    return place.level != 0 && remainder <= 0 ? LevelChange{remainder, -1} : LevelChange{-remainder, +1};
  });
}

}  // namespace H265Enc
