// The inter kernels: sub-sample interpolation (H.265 8.5.3.3.3) and the stages that turn its 16-bit output into
// prediction samples (8.5.3.3.4). Pitches count elements of the buffer's type. No pointer or pitch needs any alignment,
// no form reads or writes beyond what its contract names, and a destination never overlaps a source.
#pragma once

#include <cstdint>

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

inline constexpr int kLumaTapCount = 8;
inline constexpr int kChromaTapCount = 4;

// In an interleaved U/V plane the horizontal taps of one output lie two elements apart.
enum class PlaneKind { kPlanar = 0, kInterleaved = 1 };

// dst = (taps[frac] . src + offset) >> shift over width x height outputs. `src` addresses the first tap of the first
// output, 3 (luma) or 1 (chroma) samples before the block in the filter's direction. `frac` is 1..3 for luma and 1..7
// for chroma; the width of an interleaved block counts U and V together. Only the low 16 bits of `offset` count. Sums
// of 8-bit samples wrap to 16 bits before the shift; those of 16-bit values saturate to 16 bits after it.
//
// The vector forms take luma widths that are multiples of 4, even chroma widths, and these values of `shift`. They add
// the offset shown, whatever `offset` holds, and write nothing for any other shift:
//   8-bit source                0: 0    6: 32
//   16-bit source, vertical     1, 2: 0    6: `offset`, which must be 0 or 32    10: 512    11: 1024    12: 2048
//   16-bit source, horizontal   0, 1, 2: 0    6: 32
// Their horizontal passes over 8-bit samples may read 16 bytes from the first tap of each group of 8 outputs. For
// widths that are multiples of 4, that is up to 5 (luma) or 6 (interleaved chroma) bytes past a row's last tap.
template <typename Source>
using InterpKernel = void(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height,
                          int shift, int offset);
template <typename Source>
using InterpChromaHorKernel = void(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width,
                                   int height, int shift, int offset, PlaneKind planeKind);

// The output stages. `Depth` is empty for 8-bit samples, else the bit depth: 8..14, in the vector forms 9 or 10. The
// vector forms take the widths 2, 4, 6, 12 and the multiples of 8. They write nothing for other widths or depths.
template <typename Sample, typename... Depth>
using PredWriteKernel = void(const int16_t* a, int pitchA, Sample* dst, int dstPitch, int width, int height, Depth...);
template <typename Other, typename Sample, typename... Depth>
using PredAvgKernel = void(const int16_t* a, int pitchA, const Other* b, int pitchB, Sample* dst, int dstPitch,
                           int width, int height, Depth...);

// A block of a 4:2:0 picture: width x height luma values, and height / 2 rows of width interleaved U and V values.
template <typename T>
struct BlockPlanes {
  T* luma;
  T* chroma;
  int lumaPitch;
  int chromaPitch;
};

// Explicit weights by colour component (Y, U, V). Weights and the uni-directional `rnd` fit in 16 signed bits, shifts
// are 0..31, and sums wrap to 32 bits.
struct UniWeights {
  int weight[3];
  int offset[3];
  int shift[3];
  int rnd[3];
};
struct BiWeights {
  int weight0[3];
  int weight1[3];
  int shift[3];
  int rnd[3];
};

// `width` is even. `Depth` is empty for 8-bit samples, else the bit depth; only 9 and 10 write anything.
template <typename Sample, typename... Depth>
using WeightedUniKernel = void(const BlockPlanes<const int16_t>& src, const BlockPlanes<Sample>& dst, int width,
                               int height, const UniWeights& weights, Depth...);
template <typename Sample, typename... Depth>
using WeightedBiKernel = void(const BlockPlanes<const int16_t>& src0, const BlockPlanes<const int16_t>& src1,
                              const BlockPlanes<Sample>& dst, int width, int height, const BiWeights& weights,
                              Depth...);

struct InterKernels {
  InterpKernel<uint8_t>* InterpLumaHor8to16;
  InterpChromaHorKernel<uint8_t>* InterpChromaHor8to16;
  InterpKernel<uint8_t>* InterpLumaVer8to16;
  InterpKernel<uint8_t>* InterpChromaVer8to16;
  InterpKernel<int16_t>* InterpLumaVer16to16;
  InterpKernel<int16_t>* InterpChromaVer16to16;
  InterpKernel<int16_t>* InterpLumaHor16to16;
  InterpChromaHorKernel<int16_t>* InterpChromaHor16to16;

  PredWriteKernel<uint8_t>* PredWriteClip8u;      // clip(a)
  PredAvgKernel<uint8_t, uint8_t>* PredAvgPix8u;  // clip((a + (b << 6) + 64) >> 7)
  PredAvgKernel<int16_t, uint8_t>* PredAvg8u;     // clip((a + b + 64) >> 7)
  // The same with 14 - depth in place of 6; a sample b lies within its bit depth.
  PredWriteKernel<uint16_t, int>* PredWriteClip16u;
  PredAvgKernel<uint16_t, uint16_t, int>* PredAvgPix16u;
  PredAvgKernel<int16_t, uint16_t, int>* PredAvg16u;

  WeightedUniKernel<uint8_t>* WeightedPredUni8u;  // clip(((p * weight + rnd) >> shift) + offset)
  WeightedBiKernel<uint8_t>* WeightedPredBi8u;    // clip((p0 * weight0 + p1 * weight1 + rnd) >> shift)
  WeightedUniKernel<uint16_t, int>* WeightedPredUni16u;
  WeightedBiKernel<uint16_t, int>* WeightedPredBi16u;
};

// Fills every slot of the family with the forms of `set`.
void InstallInterKernels(InterKernels& slots, KernelSet set);

}  // namespace H265Enc
