#include "h265/src/ctu/residual/rdoq.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/residual/sign_hiding.h"
#include "h265/src/entropy/binarization.h"
#include "h265/src/entropy/rate_estimator.h"
#include "h265/src/params/encoder_params.h"

namespace H265Enc {
namespace {

// Squared errors are scaled by 2^15 here, which is this many times the estimator's scale of bits.
constexpr int kRateScale = 128;

// The bits of the levels of one group, from context states that do not adapt meanwhile.
class LevelRates {
 public:
  LevelRates(const CabacContexts& contexts, int contextSet) {
    for (int bin = 0; bin < 2; ++bin) {
      for (int context = 0; context < kGreater1Contexts; ++context) {
        greater1Bits_[context][bin] = BinCost(contexts[kCtxGreater1 + kGreater1Contexts * contextSet + context], bin);
      }
      greater2Bits_[bin] = BinCost(contexts[kCtxGreater2 + contextSet], bin);
    }
  }

  int Greater1Flag(LevelCodingState state, int bin) const { return greater1Bits_[state.Greater1Context()][bin]; }

  // These include the sign.
  int OfOne(LevelCodingState state) const {
    return kOneBit + (state.HasGreater1Flag() ? Greater1Flag(state, 0) : (1 + state.Rice()) * kOneBit);
  }
  int Of(int magnitude, LevelCodingState state) const {
    const int remainder = magnitude - state.BaseLevel();
    const int bypassBins = 1 + LevelRemainderBins(remainder, state.Rice());
    const int greater2Flag = greater2Bits_[magnitude > 2] * ((magnitude > 1) & !state.HadGreater1());
    return bypassBins * kOneBit + (Greater1Flag(state, magnitude > 1) + greater2Flag) * state.HasGreater1Flag();
  }

 private:
  static constexpr int kGreater1Contexts = 4;  // in one set

  int greater1Bits_[kGreater1Contexts][2];  // [context][bin]
  int greater2Bits_[2];
};

// The bits of every prefix of one coordinate of the last position, with its suffix.
class LastPosRates {
 public:
  LastPosRates(const CabacContexts& contexts, int firstContext, int log2Size) {
    const int maxPrefix = MaxLastPosPrefix(log2Size);
    int ones = 0;
    for (int prefix = 0; prefix < maxPrefix; ++prefix) {
      const ContextState state = contexts[firstContext + GetCtxLastPos(prefix, log2Size, /*chroma=*/false)];
      bits_[prefix] = ones + BinCost(state, 0) + LastPosSuffixLength(prefix) * kOneBit;
      ones += BinCost(state, 1);
    }
    bits_[maxPrefix] = ones + LastPosSuffixLength(maxPrefix) * kOneBit;
  }

  int Of(int coordinate) const { return bits_[LastPosPrefix(coordinate)]; }

 private:
  int bits_[MaxLastPosPrefix(kMaxLog2TuSize) + 1];
};

// Costs are in 1/256 bit, and relative to a block without levels. So the coefficients that round to zero, which are
// most, need no visit: they only add their significance flags.
template <int kLog2Size>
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
        shift_(step.Shift(kLog2Size)),
        errorScale_(2.0 * kArea /
                    (static_cast<double>(step.scale) * step.scale * settings.lambda * kOneBit * kRateScale)),
        lastRank_(kArea == kGroupArea ? 0 : tu.LastGroup()) {}

  // On entry the levels are the rounded ones.
  void Quantize() {
    int contextSet = lastRank_ > 0 && !tu_.chroma ? 2 : 0;
    for (int rank = lastRank_; rank >= 0; --rank) {
      const bool hadGreater1 = ChooseGroup(rank, contextSet);
      contextSet = (rank == 1 ? 0 : 2) + hadGreater1;
    }
    const int last = ChooseLast();
    DropLevelsBefore(last);
    if (settings_.signHiding && chosenCount_ - last > 1) HideSignsByCost(last);
  }

 private:
  static constexpr int kArea = 1 << (2 * kLog2Size);

  // A level above zero. They are listed in coding order, from the end of the block.
  struct Chosen {
    double savedAsLast;  // the cost that goes when the block ends here: what came before, and the level's own flag
    int16_t index;
    int16_t rank;
    int magnitude;
  };

  struct Group {
    int contextSet;
    const uint8_t* sigContexts;
    int firstChosen;
  };

  // The outcome of choosing the levels of one group.
  struct GroupChoice {
    double cost;
    int impliedBits;  // of the flag of the first position, when only that has a level
    bool hadGreater1;
  };

  int SigBits(const Group& group, int position, int bin) const {
    return BinCost(contexts_[kCtxSigCoeff + group.sigContexts[position]], bin);
  }
  int ScaledCoef(int index) const { return std::abs(coefs_[index]) * step_.scale; }

  // How the squared error changes when a coefficient gets `magnitude` in place of zero.
  double ErrorChange(int scaledCoef, int magnitude) const {
    const double scaledLevel = magnitude << shift_;
    return scaledLevel * (scaledLevel - 2.0 * scaledCoef) * errorScale_;
  }

  // Returns whether a level above 1 was chosen, even if the group is then dropped.
  bool ChooseGroup(int rank, int contextSet) {
    const int place = scan_.groupPlace[rank];
    const int pattern = GetSigCtxPattern(tu_.codedGroups, place);
    const bool hasFlag = settings_.decideGroups && rank != lastRank_;
    const ContextState flag = contexts_[kCtxCodedSubBlock + GetCtxCodedSubBlock(pattern)];
    const int droppedBits = hasFlag ? BinCost(flag, 0) : 0, keptBits = hasFlag ? BinCost(flag, 1) : 0;
    if (hasFlag && !(tu_.codedGroups & GroupBit(place))) {
      cost_ += droppedBits;
      return false;
    }

    Group& group = groups_[rank];
    group = {contextSet, scan_.sigContexts[tu_.chroma][rank > 0][pattern].data(), chosenCount_};
    const GroupChoice choice = ChooseLevels(rank, cost_ + keptBits);
    const int impliedBits = hasFlag ? choice.impliedBits : 0;
    const double keptCost = choice.cost + keptBits;
    const bool isEmpty = chosenCount_ == group.firstChosen;
    if (!isEmpty && !(hasFlag && droppedBits < keptCost - impliedBits)) {
      cost_ += keptCost;
      lastingCost_ -= impliedBits;
      return choice.hadGreater1;
    }
    cost_ += droppedBits;
    if (!hasFlag) lastingCost_ += choice.cost;
    chosenCount_ = group.firstChosen;
    DropGroup(rank);
    return choice.hadGreater1;
  }

  // Each level is zero, the rounded one or the one below that; the first of them wins a tie. The outcome cannot be
  // predicted, so conditions enter as factors of 0 and 1 in place of branches.
  GroupChoice ChooseLevels(int rank, double costBefore) {
    const Group& group = groups_[rank];
    const LevelRates rates(contexts_, group.contextSet);
    unsigned mask = tu_.NonZeroMask(rank);
    // The block's last level has no flag, and cannot become zero here.
    const int flagged = rank == lastRank_ ? HighestPosition(mask) : kGroupArea;
    if (rank == lastRank_) lastPosition_ = flagged;
    // The bits of the zero flags below each position, as far as the positions have flags.
    int zeroFlagsBelow[kGroupArea + 1];
    zeroFlagsBelow[0] = 0;
    for (int n = 0; n < flagged; ++n) zeroFlagsBelow[n + 1] = zeroFlagsBelow[n] + SigBits(group, n, 0);

    LevelCodingState state;
    double changes = 0;  // against flags of zero throughout
    int count = chosenCount_, impliedBits = 0;
    while (mask != 0) {
      const int n = HighestPosition(mask), index = scan_.IndexOf(rank, n);
      mask ^= 1u << n;
      const int hasFlag = n < flagged;
      const int zeroBits = SigBits(group, n, 0) * hasFlag;
      const int sigBits = SigBits(group, n, 1) * hasFlag;
      const int rounded = std::abs(tu_.levels[index]);
      auto [magnitude, cost] = CheaperLevel(rounded, ScaledCoef(index), rates, state);
      cost += sigBits - zeroBits;
      const int kept = (cost < 0) | (rounded > 2) | !hasFlag;
      magnitude *= kept;

      const int flagsAbove = zeroFlagsBelow[flagged] - zeroFlagsBelow[n + hasFlag];
      chosen_[count] = {costBefore + changes + (flagsAbove + sigBits), static_cast<int16_t>(index),
                        static_cast<int16_t>(rank), magnitude};
      impliedBits = sigBits * ((n == 0) & (count == chosenCount_));
      count += kept;
      changes += cost * kept;
      state.Advance(magnitude);
      const int sign = coefs_[index] >> 15;
      tu_.levels[index] = static_cast<int16_t>((magnitude ^ sign) - sign);
    }
    chosenCount_ = count;
    return {changes + zeroFlagsBelow[flagged], impliedBits, state.HadGreater1()};
  }

  // The rounded magnitude or the one below it, but not zero, with its cost without the significance flag.
  std::pair<int, double> CheaperLevel(int rounded, int scaledCoef, const LevelRates& rates,
                                      LevelCodingState state) const {
    if (rounded == 1) return {1, ErrorChange(scaledCoef, 1) + rates.OfOne(state)};
    const double upper = ErrorChange(scaledCoef, rounded) + rates.Of(rounded, state);
    const double lower = ErrorChange(scaledCoef, rounded - 1) + rates.Of(rounded - 1, state);
    return {rounded - (lower < upper), std::min(upper, lower)};
  }

  void DropGroup(int rank) {
    int16_t* const levels = tu_.levels + scan_.groupOffset[rank];
    for (int y = 0; y < 4; ++y) std::fill_n(levels + (y << kLog2Size), 4, int16_t{0});
    tu_.codedGroups &= ~GroupBit(scan_.groupPlace[rank]);
  }

  // The chosen level at which the block ends best, or their count when it is best without any. Each is tried, down to
  // the first one above 1.
  int ChooseLast() const {
    const LastPosRates ratesX(contexts_, kCtxLastX, kLog2Size), ratesY(contexts_, kCtxLastY, kLog2Size);
    const double total = cost_ + lastingCost_;
    double bestCost = 0;
    int best = chosenCount_;
    for (int i = 0; i < chosenCount_; ++i) {
      const LastPos last = LastPosOf(tu_, chosen_[i].index);
      const double cost = total - chosen_[i].savedAsLast + (ratesX.Of(last.x) + ratesY.Of(last.y));
      best += (i - best) * (cost < bestCost);
      bestCost = std::min(bestCost, cost);
      if (chosen_[i].magnitude > 1) break;
    }
    return best;
  }

  void DropLevelsBefore(int last) {
    GroupSet dropped = 0;
    for (int i = 0; i < last; ++i) {
      tu_.levels[chosen_[i].index] = 0;
      dropped |= GroupBit(scan_.groupPlace[chosen_[i].rank]);
    }
    if (last < chosenCount_) dropped &= ~GroupBit(scan_.groupPlace[chosen_[last].rank]);
    tu_.codedGroups &= ~dropped;
  }

  void HideSignsByCost(int last) {
    const double stepSquared = static_cast<double>(step_.inverseScale) * step_.inverseScale;
    const auto errorWeight = static_cast<int64_t>(stepSquared / (settings_.lambda * kOneBit) / 16 + 0.5);
    HideSigns(tu_, coefs_, [&](int rank) {
      // The levels that were dropped from the group still count for the state of the others.
      LevelCodingState state;
      for (int i = groups_[rank].firstChosen; i < last; ++i) state.Advance(chosen_[i].magnitude);
      return [this, rank, errorWeight, state,
              rates = LevelRates(contexts_, groups_[rank].contextSet)](const LevelPlace& place) mutable {
        const LevelChange change = PriceChange(rank, place, rates, state, errorWeight);
        state.Advance(place.magnitude);
        return change;
      };
    });
  }

  LevelChange PriceChange(int rank, const LevelPlace& place, const LevelRates& rates, LevelCodingState state,
                          int64_t errorWeight) const {
    constexpr int kLastLevelBits = 4 * kOneBit;
    const Group& group = groups_[rank];
    const int magnitude = place.magnitude;
    const int remainder = (ScaledCoef(place.index) - (magnitude << shift_)) >> (shift_ - 8);
    const bool hasFlag = rank != lastRank_ || place.position != lastPosition_;
    const int sigBits = hasFlag ? SigBits(group, place.position, 1) - SigBits(group, place.position, 0) : 0;
    if (magnitude == 0) {
      return {-errorWeight * std::abs(remainder) + kRateScale * (kOneBit + rates.Greater1Flag(state, 0) + sigBits), +1};
    }
    const int bits = rates.Of(magnitude, state);
    const int bitsBelow =
        magnitude > 1 ? rates.Of(magnitude - 1, state) : -sigBits - place.isLastOfBlock * kLastLevelBits;
    const int64_t up = -errorWeight * remainder + kRateScale * (rates.Of(magnitude + 1, state) - bits);
    const int64_t down = errorWeight * remainder + kRateScale * (bitsBelow - bits);
    return {std::min(up, down), up < down ? +1 : -1};
  }

  const int16_t* const coefs_;
  TuLevels& tu_;
  const CoefScan& scan_;
  const QuantStep step_;
  const CabacContexts& contexts_;
  const RdoqSettings settings_;
  const int shift_;
  const double errorScale_;
  const int lastRank_;  // of the last rounded level that is not zero
  int lastPosition_ = 0;
  double cost_ = 0;  // of the groups chosen so far
  // What counts wherever the block ends: the saving of implied flags, and the flags of groups that are empty but have
  // no flag of their own.
  double lastingCost_ = 0;
  int chosenCount_ = 0;
  Chosen chosen_[kArea];
  Group groups_[kArea / kGroupArea];
};

}  // namespace

void RdoQuantize(const int16_t* coefs, TuLevels& tu, const QuantStep& step, const CabacContexts& contexts,
                 const RdoqSettings& settings) {
  const int shift = step.Shift(tu.log2Size);
  Kernels().QuantFwd(coefs, tu.levels, tu.Area(), step.scale, 1 << (shift - 1), shift);
  tu.FindCodedGroups();
  if (!tu.IsCoded()) return;
  switch (tu.log2Size) {
    case 2: return RdoQuant<2>(coefs, tu, step, contexts, settings).Quantize();
    case 3: return RdoQuant<3>(coefs, tu, step, contexts, settings).Quantize();
    case 4: return RdoQuant<4>(coefs, tu, step, contexts, settings).Quantize();
    default: return RdoQuant<5>(coefs, tu, step, contexts, settings).Quantize();
  }
}

}  // namespace H265Enc
