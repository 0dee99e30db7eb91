// A view of a rectangle of samples, or of other values laid out as rows, inside a buffer that someone else owns.
#pragma once

#include <cstddef>

// A small value: pass it by copy. The pitch counts elements, not bytes, and may exceed the width; the rows between
// `data` and the last row's end may belong to other views. The members have no defaults, so that every view states its
// size. Every function is always inlined, so that the files built for one instruction level may use it.
template <typename T>
struct PlaneView {
  T* data;
  int pitch;  // from a row's start to the next one's
  int width;
  int height;

  [[gnu::always_inline]] T* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
  [[gnu::always_inline]] T& Sample(int x, int y) const { return Row(y)[x]; }

  // The part from (x, y) that reaches to this view's right and bottom edges. Its size is 0 or less when (x, y) lies
  // beyond them, in a border that the owner keeps around the view.
  [[gnu::always_inline]] PlaneView Crop(int x, int y) const { return Crop(x, y, width - x, height - y); }
  [[gnu::always_inline]] PlaneView Crop(int x, int y, int cropWidth, int cropHeight) const {
    return {Row(y) + x, pitch, cropWidth, cropHeight};
  }

  [[gnu::always_inline]] operator PlaneView<const T>() const { return {data, pitch, width, height}; }
};
