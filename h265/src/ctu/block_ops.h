// The small sample loops that lie outside the kernel table. They use SSE2, which every supported processor has; the
// forms named `_px` are their plain definitions, which the tests hold them to. Widths count bytes and are those of
// prediction blocks; residuals are square and lie in rows without gaps.
#pragma once

#include <cstdint>

#include "h265/src/ctu/samples.h"

namespace H265Enc {

void CopyBlock(ConstBlockView from, BlockView to, int width, int height);

// Copies a square block's luma, and its chroma on request.
void CopyPlanes(ConstPlanesView from, PlanesView to, int size, bool withChroma);

// (a + b + 1) >> 1.
void AverageBlocks(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height);
void AverageBlocks_px(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height);

// The height is even.
int MaxValue(PlaneView<const int16_t> block, int width, int height);
int MaxValue_px(PlaneView<const int16_t> block, int width, int height);

// `width` is a power of two up to 64, and the block has a multiple of 16 samples.
int SumSquaredError(ConstBlockView a, ConstBlockView b, int width, int height);
int SumSquaredError_px(ConstBlockView a, ConstBlockView b, int width, int height);

// `size` is 4, 8, 16 or 32.
void SubtractLuma(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size);
void SubtractLuma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size);

// The chroma forms take `size` x `size` interleaved pairs, `size` 4, 8 or 16.
void SubtractChroma(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV, int size);
void SubtractChroma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV,
                       int size);
void AddChroma(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to, int size);
void AddChroma_px(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to,
                  int size);

}  // namespace H265Enc
