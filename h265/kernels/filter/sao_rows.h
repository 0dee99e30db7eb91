// The walk over a CTU that all forms of the SAO apply kernels share. It finds the samples that may change and keeps the
// unfiltered values of the rows around them; the forms differ in how they filter one run of samples.
#pragma once

#include <cstdint>

#include "h265/kernels/filter/filter.h"

namespace H265Enc {

// The bytes that are readable behind the inputs of a run.
inline constexpr int kSaoRunSlack = 16;

// Consecutive samples of one row, unfiltered, with their two neighbours.
template <typename Sample>
struct SaoRun {
  const Sample* a;
  const Sample* centre;
  const Sample* b;
  Sample* out;
  int count;
};

template <typename Sample>
using SaoRunFilter = void(const SaoApplyCtu<Sample>& ctu, const SaoRun<Sample>& run);

// The generic run filter.
template <typename Sample>
void OffsetRunByTable(const SaoApplyCtu<Sample>& ctu, const SaoRun<Sample>& run);

// `SaoApplyKernel` and `SaoApplyAvailKernel` around a run filter.
template <typename Sample>
void ApplySaoRows(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu);
template <typename Sample>
void ApplySaoRows(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu, uint8_t availMask);

}  // namespace H265Enc
