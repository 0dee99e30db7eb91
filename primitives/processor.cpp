/*
 * Gathers the host's data on the first call of CurrentProcessor and returns it from then on,
 * except while a ScopedProcessor has put its own in front.
 */
#include "primitives/processor.h"

#include <utility>

#include "primitives/cpu_features.h"

namespace opx {
namespace {

const Processor* substitute = nullptr;

}  // namespace

// Keeps a reference to `source`, which must therefore outlive this object.
Processor::Processor(const CpuidSource& source)
    : cpuid(source),
      opxCpuFeatureMask(opxProbeCpuFeatures(source)),
      isMakerCpu(opxIsMakerCpu(source)),
      largestCache(FindLargestCache(source)),
      describedCache(FindDescribedCache(source)) {}

const Processor& CurrentProcessor() {
  static const Processor host(HostCpuid());
  return substitute ? *substitute : host;
}

// Remembers the substitute it replaces, so scopes may nest but must end in reverse order.
ScopedProcessor::ScopedProcessor(const CpuidSource& source)
    : processor_(source), previous_(std::exchange(substitute, &processor_)) {}

ScopedProcessor::~ScopedProcessor() { substitute = previous_; }

}  // namespace opx
