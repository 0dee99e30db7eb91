#include "h265/kernels/kernel_table.h"

namespace H265Enc {

KernelTable detail::kernelTable;

KernelTable MakeKernelTable(KernelSet set) {
  KernelTable table{};
  InstallDistortionKernels(table, set);
  InstallTransformKernels(table, set);
  InstallIntraKernels(table, set);
  InstallInterKernels(table, set);
  InstallFilterKernels(table, set);
  return table;
}

}  // namespace H265Enc
