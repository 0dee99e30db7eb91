// A vector of two 128-bit lanes: one AVX2 register, or two SSE registers. Nearly every AVX2 integer instruction works
// on each lane by itself, so code over this type serves all instruction levels.
#pragma once

#include <cstdint>

#include "h265/kernels/simd.h"

namespace H265Enc {
namespace {

// Gives the transform and quantisation kernels one set of 16-bit and 32-bit operations, so that
// they are written once for both register layouts. Each branch of the `#ifdef` defines `Vec`, the
// functions that touch its members and the two lane macros; the code below them uses only those
// names. Data comes in through the loads, widens to `Wide` by interleaving and multiply-adds, and
// returns to 16 bits through `PackSigned32`. Interleaves, packs and shuffles stay inside a lane,
// so a caller that needs the other lane's data has to go through `SwapLanes` or take the vector
// apart with `Low` and `High`.
constexpr int kLaneWords = 8;
constexpr int kLaneDwords = 4;
constexpr int kVecWords = 2 * kLaneWords;

ZVX_INLINE __m128i LoadLane(const void* src) { return Simd::Load<16>(src); }

#ifdef __AVX2__

struct Vec {
  __m256i lanes;
};

#define ZVX_EACH_LANE(Op, a, ...) \
  Vec { Op(a.lanes __VA_OPT__(, ) __VA_ARGS__) }
#define ZVX_EACH_LANE_PAIR(Op, a, b) \
  Vec { Op(a.lanes, b.lanes) }

ZVX_INLINE Vec Join(__m128i low, __m128i high) { return {Simd::JoinHalves(low, high)}; }
ZVX_INLINE Vec Twice(__m128i lane) { return {Simd::EachHalf<__m256i>(lane)}; }
ZVX_INLINE Vec Repeat32(int32_t value) { return {Simd::Splat32<__m256i>(value)}; }
ZVX_INLINE __m128i Low(Vec v) { return Simd::LowHalf(v.lanes); }
ZVX_INLINE __m128i High(Vec v) { return Simd::HighHalf(v.lanes); }
// Selector 1 puts the high half of the first operand into the low lane, and its zero upper bits
// put the low half into the high lane.
ZVX_INLINE Vec SwapLanes(Vec v) { return {_mm256_permute2x128_si256(v.lanes, v.lanes, 1)}; }
ZVX_INLINE Vec Load(const void* src) { return {Simd::Load<32>(src)}; }
ZVX_INLINE void Store(void* dst, Vec v) { Simd::Store<32>(dst, v.lanes); }

#else

struct Vec {
  __m128i low, high;
};

// `a` is expanded twice here, so pass a plain variable, not a call. `__VA_OPT__` drops the comma
// for operations without further arguments, such as `Abs16`.
#define ZVX_EACH_LANE(Op, a, ...) \
  Vec { Op(a.low __VA_OPT__(, ) __VA_ARGS__), Op(a.high __VA_OPT__(, ) __VA_ARGS__) }
#define ZVX_EACH_LANE_PAIR(Op, a, b) \
  Vec { Op(a.low, b.low), Op(a.high, b.high) }

ZVX_INLINE Vec Join(__m128i low, __m128i high) { return {low, high}; }
ZVX_INLINE Vec Twice(__m128i lane) { return {lane, lane}; }
ZVX_INLINE Vec Repeat32(int32_t value) { return Twice(Simd::Splat32<__m128i>(value)); }
ZVX_INLINE __m128i Low(Vec v) { return v.low; }
ZVX_INLINE __m128i High(Vec v) { return v.high; }
ZVX_INLINE Vec SwapLanes(Vec v) { return {v.high, v.low}; }
ZVX_INLINE Vec Load(const void* src) { return {LoadLane(src), LoadLane(static_cast<const __m128i_u*>(src) + 1)}; }
ZVX_INLINE void Store(void* dst, Vec v) {
  Simd::Store<16>(dst, v.low);
  Simd::Store<16>(static_cast<__m128i_u*>(dst) + 1, v.high);
}

#endif

// The multiplication copies the value into both halves of a dword: 0x0003 becomes 0x00030003. The
// factor is unsigned because values from 0x8000 up would overflow a signed product.
ZVX_INLINE Vec Repeat16(uint16_t value) { return Repeat32(static_cast<int32_t>(value * 0x10001u)); }
ZVX_INLINE Vec LoadLanes(const void* low, const void* high) { return Join(LoadLane(low), LoadLane(high)); }

ZVX_INLINE void StoreLanes(void* low, void* high, Vec v) {
  Simd::Store<16>(low, Low(v));
  Simd::Store<16>(high, High(v));
}

// The operators work on 32-bit elements.
ZVX_INLINE Vec operator+(Vec a, Vec b) { return ZVX_EACH_LANE_PAIR(Simd::Add32, a, b); }
ZVX_INLINE Vec operator-(Vec a, Vec b) { return ZVX_EACH_LANE_PAIR(Simd::Sub32, a, b); }
ZVX_INLINE Vec operator>>(Vec v, int shift) { return ZVX_EACH_LANE(Simd::ShiftRight32, v, shift); }
ZVX_INLINE Vec operator<<(Vec v, int shift) { return ZVX_EACH_LANE(Simd::ShiftLeft32, v, shift); }

ZVX_INLINE Vec Abs16(Vec v) { return ZVX_EACH_LANE(Simd::Abs16, v); }

// Like `Simd::Settled`, but these also keep their order, so that running sums advance side by side.
template <typename Register>
ZVX_INLINE Register RegisterInOrder(Register v) {
  // The empty statement claims to modify `v` in a vector register, so the compiler can neither
  // regroup the sums around it nor fold a load into the next instruction.
  asm volatile("" : "+x"(v));
  return v;
}

ZVX_INLINE Vec InOrder(Vec v) { return ZVX_EACH_LANE(RegisterInOrder, v); }

// Defines the `Vec` form under the same name as the register form; the `Simd::` prefix keeps it
// from calling itself.
#define ZVX_LANEWISE(Op) \
  ZVX_INLINE Vec Op(Vec a, Vec b) { return ZVX_EACH_LANE_PAIR(Simd::Op, a, b); }

ZVX_LANEWISE(Add16)
ZVX_LANEWISE(Sub16)
ZVX_LANEWISE(AddSaturated16)
ZVX_LANEWISE(Min16)
ZVX_LANEWISE(Max16)
ZVX_LANEWISE(ApplySign16)
ZVX_LANEWISE(MulLow16)
ZVX_LANEWISE(MulHighU16)
ZVX_LANEWISE(MulAdd16)
ZVX_LANEWISE(PackSigned32)
ZVX_LANEWISE(PackUnsigned16)
ZVX_LANEWISE(InterleaveLow8)
ZVX_LANEWISE(InterleaveHigh8)
ZVX_LANEWISE(InterleaveLow16)
ZVX_LANEWISE(InterleaveHigh16)
ZVX_LANEWISE(InterleaveLow32)
ZVX_LANEWISE(Shuffle8)

template <int... kOrder>
ZVX_INLINE Vec Shuffle32(Vec v) {
  return ZVX_EACH_LANE(Simd::Shuffle32<kOrder...>, v);
}

template <int... kOrder>
ZVX_INLINE Vec Shuffle16(Vec v) {
  // Word k consists of bytes 2k and 2k + 1, low byte first. For k = 5 the sum is 0x0B0A, stored as
  // bytes 10 and 11. The order is written once for each lane, so it needs exactly eight indices
  // from 0 to 7.
  static constexpr int16_t kBytePairs[] = {0x0100 + 0x0202 * kOrder..., 0x0100 + 0x0202 * kOrder...};
  return Shuffle8(v, Load(kBytePairs));
}

// Eight 32-bit values in each lane: what the eight 16-bit values of a `Vec` widen to.
struct Wide {
  // `first` has elements 0 to 3 of both lanes and `second` elements 4 to 7, so with one row in
  // each lane both members contain parts of both rows.
  Vec first, second;
};

ZVX_INLINE Wide operator+(Wide a, Wide b) { return {a.first + b.first, a.second + b.second}; }
ZVX_INLINE Wide operator-(Wide a, Wide b) { return {a.first - b.first, a.second - b.second}; }
ZVX_INLINE Wide operator+(Wide a, Vec b) { return {a.first + b, a.second + b}; }
ZVX_INLINE Wide operator>>(Wide w, int shift) { return {w.first >> shift, w.second >> shift}; }
ZVX_INLINE Wide operator<<(Wide w, int shift) { return {w.first << shift, w.second << shift}; }
ZVX_INLINE Wide InOrder(Wide w) { return {InOrder(w.first), InOrder(w.second)}; }
ZVX_INLINE Wide Interleave16(Vec a, Vec b) { return {InterleaveLow16(a, b), InterleaveHigh16(a, b)}; }
// On interleaved inputs a and b, weights (v, w) give a * v + b * w in each dword: the pair (3, 5)
// with (64, -64) gives -128.
ZVX_INLINE Wide MulAdd16(Wide pairs, Vec b) { return {MulAdd16(pairs.first, b), MulAdd16(pairs.second, b)}; }
// Packing inside each lane restores the word order that `Interleave16` split, and saturates what
// does not fit 16 bits.
ZVX_INLINE Vec PackSigned32(Wide w) { return PackSigned32(w.first, w.second); }

}  // namespace
}  // namespace H265Enc
