/*
 * Appends NAL units to a fixed buffer as a start code, a two-byte header and the escaped payload.
 * `EscapedSize` runs the same escaping into a counter, so it equals what `PutNalUnit` adds for the
 * payload, without start code and header.
 */
#include "h265/src/entropy/nal_writer.h"

namespace H265Enc {
namespace {

constexpr uint8_t kEmulationPreventionByte = 3;
constexpr uint8_t kStartCodePrefix[] = {0, 0, 1};
// nuh_layer_id 0 and nuh_temporal_id_plus1 1.
constexpr uint8_t kSecondHeaderByte = 1;

// H.265 7.4.2.
template <typename Sink>
void Escape(std::span<const uint8_t> payload, Sink put) {
  int zeros = 0;
  for (const uint8_t byte : payload) {
    // 0 0 1 goes out as 0 0 3 1, so a payload cannot imitate a start code.
    if (zeros == 2 && byte <= kEmulationPreventionByte) {
      put(kEmulationPreventionByte);
      zeros = 0;
    }
    put(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
}

}  // namespace

uint64_t EscapedSize(std::span<const uint8_t> payload) {
  uint64_t size = 0;
  Escape(payload, [&size](uint8_t) { ++size; });
  return size;
}

void NalWriter::PutNalUnit(NalUnitType type, std::span<const uint8_t> rbsp) {
  if (size_ == 0 || type >= NalUnitType::kVps) PutByte(0);
  for (const uint8_t byte : kStartCodePrefix) PutByte(byte);
  PutByte(static_cast<uint8_t>(static_cast<int>(type) << 1));
  PutByte(kSecondHeaderByte);
  // The header before it ends in 1, so counting zeros afresh is right.
  Escape(rbsp, [this](uint8_t byte) { PutByte(byte); });
}

void NalWriter::PutZeroBytes(uint64_t count) {
  while (count-- > 0) PutByte(0);
}

}  // namespace H265Enc
