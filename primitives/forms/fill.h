// The forms of the one-dimensional fills.
#pragma once

#include "primitives/forms/runs.h"
#include "primitives/streaming.h"

namespace {

// `streams` says whether the run of `length` bytes at `dst` goes around the cache.
template <typename Element, typename Rule>
void FillElements(Element value, Element* dst, size_t count, Rule streams) {
  auto* bytes = reinterpret_cast<uint8_t*>(dst);
  const size_t length = count * sizeof(Element);
  if (!kGeneric && length > opx::kNeverStreamedBytes && streams(bytes, length)) {
    FillRun<WidestVector, Stores::kStreaming>(value, bytes, length);
    _mm_sfence();
  } else {
    FillRun<WidestVector>(value, bytes, length);
  }
}

template <typename Element>
void FillElements(Element value, Element* dst, size_t count) {
  FillElements(value, dst, count, [](const uint8_t*, size_t length) { return opx::StreamsFill(kClass, length); });
}

inline void OPX_FORM(opxZeroBytes)(uint8_t* dst, size_t length) {
  FillElements(uint8_t{0}, dst, length,
               [](const uint8_t* start, size_t bytes) { return opx::StreamsZero(kClass, start, bytes); });
}

inline void OPX_FORM(opxSetWords)(int16_t value, int16_t* dst, size_t count) { FillElements(value, dst, count); }

}  // namespace

opxStatus OPX_FORM(opxsZero_8u)(uint8_t* dst, int32_t length) {
  if (!dst) return OPX_E_NULL_POINTER;
  if (length <= 0) return OPX_E_BAD_SIZE;
  OPX_FORM(opxZeroBytes)(dst, length);
  return OPX_OK;
}

opxStatus OPX_FORM(opxsSet_16s)(int16_t value, int16_t* dst, int32_t length) {
  if (!dst) return OPX_E_NULL_POINTER;
  if (length <= 0) return OPX_E_BAD_SIZE;
  OPX_FORM(opxSetWords)(value, dst, length);
  return OPX_OK;
}
