#include "h265/src/ctu/rdoq.h"

#include <algorithm>
#include <cstdlib>

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/sign_hiding.h"
#include "h265/src/entropy/binarization.h"
#include "h265/src/entropy/rate_estimator.h"
#include "h265/src/params/encoder_params.h"

namespace H265Enc {
namespace {

// Squared errors are scaled by 2^15 here, which is this many times the estimator's scale of bits.
constexpr int kRateScale = 128;

struct BypassCounter {
  void EncodeBypassBins(uint32_t /*value*/, int count) { bins += count; }
  int bins = 0;
};

// What the levels coded earlier in a group have made of the coding of the next one.
struct LevelCodingState {
  // No default values, so that arrays of these cost nothing to make.
  uint8_t greater1Context;
  uint8_t nonZeroLevels;
  uint8_t rice;

  bool HadGreater1() const { return greater1Context == 0; }
  bool HasGreater1Flag() const { return nonZeroLevels < kGreater1FlagsPerGroup; }
  int BaseLevel() const { return !HasGreater1Flag() ? 1 : HadGreater1() ? 2 : 3; }

  void Advance(int level) {
    if (level >= BaseLevel()) rice = static_cast<uint8_t>(NextRiceParameter(rice, level));
    ++nonZeroLevels;
    greater1Context = level > 1 || HadGreater1() ? 0 : static_cast<uint8_t>(std::min(greater1Context + 1, 3));
  }
};

// Every cost is relative to that of a block without levels, so coefficients that round to zero need no error term.
class RdoQuant {
 public:
  RdoQuant(const int16_t* coefs, TuLevels& tu, const QuantStep& step, const CabacContexts& contexts,
           const RdoqSettings& settings)
      : coefs_(coefs),
        tu_(tu),
        scan_(tu.Scan()),
        step_(step),
        contexts_(contexts),
        settings_(settings),
        shift_(step.Shift(tu.log2Size)),
        lambda_(settings.lambda * kOneBit * kRateScale),
        errorScale_(2.0 * tu.Area() / (static_cast<double>(step.scale) * step.scale)),
        lastRank_(tu.LastGroup()),
        lastPosition_(HighestPosition(tu.NonZeroMask(lastRank_))) {}

  // On entry the levels are the rounded ones.
  void Quantize() {
    int contextSet = lastRank_ > 0 && !tu_.chroma ? 2 : 0;
    for (int rank = lastRank_; rank >= 0; --rank) {
      const bool hadGreater1 = ChooseGroup(rank, contextSet);
      contextSet = (rank == 1 ? 0 : 2) + hadGreater1;
    }
    DropLevelsFrom(ChooseEnd());
    if (settings_.signHiding && tu_.IsCoded()) HideSignsByCost();
  }

 private:
  struct Position {
    double cost;  // of the chosen level with its significance flag; set where the level is not zero
    int sigBits;
    LevelCodingState state;
  };

  struct Group {
    int flagBits;
    int contextSet;
    const uint8_t* sigContexts;
    Position positions[kGroupArea];
  };

  // Sums over the positions of one group.
  struct GroupCost {
    double levels = 0;  // without the significance flags
    int sigBits = 0;
    unsigned nonZero = 0;
    bool hadGreater1 = false;
  };

  int Bits(int context, int bin) const { return BinCost(contexts_[context], bin); }
  int SigBits(const Group& group, int position, int bin) const {
    return Bits(kCtxSigCoeff + group.sigContexts[position], bin);
  }
  int IndexOf(int rank, int position) const { return scan_.groupOffset[rank] + scan_.offset[position]; }
  int ScaledCoef(int index) const { return std::abs(coefs_[index]) * step_.scale; }
  bool IsLast(int rank, int position) const { return rank == lastRank_ && position == lastPosition_; }

  // The bits of a level above zero, with its sign.
  int LevelBits(int level, LevelCodingState state, int contextSet) const {
    int bits = kOneBit;
    if (state.HasGreater1Flag()) {
      bits += Bits(kCtxGreater1 + 4 * contextSet + state.greater1Context, level > 1);
      if (level == 1) return bits;
      if (!state.HadGreater1()) bits += Bits(kCtxGreater2 + contextSet, level > 2);
    }
    if (level < state.BaseLevel()) return bits;
    BypassCounter remaining;
    CodeCoeffAbsLevelRemaining(remaining, level - state.BaseLevel(), state.rice);
    return bits + remaining.bins * kOneBit;
  }

  // How the squared error changes when a coefficient gets `level` in place of zero.
  double ErrorChange(int scaledCoef, int level) const {
    const double scaledLevel = level << shift_;
    return scaledLevel * (scaledLevel - 2.0 * scaledCoef) * errorScale_;
  }

  // Returns whether a level above 1 was chosen, even if the group is then dropped.
  bool ChooseGroup(int rank, int contextSet) {
    const int place = scan_.groupPlace[rank];
    const int pattern = GetSigCtxPattern(tu_.codedGroups, place);
    Group& group = groups_[rank];
    group.contextSet = contextSet;
    group.sigContexts = scan_.sigContexts[tu_.chroma][rank > 0][pattern].data();
    group.flagBits = 0;

    GroupCost cost;
    if (!settings_.decideGroups || (tu_.codedGroups & GroupBit(place))) cost = ChooseLevels(rank);
    if (settings_.decideGroups && rank != lastRank_) DecideGroupFlag(rank, pattern, cost);
    if (cost.nonZero == 0) tu_.codedGroups &= ~GroupBit(place);
    cost_ += cost.levels + lambda_ * (cost.sigBits + group.flagBits);
    return cost.hadGreater1;
  }

  GroupCost ChooseLevels(int rank) {
    Group& group = groups_[rank];
    GroupCost sum;
    LevelCodingState state{.greater1Context = 1, .nonZeroLevels = 0, .rice = 0};
    for (int n = rank == lastRank_ ? lastPosition_ : kGroupArea - 1; n >= 0; --n) {
      Position& position = group.positions[n];
      position.state = state;
      position.sigBits = SigBits(group, n, 0);
      if (const int index = IndexOf(rank, n); tu_.levels[index] != 0) {
        const int level = ChooseLevel(rank, n, index);
        tu_.levels[index] = static_cast<int16_t>(coefs_[index] < 0 ? -level : level);
        if (level > 0) {
          state.Advance(level);
          sum.nonZero |= 1u << n;
          sum.levels += position.cost - lambda_ * position.sigBits;
        }
      }
      sum.sigBits += position.sigBits;
    }
    sum.hadGreater1 = state.HadGreater1();
    return sum;
  }

  // Among zero, the rounded level and the one below it; the first of them wins a tie.
  int ChooseLevel(int rank, int n, int index) {
    Group& group = groups_[rank];
    Position& position = group.positions[n];
    const int rounded = std::abs(tu_.levels[index]), scaledCoef = ScaledCoef(index);
    const bool isLast = IsLast(rank, n);
    const int sigBits = isLast ? 0 : SigBits(group, n, 1);
    const auto costOf = [&](int level) {
      return ErrorChange(scaledCoef, level) + lambda_ * (LevelBits(level, position.state, group.contextSet) + sigBits);
    };

    int level = rounded;
    position.cost = costOf(rounded);
    if (rounded > 1) {
      if (const double lower = costOf(rounded - 1); lower < position.cost) {
        position.cost = lower;
        --level;
      }
    }
    if (!isLast && rounded < 3 && lambda_ * position.sigBits <= position.cost) return 0;
    position.sigBits = sigBits;
    return level;
  }

  // Drops the group when that is cheaper than its levels.
  void DecideGroupFlag(int rank, int pattern, GroupCost& cost) {
    Group& group = groups_[rank];
    const int context = kCtxCodedSubBlock + GetCtxCodedSubBlock(pattern);
    if (cost.nonZero == 1) cost.sigBits -= group.positions[0].sigBits;  // that flag is implied
    group.flagBits = Bits(context, 1);
    const double coded = cost.levels + lambda_ * (cost.sigBits + group.flagBits);
    if (cost.nonZero != 0 && lambda_ * Bits(context, 0) >= coded) return;

    ClearLevels(rank, cost.nonZero);
    group.flagBits = Bits(context, 0);
    cost = {.hadGreater1 = cost.hadGreater1};
  }

  void ClearLevels(int rank, unsigned positions) {
    for (; positions != 0; positions &= positions - 1) tu_.levels[IndexOf(rank, LowestPosition(positions))] = 0;
  }

  // The bits of every prefix of one coordinate of the last position, with its suffix.
  using LastPosBits = std::array<int, MaxLastPosPrefix(kMaxLog2TuSize) + 1>;
  LastPosBits CountLastPosBits(int firstContext) const {
    LastPosBits bits;
    const int maxPrefix = MaxLastPosPrefix(tu_.log2Size);
    int ones = 0;
    for (int prefix = 0; prefix < maxPrefix; ++prefix) {
      const int context = firstContext + GetCtxLastPos(prefix, tu_.log2Size, /*chroma=*/false);
      bits[prefix] = ones + Bits(context, 0) + LastPosSuffixLength(prefix) * kOneBit;
      ones += Bits(context, 1);
    }
    bits[maxPrefix] = ones + LastPosSuffixLength(maxPrefix) * kOneBit;
    return bits;
  }

  // The number of scan positions to keep. Each level is tried as the last, down to the first one above 1.
  int ChooseEnd() const {
    const LastPosBits bitsX = CountLastPosBits(kCtxLastX), bitsY = CountLastPosBits(kCtxLastY);
    double cost = cost_, bestCost = 0;
    int bestEnd = 0;
    for (int rank = lastRank_; rank >= 0; --rank) {
      const Group& group = groups_[rank];
      cost -= lambda_ * group.flagBits;
      if (!(tu_.codedGroups & GroupBit(scan_.groupPlace[rank]))) continue;
      for (int n = rank == lastRank_ ? lastPosition_ : kGroupArea - 1; n >= 0; --n) {
        const Position& position = group.positions[n];
        const int level = tu_.levels[IndexOf(rank, n)];
        if (level == 0) {
          cost -= lambda_ * position.sigBits;
          continue;
        }
        const LastPos last = LastPosOf(tu_, rank, n);
        const int lastBits = bitsX[LastPosPrefix(last.x)] + bitsY[LastPosPrefix(last.y)];
        if (const double candidate = cost + lambda_ * (lastBits - position.sigBits); candidate < bestCost) {
          bestCost = candidate;
          bestEnd = rank * kGroupArea + n + 1;
        }
        if (std::abs(level) > 1) return bestEnd;
        cost -= position.cost;
      }
    }
    return bestEnd;
  }

  void DropLevelsFrom(int end) {
    for (int rank = lastRank_; rank >= end / kGroupArea; --rank) {
      const GroupSet bit = GroupBit(scan_.groupPlace[rank]);
      if (!(tu_.codedGroups & bit)) continue;
      const int kept = std::max(end - rank * kGroupArea, 0);
      ClearLevels(rank, tu_.NonZeroMask(rank) >> kept << kept);
      if (kept == 0) tu_.codedGroups &= ~bit;
    }
  }

  void HideSignsByCost() {
    const double stepSquared = static_cast<double>(step_.inverseScale) * step_.inverseScale;
    const auto errorWeight = static_cast<int64_t>(stepSquared / (settings_.lambda * kOneBit) / 16 + 0.5);
    HideSigns(tu_, coefs_, [&](const LevelPlace& place) { return PriceChange(place, errorWeight); });
  }

  LevelChange PriceChange(const LevelPlace& place, int64_t errorWeight) const {
    constexpr int kLastLevelBits = 4 * kOneBit;
    const Group& group = groups_[place.rank];
    const LevelCodingState state = group.positions[place.position].state;
    const int level = std::abs(place.level);
    const int remainder = (ScaledCoef(place.index) - (level << shift_)) >> (shift_ - 8);
    const int sigBits =
        IsLast(place.rank, place.position) ? 0 : SigBits(group, place.position, 1) - SigBits(group, place.position, 0);
    if (level == 0) {
      const int bits = kOneBit + Bits(kCtxGreater1 + 4 * group.contextSet + state.greater1Context, 0) + sigBits;
      return {-errorWeight * std::abs(remainder) + kRateScale * bits, +1};
    }
    const auto bitsOf = [&](int magnitude) { return LevelBits(magnitude, state, group.contextSet); };
    const int bitsBelow = level > 1 ? bitsOf(level - 1) : -sigBits - (place.isLastOfBlock ? kLastLevelBits : 0);
    const int bits = bitsOf(level);
    const int64_t up = -errorWeight * remainder + kRateScale * (bitsOf(level + 1) - bits);
    const int64_t down = errorWeight * remainder + kRateScale * (bitsBelow - bits);
    return up < down ? LevelChange{up, +1} : LevelChange{down, -1};
  }

  const int16_t* const coefs_;
  TuLevels& tu_;
  const CoefScan& scan_;
  const QuantStep step_;
  const CabacContexts& contexts_;
  const RdoqSettings settings_;
  const int shift_;
  const double lambda_;  // scaled error per 1/256 bit
  const double errorScale_;
  const int lastRank_;  // of the last rounded level that is not zero
  const int lastPosition_;
  double cost_ = 0;  // of the groups chosen so far
  Group groups_[kMaxGroups];
};

}  // namespace

void RdoQuantize(const int16_t* coefs, TuLevels& tu, const QuantStep& step, const CabacContexts& contexts,
                 const RdoqSettings& settings) {
  const int shift = step.Shift(tu.log2Size);
  Kernels().QuantFwd(coefs, tu.levels, tu.Area(), step.scale, 1 << (shift - 1), shift);
  tu.FindCodedGroups();
  if (tu.IsCoded()) RdoQuant(coefs, tu, step, contexts, settings).Quantize();
}

}  // namespace H265Enc
