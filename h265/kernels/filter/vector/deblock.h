// The vector forms of the deblocking kernels. A vector holds one sample position of all four lines of a segment, two
// 16-bit lanes to a line: for luma its P and its Q side, for chroma U and V.
#pragma once

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/filter/deblock_thresholds.h"
#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

// `first` and `second` in the two lanes of every line.
inline __m128i EachLine(int first, int second) { return _mm_set1_epi32((first & 0xFFFF) | second << 16); }
// The cast keeps the low 16 bits, so a bound passed here has to fit a signed lane.
inline __m128i EachLane(int value) { return _mm_set1_epi16(static_cast<int16_t>(value)); }

inline __m128i Less(__m128i a, __m128i b) { return _mm_cmplt_epi16(a, b); }
// Clamps each lane to [-bound, bound], for a bound that is not negative. A zero bound gives zero,
// so the filters switch a line or a side off by masking its bound instead of branching.
inline __m128i Limit(__m128i value, __m128i bound) { return Max16(Min16(value, bound), Sub16(__m128i{}, bound)); }

// Moves samples between memory and 16-bit lanes, and clips them on the way back.
template <typename Sample>
struct SampleLanes {
  template <int kCount>
  __m128i Read(const Sample* from) const {
    if constexpr (sizeof(Sample) == 1) return LoadWidened<kCount>(from);
    if constexpr (sizeof(Sample) == 2) return Load<2 * kCount>(from);
  }

  template <int kCount>
  void Write(Sample* to, __m128i lanes) const {
    // The pack saturates to 0..255, which is the whole clip for 8-bit samples; wider ones need the
    // explicit clip to their depth.
    if constexpr (sizeof(Sample) == 1) Store<kCount>(to, PackUnsigned16(lanes, lanes));
    if constexpr (sizeof(Sample) == 2) Store<2 * kCount>(to, Clip16(lanes, MaxSample(bitDepth)));
  }

  int bitDepth;
};

// Reorders 16-bit lanes.
template <int... kLanes>
__m128i Permute16(__m128i lanes) {
  // Each lane number becomes the pair of byte numbers that the shuffle needs: lane 3 gives 3 *
  // 0x0202 + 0x0100 = 0x0706, which is bytes 6 and 7 in memory order.
  return Shuffle8(lanes, _mm_setr_epi16((kLanes * 0x0202 + 0x0100)...));
}

inline __m128i OtherSide(__m128i sides) { return Permute16<1, 0, 3, 2, 5, 4, 7, 6>(sides); }

// The first lanes of the four lines, then their second lanes.
inline __m128i Deinterleave(__m128i lines) { return Permute16<0, 2, 4, 6, 1, 3, 5, 7>(lines); }

// ---- Luma

// s[i] holds p[i] and q[i], so that one formula filters both sides.
using LumaSides = __m128i[4];

// Both directions end in the same layout, so the filters need not know the direction of the edge.
// Four samples on each side of `q0` must be readable.
template <typename Sample>
void ReadLuma(SampleLanes<Sample> lanes, const Sample* q0, ptrdiff_t pitch, EdgeDirection direction, LumaSides& s) {
  if (direction == EdgeDirection::kVertical) {
    // A row arrives as p3 p2 p1 p0 q0 q1 q2 q3 and leaves as the pairs p0 q0, p1 q1, p2 q2, p3 q3.
    // The transpose of 32-bit pairs then gathers pair i of all four lines in s[i].
    ZVX_UNROLL
    for (int i = 0; i < 4; ++i) s[i] = Permute16<3, 4, 2, 5, 1, 6, 0, 7>(lanes.template Read<8>(q0 + i * pitch - 4));
    Transpose4x4x32(s[0], s[1], s[2], s[3]);
  } else {
    ZVX_UNROLL
    for (int i = 0; i < 4; ++i) {
      s[i] = InterleaveLow16(lanes.template Read<4>(q0 - (i + 1) * pitch), lanes.template Read<4>(q0 + i * pitch));
    }
  }
}

// Only the first `kChanged` samples of each side differ from the plane's.
template <int kChanged, typename Sample>
void WriteLuma(SampleLanes<Sample> lanes, Sample* q0, ptrdiff_t pitch, EdgeDirection direction, LumaSides& s) {
  // A vertical edge stores all eight samples of each line, the unchanged ones with their old
  // values, so `kChanged` matters only to the other branch. The transpose overwrites `s`, which no
  // longer holds sides afterwards.
  if (direction == EdgeDirection::kVertical) {
    Transpose4x4x32(s[0], s[1], s[2], s[3]);
    ZVX_UNROLL
    for (int i = 0; i < 4; ++i) lanes.template Write<8>(q0 + i * pitch - 4, Permute16<6, 4, 2, 0, 1, 3, 5, 7>(s[i]));
  } else {
    ZVX_UNROLL
    for (int i = 0; i < kChanged; ++i) {
      const __m128i rows = Deinterleave(s[i]);
      lanes.template Write<4>(q0 - (i + 1) * pitch, rows);
      // Write stores the low lanes, so the Q half has to be moved down first.
      lanes.template Write<4>(q0 + i * pitch, InterleaveHigh64(rows, rows));
    }
  }
}

// Decides for the whole segment from its first and last line. In each line both lanes come to the
// same verdict, because sums over both sides and the absolute step are symmetric.
inline bool AllowsStrongFilter(const LumaSides& s, __m128i bend, int beta, int tc) {
  const auto bothSides = [](__m128i sides) { return Add16(sides, OtherSide(sides)); };
  const __m128i straight = Less(ShiftLeft16(bothSides(bend), 1), EachLane(beta >> 2));
  const __m128i flat = Less(bothSides(Abs16(Sub16(s[3], s[0]))), EachLane(beta >> 3));
  const __m128i smallStep = Less(Abs16(Sub16(s[0], OtherSide(s[0]))), EachLane(StrongStepThreshold(tc)));
  constexpr int kFirstAndLastLine = 0xF00F;
  return (_mm_movemask_epi8(straight & flat & smallStep) & kFirstAndLastLine) == kFirstAndLastLine;
}

inline void FilterStrongly(LumaSides& s, __m128i writable, int tc) {
  // In a P lane, `core` is p1 + p0 + q0 and `middle` adds p2. The new p0 is thus (p2 + 2 * p1 + 2
  // * p0 + 2 * q0 + q1 + 4) >> 3; a Q lane gets the mirror image. All three results must exist
  // before the loop below changes `s`.
  const __m128i core = Add16(Add16(s[1], s[0]), OtherSide(s[0]));
  const __m128i middle = Add16(core, s[2]);
  const __m128i filtered[] = {RoundShift16(Add16(Add16(middle, core), OtherSide(s[1])), 3), RoundShift16(middle, 2),
                              RoundShift16(Add16(middle, ShiftLeft16(Add16(s[3], s[2]), 1)), 3)};
  const __m128i bound = EachLane(2 * tc) & writable;
  ZVX_UNROLL
  for (int i = 0; i < 3; ++i) s[i] = Add16(s[i], Limit(Sub16(filtered[i], s[i]), bound));
}

// Changes s[0] by at most tc and s[1] by at most tc / 2. With p1 = p0 = 100, q0 = q1 = 108 and tc
// = 4, the slope is 9 * 8 - 3 * 8 = 48 and the delta 48 / 16 = 3, which makes p0 103 and q0 105.
inline void FilterNormally(LumaSides& s, __m128i writable, __m128i secondToo, int tc) {
  // Rounding is not symmetric, so both lanes compute the P side's delta, and the Q side's takes its sign afterwards.
  const __m128i slope = Sub16(MulLow16(Sub16(OtherSide(s[0]), s[0]), EachLine(9, -9)),
                              MulLow16(Sub16(OtherSide(s[1]), s[1]), EachLine(3, -3)));
  const __m128i wanted = RoundShift16(slope, 4);
  // A line whose unclipped delta is too large counts as a real edge in the picture. Its bound
  // becomes zero, which also stops the change of s[1], whose bound derives from this one.
  const __m128i bound = EachLane(tc) & writable & Less(Abs16(wanted), EachLane(kTrueEdgeFactor * tc));
  const __m128i delta = Limit(_mm_sign_epi16(wanted, EachLine(1, -1)), bound);
  // This needs the unfiltered s[0], so it comes before the updates. The delta already has the sign
  // of its side here.
  const __m128i second = ShiftRight16(Add16(Sub16(_mm_avg_epu16(s[2], s[0]), s[1]), delta), 1);
  s[1] = Add16(s[1], Limit(second, ShiftRight16(bound, 1) & secondToo));
  s[0] = Add16(s[0], delta);
}

// Measures the segment, picks one filter for all four lines and reports the choice. With an
// unhandled depth or too much bend it returns before anything is written.
template <typename Sample>
LumaEdgeFilter DeblockLuma(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, auto... depth) {
  if (!IsHandledDepth(depth...)) return LumaEdgeFilter::kUnsupportedDepth;
  const SampleLanes<Sample> lanes{BitDepth(depth...)};
  LumaSides s;
  ReadLuma(lanes, q0, pitch, direction, s);

  const int beta = Beta(edge, lanes.bitDepth);
  const __m128i bend = Abs16(Sub16(Add16(s[2], s[0]), Add16(s[1], s[1])));
  const __m128i sideBend = Add16(_mm_shuffle_epi32(bend, 0x00), _mm_shuffle_epi32(bend, 0xFF));  // first + last line
  // The low half holds the P side's bend and the high half the Q side's. Their sum is never below
  // zero, so a beta of 0 always ends here.
  const int bendPair = _mm_cvtsi128_si32(sideBend);
  if ((bendPair & 0xFFFF) + (bendPair >> 16) >= beta) return LumaEdgeFilter::kNone;

  const int tc = Tc(edge, edge.qp, lanes.bitDepth);
  // A flag of 1 turns into -1, a mask of all ones, and 0 stays 0. Masking a bound with it keeps an
  // unwritable side at its old values.
  const __m128i writable = EachLine(-edge.filterP, -edge.filterQ);
  if (AllowsStrongFilter(s, bend, beta, tc)) {
    FilterStrongly(s, writable, tc);
    WriteLuma<3>(lanes, q0, pitch, direction, s);
    return LumaEdgeFilter::kStrong;
  }
  // The last mask is decided per side: a side with little bend of its own also gets its second
  // sample changed, whatever the other side does.
  FilterNormally(s, writable, Less(sideBend, EachLane(SideThreshold(beta))), tc);
  WriteLuma<2>(lanes, q0, pitch, direction, s);
  return LumaEdgeFilter::kNormal;
}

// ---- Chroma

// A single plane is filtered as the U of an interleaved one.
template <int kComponents, typename Sample>
void FilterChroma(SampleLanes<Sample> lanes, const DeblockEdge& edge, Sample* q0, ptrdiff_t pitch,
                  EdgeDirection direction, __m128i tc) {
  const bool vertical = direction == EdgeDirection::kVertical;
  // Two sample positions lie before the edge. Across a vertical edge each takes `kComponents`
  // elements, across a horizontal one a whole row.
  Sample* const corner = q0 - 2 * (vertical ? kComponents : pitch);
  __m128i rows[4];
  ZVX_UNROLL
  for (int i = 0; i < 4; ++i) {
    rows[i] = lanes.template Read<4 * kComponents>(corner + i * pitch);
    // The V lanes are filled with zeros, whose delta is (0 + 4) >> 3 = 0, so they stay zero and
    // are dropped on writing.
    if constexpr (kComponents == 1) rows[i] = InterleaveLow16(rows[i], __m128i{});
  }
  const auto write = [&](int i) {
    lanes.template Write<4 * kComponents>(corner + i * pitch, kComponents == 1 ? Deinterleave(rows[i]) : rows[i]);
  };

  auto& [farP, nearP, nearQ, farQ] = rows;
  if (vertical) Transpose4x4x32(farP, nearP, nearQ, farQ);
  // With both P samples 100 and both Q samples 108 this is (4 * 8 - 8) / 8 = 3, before the limit
  // of tc.
  const __m128i delta = Limit(RoundShift16(Add16(ShiftLeft16(Sub16(nearQ, nearP), 2), Sub16(farP, farQ)), 3), tc);
  if (edge.filterP) nearP = Add16(nearP, delta);
  if (edge.filterQ) nearQ = Sub16(nearQ, delta);
  // Across a vertical edge every line holds changed samples, so all four are written back. Across
  // a horizontal edge only the two rows next to it have changed.
  if (vertical) {
    Transpose4x4x32(farP, nearP, nearQ, farQ);
    write(0);
    write(3);
  }
  write(1);
  write(2);
}

template <typename Sample>
void DeblockChromaUV(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qpU, int qpV,
                     auto... depth) {
  if (!IsHandledDepth(depth...)) return;
  const int bitDepth = BitDepth(depth...);
  // U and V may have different QPs, so each gets its own limit in its own lane.
  FilterChroma<2>({bitDepth}, edge, q0, pitch, direction, EachLine(Tc(edge, qpU, bitDepth), Tc(edge, qpV, bitDepth)));
}

template <typename Sample>
void DeblockChroma(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qp, auto... depth) {
  if (!IsHandledDepth(depth...)) return;
  FilterChroma<1>({BitDepth(depth...)}, edge, q0, pitch, direction, EachLane(Tc(edge, qp, BitDepth(depth...))));
}

}  // namespace
}  // namespace H265Enc::Simd
