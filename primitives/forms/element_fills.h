// The fill kernels for the other element sizes, which only the vector levels have.
#pragma once

#include "primitives/forms/fill.h"

void OPX_FORM(opxSetDwords)(uint32_t value, uint32_t* dst, size_t count) { FillElements(value, dst, count); }

#ifdef __AVX__
void OPX_FORM(opxSetBytes)(uint8_t value, uint8_t* dst, size_t count) { FillElements(value, dst, count); }
#else
void OPX_FORM(opxSetQwords)(uint64_t value, uint64_t* dst, size_t count) { FillElements(value, dst, count); }
void OPX_FORM(opxSetOwords)(opxOword value, opxOword* dst, size_t count) { FillElements(value, dst, count); }
#endif
