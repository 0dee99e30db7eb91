// What the library knows of the processor. It is gathered once, because CPUID is slow, above all in a virtual machine.
#pragma once

#include <cstdint>
#include <optional>

#include "primitives/cache_size.h"
#include "primitives/cpuid.h"

namespace opx {

struct Processor {
  explicit Processor(const CpuidSource& source);

  const CpuidSource& cpuid;
  std::optional<uint64_t> opxCpuFeatureMask;  // empty without CPUID
  bool isMakerCpu;
  CacheSize largestCache;
  int32_t describedCache;
};

const Processor& CurrentProcessor();

// Puts another processor in the host's place while it lives. Tests need it to reach the streaming paths, which only a
// known cache size opens. No other thread may use the primitives meanwhile.
class ScopedProcessor {
 public:
  explicit ScopedProcessor(const CpuidSource& source);
  ScopedProcessor(const ScopedProcessor&) = delete;
  ScopedProcessor& operator=(const ScopedProcessor&) = delete;
  ~ScopedProcessor();

 private:
  Processor processor_;
  const Processor* previous_;
};

}  // namespace opx
