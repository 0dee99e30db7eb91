/*
 * Checks the option table against the layout of the options record, and the presets against a copy
 * of their documented values. The record is viewed as 64 words of 16 bits, so a byte offset
 * divided by 2 is the index of a word, and fields are checked by position rather than by name.
 * That way a field that moves, or that the option table misses, shows up even if the code still
 * compiles.
 */
#include "h265/src/params/option_table.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <utility>

#include "h265/src/params/presets.h"

namespace H265Enc {
namespace {

// Adds one to each value that the table reaches in a zeroed record. A word that the table misses
// stays 0 and one that two entries share becomes 2, so both differ from the expected 1.
TEST(OptionTable, CoversEveryOptionOnce) {
  zvxExtHevcEncOptions options{};
  for (const OptionInfo& option : kOptions) {
    // Compares addresses: a second entry of the same name would make the lookup return the wrong
    // one.
    EXPECT_EQ(FindOption(option.name), &option);
    EXPECT_EQ(option.values(options).size() > 1, option.kind == OptionInfo::Kind::kCounts) << option.name;
    for (uint16_t& value : option.values(options)) ++value;
  }
  // The cast compiles only while the record is exactly 128 bytes and trivially copyable.
  const auto words = std::bit_cast<std::array<uint16_t, 64>>(options);
  // The loop starts behind the 8 bytes of the header. Offset 72 and those from 116 on belong to no
  // option and must stay 0.
  for (int offset = 8; offset < 128; offset += 2) EXPECT_EQ(words[offset / 2], offset != 72 && offset < 116) << offset;
  EXPECT_EQ(FindOption("header"), nullptr);
}

TEST(Presets, AnUnsetUsageHasTheOptionsOfTheMiddleOne) {
  for (const OptionInfo& option : kOptions) {
    EXPECT_TRUE(std::ranges::equal(option.Read(kTargetUsagePresets[0]), option.Read(kTargetUsagePresets[4])))
        << option.name;
  }
}

// The documented presets, byte by byte: the option's offset in the record, then its value at target usage 0 to 7.
struct PresetColumn {
  int offset;
  // Indexed by target usage: the row for offset 34 has 4 at usage 0, 8 at usage 1 and 6 at usage
  // 2.
  std::array<uint16_t, kMaxTargetUsage + 1> values;
};

// clang-format off
constexpr PresetColumn kDocumentedPresets[] = {
    {8,   {5, 6, 6, 5, 5, 5, 5, 5}},         {10,  {3, 4, 4, 3, 3, 3, 3, 3}},
    {16,  {2, 4, 3, 2, 2, 3, 1, 1}},         {18,  {2, 4, 3, 2, 2, 3, 1, 1}},
    {22,  {16, 16, 16, 16, 16, 16, 16, 32}}, {24,  {16, 16, 16, 16, 16, 32, 32, 32}},
    {26,  {16, 16, 16, 16, 16, 16, 16, 32}}, {28,  {1, 1, 1, 1, 1, 2, 3, 3}},
    {30,  {1, 1, 1, 1, 1, 2, 3, 3}},         {32,  {1, 1, 1, 1, 1, 2, 3, 3}},
    {34,  {4, 8, 6, 4, 4, 4, 4, 4}},         {36,  {4, 8, 6, 4, 4, 4, 4, 4}},
    {38,  {2, 4, 3, 2, 2, 2, 2, 2}},         {40,  {2, 4, 3, 2, 2, 2, 2, 2}},
    {42,  {2, 4, 3, 2, 2, 2, 2, 2}},         {44,  {2, 4, 3, 2, 2, 2, 2, 2}},
    {46,  {2, 4, 3, 2, 2, 2, 2, 2}},         {48,  {1, 2, 2, 1, 1, 1, 1, 1}},
    {50,  {1, 2, 2, 1, 1, 1, 1, 1}},         {52,  {1, 2, 2, 1, 1, 1, 1, 1}},
    {56,  {16, 16, 16, 16, 16, 16, 32, 32}}, {58,  {1, 3, 2, 2, 1, 1, 1, 1}},
    {60,  {0, 0, 0, 0, 0, 0, 576, 576}},     {62,  {3, 1, 1, 3, 3, 3, 3, 3}},
    {66,  {2, 1, 1, 2, 2, 2, 2, 2}},         {74,  {2, 2, 2, 2, 2, 2, 2, 1}},
    {80,  {32, 16, 16, 16, 32, 32, 32, 32}}, {82,  {16, 16, 16, 16, 16, 32, 32, 32}},
    {84,  {2, 1, 1, 2, 2, 2, 2, 2}},         {96,  {16, 16, 16, 16, 16, 16, 32, 32}},
    {100, {32, 32, 32, 32, 32, 32, 32, 16}}, {102, {3, 3, 3, 3, 3, 3, 3, 4}},
    {106, {16, 32, 32, 16, 16, 16, 16, 16}}, {110, {16, 32, 32, 32, 16, 16, 16, 16}},
    {112, {999, 999, 999, 999, 999, 999, 999, 1}},
    {114, {192, 0, 64, 128, 192, 192, 192, 256}},
};
// clang-format on

// The same in every row; the offsets that neither list names are 0.
constexpr std::pair<int, uint16_t> kCommonPresets[] = {
    {12, 5},  {14, 2},  {20, 16}, {54, 0},  {64, 2},  {68, 32}, {70, 16}, {76, 16},  {78, 16},
    {86, 35}, {88, 35}, {90, 35}, {92, 35}, {94, 35}, {98, 1},  {104, 0}, {108, 32},
};

TEST(Presets, AreTheDocumentedRows) {
  for (int usage = 0; usage <= kMaxTargetUsage; ++usage) {
    std::array<uint16_t, 64> expected{};
    for (const PresetColumn& column : kDocumentedPresets) expected[column.offset / 2] = column.values[usage];
    // No offset is in both lists; one that were would lose its column's value here.
    for (const auto& [offset, value] : kCommonPresets) expected[offset / 2] = value;

    const zvxExtHevcEncOptions& preset = kTargetUsagePresets[usage];
    // The loop below skips the header, so its two fields are checked by themselves.
    EXPECT_EQ(preset.header.id, kExtHevcEncOptions);
    EXPECT_EQ(preset.header.size, sizeof preset);
    const auto words = std::bit_cast<std::array<uint16_t, 64>>(preset);
    for (int offset = 8; offset < 128; offset += 2) {
      EXPECT_EQ(words[offset / 2], expected[offset / 2]) << "target usage " << usage << ", byte " << offset;
    }
  }
}

// Usage 0 has the options of usage 4 but not its GOP: the reference distance is 8 against 4.
TEST(Presets, GiveTheDefaultGopStructure) {
  constexpr int kGopRefDistance[] = {8, 8, 8, 4, 4, 4, 4, 4};
  constexpr int kRefFrameCount[] = {2, 4, 3, 2, 2, 2, 2, 2};
  for (int usage = 0; usage <= kMaxTargetUsage; ++usage) {
    EXPECT_EQ(DefaultGopRefDistance(usage), kGopRefDistance[usage]) << usage;
    EXPECT_EQ(DefaultRefFrameCount(usage), kRefFrameCount[usage]) << usage;
  }
}

}  // namespace
}  // namespace H265Enc
