/*
 * Codes the levels of one transform block as CABAC bins, either into the bitstream or into a rate
 * estimate, with the same walk for both sinks. The position of the last level comes first, then
 * the groups from the last coded one back to the first, each with its significance flags,
 * greater-than-one flags, signs and remainders. The masks and ranks come from `TuLevels`, whose
 * `codedGroups` must be set beforehand. The one state carried from group to group is whether the
 * previous coded one had a flagged level above 1.
 */
#include "h265/src/entropy/residual_syntax.h"

#include <cstdlib>
#include <type_traits>

#include "h265/src/entropy/binarization.h"
#include "h265/src/entropy/bitstream.h"
#include "h265/src/entropy/rate_estimator.h"

namespace H265Enc {
namespace {

// Where the chroma contexts of an element start, behind its luma ones.
constexpr int kChromaCodedSubBlock = 2;
// Luma increments reach 2 + 21 + 3 = 26, so luma takes 27 contexts.
constexpr int kChromaSigCoeff = 27;
// Luma has four context sets of four contexts each.
constexpr int kChromaGreater1 = 16;
constexpr int kChromaGreater2 = 4;

template <typename Sink>
class ResidualCoder {
 public:
  ResidualCoder(Sink& sink, const TuLevels& tu, bool signHiding)
      : sink_(sink), tu_(tu), scan_(tu.Scan()), signHiding_(signHiding) {}

  // Needs a block with at least one level: an empty mask would give position -1.
  void Code() {
    const int lastRank = tu_.LastGroup();
    const unsigned lastMask = tu_.NonZeroMask(lastRank);
    const int lastPosition = HighestPosition(lastMask);
    CodeLastPos(LastPosOf(tu_, scan_.IndexOf(lastRank, lastPosition)));
    // The last level's own flag is left out, since its position was just coded. The pattern is 0
    // because the groups to the right and below come later in all three scans, so they cannot be
    // coded.
    CodeSigFlags(lastRank, /*pattern=*/0, lastMask, lastPosition - 1, 0);
    CodeLevels(lastRank, lastMask);
    for (int rank = lastRank - 1; rank >= 0; --rank) CodeEarlierGroup(rank);
  }

 private:
  void CodeLastPos(LastPos last) {
    const int prefixX = LastPosPrefix(last.x), prefixY = LastPosPrefix(last.y);
    CodeLastPosPrefix(kCtxLastX, prefixX);
    CodeLastPosPrefix(kCtxLastY, prefixY);
    // The suffix is the low bits of the coordinate: 13 has prefix 7 and a suffix of 2 bits, 01.
    // Both prefixes go before both suffixes.
    sink_.EncodeBypassBins(last.x, LastPosSuffixLength(prefixX));
    sink_.EncodeBypassBins(last.y, LastPosSuffixLength(prefixY));
  }

  void CodeLastPosPrefix(int firstContext, int prefix) {
    const auto context = [&](int bin) { return firstContext + GetCtxLastPos(bin, tu_.log2Size, tu_.chroma); };
    for (int bin = 0; bin < prefix; ++bin) sink_.EncodeBin(context(bin), 1);
    // The longest prefix needs no closing 0: in an 8x8 block 5 is 11111, while 2 is 110.
    if (prefix < MaxLastPosPrefix(tu_.log2Size)) sink_.EncodeBin(context(prefix), 0);
  }

  void CodeEarlierGroup(int rank) {
    const int place = scan_.groupPlace[rank];
    const int pattern = GetSigCtxPattern(tu_.codedGroups, place);
    const bool coded = tu_.codedGroups & GroupBit(place);
    // The group of rank 0 has no flag and counts as coded for the decoder, so its significance
    // flags are sent even when all are 0.
    if (rank > 0) {
      sink_.EncodeBin(kCtxCodedSubBlock + tu_.chroma * kChromaCodedSubBlock + GetCtxCodedSubBlock(pattern), coded);
      if (!coded) return;
    }
    const unsigned mask = tu_.NonZeroMask(rank);
    // After a set group flag and 15 zero flags, the decoder knows that position 0 holds the level,
    // so that flag is dropped.
    const bool firstIsImplied = rank > 0 && mask == 1;
    CodeSigFlags(rank, pattern, mask, kGroupArea - 1, firstIsImplied);
    if (coded) CodeLevels(rank, mask);
  }

  void CodeSigFlags(int rank, int pattern, unsigned mask, int from, int downTo) {
    const auto& increments = scan_.sigContexts[tu_.chroma][rank > 0][pattern];
    const int firstContext = kCtxSigCoeff + tu_.chroma * kChromaSigCoeff;
    for (int n = from; n >= downTo; --n) sink_.EncodeBin(firstContext + increments[n], mask >> n & 1);
  }

  void CodeLevels(int rank, unsigned mask) {
    // Reads what the previous coded group left, so it must come before the update below. Groups
    // without levels leave that value as it was.
    const int contextSet = (rank == 0 || tu_.chroma ? 0 : 2) + previousGroupHadGreater1_;
    const int greater1Contexts = kCtxGreater1 + tu_.chroma * kChromaGreater1 + 4 * contextSet;
    const int16_t* group = tu_.levels + scan_.groupOffset[rank];
    int magnitudes[kGroupArea];
    int count = 0;
    uint32_t signs = 0;
    int firstAboveOne = 0;  // among the flagged levels
    LevelCodingState state;
    for (unsigned rest = mask; rest != 0; ++count) {
      const int n = HighestPosition(rest);
      rest ^= 1u << n;
      const int level = group[scan_.offset[n]], magnitude = std::abs(level);
      magnitudes[count] = magnitude;
      signs = signs << 1 | (level < 0);
      if (!state.HasGreater1Flag()) continue;
      sink_.EncodeBin(greater1Contexts + state.Greater1Context(), magnitude > 1);
      // Must come before `Advance`: it follows each magnitude until one above 1 has been seen,
      // then holds. Magnitudes 1, 3, 2 leave 3.
      firstAboveOne = state.HadGreater1() ? firstAboveOne : magnitude;
      state.Advance(magnitude);
    }

    previousGroupHadGreater1_ = state.HadGreater1();
    if (state.HadGreater1())
      sink_.EncodeBin(kCtxGreater2 + tu_.chroma * kChromaGreater2 + contextSet, firstAboveOne > 2);
    const int hidden = signHiding_ & HidesSign(mask);
    // The level at the lowest position was shifted in last, so its sign is bit 0 and the shift
    // drops it. The levels must already have a sum of magnitudes whose parity tells that sign.
    sink_.EncodeBypassBins(signs >> hidden, count - hidden);
    // Otherwise every magnitude is 1 and the flags have said it all.
    if (state.HadGreater1() || count > LevelCodingState::kGreater1Flags) CodeRemainders(magnitudes, count);
  }

  void CodeRemainders(const int* magnitudes, int count) {
    // A fresh state replays the group to learn what the flags told of each level. Magnitudes 1, 3,
    // 2 meet the bases 3, 3, 2, which gives remainders -2, 0, 0; a negative one means that nothing
    // is left to code.
    LevelCodingState state;
    for (int i = 0; i < count; ++i) {
      const int remainder = magnitudes[i] - state.BaseLevel();
      if constexpr (std::is_same_v<Sink, H265RateEstimator>) {
        sink_.EncodeBypassBins(0, LevelRemainderBins(remainder, state.Rice()));
      } else {
        const LevelRemainderCode code(remainder, state.Rice());
        // All ones for a remainder of 0 or more and 0 for a negative one, so both lengths become 0
        // without a branch.
        const int present = ~(remainder >> 31);
        sink_.EncodeBypassBins(code.kPrefix, code.prefixLength & present);
        sink_.EncodeBypassBins(code.suffix, code.suffixLength & present);
      }
      state.Advance(magnitudes[i]);
    }
  }

  Sink& sink_;
  const TuLevels tu_;
  const CoefScan& scan_;
  const bool signHiding_;
  bool previousGroupHadGreater1_ = false;
};

}  // namespace

template <typename Sink>
void CodeResidual(Sink& sink, const TuLevels& tu, const H265PPS& pps) {
  if (!tu.IsCoded()) return;
  // The flag exists only for 4x4 blocks and is sent as 0, meaning that the transform is not
  // skipped.
  if (pps.transform_skip_enabled_flag && tu.log2Size == 2) sink.EncodeBin(kCtxTransformSkip + tu.chroma, 0);
  ResidualCoder<Sink>(sink, tu, pps.sign_data_hiding_enabled_flag).Code();
}

// The template's body is only in this file, so a new kind of sink needs its own line here.
template void CodeResidual(H265Bitstream&, const TuLevels&, const H265PPS&);
template void CodeResidual(H265RateEstimator&, const TuLevels&, const H265PPS&);

}  // namespace H265Enc
