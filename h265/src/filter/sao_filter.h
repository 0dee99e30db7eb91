// The SAO pass over a coded and deblocked picture (H.265 8.7.3). It works in place, in raster order, and keeps the
// unfiltered row above and column left of the current CTU.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "h265/src/filter/sao_params.h"

namespace H265Enc {

class SaoFilter {
 public:
  // `params` must outlive the filter. Throws std::bad_alloc.
  explicit SaoFilter(const H265EncoderParams& params);

  // Offsets the luma plane. `picture` holds the resolved parameters by CTU address.
  void ApplySao(H265Frame& frame, std::span<const SaoCtuParams> picture);

 private:
  using Column = std::array<uint8_t, kMaxCtuSize + 1>;

  void FilterCtuRow(H265Frame& frame, int y, std::span<const SaoCtuParams> row);
  void FilterCtu(H265Frame& frame, int x, int y, const SaoCompParams& luma, const Column& left);
  void SetCtuOffsets(const SaoCompParams& luma);
  void SaveRow(const H265Frame& frame, int y, std::vector<uint8_t>& saved) const;
  void SaveColumn(const H265Frame& frame, int x, int y, Column& saved) const;

  const H265EncoderParams& params_;
  std::vector<uint8_t> aboveRow_;
  std::vector<uint8_t> lastRow_;  // of the current CTU row
  std::array<uint8_t, UINT8_MAX + 1> bandLookup_{};
};

}  // namespace H265Enc
