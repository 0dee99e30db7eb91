// The process-wide table through which the encoder reaches every pixel kernel: one indirect call, and no test of the
// processor, per block. Each family's header states the contracts of its slots.
#pragma once

#include <cstdint>

#include "h265/kernels/distortion/distortion.h"
#include "h265/kernels/filter/filter.h"
#include "h265/kernels/inter/inter.h"
#include "h265/kernels/intra/intra.h"
#include "h265/kernels/kernel_set.h"
#include "h265/kernels/transform/transform.h"

namespace H265Enc {

struct KernelTable : DistortionKernels, TransformKernels, IntraKernels, InterKernels, FilterKernels {};

// The best set for a feature mask of `opxGetCpuFeatures`.
KernelSet ChooseKernelSet(uint64_t features);

KernelTable MakeKernelTable(KernelSet set);

// Fills the process-wide table for this processor, once; any thread may call it at any time. Returns the status of
// the feature query; when that fails, the table holds the generic set.
int InitKernelTable();

namespace detail {
extern KernelTable kernelTable;
}

// Valid after `InitKernelTable`, and never changed afterwards.
inline const KernelTable& Kernels() { return detail::kernelTable; }

}  // namespace H265Enc
