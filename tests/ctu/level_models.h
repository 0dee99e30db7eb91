// Slow and plain models of the choice of levels. They share neither scans nor context rules with the encoder, visit
// every position and keep absolute costs.
#pragma once

#include <cstdint>
#include <vector>

#include "h265/src/ctu/residual/rdoq.h"

namespace H265Enc {

// In raster order.
using Levels = std::vector<int16_t>;

struct CoefBlock {
  int log2Size;
  bool chroma;
  ScanKind scanKind;
  int qp;
  Levels coefs;

  int Shift() const { return 21 + qp / 6 - log2Size; }
  int Scale() const { return std::array{26214, 23302, 20560, 18396, 16384, 14564}[qp % 6]; }
  int64_t Scaled(int index) const { return int64_t{std::abs(coefs[index])} * Scale(); }
  // How far a coefficient lies above a magnitude, in 1/256 of a step.
  int Remainder(int index, int64_t magnitude) const {
    return static_cast<int>((Scaled(index) - (magnitude << Shift())) >> (Shift() - 8));
  }
};

Levels ModelRdoq(const CoefBlock& block, const CabacContexts& contexts, const RdoqSettings& settings);
Levels ModelSignHiding(const CoefBlock& block, const Levels& levels);

// Whether a decoder with sign data hiding gets all signs right.
bool HiddenSignsAreRight(const CoefBlock& block, const Levels& levels);

}  // namespace H265Enc
