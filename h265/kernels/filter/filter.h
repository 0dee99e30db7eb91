// The in-loop filter kernels: deblocking of one edge segment (H.265 8.7.2.5) and sample adaptive offset of one CTU
// (8.7.3). Pitches count samples. Nothing needs alignment, and no form reads or writes beyond what its contract names.
#pragma once

#include <cstdint>

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

// The parameters of one 4-sample edge segment. P is the side left of or above the edge, Q the other.
struct DeblockEdge {
  uint8_t filterP : 1;  // whether that side may change
  uint8_t filterQ : 1;
  int8_t bs : 3;      // boundary strength, 0..2
  int8_t qp;          // the rounded mean of the two sides
  int8_t tcOffset;    // 2 x slice_tc_offset_div2
  int8_t betaOffset;  // 2 x slice_beta_offset_div2
};
static_assert(sizeof(DeblockEdge) == 4);

// The direction in which the edge itself runs.
enum class EdgeDirection { kVertical = 0, kHorizontal = 1 };

enum class LumaEdgeFilter { kUnsupportedDepth = -1, kNormal = 0, kStrong = 1, kNone = 2 };

// `q0` addresses the first Q sample (the U sample of an interleaved pair) of the segment's first line. On each of the
// four lines, luma kernels read and may rewrite 4 samples of each side, chroma kernels 2 (of each component). `Depth`
// is empty for 8-bit samples, else the bit depth; only 9 and 10 change anything.
template <typename Sample, typename... Depth>
using DeblockLumaKernel = LumaEdgeFilter(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction,
                                         Depth...);
template <typename Sample, typename... Depth>
using DeblockChromaUVKernel = void(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qpU,
                                   int qpV, Depth...);
template <typename Sample, typename... Depth>
using DeblockChromaKernel = void(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qp,
                                 Depth...);

// Values of `typeIdx`: the four edge-offset classes (sao_eo_class), then band offset.
enum SaoType : int { kSaoEdgeHorizontal, kSaoEdgeVertical, kSaoEdge135, kSaoEdge45, kSaoBand, kSaoTypeCount };

// The edge index of a sample c between its neighbours a and b is sign(c - a) + sign(c - b) + 2.
inline constexpr int kSaoEdgeIndexCount = 5;
inline constexpr int kSaoFlatEdgeIndex = 2;
// The band of an 8-bit sample is its value >> 3.
inline constexpr int kSaoBandCount = 32;
inline constexpr int kSaoBandShift = 3;
inline constexpr int kSaoMaxCtuSize = 64;

// Bits of an `availMask`: the neighbouring CTUs whose samples may be used.
enum SaoNeighbour : uint8_t {
  kSaoLeft = 0x01,
  kSaoAbove = 0x02,
  kSaoRight = 0x04,
  kSaoBelow = 0x08,
  kSaoAboveLeft = 0x10,
  kSaoAboveRight = 0x20,
  kSaoBelowLeft = 0x40,
  kSaoBelowRight = 0x80,
};

// The statistics of one SAO type, by edge index or by band.
struct SaoTypeStats {
  int64_t diff[kSaoBandCount];  // sum of source - reconstruction
  int64_t count[kSaoBandCount];
};

// A CTU whose statistics are wanted. Its last 5 columns and 4 rows (chroma: 3 and 2) are left out, because the
// deblocking of later CTUs still changes them; the CTU is larger than that.
struct SaoStatsCtu {
  int compIdx;         // 0 Y, 1 Cb, 2 Cr
  const uint8_t* rec;  // the deblocked top-left sample
  int recPitch;
  const uint8_t* org;  // the source's
  int orgPitch;
  int width;  // clipped to the picture
  int height;
  int orgStepLog2;    // source sample x of a row lies at x << orgStepLog2
  uint8_t availMask;  // only left, above and above-left count
};

// A CTU to be offset in place. Neighbours to its right and below are read from the plane, so they are still unfiltered.
template <typename Sample>
struct SaoApplyCtu {
  Sample* plane;  // the CTU's top-left sample
  int pitch;
  int typeIdx;               // nothing happens unless it is a `SaoType`
  const Sample* leftColumn;  // unfiltered column -1, by CTU row
  const Sample* aboveRow;    // unfiltered row -1, by CTU column from -1 to ctuWidth
  int ctuWidth;              // the picture clips the CTU
  int ctuHeight;
  int picWidth;
  int picHeight;
  const int* edgeOffsets;    // by edge index, each -127..127
  const Sample* bandLookup;  // the result of band offset by sample value
  // [v] is v clipped to the bit depth, for every sample + offset; with 16-bit samples up to 1024 at least.
  const Sample* clipCentre;
  int ctuX;
  int ctuY;
};

// A sample whose neighbour lies outside the picture keeps its value. `leftColumn` has ctuHeight + 1 entries. At the
// picture's left edge it holds the CTU's own first column, and at the top edge `aboveRow` holds the picture's first
// row.
template <typename Sample>
using SaoApplyKernel = void(const SaoApplyCtu<Sample>& ctu);

// A sample whose neighbour lies in a CTU outside `availMask` keeps its value. The corner below `leftColumn` is read
// from the plane.
template <typename Sample>
using SaoApplyAvailKernel = void(const SaoApplyCtu<Sample>& ctu, uint8_t availMask);

// Overwrites stats[0 .. numTypes - 1], by `SaoType`.
using SaoStatsKernel = void(const SaoStatsCtu& ctu, int numTypes, SaoTypeStats* stats);

struct FilterKernels {
  DeblockLumaKernel<uint8_t>* DeblockLumaEdge8u;
  DeblockChromaUVKernel<uint8_t>* DeblockChromaEdgeUV8u;
  DeblockChromaKernel<uint8_t>* DeblockChromaEdge8u;
  DeblockLumaKernel<uint16_t, int>* DeblockLumaEdge16u;
  DeblockChromaUVKernel<uint16_t, int>* DeblockChromaEdgeUV16u;
  DeblockChromaKernel<uint16_t, int>* DeblockChromaEdge16u;

  SaoApplyKernel<uint8_t>* SaoApplyCtu8u;
  SaoApplyAvailKernel<uint8_t>* SaoApplyCtuAvail8u;
  SaoStatsKernel* SaoStatsCtu8u;
  SaoApplyKernel<uint16_t>* SaoApplyCtu16u;
  SaoApplyAvailKernel<uint16_t>* SaoApplyCtuAvail16u;
};

// Fills every slot of the family with the forms of `set`.
void InstallFilterKernels(FilterKernels& slots, KernelSet set);

}  // namespace H265Enc
