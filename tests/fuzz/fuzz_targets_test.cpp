// Runs the fuzz targets over a few generated inputs, so that they keep working between the runs of scripts/fuzz.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "tests/fuzz/targets.h"

namespace {

// The loop index seeds the generator, so each run sees the same 100 inputs, and the trace names
// the seed that failed. The last check asks for more than one decoded frame per input on average,
// so it fails if most inputs are turned down before anything is coded.
TEST(FuzzTargets, RandomCallsCodeFramesAndBreakNoPromise) {
  constexpr int kInputs = 100;
  int frames = 0;
  for (int seed = 0; seed < kInputs; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<uint8_t> input(80);
    std::ranges::generate(input, std::mt19937(seed));
    ASSERT_NO_THROW(frames += FuzzCalls(input));
  }
  EXPECT_GT(frames, kInputs);
}

TEST(FuzzTargets, AY4mFileSurvivesEveryCutAndEveryChangedByte) {
  constexpr std::string_view kFile = "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420\nFRAME\nyyyyyyyyuuvvFRAME Ix\nYYYYYYYYUUVV";
  const std::vector<uint8_t> sound(kFile.begin(), kFile.end());
  // The file holds two 4x2 pictures, each of 8 luma and 4 chroma bytes.
  EXPECT_EQ(FuzzY4m(sound), 2);
  for (size_t at = 0; at < sound.size(); ++at) {
    // A cut of a single byte already costs the last frame, whose 12 bytes are then incomplete.
    EXPECT_LT(FuzzY4m(std::span(sound).first(at)), 2);
    for (const uint8_t byte : {'\0', '\n', '\x1b', ' ', '0', '9', ':', '-'}) {
      std::vector<uint8_t> changed = sound;
      changed[at] = byte;
      EXPECT_NO_THROW(FuzzY4m(changed)) << at;
    }
  }
}

}  // namespace
