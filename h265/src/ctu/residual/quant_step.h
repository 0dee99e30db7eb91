// The quantiser step of one QP, with flat scaling at 8 bits (H.265 clause 8.6.3).
#pragma once

namespace H265Enc {

struct QuantStep {
  QuantStep() = default;
  explicit QuantStep(int qp) : per(qp / 6) {
    static constexpr int kForwardScales[] = {26214, 23302, 20560, 18396, 16384, 14564};
    static constexpr int kInverseScales[] = {40, 45, 51, 57, 64, 72};
    scale = kForwardScales[qp % 6];
    inverseScale = kInverseScales[qp % 6] << per;
  }

  // level = |coefficient| * scale >> Shift.
  int Shift(int log2Size) const { return 21 + per - log2Size; }

  int per = 0;
  int scale = 0;
  int inverseScale = 0;
};

}  // namespace H265Enc
