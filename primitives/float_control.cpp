#include "primitives/float_control.h"

#include <xmmintrin.h>

#include <bit>
#include <span>

namespace {

constexpr uint32_t kDefaultMxcsr = _MM_MASK_MASK | _MM_ROUND_NEAREST;
constexpr uint32_t kDenormalsAreZero = 0x40;

constexpr uint16_t kX87Precision = 0x300;
constexpr uint32_t kPortablePrecision = OPX_FP_PRECISION_53 | OPX_FP_PRECISION_24;

constexpr uint64_t kDoubleInfinity = 0x7FF0000000000000;

// One value of a field, in both encodings.
struct Setting {
  uint16_t x87Field, x87Value;
  uint32_t portableField, portableValue;
};

constexpr Setting Flag(uint16_t x87, uint32_t portable) { return {x87, x87, portable, portable}; }

constexpr Setting kExceptions[] = {Flag(0x01, OPX_FP_INVALID),     Flag(0x02, OPX_FP_DENORMAL),
                                   Flag(0x04, OPX_FP_ZERO_DIVIDE), Flag(0x08, OPX_FP_OVERFLOW),
                                   Flag(0x10, OPX_FP_UNDERFLOW),   Flag(0x20, OPX_FP_INEXACT)};

constexpr Setting kModes[] = {Flag(0x400, OPX_FP_ROUND_DOWN),
                              Flag(0x800, OPX_FP_ROUND_UP),
                              Flag(0x1000, OPX_FP_AFFINE_INFINITY),
                              {kX87Precision, 0x000, kPortablePrecision, OPX_FP_PRECISION_24},
                              {kX87Precision, 0x200, kPortablePrecision, OPX_FP_PRECISION_53},
                              {kX87Precision, 0x300, kPortablePrecision, OPX_FP_PRECISION_64}};

uint32_t ToPortable(uint16_t word, std::span<const Setting> settings) {
  uint32_t portable = 0;
  for (const Setting& setting : settings) {
    if ((word & setting.x87Field) == setting.x87Value) portable |= setting.portableValue;
  }
  return portable;
}

uint16_t ToX87(uint32_t portable, std::span<const Setting> settings) {
  uint16_t word = 0;
  for (const Setting& setting : settings) {
    if ((portable & setting.portableField) == setting.portableValue) word |= setting.x87Value;
  }
  return word;
}

template <typename Word>
Word Merge(Word word, Word value, Word mask) {
  return static_cast<Word>((word & ~mask) | (value & mask));
}

uint64_t MagnitudeBits(double value) { return std::bit_cast<uint64_t>(value) << 1 >> 1; }

}  // namespace

uint32_t opxGetMxcsr() { return _mm_getcsr(); }

void opxSetMxcsr(uint32_t word) { _mm_setcsr(word); }

uint32_t opxUpdateMxcsr(uint32_t value, uint32_t mask) {
  const uint32_t previous = opxGetMxcsr();
  opxSetMxcsr(Merge(previous, value, mask));
  return previous;
}

uint32_t opxUpdateMxcsrRounding(uint32_t value) { return opxUpdateMxcsr(value, _MM_ROUND_MASK); }

uint32_t opxResetMxcsr() { return opxUpdateMxcsr(kDefaultMxcsr, UINT32_MAX); }

bool opxSupportsDenormalsAreZero() {
  // Processors that predate the mask leave it as it was.
  struct alignas(16) {
    uint8_t before[28];
    uint32_t mxcsrMask;
    uint8_t after[480];
  } image{};
  asm volatile("fxsave %0" : "+m"(image));
  return image.mxcsrMask & kDenormalsAreZero;
}

uint16_t opxGetX87Control() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void opxSetX87Control(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

uint16_t opxUpdateX87Control(uint16_t value, uint16_t mask) {
  const uint16_t previous = opxGetX87Control();
  opxSetX87Control(Merge(previous, value, mask));
  return previous;
}

uint16_t opxUpdateX87ControlIfChanged(uint16_t value, uint16_t mask) {
  const uint16_t current = opxGetX87Control();
  return (current ^ value) & mask ? opxUpdateX87Control(value, mask) : current;
}

uint16_t opxGetX87Status() {
  uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

uint16_t opxGetAndClearX87Status() {
  const uint16_t word = opxGetX87Status();
  asm volatile("fnclex");
  return word;
}

uint32_t opxUpdatePortableX87Control(uint32_t value, uint32_t mask) {
  const uint16_t current = opxGetX87Control();
  const uint32_t merged = Merge(ToPortable(current, kExceptions) | ToPortable(current, kModes), value, mask);
  opxSetX87Control(ToX87(merged, kExceptions) | ToX87(merged, kModes));
  return merged;
}

uint32_t opxGetPortableX87Status() { return ToPortable(opxGetX87Status(), kExceptions); }

uint32_t opxGetAndClearPortableX87Status() { return ToPortable(opxGetAndClearX87Status(), kExceptions); }

bool opxIsNan(double value) { return MagnitudeBits(value) > kDoubleInfinity; }

bool opxIsFinite(double value) { return MagnitudeBits(value) < kDoubleInfinity; }
