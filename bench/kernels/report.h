// The tables that end a run of `kernel_bench`: speed-ups on the generic form by case and by family.
#pragma once

#include <string>
#include <vector>

#include "bench/kernels/cases.h"

namespace H265Enc::Bench {

struct Timing {
  const Case* timedCase;
  double genericNanoseconds;
  std::vector<double> speedUps;  // one for each vector set
};

void PrintReport(const std::vector<std::string>& vectorSets, const std::vector<Timing>& timings);

}  // namespace H265Enc::Bench
