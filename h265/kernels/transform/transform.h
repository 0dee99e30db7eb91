// The transform and quantisation kernels (H.265 8.6.2 to 8.6.4 and their forward counterparts).
//
// A block is N x N values in raster order without gaps; the row of a coefficient is its vertical frequency. No buffer
// needs more than the alignment of its elements. The vector forms of the transforms serve bit depths 8 to 10 and write
// nothing for any other.
#pragma once

#include <cstdint>

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

// Rows first, then columns; may run in place. Residuals lie within +-(2^bitDepth - 1): beyond that the forms differ.
using FwdTransformKernel = void(const int16_t* residual, int16_t* coeffs, int bitDepth);

// Takes any coefficients. Without `addToPrediction`, `dst` receives the int16_t residual and may be `coeffs` at pitch
// N. With it, `dst` holds the prediction (uint8_t at bit depth 8, else uint16_t) and receives the clipped
// reconstruction. `pitch` counts elements of `dst`.
using InvTransformKernel = void(void* dst, const int16_t* coeffs, int pitch, bool addToPrediction, int bitDepth);

// level = sign(c) * ((|c| * scale + offset) >> shift), saturated; may run in place. The sum must fit 31 bits. The forms
// agree for `scale` below 2^15, `shift` from 16 to 30 and `offset` below 2^shift. Returns the number of levels written.
using QuantKernel = int(const int16_t* coeffs, int16_t* levels, int count, int scale, int offset, int shift);

// Also stores how far each |c| * scale lies above its level, in 1/256 of a step (negative where the level was rounded
// up), for sign data hiding. Returns the sum of the levels' magnitudes.
using QuantDeltaKernel = int(const int16_t* coeffs, int16_t* levels, int32_t* remainders, int count, int scale,
                             int offset, int shift);

struct TransformKernels {
  InvTransformKernel* InvDst4x4;
  InvTransformKernel* InvDct4x4;
  InvTransformKernel* InvDct8x8;
  InvTransformKernel* InvDct16x16;
  InvTransformKernel* InvDct32x32;
  FwdTransformKernel* FwdDst4x4;
  FwdTransformKernel* FwdDct4x4;
  FwdTransformKernel* FwdDct8x8;
  FwdTransformKernel* FwdDct16x16;
  FwdTransformKernel* FwdDct32x32;
  QuantKernel* QuantFwd;
  QuantDeltaKernel* QuantFwdDelta;
};

// Fills every slot of the family with the forms of `set`.
void InstallTransformKernels(TransformKernels& slots, KernelSet set);

// coeff = (level * scale + offset) >> shift, saturated. The sum must fit 32 bits. It has no slot.
void QuantInv(const int16_t* levels, int16_t* coeffs, int count, int scale, int offset, int shift);

}  // namespace H265Enc
