// The generic forms of the intra slots, which define their results.
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/plain_prediction.h"

namespace H265Enc {
namespace {

constexpr int kBitDepth = 8;

void IntraAngle8u_px(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  PredictAngle<1>(mode, refs.samples, dst, pitch, size);
}

void IntraAngle16u_px(int mode, const uint16_t* refs, uint16_t* dst, int pitch, int size) {
  PredictAngle<1>(mode, refs, dst, pitch, size);
}

void IntraAngleNoTranspose8u_px(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  PredictLines<1>(mode, refs.samples, dst, pitch, size);
}

void PredictModes(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out, int size,
                  int modeStep) {
  for (int mode = kIntraFirstAngular; mode <= kIntraLastAngular; mode += modeStep) {
    const IntraRefSamples& chosen = UsesSmoothedRefs(mode, size) ? filteredRefs : refs;
    IntraAngleNoTranspose8u_px(mode, chosen, BlockOfMode(out, mode, size), size, size);
  }
  if (size > kMaxEdgeFilteredSize) return;
  for (const int mode : {kIntraHorizontal, kIntraVertical}) {
    FilterBoundary(mode, refs.samples, BlockOfMode(out, mode, size), size, size, kBitDepth);
  }
}

void IntraAngleAllModes8u_px(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out, int size) {
  PredictModes(refs, filteredRefs, out, size, 1);
}

void IntraAngleEvenModes8u_px(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out,
                              int size) {
  PredictModes(refs, filteredRefs, out, size, 2);
}

void SmoothSide(uint8_t* side, int length, int corner) {
  int previous = corner;
  for (int i = 0; i < length - 1; ++i) {
    const int current = side[i];
    side[i] = (previous + 2 * current + side[i + 1] + 2) >> 2;
    previous = current;
  }
}

void IntraFilterRef8u_px(IntraRefSamples& refs, int size) {
  uint8_t* above = refs.samples + 1;
  uint8_t* left = above + 2 * size;
  const int corner = refs.samples[0];
  refs.samples[0] = (above[0] + 2 * corner + left[0] + 2) >> 2;
  SmoothSide(above, 2 * size, corner);
  SmoothSide(left, 2 * size, corner);
}

void RampSide(uint8_t* side, int corner, int last) {
  for (int i = 0; i < 63; ++i) side[i] = ((63 - i) * corner + (i + 1) * last + 32) >> 6;
}

void IntraFilterRefStrong8u_px(IntraRefSamples& refs, int size, int corner, int lastLeft, int lastAbove) {
  RampSide(refs.samples + 1, corner, lastAbove);
  RampSide(refs.samples + 1 + 2 * size, corner, lastLeft);
}

void IntraPlanar8u_px(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictPlanar<1>(refs.samples, dst, pitch, kSize); });
}

}  // namespace

void InstallIntraPx(IntraKernels& slots) {
  slots.IntraAngle8u = IntraAngle8u_px;
  slots.IntraAngleAllModes8u = IntraAngleAllModes8u_px;
  slots.IntraAngleNoTranspose8u = IntraAngleNoTranspose8u_px;
  slots.IntraAngleEvenModes8u = IntraAngleEvenModes8u_px;
  slots.IntraAngle16u = IntraAngle16u_px;
  slots.IntraFilterRef8u = IntraFilterRef8u_px;
  slots.IntraFilterRefStrong8u = IntraFilterRefStrong8u_px;
  slots.IntraPlanar8u = IntraPlanar8u_px;
}

}  // namespace H265Enc
