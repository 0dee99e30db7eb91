// A fuzzer's input as a source of decisions. When the bytes run out, zeros follow.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

class Choices {
 public:
  explicit Choices(std::span<const uint8_t> bytes) : rest_(bytes) {}

  bool AnyLeft() const { return !rest_.empty(); }

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t byte = rest_.front();
    rest_ = rest_.subspan(1);
    return byte;
  }

  // Any value, but mostly a small one, as most fields want.
  uint16_t Word() {
    constexpr uint8_t kTiny = 0x80, kSmall = 0xC0;
    const uint8_t first = Byte();
    if (first < kTiny) return first % 8;
    if (first < kSmall) return first - kTiny;
    const uint8_t low = Byte();
    return static_cast<uint16_t>(Byte() << 8 | low);
  }

  // For a count of at most 256.
  size_t Below(size_t count) { return Byte() % count; }
  bool Rarely() { return Below(16) == 15; }
  const auto& OneOf(const auto& values) { return values[Below(std::size(values))]; }

 private:
  std::span<const uint8_t> rest_;
};
