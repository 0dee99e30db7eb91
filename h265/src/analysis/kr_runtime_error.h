// How the GPU pre-analysis fails. The encoder's entry points turn the exception into a status.
#pragma once

#include <exception>

#include "gpu/kr_runtime.h"

namespace H265Enc {

class KrRuntimeError : public std::exception {};

inline void CheckKr(KrStatus status) {
  if (status != kKrOk) throw KrRuntimeError();
}

}  // namespace H265Enc
