// The processor sets: each names one complete choice of forms for the kernel table.
#pragma once

namespace H265Enc {

// In rising order: a set may use the forms of the sets before it.
enum class KernelSet {
  kGeneric,  // plain C++, the definition of every result
  kSsse3,
  kSse4,
  kMovbe,  // SSE4.2 on processors whose byte shuffles are slow
  kAvx2,   // with FMA, BMI1 and BMI2
};

}  // namespace H265Enc
