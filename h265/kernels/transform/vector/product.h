// The core of every vector transform: a matrix product by multiply-adds of 16-bit pairs with a table of weights.
#pragma once

#include <type_traits>

#include "h265/kernels/transform/matrix.h"
#include "h265/kernels/transform/vector/lanes.h"

namespace H265Enc {
namespace {

// The transforms, as the arguments of `Forward` and `Inverse`.
template <int N>
struct Dct {
  static constexpr int kSize = N;
  static constexpr const Matrix<N>& kMatrix = kDctMatrix<N>;
};

struct Dst {
  static constexpr int kSize = 4;
  static constexpr const Matrix<4>& kMatrix = kDstMatrix;
};

ZVX_INLINE bool IsSupportedDepth(int bitDepth) { return bitDepth >= 8 && bitDepth <= 10; }

struct WeightPair {
  int first, second;
};

// Where a pair of weights sits: the output and the input vector that it links, and its place inside them.
struct WeightPlace {
  int out, in, lane, dword;
};

template <int kOutputs, int kInputs>
struct Weights {
  template <typename Rule>
  consteval explicit Weights(Rule rule) {
    for (int out = 0; out < kOutputs; ++out) {
      for (int in = 0; in < kInputs; ++in) {
        for (int i = 0; i < 2 * kLaneDwords; ++i) {
          const WeightPair pair = rule(WeightPlace{out, in, i / kLaneDwords, i % kLaneDwords});
          at[out][in][2 * i] = static_cast<int16_t>(pair.first);
          at[out][in][2 * i + 1] = static_cast<int16_t>(pair.second);
        }
      }
    }
  }

  alignas(32) int16_t at[kOutputs][kInputs][kVecWords]{};
};

// Hides a table's contents from the compiler, so that its entries stay memory operands. GCC would otherwise build each
// repeating constant in three instructions, or copy the whole table to the stack ahead of a loop.
template <typename Table>
ZVX_INLINE const Table& Opaque(const Table& table) {
  const Table* address = &table;
  asm volatile("" : "+r"(address));
  return *static_cast<const Table*>(__builtin_assume_aligned(address, alignof(Table)));
}

// Half of the registers hold running sums.
constexpr int kRegisters = sizeof(void*) == 8 ? 16 : 8;
template <typename Sum>
constexpr int kSumsAtOnce = kRegisters / 2 * Simd::kWidestBytes / sizeof(Sum);

// Whether the inputs exceed the other half.
template <typename Sum, int kInputs>
constexpr bool kSpills = kInputs > kSumsAtOnce<Sum>;

// Calls `emit(out, sum)` with the sum over all inputs for `kCount` outputs from `first` on. `Sum` is `Vec` or `Wide`.
template <int kCount, typename Sum, int kOutputs, int kInputs, typename Emit>
ZVX_INLINE void MultiplyGroup(const Sum (&inputs)[kInputs], const Weights<kOutputs, kInputs>& weights, int first,
                              Emit emit) {
  const auto* table = Opaque(weights).at + first;
  Sum sums[kCount];
  ZVX_UNROLL
  for (int in = 0; in < kInputs; ++in) {
    // An operand from memory that serves several multiply-adds is loaded once, into a register.
    const Sum input = kSpills<Sum, kInputs> ? InOrder(inputs[in]) : inputs[in];
    ZVX_UNROLL
    for (int i = 0; i < kCount; ++i) {
      const Vec pairs = Load(table[i][in]);
      const Sum products = MulAdd16(input, std::is_same_v<Sum, Wide> ? InOrder(pairs) : pairs);
      sums[i] = InOrder(in == 0 ? products : sums[i] + products);
    }
  }
  ZVX_UNROLL
  for (int i = 0; i < kCount; ++i) emit(first + i, sums[i]);
}

// The same for all outputs.
template <typename Sum, int kOutputs, int kInputs, typename Emit>
ZVX_INLINE void Multiply(const Sum (&inputs)[kInputs], const Weights<kOutputs, kInputs>& weights, Emit emit) {
  constexpr int kGroup = kOutputs < kSumsAtOnce<Sum> ? kOutputs : kSumsAtOnce<Sum>;
  if constexpr (kSpills<Sum, kInputs>) {
    // The inputs are in memory anyway, and a loop keeps the code inside the instruction cache.
#pragma GCC unroll 1
    for (int first = 0; first < kOutputs; first += kGroup) MultiplyGroup<kGroup>(inputs, weights, first, emit);
  } else {
    ZVX_UNROLL
    for (int first = 0; first < kOutputs; first += kGroup) MultiplyGroup<kGroup>(inputs, weights, first, emit);
  }
}

template <typename Sum, int kOutputs, int kInputs>
ZVX_INLINE void Multiply(const Sum (&inputs)[kInputs], const Weights<kOutputs, kInputs>& weights,
                         Sum (&sums)[kOutputs]) {
  Multiply(inputs, weights, [&](int out, Sum sum) { sums[out] = sum; });
}

// The rounding right shift that ends a stage.
struct Scaling {
  ZVX_INLINE explicit Scaling(int bits) : shift(bits), rounding(Repeat32(1 << (bits - 1))) {}

  ZVX_INLINE Vec Narrow(Wide sums) const { return NarrowRounded(sums + rounding); }

  // For sums that took in `rounding` ahead of a butterfly, which saves half of the additions.
  ZVX_INLINE Vec NarrowRounded(Wide sums) const { return PackSigned32(sums >> shift); }

  int shift;
  Vec rounding;
};

}  // namespace
}  // namespace H265Enc
