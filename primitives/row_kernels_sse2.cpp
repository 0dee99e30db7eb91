/*
 * Copies, fills and masks rows of pixels with SSE2. Most kernels hand two callbacks to
 * ForPixelsAndGroups, which brings `dst` to a vector boundary with single pixels, then works in
 * groups that span whole vectors, and ends with single pixels. The masked kernels share
 * WriteMasked and differ only in where their source bytes come from. Fills go by bytes instead and
 * read a repeated pattern from a shifted start.
 */
#include "primitives/forms/vector.h"
#include "primitives/row_kernels.h"

namespace {

constexpr size_t kVector = Xmm::kSize;
constexpr size_t kChannels = 4;

// Works bit by bit: `taken` where `take` is 1 and `kept` where it is 0.
__m128i Blend(__m128i taken, __m128i kept, __m128i take) {
  return _mm_or_si128(_mm_and_si128(take, taken), _mm_andnot_si128(take, kept));
}

// Writes a row as single pixels up to a vector boundary of `dst` (which may never come), as groups, and as single
// pixels again. Both callbacks take the index of their first pixel.
template <size_t kPixel, size_t kGroup, typename Single, typename Group>
void ForPixelsAndGroups(const uint8_t* dst, size_t count, Single single, Group group) {
  size_t i = 0;
  // With 6-byte pixels and an odd address, no pixel ever starts on a boundary, so this loop writes
  // the whole row and no group runs.
  for (; i < count && !IsAligned(dst + i * kPixel, kVector); ++i) single(i);
  // kGroup * kPixel must be a multiple of kVector, so that each following group is aligned too.
  // Streaming stores would fault otherwise.
  for (; i + kGroup <= count; i += kGroup) group(i);
  for (; i < count; ++i) single(i);
}

// For each byte of a period, the bit of its pixel, counted from the first pixel that its vector touches.
template <size_t kPixel>
struct PixelBits {
  consteval PixelBits() {
    // For 3-byte pixels, byte 17 belongs to pixel 5, and its vector starts at byte 16, also in
    // pixel 5, so it gets bit 0. Byte 31 belongs to pixel 10 and gets bit 5. A vector touches at
    // most 8 pixels of 2 bytes or more, so the bit fits in a byte; 1-byte pixels would need 16
    // bits.
    for (size_t i = 0; i < sizeof(at); ++i) at[i] = 1 << (i / kPixel - i / kVector * kVector / kPixel);
  }

  uint8_t at[OPX_PATTERN_PERIOD<kPixel>]{};
};

// Which bytes of the vector at `offset` in a period belong to the pixels that the bits of `selected` name.
template <size_t kPixel>
__m128i SelectedBytes(unsigned selected, size_t offset) {
  static constexpr PixelBits<kPixel> kBits;
  const __m128i bits = Xmm::Load(kBits.at + offset);
  // The division comes before the shift. For 3-byte pixels at offset 16 the mask moves down by 5,
  // which brings pixel 5 to bit 0, where kBits expects it. A byte becomes 0xFF when its pixel's
  // bit is set.
  return _mm_cmpeq_epi8(_mm_and_si128(_mm_set1_epi8(static_cast<char>(selected >> offset / kPixel)), bits), bits);
}

// `sourceAt(i)` points at the bytes for pixel i and those after it.
template <size_t kPixel, typename Source>
void WriteMasked(Source sourceAt, uint8_t* dst, size_t count, const uint8_t* mask) {
  // A group is 16 pixels of 1 or 3 bytes, 8 of 2 or 6, or 4 of 4 or 12.
  constexpr size_t kGroup = OPX_PATTERN_PERIOD<kPixel> / kPixel;
  constexpr Stores kStores = kPixel % 2 == 0 ? Stores::kStreaming : Stores::kOrdinary;
  const auto single = [=](size_t i) {
    if (mask[i]) std::memcpy(dst + i * kPixel, sourceAt(i), kPixel);
  };
  const auto group = [=](size_t i) {
    constexpr unsigned kAll = (1 << kGroup) - 1;
    const __m128i unselected = _mm_cmpeq_epi8(LoadLow<kGroup>(mask + i), _mm_setzero_si128());
    // For groups of fewer than 16 pixels, LoadLow clears the upper mask bytes, which then compare
    // as unselected; kAll drops any bits beyond the group.
    const unsigned selected = ~_mm_movemask_epi8(unselected) & kAll;
    // A group with nothing selected is left untouched. In a mixed group, the unselected bytes are
    // written back with the values just read, so no other thread may change them meanwhile.
    for (size_t offset = 0; selected != 0 && offset < kGroup * kPixel; offset += kVector) {
      uint8_t* const to = dst + i * kPixel + offset;
      __m128i bytes = Xmm::Load(sourceAt(i) + offset);
      if (selected != kAll) {
        if constexpr (kPixel == 1) {
          // The operands are swapped here because `unselected` marks the bytes to keep.
          bytes = Blend(Xmm::Load(to), bytes, unselected);
        } else {
          bytes = Blend(bytes, Xmm::Load(to), SelectedBytes<kPixel>(selected, offset));
        }
      }
      Put<Xmm, kStores>(to, bytes);
    }
  };
  ForPixelsAndGroups<kPixel, kGroup>(dst, count, single, group);
  if (kStores == Stores::kStreaming) _mm_sfence();
}

template <size_t kPeriod, Stores kStores>
void FillPeriods(const uint8_t* pattern, uint8_t* dst, size_t length) {
  __m128i vectors[kPeriod / kVector];
  // The pattern may start at any address, so it is copied into registers first.
  std::memcpy(vectors, pattern, kPeriod);
  for (; length >= kPeriod; dst += kPeriod, length -= kPeriod) {
    for (size_t i = 0; i < kPeriod / kVector; ++i) Put<Xmm, kStores>(dst + i * kVector, vectors[i]);
  }
  // Only whole periods have been written so far, so the rest starts at the pattern's beginning
  // again.
  std::memcpy(dst, pattern, length);
}

}  // namespace

template <size_t kPixel>
void opxCopyMasked_sse2(const uint8_t* src, uint8_t* dst, size_t count, const uint8_t* mask) {
  WriteMasked<kPixel>([src](size_t i) { return src + i * kPixel; }, dst, count, mask);
}

template <size_t kPixel>
void opxSetMasked_sse2(const uint8_t* value, uint8_t* dst, size_t count, const uint8_t* mask) {
  // One period is enough here, because a group starts with a whole pixel and its offsets stay
  // below the period.
  uint8_t pattern[OPX_PATTERN_PERIOD<kPixel>];
  for (size_t i = 0; i < sizeof(pattern); i += kPixel) std::memcpy(pattern + i, value, kPixel);
  WriteMasked<kPixel>([&pattern](size_t) { return pattern; }, dst, count, mask);
}

template <size_t kPixel>
void opxFillPattern_sse2(const uint8_t* pattern, uint8_t* dst, size_t length, bool streaming) {
  constexpr size_t kPeriod = OPX_PATTERN_PERIOD<kPixel>;
  // The head is at most 15 bytes and may end inside a pixel. With 3-byte pixels and a head of 5,
  // the fill goes on from byte 5 of the pattern, the last byte of its second pixel. Reading 48
  // bytes from there stays within OPX_PATTERN_SIZE, which is 64.
  const size_t head = Lesser(BytesToBoundary(dst, kVector), length);
  std::memcpy(dst, pattern, head);
  if (streaming) {
    FillPeriods<kPeriod, Stores::kStreaming>(pattern + head, dst + head, length - head);
    _mm_sfence();
  } else {
    FillPeriods<kPeriod, Stores::kOrdinary>(pattern + head, dst + head, length - head);
  }
}

template <size_t kPixel>
void opxCopyKeepingChannel3_sse2(const uint8_t* src, uint8_t* dst, size_t length) {
  constexpr size_t kCopied = kPixel / kChannels * 3;
  // Selects the low 3 bytes of each 4-byte pixel or the low 6 of each 8-byte pixel; channel 3 is
  // written back as it was read.
  const __m128i copied = kPixel == sizeof(uint32_t) ? _mm_set1_epi32(0xFFFFFF) : _mm_set1_epi64x(0xFFFFFFFFFFFF);
  ForPixelsAndGroups<kPixel, kVector / kPixel>(
      dst, length / kPixel, [=](size_t i) { std::memcpy(dst + i * kPixel, src + i * kPixel, kCopied); },
      [=](size_t i) {
        Xmm::Store(dst + i * kPixel, Blend(Xmm::Load(src + i * kPixel), Xmm::Load(dst + i * kPixel), copied));
      });
}

void opxInsertChannel_8u_sse2(const uint8_t* src, uint8_t* dst, size_t count) {
  constexpr size_t kGroup = kVector / kChannels;
  const auto group = [=](size_t i) {
    const __m128i bytes = LoadLow<kGroup>(src + i);
    // Doubling each byte twice fills all four bytes of its pixel with it, and the blend then takes
    // only byte 0.
    const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
    uint8_t* const pixels = dst + i * kChannels;
    Xmm::Store(pixels, Blend(_mm_unpacklo_epi16(words, words), Xmm::Load(pixels), _mm_set1_epi32(0xFF)));
  };
  ForPixelsAndGroups<kChannels, kGroup>(
      dst, count, [=](size_t i) { dst[i * kChannels] = src[i]; }, group);
}

void opxExtractChannel_8u_sse2(const uint8_t* src, uint8_t* dst, size_t count) {
  const auto four = [src](size_t i) { return _mm_and_si128(Xmm::Load(src + i * kChannels), _mm_set1_epi32(0xFF)); };
  // The values are at most 255 after the mask, so neither the signed pack here nor the unsigned
  // one below saturates.
  const auto eight = [four](size_t i) { return _mm_packs_epi32(four(i), four(i + 4)); };
  ForPixelsAndGroups<1, kVector>(
      dst, count, [=](size_t i) { dst[i] = src[i * kChannels]; },
      [=](size_t i) { Xmm::Store(dst + i, _mm_packus_epi16(eight(i), eight(i + 8))); });
}

#define OPX_INSTANTIATE_FILL(kPixel) template void opxFillPattern_sse2<kPixel>(const uint8_t*, uint8_t*, size_t, bool)

#define OPX_INSTANTIATE_FILL_AND_MASKED(kPixel)                                               \
  OPX_INSTANTIATE_FILL(kPixel);                                                               \
  template void opxCopyMasked_sse2<kPixel>(const uint8_t*, uint8_t*, size_t, const uint8_t*); \
  template void opxSetMasked_sse2<kPixel>(const uint8_t*, uint8_t*, size_t, const uint8_t*)

// The header only declares the templates, so a pixel size missing from this list fails at link
// time for callers elsewhere.
OPX_INSTANTIATE_FILL_AND_MASKED(1);
OPX_INSTANTIATE_FILL_AND_MASKED(2);
OPX_INSTANTIATE_FILL_AND_MASKED(3);
OPX_INSTANTIATE_FILL_AND_MASKED(4);
OPX_INSTANTIATE_FILL_AND_MASKED(6);
OPX_INSTANTIATE_FILL(8);
OPX_INSTANTIATE_FILL_AND_MASKED(12);
OPX_INSTANTIATE_FILL(16);
template void opxCopyKeepingChannel3_sse2<4>(const uint8_t*, uint8_t*, size_t);
template void opxCopyKeepingChannel3_sse2<8>(const uint8_t*, uint8_t*, size_t);
