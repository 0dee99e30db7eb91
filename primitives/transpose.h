// Transposition of a region of bytes.
#pragma once

#include <cstdint>

#include "primitives/types.h"

// `size` is the source's. The same pointer and step transpose a square region in place; no other overlap is allowed.
opxStatus opxiTranspose_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size);
