// The intra prediction kernels (clause 8.4.4.2). Each writes a block of `size` x `size` samples and nothing around it;
// `size` is 4, 8, 16 or 32. For any other the vector forms write nothing, and so do the generic ones for a size below 1
// or above 32, which the references do not hold. Pitches count elements, and no block needs alignment.
#pragma once

#include <cstdint>

#include "h265/kernels/intra/intra_modes.h"
#include "h265/kernels/kernel_set.h"

namespace H265Enc {

// The neighbours of an N x N luma block: the corner at index 0, the row above from left to right at 1 to 2N, and the
// left column from top to bottom at 2N + 1 to 4N. Vector loads reach the samples after those, which never affect a
// result.
struct IntraRefSamples {
  uint8_t samples[4 * kMaxIntraSize + 32] = {};
};

// The same order for a block of N x N (U, V) pairs of the interleaved chroma plane: pair i is at bytes 2i and 2i + 1.
// Only the first 4N + 1 pairs are read.
struct IntraRefSamplesUV {
  uint8_t samples[2 * (4 * kMaxIntraSize + 1)];
};

struct IntraKernels {
  // One angular mode, 2 to 34, without the boundary filters of modes 10 and 26.
  void (*IntraAngle8u)(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size);

  // The 33 angular modes, mode m at out + (m - 2) * size * size with pitch `size`, each from the references that
  // `UsesSmoothedRefs` picks. Modes 2 to 17 are left transposed. Modes 10 and 26 carry their boundary filters.
  void (*IntraAngleAllModes8u)(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out,
                               int size);

  // As `IntraAngle8u`, but modes 2 to 17 are left transposed.
  void (*IntraAngleNoTranspose8u)(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size);

  // As `IntraAngleAllModes8u` for the even modes; the blocks of the odd ones are left as they are.
  void (*IntraAngleEvenModes8u)(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out,
                                int size);

  // As `IntraAngle8u` from exactly 4N + 1 references of at most 10 bits.
  void (*IntraAngle16u)(int mode, const uint16_t* refs, uint16_t* dst, int pitch, int size);

  // The [1 2 1] filter, in place. The last sample of each side keeps its value.
  void (*IntraFilterRef8u)(IntraRefSamples& refs, int size);

  // Strong smoothing in place, for size 32 only. The last three arguments are the samples at 0, 4N and 2N.
  void (*IntraFilterRefStrong8u)(IntraRefSamples& refs, int size, int corner, int lastLeft, int lastAbove);

  void (*IntraPlanar8u)(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size);
};

// Fills every slot of the family with the forms of `set`.
void InstallIntraKernels(IntraKernels& slots, KernelSet set);

// The kernels below have one form and are called directly. `edgeFilter` asks for the boundary filter, which blocks of
// size 32 never get.
void IntraDc8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, bool edgeFilter);
void IntraHor8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, int bitDepth, bool edgeFilter);
void IntraVer8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, int bitDepth, bool edgeFilter);

// Chroma: `size` counts pairs, `pitch` bytes, and no boundary is filtered.
void IntraPlanarUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size);
void IntraDcUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size);
void IntraHorUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size);
void IntraVerUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size);
void IntraAngleUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size, int mode);

}  // namespace H265Enc
