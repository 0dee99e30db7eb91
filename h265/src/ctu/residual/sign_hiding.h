// Sign data hiding: a decoder takes the sign of a group's first level from the parity of the group's levels. Where the
// two disagree, the level that is cheapest to change moves by one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  int position;  // in its group's scan
  int index;     // in the block
  int magnitude;
  bool isLastOfBlock;
};

namespace detail {

// Whether a group hides a sign that its parity contradicts.
inline bool HasWrongParity(const TuLevels& tu, int rank, unsigned mask) {
  const int16_t* group = tu.levels + tu.Scan().groupOffset[rank];
  uint64_t columns = 0;
  for (int y = 0; y < 4; ++y) {
    uint64_t row;
    std::memcpy(&row, group + (y << tu.log2Size), sizeof row);
    columns ^= row;
  }
  columns ^= columns >> 32;
  const bool odd = (columns ^ columns >> 16) & 1;
  const bool negative = group[tu.Scan().offset[LowestPosition(mask)]] < 0;
  return HidesSign(mask) & (odd != negative);
}

template <typename Price>
void FixGroupParity(TuLevels& tu, const int16_t* coefs, int rank, unsigned mask, bool isLastGroup, Price price) {
  const CoefScan& scan = tu.Scan();
  const int first = LowestPosition(mask), last = HighestPosition(mask);
  const bool negative = tu.levels[scan.IndexOf(rank, first)] < 0;

  LevelChange best{std::numeric_limits<int64_t>::max(), 0};
  int bestIndex = 0;
  for (int position = isLastGroup ? last : kGroupArea - 1; position >= 0; --position) {
    const int index = scan.IndexOf(rank, position), magnitude = std::abs(tu.levels[index]);
    // A new first level must have the hidden sign. The zeros below the first level that cannot give it need no price:
    // they leave the pricer's state as it is.
    if (position < first && (coefs[index] < 0) != negative) continue;
    const LevelChange change = price(LevelPlace{position, index, magnitude, isLastGroup && position == last});
    // The first level must stay.
    const bool losesFirst = (position == first) & (magnitude + change.step == 0);
    const bool better = !losesFirst & (change.cost < best.cost);
    best = {better ? change.cost : best.cost, better ? change.step : best.step};
    bestIndex = better ? index : bestIndex;
  }
  int16_t& level = tu.levels[bestIndex];
  if (level == INT16_MAX || level == INT16_MIN) best.step = -1;
  level = static_cast<int16_t>(level + (coefs[bestIndex] < 0 ? -best.step : best.step));
}

}  // namespace detail

// `pricerFor(rank)` gives what turns the `LevelPlace`s of that group, in coding order, into their cheaper
// `LevelChange`s. It is not shown the zeros below the group's first level whose coefficients have the other sign. No
// group becomes empty.
template <typename PricerFor>
void HideSigns(TuLevels& tu, const int16_t* coefs, PricerFor pricerFor) {
  const int lastRank = tu.LastGroup();
  for (GroupSet rest = tu.codedGroups; rest != 0; rest &= rest - 1) {
    const int rank = tu.Scan().groupRank[std::countr_zero(rest)];
    const unsigned mask = tu.NonZeroMask(rank);
    if (detail::HasWrongParity(tu, rank, mask)) {
      detail::FixGroupParity(tu, coefs, rank, mask, rank == lastRank, pricerFor(rank));
    }
  }
}

// For the plain quantiser: a change costs what it adds to the quantisation error. `remainders` is as `QuantFwdDelta`
// leaves it.
inline void SignDataHiding(TuLevels& tu, const int16_t* coefs, const int32_t* remainders) {
  const auto price = [remainders](const LevelPlace& place) {
    const int remainder = remainders[place.index];
    const int step = 1 - 2 * ((place.magnitude != 0) & (remainder <= 0));
    return LevelChange{-step * remainder, step};
  };
  HideSigns(tu, coefs, [price](int /*rank*/) { return price; });
}

}  // namespace H265Enc
