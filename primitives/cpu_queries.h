// Single questions about the processor, which the feature mask does not need or answers only in bulk.
#pragma once

#include <cstdint>

bool opxHasTimeStampCounter();
bool opxHasMmx();
bool opxHasSse();
bool opxHasSse2();
bool opxHasSse3();
bool opxHasSsse3();
bool opxHasSse41();
bool opxHasSse42();
bool opxHasMovbe();
bool opxHasAvxState();
bool opxHasSeveralLogicalProcessors();
bool opxHas64BitSupport();
uint32_t opxCoresPerPackage();

struct opxCpuInfo {
  uint32_t family;
  uint32_t stepping;
  uint32_t model;
  uint32_t type;
  uint32_t featuresEdx;
  uint32_t cacheDescriptorsEax;
  uint32_t cacheDescriptorsEdx;
  bool mmx;
  bool sse;
  bool sse2;
  bool severalLogicalProcessors;
  bool sse3;
  bool supports64Bit;
  bool ssse3;
  uint32_t coresPerPackage;
  bool sse41;
  bool sse42;
  uint32_t extendedFamily;
  uint32_t extendedModel;
  bool movbe;
  bool avx;
  bool osXsave;
};

// Returns `cacheDescriptorsEax`.
uint32_t opxGetCpuInfo(opxCpuInfo& info);

uint64_t opxReadTimeStampCounter();
