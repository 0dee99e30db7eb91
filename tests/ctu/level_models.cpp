/*
 * Recomputes, one position at a time, the levels that rate-distortion quantisation and sign data
 * hiding should choose, as a reference for the tests. ScanOf orders the positions, and both models
 * work through them in groups of 16 from the high frequencies down. RdoqModel picks a level per
 * position, may drop whole groups and then picks where the block ends; each stage builds on the
 * costs and states left by the one before. FixParities is shared and repairs hidden signs, using
 * step costs that each model supplies.
 */
#include "tests/ctu/level_models.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <span>

#include "h265/src/entropy/rate_estimator.h"

namespace H265Enc {
namespace {

constexpr int kBit = 32768;
constexpr int64_t kForbidden = std::numeric_limits<int64_t>::max();

// The raster index of each scan position (H.265 clauses 6.5.3 to 6.5.5).
std::vector<int> ScanOf(const CoefBlock& block) {
  const auto order = [&](int x, int y) {
    return block.scanKind == ScanKind::kDiagonal     ? (x + y) * 8 + x
           : block.scanKind == ScanKind::kHorizontal ? y * 8 + x
                                                     : x * 8 + y;
  };
  const int size = 1 << block.log2Size;
  std::vector<int> scan(block.coefs.size());
  for (int index = 0; int& entry : scan) {
    const int x = index % size, y = index / size;
    // The key ranks group order above order within the group above raster index, which the modulo
    // then recovers. In a diagonal 8x8 block, x=4, y=0 gets 9 * 64 = 576, behind the group below
    // it, which starts at 8 * 64 = 512; the first group ends at 51.
    entry = (order(x / 4, y / 4) * 64 + order(x % 4, y % 4)) * kMaxTuArea + index++;
  }
  std::ranges::sort(scan);
  for (int& entry : scan) entry %= kMaxTuArea;
  return scan;
}

// Clause 9.3.4.2.5, without the base of the chroma contexts.
int SigContext(const CoefBlock& block, int x, int y, bool rightCoded, bool belowCoded) {
  if (x + y == 0) return 0;
  if (block.log2Size == 2) return std::array{0, 1, 4, 5, 2, 3, 4, 5, 6, 6, 8, 8, 7, 7, 8, 8}[y * 4 + x];
  const int inX = x % 4, inY = y % 4;
  // This value remains when both the right and the lower group are coded.
  int context = 2;
  if (!rightCoded && !belowCoded) context = inX + inY == 0 ? 2 : inX + inY < 3 ? 1 : 0;
  if (rightCoded && !belowCoded) context = inY == 0 ? 2 : inY == 1 ? 1 : 0;
  if (!rightCoded && belowCoded) context = inX == 0 ? 2 : inX == 1 ? 1 : 0;
  if (!block.chroma && (x >= 4 || y >= 4)) context += 3;
  if (block.log2Size == 3) return context + (block.scanKind == ScanKind::kDiagonal ? 9 : 15);
  return context + (block.chroma ? 12 : 21);
}

// The levels of one group as sign data hiding sees them.
struct GroupSigns {
  // An empty group keeps last at -1, so the distance test fails and it is not wrong. Otherwise an
  // odd sum stands for a negative first level: with nonzero levels 3, -1, 1 spread over at least 4
  // positions, the sum 5 contradicts the positive 3.
  GroupSigns(const Levels& levels, std::span<const int> indices) {
    int sum = 0;
    for (int n = 0; n < 16; ++n) {
      if (levels[indices[n]] == 0) continue;
      if (last < 0) first = n;
      last = n;
      sum += std::abs(levels[indices[n]]);
    }
    negative = levels[indices[first]] < 0;
    wrong = last - first >= 4 && negative != (sum % 2 == 1);
  }

  int first = 0;
  int last = -1;
  bool negative;
  bool wrong;
};

// The cost of raising and of lowering the magnitude at a scan position.
using StepCosts = std::function<std::pair<int64_t, int64_t>(int position, int magnitude, bool isLast)>;

// A step of one flips the parity, so the cheapest single step repairs a group. Until a group with
// levels has been met, positions behind its last level are no candidates, since raising one would
// lengthen the block.
void FixParities(const CoefBlock& block, const std::vector<int>& scan, Levels& levels, const StepCosts& costsOf) {
  bool inLastGroup = true;
  for (int start = static_cast<int>(scan.size()) - 16; start >= 0; start -= 16) {
    const GroupSigns group(levels, std::span(scan).subspan(start));
    int64_t bestCost = kForbidden;
    int bestIndex = 0, bestStep = 0;
    for (int n = inLastGroup ? group.last : 15; group.wrong && n >= 0; --n) {
      const int index = scan[start + n], magnitude = std::abs(levels[index]);
      const auto [up, down] = costsOf(start + n, magnitude, inLastGroup && n == group.last);
      const int step = magnitude == 0 || up < down ? 1 : -1;
      int64_t cost = step > 0 ? up : down;
      // Removing the first level would hand the hidden sign to another level. Likewise, a zero
      // raised in front of it becomes the new first level and must have the group's sign.
      if (n == group.first && magnitude + step == 0) cost = kForbidden;
      if (n < group.first && (block.coefs[index] < 0) != group.negative) cost = kForbidden;
      if (cost < bestCost) std::tie(bestCost, bestIndex, bestStep) = std::tuple(cost, index, step);
    }
    // For a group that needs no repair bestStep is still 0, so levels[0] is rewritten unchanged.
    // The direction comes from the coefficient because a zero level has no sign.
    levels[bestIndex] = static_cast<int16_t>(levels[bestIndex] + (block.coefs[bestIndex] < 0 ? -bestStep : bestStep));
    if (group.last >= 0) inLastGroup = false;
  }
}

// An object serves for one Run: costs and coded flags accumulate and are not reset.
class RdoqModel {
 public:
  RdoqModel(const CoefBlock& block, const CabacContexts& contexts, const RdoqSettings& settings)
      : block_(block), contexts_(contexts), settings_(settings), lambda_(settings.lambda * 256) {}

  Levels Run() {
    for (int group = static_cast<int>(scan_.size()) / 16 - 1; group >= 0; --group) ChooseGroup(group);
    Levels levels(scan_.size());
    for (int i = ChooseEnd() - 1; i >= 0; --i) {
      levels[scan_[i]] = static_cast<int16_t>(block_.coefs[scan_[i]] < 0 ? -at_[i].level : at_[i].level);
    }
    if (settings_.signHiding) FixParities(block_, scan_, levels, std::bind_front(&RdoqModel::CostsOfSteps, this));
    return levels;
  }

 private:
  struct State {
    int contextSet = 0;
    int greater1Context = 1;
    int nonZero = 0;
    int aboveOne = 0;
    int rice = 0;

    // The smallest level that needs a remainder: 3 while both flags are on offer, 2 once the
    // group's greater2 flag is spent, 1 after eight greater1 flags.
    int BaseLevel() const { return nonZero >= 8 ? 1 : aboveOne == 0 ? 3 : 2; }
  };

  struct Position {
    int level = 0;
    double uncodedCost = 0;
    double cost = 0;
    double sigCost = 0;
    int sigRateChange = 0;
    State state;
  };

  int Rate(int context, int bin) const { return 128 * BinCost(contexts_[context], bin); }
  int X(int i) const { return scan_[i] % (1 << block_.log2Size); }
  int Y(int i) const { return scan_[i] >> block_.log2Size; }
  bool& IsCoded(int i, int right = 0, int down = 0) { return coded_[Y(i) / 4 + down][X(i) / 4 + right]; }

  // For 8-bit video, twice the area times the squared coefficient error is 2^15 times the squared
  // sample error. lambda_ * Rate carries the same factor, 256 * 128, so the two can be added.
  double Error(int i, int64_t level) const {
    const auto difference = static_cast<double>(block_.Scaled(scan_[i]) - (level << block_.Shift()));
    return difference * difference * 2 * static_cast<double>(scan_.size()) / block_.Scale() / block_.Scale();
  }

  int Greater1Rate(const State& state, int bin) const {
    return Rate(kCtxGreater1 + 4 * state.contextSet + state.greater1Context, bin);
  }

  // Counts the sign, the flags and the remainder, but not the significance flag. For level 20 with
  // base level 3 and rice 0 the rest is 17; less 3 it is 14, the loop takes off 1, 2 and 4 and
  // stops at length 3, giving 4 + 2 * 3 = 10 bits.
  int LevelRate(int level, const State& state) const {
    if (level == 0) return 0;
    int rate = kBit;
    if (state.nonZero < 8) rate += Greater1Rate(state, level > 1);
    if (state.BaseLevel() == 3 && level > 1) rate += Rate(kCtxGreater2 + state.contextSet, level > 2);
    int rest = level - state.BaseLevel(), length = state.rice;
    if (rest < 0) return rate;
    if (rest < 3 << state.rice) return rate + ((rest >> state.rice) + 1 + state.rice) * kBit;
    for (rest -= 3 << state.rice; rest >= 1 << length; ++length) rest -= 1 << length;
    return rate + (4 + 2 * length - state.rice) * kBit;
  }

  // The prefix is unary, and its closing zero is omitted at the largest prefix of the block size.
  // Coordinate 13 in a 16x16 block has prefix 7, the maximum, so it costs seven context-coded ones
  // and (7 - 2) / 2 = 2 plain bits.
  int CoordinateRate(int firstContext, int coordinate) const {
    const auto prefixOf = [](int value) {
      return std::ranges::count_if(std::array{1, 2, 3, 4, 6, 8, 12, 16, 24}, [&](int from) { return value >= from; });
    };
    const int log2 = block_.log2Size, prefix = static_cast<int>(prefixOf(coordinate));
    int rate = prefix > 3 ? (prefix - 2) / 2 * kBit : 0;
    for (int bin = 0; bin <= prefix && bin < prefixOf((1 << log2) - 1); ++bin) {
      rate += Rate(firstContext + 3 * (log2 - 2) + (log2 - 1) / 4 + (bin >> (log2 + 1) / 4), bin < prefix);
    }
    return rate;
  }

  void ChooseGroup(int group) {
    for (int i = 16 * group + 15; i >= 16 * group; --i) {
      const int rounded = static_cast<int>((block_.Scaled(scan_[i]) + (1 << (block_.Shift() - 1))) >> block_.Shift());
      at_[i].cost = at_[i].uncodedCost = Error(i, 0);
      if (last_ < 0 && rounded > 0) {
        last_ = i;
        state_.contextSet = group > 0 && !block_.chroma ? 2 : 0;
      }
      if (last_ >= 0) ChooseLevel(i, rounded);
      emptyCost_ += at_[i].uncodedCost;
      cost_ += at_[i].cost;
    }
    if (last_ < 0) return;
    // Prepares the next lower group, with its counters back at their defaults. After group 1 comes
    // the lowest group, which uses sets 0 and 1; a level above one in this group selects the
    // second set of the pair.
    state_ = {.contextSet = (group == 1 ? 0 : 2) + (state_.greater1Context == 0)};
    if (settings_.decideGroups && group != last_ / 16) DecideGroupFlag(group);
  }

  // Rounded 2 tries 0, 2, 1 and rounded 5 tries 5, 4. Ties keep the earlier try, so the order
  // matters. The position at last_ cannot become zero here; ChooseEnd may still cut it off.
  void ChooseLevel(int i, int rounded) {
    Position& position = at_[i];
    position.state = state_;
    position.cost = std::numeric_limits<double>::max();
    const int sigContext = kCtxSigCoeff + SigContext(block_, X(i), Y(i), IsCoded(i, 1, 0), IsCoded(i, 0, 1));
    const auto sigRate = [&](bool significant) { return i == last_ ? 0 : Rate(sigContext, significant); };
    const auto tryLevel = [&](int level) {
      const double sigCost = lambda_ * sigRate(level > 0);
      const double cost = Error(i, level) + lambda_ * LevelRate(level, state_) + sigCost;
      if (cost < position.cost)
        std::tie(position.level, position.cost, position.sigCost) = std::tie(level, cost, sigCost);
    };
    if (i != last_ && rounded < 3) tryLevel(0);
    for (int level = rounded; level >= std::max(rounded - 1, 1); --level) tryLevel(level);
    position.sigRateChange = sigRate(true) - sigRate(false);

    const int level = position.level;
    if (level == 0) return;
    IsCoded(i) = true;
    // Must precede the counters, because BaseLevel has to describe the state in which this level
    // is coded. Level 4 lifts rice from 0 to 1; the next lift takes at least 7.
    if (level >= state_.BaseLevel() && level > 3 << state_.rice) state_.rice = std::min(state_.rice + 1, 4);
    ++state_.nonZero;
    state_.aboveOne += level > 1;
    state_.greater1Context = state_.aboveOne > 0 ? 0 : std::min(state_.greater1Context + 1, 3);
  }

  void DecideGroupFlag(int group) {
    const int start = 16 * group, context = kCtxCodedSubBlock + (IsCoded(start, 1, 0) || IsCoded(start, 0, 1));
    const auto positions = std::span(at_).subspan(start, 16);
    // Taken before cost_ changes below: the block's cost so far with this group's levels all
    // replaced by zeros and its flag sent as 0.
    double dropped = cost_ + lambda_ * Rate(context, 0);
    for (const Position& position : positions) dropped += position.uncodedCost - position.cost;
    // If just the group's first position can be nonzero, the coded group flag already implies its
    // significance, so that flag costs nothing.
    if (std::ranges::count(positions.subspan(1), 0, &Position::level) == 15) cost_ -= positions[0].sigCost;
    cost_ += lambda_ * Rate(context, 1);
    if (!IsCoded(start) || dropped < cost_) {
      cost_ = dropped;
      IsCoded(start) = false;
      for (Position& position : positions) position.level = 0;
    }
    flagCost_[group] = lambda_ * Rate(context, IsCoded(start));
  }

  // Walks down from last_, turning each passed position into an uncoded one, and compares the cost
  // of ending at each nonzero level with that of an empty block. The last level's significance is
  // implied, so its sigCost is taken off. A level above one is not given up, which ends the
  // search. Returns the number of scan positions kept.
  int ChooseEnd() {
    double bestCost = emptyCost_;
    int end = 0;
    for (int i = last_; i >= 0; --i) {
      if (i % 16 == 15) cost_ -= flagCost_[i / 16];
      if (!IsCoded(i)) continue;
      const Position& position = at_[i];
      if (position.level > 0) {
        const bool swapped = block_.scanKind == ScanKind::kVertical;
        const int rate =
            CoordinateRate(kCtxLastX, swapped ? Y(i) : X(i)) + CoordinateRate(kCtxLastY, swapped ? X(i) : Y(i));
        if (const double cost = cost_ + lambda_ * rate - position.sigCost; cost < bestCost) {
          bestCost = cost;
          end = i + 1;
        }
        if (position.level > 1) break;
      }
      cost_ += position.uncodedCost - position.cost;
    }
    return end;
  }

  // A step changes the squared error by 1 - 2r or 1 + 2r in squared steps, r being the remainder;
  // the common 1 is left out as it does not affect the comparison. Rates use the state saved when
  // the level was chosen. The 0 returned for lowering a zero goes unused, as FixParities raises
  // zeros.
  std::pair<int64_t, int64_t> CostsOfSteps(int i, int level, bool isLast) const {
    const double step = std::array{40, 45, 51, 57, 64, 72}[block_.qp % 6] << block_.qp / 6;
    const int64_t error = static_cast<int64_t>(step * step / lambda_ / 16 + 0.5) * block_.Remainder(scan_[i], level);
    const Position& position = at_[i];
    if (level == 0) return {-std::abs(error) + kBit + Greater1Rate(position.state, 0) + position.sigRateChange, 0};
    const auto change = [&](int to) { return LevelRate(to, position.state) - LevelRate(level, position.state); };
    const int vanishing = level == 1 ? position.sigRateChange + (isLast ? 4 * kBit : 0) : 0;
    return {-error + change(level + 1), error + change(level - 1) - vanishing};
  }

  const CoefBlock& block_;
  const CabacContexts& contexts_;
  const RdoqSettings settings_;
  const double lambda_;
  const std::vector<int> scan_ = ScanOf(block_);
  std::vector<Position> at_{scan_.size()};
  // At most 8 groups lie along a side; the ninth row and column stay false and serve as neighbours
  // past the edge.
  bool coded_[9][9] = {};  // by group row and column
  double flagCost_[64] = {};
  State state_;
  int last_ = -1;
  double cost_ = 0;
  double emptyCost_ = 0;
};

}  // namespace

Levels ModelRdoq(const CoefBlock& block, const CabacContexts& contexts, const RdoqSettings& settings) {
  return RdoqModel(block, contexts, settings).Run();
}

Levels ModelSignHiding(const CoefBlock& block, const Levels& levels) {
  const std::vector<int> scan = ScanOf(block);
  Levels hidden = levels;
  // Weighs distortion alone. A coefficient of 2.25 steps at level 2 has remainder 64, so raising
  // costs -64 and lowering 64.
  FixParities(block, scan, hidden, [&](int position, int magnitude, bool /*isLast*/) {
    const int64_t remainder = block.Remainder(scan[position], magnitude);
    return std::pair(-remainder, remainder);
  });
  return hidden;
}

bool HiddenSignsAreRight(const CoefBlock& block, const Levels& levels) {
  const std::vector<int> scan = ScanOf(block);
  for (size_t start = 0; start < scan.size(); start += 16) {
    if (GroupSigns(levels, std::span(scan).subspan(start)).wrong) return false;
  }
  return true;
}

}  // namespace H265Enc
