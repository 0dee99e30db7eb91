// Copies and fills of one run of bytes. A ragged start or end is covered by a whole move that overlaps its neighbour,
// so that nothing outside the run is read or written.
#pragma once

#include "primitives/forms/level.h"
#include "primitives/forms/vector.h"

namespace {

// The longest run that two overlapping moves cover.
constexpr size_t kShortRun = 2 * Xmm::kSize;

template <size_t kPiece = kShortRun / 2>
void CopyShortRun(const uint8_t* src, uint8_t* dst, size_t length) {
  if (length >= kPiece) {
    std::memcpy(dst, src, kPiece);
    std::memcpy(dst + length - kPiece, src + length - kPiece, kPiece);
  } else if constexpr (kPiece > 1) {
    CopyShortRun<kPiece / 2>(src, dst, length);
  }
}

// Writes `vectorAt(i)` to dst + i over a run of at least one vector. The main loop starts at i = `first`.
template <typename Vector, Stores kStores, typename Source>
void WriteRun(uint8_t* dst, size_t length, size_t first, Source vectorAt) {
  const size_t last = length - Vector::kSize;
  if (first != 0) Vector::Store(dst, vectorAt(0));
  size_t i = first;
  for (; i + kCacheLine <= length; i += kCacheLine) {
    for (size_t j = 0; j < kCacheLine; j += Vector::kSize) Put<Vector, kStores>(dst + i + j, vectorAt(i + j));
  }
  for (; i <= last; i += Vector::kSize) Put<Vector, kStores>(dst + i, vectorAt(i));
  if (i != length) Vector::Store(dst + last, vectorAt(last));
}

template <typename Vector, Stores kStores = Stores::kOrdinary>
void CopyRun(const uint8_t* src, uint8_t* dst, size_t length) {
  if constexpr (kGeneric) {
    for (size_t i = 0; i < length; ++i) dst[i] = src[i];
  } else if (length <= kShortRun) {
    CopyShortRun(src, dst, length);
  } else {
    WriteRun<Vector, kStores>(dst, length, BytesToBoundary(dst, Vector::kSize),
                              [src](size_t i) { return Vector::Load(src + i); });
  }
}

// Streams a run in stretches that it reads ahead into the cache. The caller fences.
inline void StreamRunInStretches(const uint8_t* src, uint8_t* dst, size_t length) {
  constexpr size_t kStretch = 256 * 1024;
  for (size_t done = 0; done < length;) {
    const size_t stretch = Lesser(kStretch, length - done);
    Touch(src + done, stretch);
    CopyRun<Xmm, Stores::kStreaming>(src + done, dst + done, stretch);
    done += stretch;
  }
}

template <typename Element>
__m128i RepeatElement(Element value) {
  Element elements[Xmm::kSize / sizeof(Element)];
  for (Element& element : elements) element = value;
  return Xmm::Load(reinterpret_cast<const uint8_t*>(elements));
}

// `length` is a multiple of the element's size. The caller fences streaming stores.
template <typename Vector, Stores kStores = Stores::kOrdinary, typename Element>
void FillRun(Element value, uint8_t* dst, size_t length) {
  if constexpr (kGeneric) {
    for (size_t i = 0; i < length; i += sizeof(value)) std::memcpy(dst + i, &value, sizeof(value));
  } else if (const __m128i pattern = RepeatElement(value); length < kShortRun) {
    const __m128i run[] = {pattern, pattern};
    CopyShortRun(reinterpret_cast<const uint8_t*>(run), dst, length);
  } else {
    const auto repeated = [pattern](size_t) { return Vector::Repeat(pattern); };
    if (IsAligned(dst, sizeof(value))) {
      WriteRun<Vector, kStores>(dst, length, BytesToBoundary(dst, Vector::kSize), repeated);
    } else {
      // No element starts on a vector boundary.
      WriteRun<Vector, Stores::kOrdinary>(dst, length, 0, repeated);
    }
  }
}

}  // namespace
