// Rounding up of integers that are not negative. The results have the type of `value`, in which they must fit.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

template <typename Integer>
constexpr Integer DivideUp(Integer value, std::type_identity_t<Integer> divisor) {
  return value / divisor + (value % divisor != 0);
}

template <typename Integer>
constexpr Integer AlignUp(Integer value, std::type_identity_t<Integer> multiple) {
  return DivideUp(value, multiple) * multiple;
}

// The bits that tell `count` values apart; `count` is not 0.
constexpr int CeilLog2(uint32_t count) { return std::bit_width(count - 1); }
