#include "h265/src/params/option_table.h"

#include <gtest/gtest.h>

#include <bit>

#include "h265/src/params/presets.h"

namespace H265Enc {
namespace {

TEST(OptionTable, CoversEveryOptionOnce) {
  zvxExtHevcEncOptions options{};
  for (const OptionInfo& option : kOptions) {
    EXPECT_EQ(FindOption(option.name), &option);
    EXPECT_EQ(option.values(options).size() > 1, option.kind == OptionInfo::Kind::kCounts) << option.name;
    for (uint16_t& value : option.values(options)) ++value;
  }
  const auto words = std::bit_cast<std::array<uint16_t, 64>>(options);
  for (int offset = 8; offset < 128; offset += 2) EXPECT_EQ(words[offset / 2], offset != 72 && offset < 116) << offset;
  EXPECT_EQ(FindOption("header"), nullptr);
}

TEST(Presets, AnUnsetUsageHasTheOptionsOfTheMiddleOne) {
  for (const OptionInfo& option : kOptions) {
    EXPECT_TRUE(std::ranges::equal(option.Read(kTargetUsagePresets[0]), option.Read(kTargetUsagePresets[4])))
        << option.name;
  }
}

}  // namespace
}  // namespace H265Enc
