// The in-place SAO pass, against H.265 8.7.3 from one picture into another.

#include "h265/src/filter/sao_filter.h"

#include <gtest/gtest.h>

#include "tests/filter/test_picture.h"

namespace H265Enc {
namespace {

// Two of the values drawn for the type mean off. Half of the positions are 30, so that windows
// which wrap from band 31 to 0 come up often.
SaoCompParams RandomParams(TestPicture& picture) {
  const int type = picture.Random(-2, kSaoBand);
  if (type < 0) return {};
  SaoCompParams params{SaoMode::kNew, type, picture.Random(0, 1) ? 30 : picture.Random(0, 31)};
  // The type and position must be set by now, as they decide which entries are used. Edge offsets
  // get the sign of their entry: valleys are raised and peaks lowered.
  for (const int entry : params.UsedEntries()) {
    params.offset[entry] = type == kSaoBand ? picture.Random(-7, 7) : picture.Random(0, 7) * (entry < 2 ? 1 : -1);
  }
  return params;
}

// Looks at one sample at a time and always at the unfiltered picture.
int OffsetByModel(const std::vector<uint8_t>& samples, int width, int height, int x, int y, const SaoCompParams& sao) {
  constexpr int kSteps[][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  const int centre = samples[y * width + x];
  if (sao.mode == SaoMode::kOff) return 0;
  // A window that starts at 30 takes in a sample of 5: its band is 0, and (0 - 30 + 32) % 32 = 2
  // is below 4.
  if (sao.typeIdx == kSaoBand) return (centre / 8 - sao.bandPosition + 32) % 32 < 4 ? sao.offset[centre / 8] : 0;

  // Each side moves the index by one: 0 is a sample below both neighbours, 4 one above both, and 2
  // is flat or a slope.
  int edgeIndex = 2;
  for (const int side : {-1, 1}) {
    const int u = x + side * kSteps[sao.typeIdx][0], v = y + side * kSteps[sao.typeIdx][1];
    // A sample with a neighbour outside the picture keeps its value. The check also keeps the
    // model from reading chroma rows, which follow luma in `samples`.
    if (u < 0 || u >= width || v < 0 || v >= height) return 0;
    edgeIndex += (centre > samples[v * width + u]) - (centre < samples[v * width + u]);
  }
  return sao.offset[edgeIndex];
}

TEST(SaoFilter, SeesOnlyUnfilteredNeighbours) {
  constexpr int kLayouts[][3] = {{208, 144, 64}, {96, 96, 32}, {64, 48, 16}, {16, 80, 32}, {80, 16, 32}, {16, 16, 64}};
  for (const auto [width, height, ctuSize] : kLayouts) {
    TestPicture picture(width, height, ctuSize);
    // One filter serves all frames, so anything it wrongly carried over from the last one would
    // show.
    SaoFilter filter(picture.params);
    for (int frame = 0; frame < 12; ++frame) {
      // Neighbours are so close that an offset changes their order, and lie at both ends of the range.
      picture.Paint(picture.reconstruction, [&](int x, int y) { return (x + y) / 9 % 4 * 83 + picture.Random(0, 6); });
      std::vector<SaoCtuParams> params(picture.params.ctuCount);
      for (SaoCtuParams& ctu : params) ctu.Component(kLuma) = RandomParams(picture);

      const std::vector<uint8_t> before = picture.Reconstruction();
      // Starts as a copy, so chroma, whose parameters stay off, is expected to come out unchanged.
      std::vector<uint8_t> expected = before;
      for (int i = 0; i < width * height; ++i) {
        const SaoCompParams& sao = params[picture.CtuAt(i % width, i / width)].Component(kLuma);
        expected[i] = std::clamp(before[i] + OffsetByModel(before, width, height, i % width, i / width, sao), 0, 255);
      }
      filter.ApplySao(picture.reconstruction, params);
      ASSERT_EQ(picture.Reconstruction(), expected) << width << "x" << height << ", frame " << frame;
    }
  }
}

}  // namespace
}  // namespace H265Enc
