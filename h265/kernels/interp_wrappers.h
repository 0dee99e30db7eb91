// One interpolation pass by direction and plane, alone or followed by the stage that writes prediction samples. They
// are inline so that the choice of slot folds away in the callers. `src`, `frac` and `width` are as `InterpKernel`
// says.
#pragma once

#include <cstdint>

#include "h265/kernels/kernel_table.h"

namespace H265Enc {

enum class InterpDirection { kHorizontal, kVertical };

// Chroma is the interleaved U/V plane.
enum class InterpPlane { kLuma, kChroma };

// The offset that a pass adds to its sums, and the shift that follows.
struct InterpRounding {
  int shift;
  int16_t offset;
};

// Uni-prediction ends at sample scale; bi-prediction, and a first pass that a second one follows, at 14-bit scale.
inline constexpr InterpRounding kFirstPassToSamples{6, 32};
inline constexpr InterpRounding kFirstPassTo14Bits{0, 0};
inline constexpr InterpRounding kSecondPassToSamples{12, 2048};
inline constexpr InterpRounding kSecondPassTo14Bits{6, 0};

enum class PredOutputType {
  kClip,             // the pass ends at sample scale
  kAvgSamples,       // it ends at 14-bit scale and is averaged with 8-bit samples
  kAvgIntermediate,  // it ends at 14-bit scale and is averaged with another such block
};

// Where the result of a pass goes, and what it is averaged with on the way.
struct PredOutput {
  static PredOutput Clip(uint8_t* dst, int dstPitch) { return {PredOutputType::kClip, dst, dstPitch, nullptr, 0}; }
  static PredOutput Average(uint8_t* dst, int dstPitch, const uint8_t* other, int otherPitch) {
    return {PredOutputType::kAvgSamples, dst, dstPitch, other, otherPitch};
  }
  static PredOutput Average(uint8_t* dst, int dstPitch, const int16_t* other, int otherPitch) {
    return {PredOutputType::kAvgIntermediate, dst, dstPitch, other, otherPitch};
  }

  PredOutputType type;
  uint8_t* dst;
  int dstPitch;
  const void* other;
  int otherPitch;
};

// A pass over 8-bit samples.
inline void InterpFirstPass(const uint8_t* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width,
                            int height, InterpRounding rounding, InterpDirection direction, InterpPlane plane) {
  const InterKernels& kernels = Kernels();
  const auto [shift, offset] = rounding;
  if (direction == InterpDirection::kVertical) {
    const auto filter = plane == InterpPlane::kLuma ? kernels.InterpLumaVer8to16 : kernels.InterpChromaVer8to16;
    filter(src, srcPitch, dst, dstPitch, frac, width, height, shift, offset);
  } else if (plane == InterpPlane::kLuma) {
    kernels.InterpLumaHor8to16(src, srcPitch, dst, dstPitch, frac, width, height, shift, offset);
  } else {
    kernels.InterpChromaHor8to16(src, srcPitch, dst, dstPitch, frac, width, height, shift, offset,
                                 PlaneKind::kInterleaved);
  }
}

// A pass over the result of a first one. Only the vertical direction does anything.
inline void InterpSecondPass(const int16_t* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width,
                             int height, InterpRounding rounding, InterpDirection direction, InterpPlane plane) {
  if (direction != InterpDirection::kVertical) return;
  const auto filter = plane == InterpPlane::kLuma ? Kernels().InterpLumaVer16to16 : Kernels().InterpChromaVer16to16;
  filter(src, srcPitch, dst, dstPitch, frac, width, height, rounding.shift, rounding.offset);
}

namespace detail {

// The block between a pass and its output stage.
struct InterpScratch {
  static constexpr int kPitch = 64;
  static constexpr int kRows = 72;

  void WriteTo(const PredOutput& out, int width, int height) const {
    switch (out.type) {
      case PredOutputType::kClip:
        return Kernels().PredWriteClip8u(values, kPitch, out.dst, out.dstPitch, width, height);
      case PredOutputType::kAvgSamples:
        return Kernels().PredAvgPix8u(values, kPitch, static_cast<const uint8_t*>(out.other), out.otherPitch, out.dst,
                                      out.dstPitch, width, height);
      case PredOutputType::kAvgIntermediate:
        return Kernels().PredAvg8u(values, kPitch, static_cast<const int16_t*>(out.other), out.otherPitch, out.dst,
                                   out.dstPitch, width, height);
    }
  }

  alignas(64) int16_t values[kPitch * kRows];
};

}  // namespace detail

// `InterpFirstPass` over at most 64 x 72 samples, then the output stage.
inline void InterpFirstPassStore(const uint8_t* src, int srcPitch, const PredOutput& out, int frac, int width,
                                 int height, InterpRounding rounding, InterpDirection direction, InterpPlane plane) {
  detail::InterpScratch scratch;
  InterpFirstPass(src, srcPitch, scratch.values, scratch.kPitch, frac, width, height, rounding, direction, plane);
  scratch.WriteTo(out, width, height);
}

// `InterpSecondPass` over at most 64 x 72 values, then the output stage.
inline void InterpSecondPassStore(const int16_t* src, int srcPitch, const PredOutput& out, int frac, int width,
                                  int height, InterpRounding rounding, InterpDirection direction, InterpPlane plane) {
  if (direction != InterpDirection::kVertical) return;
  detail::InterpScratch scratch;
  InterpSecondPass(src, srcPitch, scratch.values, scratch.kPitch, frac, width, height, rounding, direction, plane);
  scratch.WriteTo(out, width, height);
}

}  // namespace H265Enc
