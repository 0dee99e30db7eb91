// The forms of the one-dimensional fills.
#pragma once

#include "primitives/forms/runs.h"
#include "primitives/streaming.h"

namespace {

template <auto kStreams = opx::StreamsFill, typename Element>
void FillElements(Element value, Element* dst, size_t count) {
  auto* bytes = reinterpret_cast<uint8_t*>(dst);
  const size_t length = count * sizeof(Element);
  if (!kGeneric && length > opx::kNeverStreamedBytes && kStreams(kClass, length)) {
    FillRun<WidestVector, Stores::kStreaming>(value, bytes, length);
    _mm_sfence();
  } else {
    FillRun<WidestVector>(value, bytes, length);
  }
}

inline void OPX_FORM(opxZeroBytes)(uint8_t* dst, size_t length) {
  FillElements<opx::StreamsZero>(uint8_t{0}, dst, length);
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
