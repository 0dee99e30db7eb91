/*
 * Gives the benchmark cases 64-byte-aligned storage and one program-wide collection, built on
 * first use so that families can register during static initialisation in any order.
 */
#include "bench/kernels/cases.h"

#include <new>

namespace H265Enc::Bench {

void* Cases::Allocate(size_t size) {
  static constexpr std::align_val_t kLine{64};
  return buffers_.emplace_back(operator new(size, kLine), [](void* buffer) { operator delete(buffer, kLine); }).get();
}

Family::Family(const char* name, void (*addCases)(Cases&)) {
  RegisteredCases().family_ = name;
  addCases(RegisteredCases());
}

Cases& RegisteredCases() {
  static Cases cases;
  return cases;
}

}  // namespace H265Enc::Bench
