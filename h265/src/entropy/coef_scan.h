// How the levels of a transform block are walked: the scan orders (H.265 clause 6.5.3 to 6.5.5), the maps of the
// non-zero levels, and the context increments that follow from a level's place (clause 9.3.4.2).
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "h265/src/entropy/binarization.h"

namespace H265Enc {

// The values of scanIdx.
enum class ScanKind : uint8_t { kDiagonal, kHorizontal, kVertical };

inline constexpr int kScanKindCount = 3;
inline constexpr int kTuSizeCount = 4;
inline constexpr int kMaxTuArea = 32 * 32;

// Levels are coded in groups of 4x4. A group's place is row * 8 + column whatever the block's size.
inline constexpr int kGroupArea = 16;
inline constexpr int kGroupsAcross = 8;
inline constexpr int kMaxGroups = kGroupsAcross * kGroupsAcross;

// One bit for each place.
using GroupSet = uint64_t;

// The scan of one kind over one block size.
struct CoefScan {
  std::array<uint8_t, kMaxGroups> groupPlace{};    // by the group's rank in the scan
  std::array<uint8_t, kMaxGroups> groupRank{};     // by its place
  std::array<uint16_t, kMaxGroups> groupOffset{};  // by rank: the index of its first level in the block
  std::array<uint8_t, kGroupArea> offset{};        // by scan position in a group: the distance from that level
  // [chroma][not the first group][neighbour pattern][scan position] -> ctxInc of sig_coeff_flag, without the base of
  // the chroma contexts.
  std::array<uint8_t, kGroupArea> sigContexts[2][2][4]{};

  int IndexOf(int rank, int position) const { return groupOffset[rank] + offset[position]; }
};

namespace detail {
extern const std::array<std::array<CoefScan, kTuSizeCount>, kScanKindCount> kCoefScans;
// [scan][upper or lower two rows][their non-zero levels in raster order] -> the same by scan position.
extern const std::array<std::array<std::array<uint16_t, 256>, 2>, kScanKindCount> kRasterToScanMask;

inline constexpr auto kLastPosPrefixes = [] {
  std::array<uint8_t, 32> prefixes{0, 1};
  for (unsigned coordinate = 2; coordinate < prefixes.size(); ++coordinate) {
    const int log2 = std::bit_width(coordinate) - 1;
    prefixes[coordinate] = static_cast<uint8_t>(2 * log2 + (coordinate >> (log2 - 1) & 1));
  }
  return prefixes;
}();
}  // namespace detail

// The quantised levels of one transform block, in raster order.
struct TuLevels {
  int16_t* levels;
  int log2Size;
  bool chroma;
  ScanKind scanKind;
  GroupSet codedGroups = 0;  // those with a non-zero level

  int Area() const { return 1 << (2 * log2Size); }
  bool IsCoded() const { return codedGroups != 0; }
  const CoefScan& Scan() const { return detail::kCoefScans[static_cast<int>(scanKind)][log2Size - 2]; }

  // Sets `codedGroups` from the levels.
  void FindCodedGroups();

  // The rank of the last coded group of a coded block.
  int LastGroup() const {
    int last = 0;
    for (GroupSet rest = codedGroups; rest != 0; rest &= rest - 1) {
      last = std::max<int>(last, Scan().groupRank[std::countr_zero(rest)]);
    }
    return last;
  }

  // Bit n: the level at scan position n of the group of that rank is not zero.
  unsigned NonZeroMask(int rank) const {
    const int16_t* group = levels + Scan().groupOffset[rank];
    const auto row = [&](int y) { return _mm_loadu_si64(group + (y << log2Size)); };
    const __m128i bytes = _mm_packs_epi16(_mm_unpacklo_epi64(row(0), row(1)), _mm_unpacklo_epi64(row(2), row(3)));
    const unsigned raster = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) ^ 0xFFFF;
    const auto& toScan = detail::kRasterToScanMask[static_cast<int>(scanKind)];
    return toScan[0][raster & 0xFF] | toScan[1][raster >> 8];
  }
};

// The plain definitions of `NonZeroMask` and of the groups that `FindCodedGroups` finds, which use SSE2; for the tests.
unsigned NonZeroMask_px(const TuLevels& tu, int rank);
GroupSet CodedGroups_px(const TuLevels& tu);

constexpr GroupSet GroupBit(int place) { return GroupSet{1} << place; }

// The scan positions of the last and the first level in a non-zero mask.
constexpr int HighestPosition(unsigned mask) { return std::bit_width(mask) - 1; }
constexpr int LowestPosition(unsigned mask) { return std::countr_zero(mask); }

// Whether sign data hiding leaves out the sign of the first level of a group with this non-zero mask.
constexpr bool HidesSign(unsigned mask) { return HighestPosition(mask) - LowestPosition(mask) > 3; }

// Bit 0: the group to the right of `place` is coded. Bit 1: the one below it is.
constexpr int GetSigCtxPattern(GroupSet coded, int place) {
  const GroupSet from = coded >> place;
  const bool hasRight = place % kGroupsAcross != kGroupsAcross - 1;
  return static_cast<int>((from >> 1 & hasRight) | (from >> (kGroupsAcross - 1) & 2));
}

constexpr int GetCtxCodedSubBlock(int pattern) { return pattern != 0; }

// last_sig_coeff_x_prefix or its twin for a coordinate, and the length of the suffix that follows a prefix.
constexpr int LastPosPrefix(int coordinate) { return detail::kLastPosPrefixes[coordinate]; }
constexpr int LastPosSuffixLength(int prefix) { return prefix < 4 ? 0 : (prefix >> 1) - 1; }
constexpr int MaxLastPosPrefix(int log2Size) { return 2 * log2Size - 1; }

// ctxInc of bin `bin` of such a prefix.
constexpr int GetCtxLastPos(int bin, int log2Size, bool chroma) {
  if (chroma) return 15 + (bin >> (log2Size - 2));
  return 3 * (log2Size - 2) + ((log2Size - 1) >> 2) + (bin >> ((log2Size + 1) >> 2));
}

// The coordinates of a level as the last position codes them: exchanged for the vertical scan.
struct LastPos {
  int x;
  int y;
};
inline LastPos LastPosOf(const TuLevels& tu, int index) {
  const int x = index & ((1 << tu.log2Size) - 1), y = index >> tu.log2Size;
  return tu.scanKind == ScanKind::kVertical ? LastPos{y, x} : LastPos{x, y};
}

// What the levels coded earlier in a group have made of the coding of the next one.
class LevelCodingState {
 public:
  // Only a group's first levels carry coeff_abs_level_greater1_flag.
  static constexpr int kGreater1Flags = 8;

  bool HasGreater1Flag() const { return levels_ < kGreater1Flags; }
  bool HadGreater1() const { return hadGreater1_; }
  int Greater1Context() const { return std::min(levels_ + 1, 3) & (hadGreater1_ - 1); }
  // From this magnitude on a level has a coeff_abs_level_remaining.
  int BaseLevel() const { return 1 + ((2 - hadGreater1_) & -HasGreater1Flag()); }
  int Rice() const { return rice_; }

  // A magnitude of 0 changes nothing.
  void Advance(int magnitude) {
    levels_ += magnitude > 0;
    hadGreater1_ |= magnitude > 1;
    rice_ = std::min(rice_ + (magnitude > (3 << rice_)), kMaxRice);
  }

 private:
  int levels_ = 0;
  int hadGreater1_ = 0;
  int rice_ = 0;
};

}  // namespace H265Enc
