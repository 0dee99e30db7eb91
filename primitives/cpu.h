// What the processor offers, and the class by which every primitive picks its form. Any thread may call these
// functions at any time.
#pragma once

#include <atomic>
#include <cstdint>

#include "primitives/types.h"

// Bits of the feature mask.
enum opxCpuFeature : uint64_t {
  OPX_CPU_MMX = 0x1,
  OPX_CPU_SSE = 0x2,
  OPX_CPU_SSE2 = 0x4,
  OPX_CPU_SSE3 = 0x8,
  OPX_CPU_SSSE3 = 0x10,
  OPX_CPU_MOVBE = 0x20,
  OPX_CPU_SSE41 = 0x40,
  OPX_CPU_SSE42 = 0x80,
  OPX_CPU_AVX = 0x100,
  OPX_CPU_AVX_STATE = 0x200,  // the operating system saves the AVX registers
  OPX_CPU_AES = 0x400,
  OPX_CPU_PCLMULQDQ = 0x800,
  OPX_CPU_FAMILY11_EXTENSION = 0x1000,
  OPX_CPU_RDRAND = 0x2000,
  OPX_CPU_F16C = 0x4000,
  OPX_CPU_AVX2_CLASS = 0x8000,  // all of AVX2, FMA, BMI1 and BMI2
  OPX_CPU_ADX = 0x10000,
  OPX_CPU_RDSEED = 0x20000,
  OPX_CPU_PREFETCHW = 0x40000,
  OPX_CPU_FAMILY11_MODEL1 = 0x80000000,
};

enum opxCpuClass : int32_t {
  OPX_CLASS_GENERIC,
  OPX_CLASS_SSE2,
  OPX_CLASS_SSSE3,
  OPX_CLASS_MOVBE,
  OPX_CLASS_SSE4,
  OPX_CLASS_AVX,
  OPX_CLASS_AVX2,
  OPX_CLASS_COUNT,
};

// The class whose forms the primitives run: the generic one until `opxInit`.
extern std::atomic<opxCpuClass> opxCpuIndex;

// The feature mask restricted to that class. It is only recorded; no primitive consults it.
extern std::atomic<uint64_t> opxEnabledFeatureMask;

// Classifies the processor. OPX_W_OTHER_VENDOR is a mere note.
opxStatus opxInit();

opxStatus opxSetCpuFeatures(uint64_t mask);

// Stores the feature mask. `regs` may be null; otherwise it receives EAX, EBX, ECX and EDX of CPUID leaf 1, and `*mask`
// must be initialised: when it spells "rawcpuid", the leaf in regs[0] with the subleaf in regs[2] is read instead.
opxStatus opxGetCpuFeatures(uint64_t* mask, uint32_t* regs);

// Stores the size in bytes of the largest data or unified cache, or 0 with a status that says why it is unknown.
opxStatus opxGetMaxCacheSize(int32_t* size);
