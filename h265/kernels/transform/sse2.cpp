// Dequantisation with the instructions that every supported processor has. A compiler's own vector code for the plain
// form lacks the saturating pack, and takes as long as a whole inverse transform.
#include "h265/kernels/simd.h"
#include "h265/kernels/transform/forms.h"

namespace H265Enc {

void QuantInv_sse2(const int16_t* levels, int16_t* coeffs, int count, int16_t scale, int16_t offset, int shift) {
  using namespace Simd;
  constexpr int kBytes = sizeof(__m128i);
  // Paired with a one, a level takes its scale and the offset in a single multiply-add.
  const __m128i ones = Splat16<__m128i>(1);
  const __m128i weights = InterleaveLow16(Splat16<__m128i>(scale), Splat16<__m128i>(offset));
  const auto dequantise = [=](__m128i pairs) { return ShiftRight32(MulAdd16(pairs, weights), shift); };
  for (ptrdiff_t group = 0; group < count; group += kQuantGroup) {
    ZVX_UNROLL
    for (int i = 0; i < kQuantGroup; i += kBytes / sizeof(int16_t)) {
      const __m128i words = Load<kBytes>(levels + group + i);
      Store<kBytes>(coeffs + group + i,
                    PackSigned32(dequantise(InterleaveLow16(words, ones)), dequantise(InterleaveHigh16(words, ones))));
    }
  }
}

}  // namespace H265Enc
