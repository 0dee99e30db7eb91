/*
 * Checks the exact bytes that a unit takes in the buffer: start code, two header bytes, then the
 * escaped payload. The buffers are sized to the byte. A start code or an escape too many therefore
 * shows at once.
 */
#include "h265/src/entropy/nal_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace H265Enc {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(NalWriter, EscapesWhatWouldLookLikeAStartCode) {
  // A 3 goes in before a byte of 0 to 3 that follows two zeros, and the count of zeros then
  // restarts, so five zeros get two escapes.
  const std::pair<Bytes, Bytes> cases[] = {
      {{}, {}},
      {{0, 0, 0, 0, 0, 0x80}, {0, 0, 3, 0, 0, 3, 0, 0x80}},
      {{0, 0, 3}, {0, 0, 3, 3}},
      {{0, 0, 4, 0, 1}, {0, 0, 4, 0, 1}},
      {{0, 0, 1, 0, 0, 2}, {0, 0, 3, 1, 0, 0, 3, 2}},
  };
  for (const auto& [payload, escaped] : cases) {
    Bytes expected{0, 0, 0, 1, 0x02, 0x01};
    for (const uint8_t byte : escaped) expected.push_back(byte);
    Bytes space(expected.size());
    NalWriter writer(space);
    writer.PutNalUnit(NalUnitType::kTrailR, payload);
    EXPECT_EQ(writer.Size(), space.size());
    EXPECT_TRUE(writer.Fits());
    EXPECT_EQ(space, expected);
    EXPECT_EQ(EscapedSize(payload), escaped.size());
  }
}

TEST(NalWriter, LongStartCodesGoToParameterSetsAndTheFirstUnit) {
  // The units take 7 + 6 + 7 + 6 bytes and the trailing zero one.
  Bytes space(27, 0xFF);
  NalWriter writer(space);
  for (const NalUnitType type : {NalUnitType::kRadlN, NalUnitType::kRadlR, NalUnitType::kPps, NalUnitType::kIdrWRadl}) {
    writer.PutNalUnit(type, Bytes{9});
  }
  writer.PutZeroBytes(1);
  EXPECT_EQ(space,
            (Bytes{0, 0, 0, 1, 0x0C, 1, 9, 0, 0, 1, 0x0E, 1, 9, 0, 0, 0, 1, 0x44, 1, 9, 0, 0, 1, 0x26, 1, 9, 0}));
}

TEST(NalWriter, CountsButDoesNotWriteWhatDoesNotFit) {
  Bytes memory(20, 0xFF);
  NalWriter writer{std::span(memory).first(9)};
  // Start code 4, header 2 and escaped payload 4 make 10 bytes.
  writer.PutNalUnit(NalUnitType::kSps, Bytes{0, 0, 1});
  EXPECT_FALSE(writer.Fits()) << "the escape byte is one too many";
  writer.PutZeroBytes(2);
  EXPECT_EQ(writer.Size(), 12u);
  EXPECT_EQ(Bytes(memory.begin() + 9, memory.end()), Bytes(11, 0xFF));

  writer.Rewind(0);
  // A 4 needs no escape, which leaves exactly 9.
  writer.PutNalUnit(NalUnitType::kSps, Bytes{0, 0, 4});
  EXPECT_TRUE(writer.Fits());
}

}  // namespace
}  // namespace H265Enc
