// The forms of the transposition: 8 x 8 blocks in registers, inside tiles that stay in the cache.
#pragma once

#include "primitives/forms/runs.h"
#include "primitives/plane_view.h"
#include "primitives/streaming.h"

namespace {

// Must stay a power of two, because `& -kBlock` rounds sizes down to a multiple of it.
constexpr int kBlock = 8;
// One row of a tile is exactly one cache line, which opxTransposeBlock64_8u relies on. It must
// also be a multiple of kBlock.
constexpr int kTile = 64;

using Source = PlaneView<const uint8_t>;
using Target = PlaneView<uint8_t>;

// The columns of an 8 x 8 block, two in each register.
struct Columns {
  // pairs[k] holds column 2k in its low 8 bytes and column 2k + 1 in its high 8, each from the top
  // row down.
  __m128i pairs[kBlock / 2];
};

// Puts the two samples of each column side by side: a0 b0 a1 b1 and so on, with a from row y and b
// from row y + 1.
template <size_t kWidth>
__m128i InterleaveRows(Source src, int y) {
  return _mm_unpacklo_epi8(LoadLow<kWidth>(src.Row(y)), LoadLow<kWidth>(src.Row(y + 1)));
}

inline Columns LoadColumns(Source src) {
  const __m128i rows01 = InterleaveRows<kBlock>(src, 0), rows23 = InterleaveRows<kBlock>(src, 2);
  const __m128i rows45 = InterleaveRows<kBlock>(src, 4), rows67 = InterleaveRows<kBlock>(src, 6);
  // Each round doubles the length of the column pieces. Here topLeft gets rows 0 to 3 of columns 0
  // to 3, four bytes for each column, and the next round joins them with rows 4 to 7.
  const __m128i topLeft = _mm_unpacklo_epi16(rows01, rows23), topRight = _mm_unpackhi_epi16(rows01, rows23);
  const __m128i bottomLeft = _mm_unpacklo_epi16(rows45, rows67), bottomRight = _mm_unpackhi_epi16(rows45, rows67);
  return {{_mm_unpacklo_epi32(topLeft, bottomLeft), _mm_unpackhi_epi32(topLeft, bottomLeft),
           _mm_unpacklo_epi32(topRight, bottomRight), _mm_unpackhi_epi32(topRight, bottomRight)}};
}

inline void StoreAsRows(const Columns& columns, Target dst) {
  for (int y = 0; y < kBlock; y += 2) {
    const __m128i pair = columns.pairs[y / 2];
    StoreLow<kBlock>(dst.Row(y), pair);
    StoreLow<kBlock>(dst.Row(y + 1), _mm_unpackhi_epi64(pair, pair));
  }
}

inline void Transpose4x4(Source src, Target dst) {
  // Two rounds are enough for four rows: column 0 ends up in the lowest 4 bytes, and each shift by
  // 4 bytes brings the next column down to be stored.
  __m128i columns = _mm_unpacklo_epi16(InterleaveRows<4>(src, 0), InterleaveRows<4>(src, 2));
  for (int y = 0; y < 4; ++y, columns = _mm_srli_si128(columns, 4)) StoreLow<4>(dst.Row(y), columns);
}

// Covers a region with `block(x, y)` for each whole 8 x 8 block and with `sample(x, y)` elsewhere.
template <typename Block, typename Sample>
void ForBlocksAndSamples(opxSize size, Block block, Sample sample) {
  // A generic build has no block columns, so the last loop covers the whole region by samples.
  // Otherwise a region of 21 x 10 gives blocks over 16 x 8, then the 16 x 2 strip below them, then
  // the 5 x 10 strip at the right, which includes the corner. No sample is visited twice, which
  // the exchanges need.
  const int blockColumns = kGeneric ? 0 : size.width & -kBlock;
  const int blockRows = size.height & -kBlock;
  for (int x = 0; x < blockColumns; x += kBlock) {
    for (int y = 0; y < blockRows; y += kBlock) block(x, y);
  }
  for (int y = blockRows; y < size.height; ++y) {
    for (int x = 0; x < blockColumns; ++x) sample(x, y);
  }
  for (int x = blockColumns; x < size.width; ++x) {
    for (int y = 0; y < size.height; ++y) sample(x, y);
  }
}

// Calls `visit(x, y, size)` for the pieces of at most `side` x `side` that a region falls into, column by column.
template <typename Visit>
void ForEachPiece(opxSize size, int side, Visit visit) {
  // A width of 100 with a side of 64 gives pieces 64 and 36 wide. An empty region gives no calls.
  for (int x = 0, width; x < size.width; x += width) {
    width = Lesser(side, size.width - x);
    for (int y = 0, height; y < size.height; y += height) {
      height = Lesser(side, size.height - y);
      visit(x, y, opxSize{width, height});
    }
  }
}

// The sample at column x of row y goes to column y of row x, hence the swapped arguments of
// dst.Crop. Source and destination must not overlap, since blocks are written before later ones
// are read.
inline void OPX_FORM(opxTransposeTile_8u)(Source src, Target dst, opxSize size) {
  ForBlocksAndSamples(
      size, [=](int x, int y) { StoreAsRows(LoadColumns(src.Crop(x, y)), dst.Crop(y, x)); },
      [=](int x, int y) { dst.Row(x)[y] = src.Row(y)[x]; });
}

inline void Exchange(uint8_t& a, uint8_t& b) {
  const uint8_t kept = a;
  a = b;
  b = kept;
}

// Exchanges the block of `size` at `right` with its mirror image at `below`, transposing both.
inline void OPX_FORM(opxTransposeSquareBlock_8u)(Target right, Target below, opxSize size) {
  ForBlocksAndSamples(
      size,
      [=](int x, int y) {
        // Both blocks must be in registers before either is stored, because each store overwrites
        // the other's source.
        const Columns fromRight = LoadColumns(right.Crop(x, y));
        StoreAsRows(LoadColumns(below.Crop(y, x)), right.Crop(x, y));
        StoreAsRows(fromRight, below.Crop(y, x));
      },
      [=](int x, int y) { Exchange(right.Row(y)[x], below.Row(x)[y]); });
}

inline opxStatus OPX_FORM(opxiTransposeInPlace_8u)(Target plane, opxSize size) {
  constexpr int kSquare = 32;
  if (size.width != size.height) return OPX_E_BAD_SIZE;
  ForEachPiece(size, kSquare, [plane](int x, int y, opxSize piece) {
    // A piece right of the diagonal is exchanged together with its mirror image, so pieces left of
    // the diagonal are skipped; treating them too would undo the work. In a plane of side 80, the
    // piece at (64, 0) is 16 x 32 and its mirror at (0, 64) is 32 x 16.
    if (x > y) OPX_FORM(opxTransposeSquareBlock_8u)(plane.Crop(x, y), plane.Crop(y, x), piece);
    if (x != y) return;
    for (int i = y; i < y + piece.height; ++i) {
      // On the diagonal, only the samples with j < i start an exchange, so that each pair is
      // swapped once.
      for (int j = y; j < i; ++j) Exchange(plane.Row(i)[j], plane.Row(j)[i]);
    }
  });
  return OPX_OK;
}

// Goes through a buffer, so that each destination row is streamed out as one whole cache line.
inline void OPX_FORM(opxTransposeBlock64_8u)(Source src, Target dst) {
  alignas(kCacheLine) uint8_t staged[kTile * kTile];
  OPX_FORM(opxTransposeTile_8u)(src, {staged, kTile, kTile, kTile}, {kTile, kTile});
  // With `dst` on a cache line, CopyRun finds no ragged start or end and issues four streaming
  // stores for each row. The fence is left to opxTransposeLarge_8u.
  for (int y = 0; y < kTile; ++y) CopyRun<Xmm, Stores::kStreaming>(staged + y * kTile, dst.Row(y), kTile);
}

inline void OPX_FORM(opxTransposeStrips_8u)(Source src, Target dst, opxSize size) {
  // Reads the whole section into the cache before the first streaming store.
  for (int y = 0; y < size.height; ++y) Touch(src.Row(y), size.width);
  // The piece's size can be ignored: SuitsLargePath admits only multiples of kTile, and kSection
  // is one as well, so each piece is a full 64 x 64.
  ForEachPiece(size, kTile, [=](int x, int y, opxSize) {
    OPX_FORM(opxTransposeBlock64_8u)(src.Crop(x, y), dst.Crop(y, x));
  });
}

inline void OPX_FORM(opxTransposeLarge_8u)(Source src, Target dst, opxSize size) {
  constexpr int kSection = 512;
  ForEachPiece(size, kSection, [=](int x, int y, opxSize section) {
    OPX_FORM(opxTransposeStrips_8u)(src.Crop(x, y), dst.Crop(y, x), section);
  });
  // One fence after the last section covers the streaming stores of them all.
  _mm_sfence();
}

inline bool SuitsLargePath(Source src, Target dst, opxSize size) {
  // An aligned start and a pitch that is a multiple of the alignment together put each row on a
  // boundary.
  const auto isAligned = [](Source plane, ptrdiff_t to) { return IsAligned(plane.data, to) && plane.pitch % to == 0; };
  return size.width % kTile == 0 && size.height % kTile == 0 && isAligned(src, Xmm::kSize) &&
         isAligned(dst, kCacheLine) && opx::StreamsTransposition(kClass, size);
}

// The encoder's blocks, for which setting up tiles and ragged edges would cost more than the work.
template <int kSide>
[[gnu::flatten, gnu::noinline]] opxStatus TransposeSquare(Source src, Target dst) {
  if constexpr (kSide < kBlock) {
    Transpose4x4(src, dst);
  } else {
    OPX_FORM(opxTransposeTile_8u)(src, dst, {kSide, kSide});
  }
  return OPX_OK;
}

// Takes its planes as the entry point does, so that the entry point keeps no view in memory for the squares.
[[gnu::noinline]] opxStatus TransposeRegion(const uint8_t* srcData, int32_t srcStep, uint8_t* dstData, int32_t dstStep,
                                            opxSize size) {
  const Source src{srcData, srcStep, size.width, size.height};
  const Target dst{dstData, dstStep, size.height, size.width};
  // The same start and pitch mean a transposition in place, which accepts only squares and returns
  // OPX_E_BAD_SIZE for other shapes.
  if (src.data == dst.data && src.pitch == dst.pitch) return OPX_FORM(opxiTransposeInPlace_8u)(dst, size);
  if (kClass >= OPX_CLASS_SSSE3 && SuitsLargePath(src, dst, size)) {
    OPX_FORM(opxTransposeLarge_8u)(src, dst, size);
  } else {
    ForEachPiece(size, kTile, [=](int x, int y, opxSize tile) {
      OPX_FORM(opxTransposeTile_8u)(src.Crop(x, y), dst.Crop(y, x), tile);
    });
  }
  return OPX_OK;
}

}  // namespace

opxStatus OPX_FORM(opxiTranspose_8u_C1R)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         opxSize size) {
  if (!src || !dst) return OPX_E_NULL_POINTER;
  if (size.width <= 0 || size.height <= 0) return OPX_E_BAD_SIZE;
  const Source from{src, srcStep, size.width, size.height};
  const Target to{dst, dstStep, size.height, size.width};
  // Work in place must not reach TransposeSquare. At 16 x 16, the block at (0, 8) would be written
  // over the one at (8, 0) before that is read. Such calls, other shapes and generic builds choose
  // 0 and so the default.
  switch (!kGeneric && src != dst && size.width == size.height ? size.width : 0) {
    case 4: return TransposeSquare<4>(from, to);
    case 8: return TransposeSquare<8>(from, to);
    case 16: return TransposeSquare<16>(from, to);
    case 32: return TransposeSquare<32>(from, to);
    default: return TransposeRegion(src, srcStep, dst, dstStep, size);
  }
}
