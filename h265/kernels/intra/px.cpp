// The generic forms of the intra slots, which define their results.
#include "h265/kernels/bit_depth.h"
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/plain_prediction.h"

namespace H265Enc {
namespace {

// The loops serve any size, but the references and the buffers of a block hold no more than one of 32 x 32 needs.
constexpr bool IsServedSize(int size) { return size > 0 && size <= kMaxIntraSize; }

void IntraAngle8u(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  if (IsServedSize(size)) PredictAngle<1>(mode, refs.samples, dst, pitch, size);
}

void IntraAngle16u(int mode, const uint16_t* refs, uint16_t* dst, int pitch, int size) {
  if (IsServedSize(size)) PredictAngle<1>(mode, refs, dst, pitch, size);
}

void IntraAngleNoTranspose8u(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  if (IsServedSize(size)) PredictLines<1>(mode, refs.samples, dst, pitch, size);
}

template <int kStep>
void IntraAngleModes8u(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out, int size) {
  if (!IsServedSize(size)) return;
  for (int mode = kIntraFirstAngular; mode <= kIntraLastAngular; mode += kStep) {
    const IntraRefSamples& chosen = UsesSmoothedRefs(mode, size) ? filteredRefs : refs;
    IntraAngleNoTranspose8u(mode, chosen, BlockOfMode(out, mode, size), size, size);
  }
  if (size > kMaxEdgeFilteredSize) return;
  for (const int mode : {kIntraHorizontal, kIntraVertical}) {
    // Mode 10 is still transposed, so the filtered samples of both modes start the rows, `size`
    // apart; IntraHor8u needs a step of 1 instead.
    FilterBoundary(mode, refs.samples, BlockOfMode(out, mode, size), size, size, BitDepth());
  }
}

// `previous` holds the unsmoothed value of the sample just overwritten. From corner 10 and side
// 20, 40, 40 the first two results are 23 and 35; reading back the 23 would give 36.
void SmoothSide(uint8_t* side, int length, int corner) {
  int previous = corner;
  for (int i = 0; i < length - 1; ++i) {
    const int current = side[i];
    side[i] = (previous + 2 * current + side[i + 1] + 2) >> 2;
    previous = current;
  }
}

void IntraFilterRef8u(IntraRefSamples& refs, int size) {
  if (!IsServedSize(size)) return;
  uint8_t* above = refs.samples + 1;
  uint8_t* left = above + 2 * size;
  // Both sides start from the unsmoothed corner, and the corner's own sum needs their first
  // samples before SmoothSide changes them.
  const int corner = refs.samples[0];
  refs.samples[0] = (above[0] + 2 * corner + left[0] + 2) >> 2;
  SmoothSide(above, 2 * size, corner);
  SmoothSide(left, 2 * size, corner);
}

// The weights add up to 64, and 32 rounds. From corner 100 to last 164, sample 31 is (32 * 100 +
// 32 * 164 + 32) >> 6 = 132. The 64th sample is not written.
void RampSide(uint8_t* side, int corner, int last) {
  for (int i = 0; i < 63; ++i) side[i] = ((63 - i) * corner + (i + 1) * last + 32) >> 6;
}

void IntraFilterRefStrong8u(IntraRefSamples& refs, int size, int corner, int lastLeft, int lastAbove) {
  RampSide(refs.samples + 1, corner, lastAbove);
  RampSide(refs.samples + 1 + 2 * size, corner, lastLeft);
}

// PredictPlanar divides by 2N with a shift, which is exact just for powers of two.
void IntraPlanar8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictPlanar<1>(refs.samples, dst, pitch, kSize); });
}

}  // namespace

// The registry gives every slot a px form, so this level covers them all.
ZVX_DEFINE_FORMS(InstallIntra_px, IntraKernels, ZVX_INTRA_FORMS, px)

}  // namespace H265Enc
