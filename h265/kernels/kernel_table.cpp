#include "h265/kernels/kernel_table.h"

#include "h265/kernels/kernel_registry.h"  // whose checks hold the registries to the table
#include "primitives/cpu.h"

namespace H265Enc {

KernelTable detail::kernelTable;

KernelSet ChooseKernelSet(uint64_t features) {
  const auto has = [features](uint64_t wanted) { return (features & wanted) == wanted; };
  if (has(OPX_CPU_AVX2_CLASS | OPX_CPU_AVX_STATE)) return KernelSet::kAvx2;
  if (has(OPX_CPU_SSE42)) return has(OPX_CPU_MOVBE) && !has(OPX_CPU_AVX) ? KernelSet::kMovbe : KernelSet::kSse4;
  return has(OPX_CPU_SSSE3) ? KernelSet::kSsse3 : KernelSet::kGeneric;
}

KernelTable MakeKernelTable(KernelSet set) {
  KernelTable table{};
  InstallDistortionKernels(table, set);
  InstallTransformKernels(table, set);
  InstallIntraKernels(table, set);
  InstallInterKernels(table, set);
  InstallFilterKernels(table, set);
  return table;
}

int InitKernelTable() {
  // As the initialiser of a static this runs once, and a second thread waits for it.
  static const int status = [] {
    uint64_t features = 0;
    const opxStatus queryStatus = opxGetCpuFeatures(&features, nullptr);
    detail::kernelTable = MakeKernelTable(ChooseKernelSet(features));
    return queryStatus;
  }();
  return status;
}

}  // namespace H265Enc
