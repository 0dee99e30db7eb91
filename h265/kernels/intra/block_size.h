// Turns the run-time size of an intra block into a template argument.
#pragma once

namespace H265Enc {

// Calls `body.template operator()<size>()`, or nothing when `size` is not 4, 8, 16 or 32.
template <typename Body>
[[gnu::always_inline]] inline void WithIntraSize(int size, Body body) {
  switch (size) {
    case 4: return body.template operator()<4>();
    case 8: return body.template operator()<8>();
    case 16: return body.template operator()<16>();
    case 32: return body.template operator()<32>();
  }
}

[[gnu::always_inline]] constexpr int IntraLog2(int size) { return __builtin_ctz(size); }

// The boundary filters of DC and of modes 10 and 26 apply up to this size.
inline constexpr int kMaxEdgeFilteredSize = 16;

}  // namespace H265Enc
