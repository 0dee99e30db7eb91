// An 8-bit kernel and its 16-bit twin differ by a last argument, the bit depth. A template that serves both takes it as
// a pack of one value or none.
#pragma once

namespace H265Enc {

[[gnu::always_inline]] constexpr int BitDepth(int depth = 8) { return depth; }

[[gnu::always_inline]] constexpr int MaxSample(int depth = 8) { return (1 << depth) - 1; }

// Most 16-bit kernels handle only 9 and 10 bits.
[[gnu::always_inline]] constexpr bool IsHandledDepth() { return true; }
[[gnu::always_inline]] constexpr bool IsHandledDepth(int depth) { return depth == 9 || depth == 10; }

}  // namespace H265Enc
