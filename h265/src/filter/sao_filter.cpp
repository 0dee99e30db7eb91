#include "h265/src/filter/sao_filter.h"

#include <algorithm>
#include <utility>

#include "h265/kernels/kernel_table.h"
#include "primitives/copy.h"

namespace H265Enc {
namespace {

// A saved row is readable from the corner before a CTU to a vector behind it, also for a CTU that the picture cuts.
constexpr int kRowMarginBefore = 1;
constexpr int kRowMarginBehind = kMaxCtuSize + 16;

// Every sum of a sample and an offset that the kernels accept, clipped.
constexpr int kClipReach = INT8_MAX;
constexpr auto kClipTable = [] {
  std::array<uint8_t, kClipReach + UINT8_MAX + 1 + kClipReach> table{};
  for (int i = 0; i < std::ssize(table); ++i) table[i] = static_cast<uint8_t>(std::clamp(i - kClipReach, 0, UINT8_MAX));
  return table;
}();
constexpr const uint8_t* kClipCentre = kClipTable.data() + kClipReach;

bool IsOn(const SaoCtuParams& ctu) { return ctu.Component(kLuma).mode != SaoMode::kOff; }

}  // namespace

SaoFilter::SaoFilter(const H265EncoderParams& params)
    : params_(params), aboveRow_(kRowMarginBefore + params.width + kRowMarginBehind), lastRow_(aboveRow_) {}

// At the picture's top and left borders the kernel wants the picture's own first row and column.
void SaoFilter::ApplySao(H265Frame& frame, std::span<const SaoCtuParams> picture) {
  SaveRow(frame, 0, aboveRow_);
  for (int row = 0; row < params_.ctuRows; ++row) {
    const int y = row * params_.ctuSize;
    if (row + 1 < params_.ctuRows) SaveRow(frame, y + params_.ctuSize - 1, lastRow_);
    FilterCtuRow(frame, y, picture.subspan(row * params_.ctuColumns, params_.ctuColumns));
    std::swap(aboveRow_, lastRow_);
  }
}

void SaoFilter::FilterCtuRow(H265Frame& frame, int y, std::span<const SaoCtuParams> row) {
  Column left{}, last{};
  if (IsOn(row.front())) SaveColumn(frame, 0, y, left);
  for (int column = 0; column < params_.ctuColumns; ++column) {
    const int x = column * params_.ctuSize;
    if (column + 1 < params_.ctuColumns && IsOn(row[column + 1])) SaveColumn(frame, x + params_.ctuSize - 1, y, last);
    if (IsOn(row[column])) FilterCtu(frame, x, y, row[column].Component(kLuma), left);
    left = last;
  }
}

void SaoFilter::FilterCtu(H265Frame& frame, int x, int y, const SaoCompParams& luma, const Column& left) {
  SetCtuOffsets(luma);
  Kernels().SaoApplyCtu8u({.plane = &frame.Luma().Sample(x, y),
                           .pitch = frame.Luma().pitch,
                           .typeIdx = luma.typeIdx,
                           .leftColumn = left.data(),
                           .aboveRow = aboveRow_.data() + kRowMarginBefore + x,
                           .ctuWidth = params_.ctuSize,
                           .ctuHeight = params_.ctuSize,
                           .picWidth = params_.width,
                           .picHeight = params_.height,
                           .edgeOffsets = luma.offset.data(),
                           .bandLookup = bandLookup_.data(),
                           .clipCentre = kClipCentre,
                           .ctuX = x,
                           .ctuY = y});
}

// Edge offsets serve the kernel as they are.
void SaoFilter::SetCtuOffsets(const SaoCompParams& luma) {
  if (luma.typeIdx != kSaoBand) return;
  for (int value = 0; value <= UINT8_MAX; ++value) {
    bandLookup_[value] = kClipCentre[value + luma.offset[value >> kSaoBandShift]];
  }
}

void SaoFilter::SaveRow(const H265Frame& frame, int y, std::vector<uint8_t>& saved) const {
  opxsCopy_8u(frame.Luma().Row(y), saved.data() + kRowMarginBefore, params_.width);
}

// With the corner below the CTU. Below the picture it reads the frame's border.
void SaoFilter::SaveColumn(const H265Frame& frame, int x, int y, Column& saved) const {
  const PlaneView<const uint8_t> luma = frame.Luma();
  for (int i = 0, last = params_.ctuSize; i <= last; ++i) saved[i] = luma.Sample(x, y + i);
}

}  // namespace H265Enc
