// The SSE4-class form of the SAO statistics kernel. It counts the edge classes in strips of 16 or 8 columns.
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/filter/sao_edges.h"
#include "h265/kernels/filter/sao_stats.h"
#include "h265/kernels/filter/vector/sao_edges.h"

namespace H265Enc {
namespace {

using namespace Simd;

// A row adds at most two differences to a 16-bit lane, so a strip's sums need no widening before its end.
static_assert(kSaoMaxCtuSize * 2 * UINT8_MAX <= INT16_MAX);

// The strip at column x, of which the first `skipped` columns have been counted already.
template <int kColumns>
void CountStrip(const SaoStatsCtu& ctu, int typeIdx, SaoArea area, int x, int skipped, SaoTypeStats& stats) {
  const ptrdiff_t step = kSaoEdgeSteps[typeIdx].dy * ctu.recPitch + kSaoEdgeSteps[typeIdx].dx;
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i ignored = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(skipped))) |
                          _mm_cmpgt_epi8(lanes, _mm_set1_epi8(kColumns - 1));
  __m128i counts[kSaoEdgeIndexCount] = {}, diffs[kSaoEdgeIndexCount] = {};
  for (ptrdiff_t y = area.top; y < area.bottom; ++y) {
    const uint8_t* at = ctu.rec + y * ctu.recPitch + x;
    const __m128i rec = Load<kColumns>(at), org = Load<kColumns>(ctu.org + y * ctu.orgPitch + x);
    const __m128i indices = EdgeIndices<uint8_t>(Load<kColumns>(at - step), rec, Load<kColumns>(at + step)) | ignored;
    ZVX_UNROLL
    for (int k = 0; k < kSaoEdgeIndexCount; ++k) {
      // A match is -1, which counts and multiplies as well as it masks.
      const __m128i match = _mm_cmpeq_epi8(indices, _mm_set1_epi8(static_cast<char>(k)));
      counts[k] = _mm_sub_epi8(counts[k], match);
      diffs[k] = Add16(diffs[k], Sub16(MulAddU8(rec, match), MulAddU8(org, match)));
    }
  }
  ZVX_UNROLL
  for (int k = 0; k < kSaoEdgeIndexCount; ++k) {
    stats.count[k] += SumEven32(SadU8(counts[k], __m128i{}));
    stats.diff[k] += Sum32(MulAdd16(diffs[k], _mm_set1_epi16(1)));
  }
}

// The last strip is moved back to end with the area, so that nothing beyond it is read.
template <int kColumns>
void CountStrips(const SaoStatsCtu& ctu, int typeIdx, SaoArea area, SaoTypeStats& stats) {
  const int last = area.right - kColumns;
  for (int x = area.left; x < area.right; x += kColumns) {
    const int skipped = x > last ? x - last : 0;
    CountStrip<kColumns>(ctu, typeIdx, area, x - skipped, skipped, stats);
  }
}

void CountEdgesByStrip(const SaoStatsCtu& ctu, int typeIdx, SaoArea area, SaoTypeStats& stats) {
  const int width = area.right - area.left;
  const auto count = width >= 16 ? CountStrips<16> : width >= 8 ? CountStrips<8> : CountEdgesBySample;
  count(ctu, typeIdx, area, stats);
}

void SaoStats(const SaoStatsCtu& ctu, int numTypes, SaoTypeStats* stats) {
  if (ctu.orgStepLog2 == 0) return GatherSaoStats(CountEdgesByStrip, ctu, numTypes, stats);

  uint8_t source[kSaoMaxCtuSize * kSaoMaxCtuSize];
  for (int y = 0; y < ctu.height; ++y) {
    for (int x = 0; x < ctu.width; ++x) source[y * ctu.width + x] = ctu.org[y * ctu.orgPitch + (x << ctu.orgStepLog2)];
  }
  SaoStatsCtu compact = ctu;
  compact.org = source;
  compact.orgPitch = ctu.width;
  compact.orgStepLog2 = 0;
  GatherSaoStats(CountEdgesByStrip, compact, numTypes, stats);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallSaoStats_sse4, FilterKernels, ZVX_SAO_STATS_FORMS, sse4)

}  // namespace H265Enc
