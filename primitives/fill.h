// Fills of runs. Lengths count elements.
#pragma once

#include <cstdint>

#include "primitives/types.h"

opxStatus opxsZero_8u(uint8_t* dst, int32_t length);
opxStatus opxsSet_16s(int16_t value, int16_t* dst, int32_t length);
