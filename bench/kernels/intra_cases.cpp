// The intra slots at each block size. The single-mode slots go through all angular modes in turn.
#include "bench/kernels/cases.h"

namespace H265Enc::Bench {
namespace {

constexpr int kPitch = 1920 + 2 * 80;

// Wraps from the last angular mode to the first, so repeated calls never reach a non-angular mode.
int NextMode(int mode) { return mode == kIntraLastAngular ? kIntraFirstAngular : mode + 1; }

void AddCases(Cases& cases) {
  const auto drawRefs = [&] {
    // Draws raw bytes for the whole structure, which also gives it the buffer's 64-byte alignment.
    return reinterpret_cast<IntraRefSamples*>(cases.Buffer<uint8_t>(sizeof(IntraRefSamples), 0, 255));
  };
  const IntraRefSamples* refs = drawRefs();
  const IntraRefSamples* filtered = drawRefs();
  IntraRefSamples* smoothed = drawRefs();
  uint8_t* picture = cases.Buffer<uint8_t>(kMaxIntraSize * kPitch, 0, 255);
  // Room for one block of the largest size for each mode, for the slots that predict many modes in
  // one call.
  uint8_t* blocks = cases.Buffer<uint8_t>(kIntraModeCount * kMaxIntraSize * kMaxIntraSize, 0, 255);

  for (const int size : {4, 8, 16, 32}) {
    const std::string variant = std::to_string(size);
    const auto singleMode = [=](uint8_t* dst, int pitch) {
      // Starting at the last mode makes the first call use the first one. The lambda is mutable to
      // keep its place between calls, and `Cases::Add` copies it for each run, so every run begins
      // the same way.
      return [=, mode = kIntraLastAngular](auto kernel) mutable {
        kernel(mode = NextMode(mode), *refs, dst, pitch, size);
      };
    };
    const auto manyModes = [=](auto kernel) { kernel(*refs, *filtered, blocks, size); };
    cases.Add(ZVX_SLOT(IntraAngle8u), variant, singleMode(picture, kPitch));
    cases.Add(ZVX_SLOT(IntraAngleNoTranspose8u), variant, singleMode(blocks, size));
    cases.Add(ZVX_SLOT(IntraAngleAllModes8u), variant, manyModes);
    cases.Add(ZVX_SLOT(IntraAngleEvenModes8u), variant, manyModes);
    cases.Add(ZVX_SLOT(IntraPlanar8u), variant, [=](auto kernel) { kernel(*refs, picture, kPitch, size); });
    // The assignment restores the input before each call, as the kernel would otherwise smooth its
    // own result again. The copy is part of the time.
    cases.Add(ZVX_SLOT(IntraFilterRef8u), variant, [=](auto kernel) { kernel(*smoothed = *refs, size); });
  }
  // Registered once, outside the loop, as it is timed at the largest size only.
  cases.Add(ZVX_SLOT(IntraFilterRefStrong8u), [=](auto kernel) { kernel(*smoothed, kMaxIntraSize, 10, 200, 77); });
}

const Family kFamily("intra", AddCases);

}  // namespace
}  // namespace H265Enc::Bench
