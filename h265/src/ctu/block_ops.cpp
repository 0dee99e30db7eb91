// The plain definitions of the SSE2 loops of `block_ops.h`.
#include "h265/src/ctu/block_ops.h"

#include <algorithm>
#include <cstdint>

namespace H265Enc {

// The sum is formed in int, so it cannot wrap, and halves round up: 3 and 4 give 4.
void AverageBlocks_px(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) to.Row(y)[x] = static_cast<uint8_t>((a.Row(y)[x] + b.Row(y)[x] + 1) >> 1);
  }
}

// Starting from the lowest int16_t gives the right result for blocks of negative values. The width
// must be at least 1.
int MaxValue_px(PlaneView<const int16_t> block, int width, int height) {
  int max = INT16_MIN;
  for (int y = 0; y < height; ++y) max = std::max<int>(max, *std::max_element(block.Row(y), block.Row(y) + width));
  return max;
}

// An int is wide enough for a 64 x 64 block: 4096 errors of 255 add up to 266,338,400.
int SumSquaredError_px(ConstBlockView a, ConstBlockView b, int width, int height) {
  int sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int error = a.Row(y)[x] - b.Row(y)[x];
      sum += error * error;
    }
  }
  return sum;
}

void SubtractLuma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      residual[y * size + x] = static_cast<int16_t>(source.Row(y)[x] - prediction.Row(y)[x]);
  }
}

void SubtractChroma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV,
                       int size) {
  int16_t* const residuals[] = {residualU, residualV};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < 2 * size; ++x) {
      // Chroma bytes alternate between U and V, so parity picks the plane and half the index the
      // column: with size 4, byte 5 of row 1 goes to V at 1 * 4 + 2 = 6.
      residuals[x % 2][y * size + x / 2] = static_cast<int16_t>(source.Row(y)[x] - prediction.Row(y)[x]);
    }
  }
}

void AddChroma_px(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to,
                  int size) {
  const int16_t* const residuals[] = {residualU, residualV};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < 2 * size; ++x) {
      const int sum = prediction.Row(y)[x] + residuals[x % 2][y * size + x / 2];
      // Prediction plus residual can leave the byte range: 250 + 10 is stored as 255.
      to.Row(y)[x] = static_cast<uint8_t>(std::clamp(sum, 0, UINT8_MAX));
    }
  }
}

}  // namespace H265Enc
