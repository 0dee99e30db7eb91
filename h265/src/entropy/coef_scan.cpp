/*
 * Builds at compile time the tables with which residual coding walks a transform block, and finds
 * which 4x4 groups of a block hold a non-zero level. One scan generator orders both the groups of
 * a block and the 16 positions in a group, so the scan tables and the raster-to-scan masks agree
 * on what position n means. `FindCodedGroups` picks the search by block size, and the `_px`
 * functions work out the same masks level by level.
 */
#include "h265/src/entropy/coef_scan.h"

namespace H265Enc {
namespace {

struct Point {
  int x;
  int y;
};

// The points of a square in the order of a scan.
constexpr std::array<Point, kMaxGroups> ScanOrder(ScanKind kind, int side) {
  // Entries from side * side on stay {0, 0}, and the callers read only those before them.
  std::array<Point, kMaxGroups> order{};
  if (kind != ScanKind::kDiagonal) {
    for (int i = 0; i < side * side; ++i) {
      order[i] = kind == ScanKind::kHorizontal ? Point{i % side, i / side} : Point{i / side, i % side};
    }
    return order;
  }
  int count = 0;
  for (int sum = 0; sum < 2 * side - 1; ++sum) {
    // Walks one diagonal from its lower left end to its upper right one: for side 4 and sum 2 that
    // is (0, 2), (1, 1), (2, 0). The bounds on x also keep y within the square.
    for (int x = std::max(0, sum - side + 1); x <= std::min(sum, side - 1); ++x) order[count++] = {x, sum - x};
  }
  return order;
}

// H.265 clause 9.3.4.2.5, for a position inside its group.
constexpr int GetCtxSigCoeff(int pattern, ScanKind kind, Point at, bool firstGroup, int log2Size, bool chroma) {
  constexpr int kMap4x4[kGroupArea] = {0, 1, 4, 5, 2, 3, 4, 5, 6, 6, 8, 8, 7, 7, 8, 8};
  if (log2Size == 2) return kMap4x4[at.y * 4 + at.x];
  const int sum = at.x + at.y;
  // The DC level has a context of its own, whatever the neighbours hold.
  if (firstGroup && sum == 0) return 0;
  // Indexed by the neighbour pattern: none coded, right, below, both. For a luma 16x16 block, a
  // later group, pattern 1 and the point (3, 1), the sum is 1 + 21 + 3 = 25.
  const int byPattern[] = {sum == 0 ? 2 : sum < 3, std::max(2 - at.y, 0), std::max(2 - at.x, 0), 2};
  const int bySize = log2Size == 3 ? (kind == ScanKind::kDiagonal ? 9 : 15) : (chroma ? 12 : 21);
  return byPattern[pattern] + bySize + (chroma || firstGroup ? 0 : 3);
}

constexpr CoefScan MakeScan(ScanKind kind, int log2Size) {
  CoefScan scan;
  const int size = 1 << log2Size, side = size / 4;
  const auto groups = ScanOrder(kind, side), positions = ScanOrder(kind, 4);
  for (int rank = 0; rank < side * side; ++rank) {
    const auto [x, y] = groups[rank];
    // A place has a fixed stride of 8, while an offset follows the block's width: in a 16x16 block
    // the group at x 1, y 2 has place 17 and offset 4 * (2 * 16 + 1) = 132.
    scan.groupPlace[rank] = static_cast<uint8_t>(y * kGroupsAcross + x);
    scan.groupRank[y * kGroupsAcross + x] = static_cast<uint8_t>(rank);
    scan.groupOffset[rank] = static_cast<uint16_t>(4 * (y * size + x));
  }
  for (int n = 0; n < kGroupArea; ++n) {
    scan.offset[n] = static_cast<uint8_t>(positions[n].y * size + positions[n].x);
    for (int variant = 0; variant < 16; ++variant) {
      const int chroma = variant >> 3, later = variant >> 2 & 1, pattern = variant & 3;
      scan.sigContexts[chroma][later][pattern][n] =
          static_cast<uint8_t>(GetCtxSigCoeff(pattern, kind, positions[n], !later, log2Size, chroma));
    }
  }
  return scan;
}

// The coded groups among the `kSize` / 4 that start at `levels`.
template <int kSize>
unsigned CodedGroupsInRow(const int16_t* levels) {
  // Each 32-bit lane of the result stands for one of the four groups from column `x` on.
  const auto fourGroups = [levels](int x) {
    __m128i halves[2] = {};
    for (int half = 0; half < (kSize > 8 ? 2 : 1); ++half) {
      for (int y = 0; y < 4; ++y) {
        const auto* row = reinterpret_cast<const __m128i_u*>(levels + y * kSize + x + 8 * half);
        halves[half] = _mm_or_si128(halves[half], _mm_loadu_si128(row));
      }
    }
    // The pack saturates, so a non-zero value cannot become 0. It turns 16 columns into 16 bytes,
    // which makes a 32-bit lane one group of four columns. For a width of 8, halves[1] stays zero
    // and bits 2 and 3 come out as 0.
    const __m128i isZero = _mm_cmpeq_epi32(_mm_packs_epi16(halves[0], halves[1]), _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(isZero))) ^ 0xF;
  };
  return kSize > 16 ? fourGroups(0) | fourGroups(16) << 4 : fourGroups(0);
}

template <int kSize>
GroupSet CodedGroups(const int16_t* levels) {
  GroupSet groups = 0;
  for (int y = 0; y < kSize / 4; ++y) {
    groups |= GroupSet{CodedGroupsInRow<kSize>(levels + 4 * y * kSize)} << (y * kGroupsAcross);
  }
  return groups;
}

}  // namespace

constinit const std::array<std::array<CoefScan, kTuSizeCount>, kScanKindCount> detail::kCoefScans = [] {
  std::array<std::array<CoefScan, kTuSizeCount>, kScanKindCount> scans{};
  for (int kind = 0; kind < kScanKindCount; ++kind) {
    for (int size = 0; size < kTuSizeCount; ++size) scans[kind][size] = MakeScan(ScanKind(kind), size + 2);
  }
  return scans;
}();

constinit const std::array<std::array<std::array<uint16_t, 256>, 2>, kScanKindCount> detail::kRasterToScanMask = [] {
  std::array<std::array<std::array<uint16_t, 256>, 2>, kScanKindCount> masks{};
  for (int kind = 0; kind < kScanKindCount; ++kind) {
    const auto positions = ScanOrder(ScanKind(kind), 4);
    for (int n = 0; n < kGroupArea; ++n) {
      const int raster = positions[n].y * 4 + positions[n].x;
      // In the diagonal scan the first level of the second row, raster index 4, is scan position
      // 1, so byte 0x10 of the upper half maps to 0x2.
      for (int byte = 0; byte < 256; ++byte) masks[kind][raster / 8][byte] |= (byte >> (raster % 8) & 1) << n;
    }
  }
  return masks;
}();

unsigned NonZeroMask_px(const TuLevels& tu, int rank) {
  unsigned mask = 0;
  for (int position = 0; position < kGroupArea; ++position) {
    if (tu.levels[tu.Scan().IndexOf(rank, position)] != 0) mask |= 1u << position;
  }
  return mask;
}

GroupSet CodedGroups_px(const TuLevels& tu) {
  const int size = 1 << tu.log2Size;
  GroupSet groups = 0;
  for (int i = 0; i < tu.Area(); ++i) {
    if (tu.levels[i] != 0) groups |= GroupBit(i / size / 4 * kGroupsAcross + i % size / 4);
  }
  return groups;
}

void TuLevels::FindCodedGroups() {
  switch (log2Size) {
    // A 4x4 block is a single group. The eight-level loads of `CodedGroupsInRow` would run past
    // its 16 levels in the last row.
    case 2: codedGroups = NonZeroMask(0) != 0; break;
    case 3: codedGroups = CodedGroups<8>(levels); break;
    case 4: codedGroups = CodedGroups<16>(levels); break;
    default: codedGroups = CodedGroups<32>(levels); break;
  }
}

}  // namespace H265Enc
