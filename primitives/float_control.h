// The calling thread's floating-point control and status words. An update replaces the bits of `mask` with those of
// `value` and, unless it says otherwise, returns the previous word.
#pragma once

#include <cstdint>

uint32_t opxGetMxcsr();
void opxSetMxcsr(uint32_t word);
uint32_t opxUpdateMxcsr(uint32_t value, uint32_t mask);
uint32_t opxUpdateMxcsrRounding(uint32_t value);

// Masks every exception and rounds to nearest.
uint32_t opxResetMxcsr();

bool opxSupportsDenormalsAreZero();

uint16_t opxGetX87Control();
void opxSetX87Control(uint16_t word);
uint16_t opxUpdateX87Control(uint16_t value, uint16_t mask);

// Spares the slow load when nothing would change.
uint16_t opxUpdateX87ControlIfChanged(uint16_t value, uint16_t mask);

uint16_t opxGetX87Status();
uint16_t opxGetAndClearX87Status();

// The portable encoding: the exceptions are masks in a control word and flags in a status word.
enum opxPortableFloatBits : uint32_t {
  OPX_FP_INEXACT = 0x1,
  OPX_FP_UNDERFLOW = 0x2,
  OPX_FP_OVERFLOW = 0x4,
  OPX_FP_ZERO_DIVIDE = 0x8,
  OPX_FP_INVALID = 0x10,
  OPX_FP_DENORMAL = 0x80000,
  OPX_FP_ROUND_DOWN = 0x100,
  OPX_FP_ROUND_UP = 0x200,
  OPX_FP_ROUND_TO_ZERO = 0x300,
  OPX_FP_PRECISION_64 = 0,
  OPX_FP_PRECISION_53 = 0x10000,
  OPX_FP_PRECISION_24 = 0x20000,
  OPX_FP_AFFINE_INFINITY = 0x40000,
};

// Returns the new word.
uint32_t opxUpdatePortableX87Control(uint32_t value, uint32_t mask);

uint32_t opxGetPortableX87Status();
uint32_t opxGetAndClearPortableX87Status();

// These look at the bits alone, so a signalling NaN raises nothing.
bool opxIsNan(double value);
bool opxIsFinite(double value);
