// The processor sets: each names one complete choice of forms for the kernel table.
#pragma once

namespace H265Enc {

// In rising order: a set may use the forms of the sets before it, except that the AVX2-class set passes the
// MOVBE-class forms by.
enum class KernelSet {
  kGeneric,  // plain C++, the definition of every result
  kSsse3,
  kSse4,
  kMovbe,  // SSE4.2 on processors whose byte shuffles are slow
  kAvx2,   // with FMA, BMI1 and BMI2
};

inline constexpr int kKernelSetCount = 5;

// The instruction level whose files hold the forms of a set: `px.cpp`, `ssse3.cpp` and so on. A form is named
// `Slot_level`.
constexpr const char* LevelName(KernelSet set) {
  constexpr const char* kNames[kKernelSetCount] = {"px", "ssse3", "sse4", "movbe", "avx2"};
  return kNames[static_cast<int>(set)];
}

}  // namespace H265Enc
