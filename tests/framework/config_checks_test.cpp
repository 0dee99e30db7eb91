/*
 * Checks which encoder configurations, protection settings, extension buffers and surface pointers
 * the checking functions accept. The configuration tests build a fresh configuration for each
 * case, change a few fields and compare the answer. The surface test instead changes one surface
 * step by step, so the order of its lines matters.
 */
#include "shared/src/config_checks.h"

#include "tests/framework/support.h"

namespace {

TEST(ConfigChecks, EncoderConfigurations) {
  using Codec = zvxCodecConfig;
  const struct {
    const char* name;
    void (*change)(Codec&);
    bool valid;
  } cases[] = {
      {"1088 lines with a crop", [](Codec& c) { c.format = Format(1920, 1088), c.format.cropHeight = 1080; }, true},
      {"1080 lines", [](Codec& c) { c.format = Format(1920, 1080); }, false},
      {"no width", [](Codec& c) { c.format.width = 0; }, false},
      {"crop up to the edge", [](Codec& c) { c.format.cropX = 2, c.format.cropWidth = 62; }, true},
      {"crop past the right edge", [](Codec& c) { c.format.cropX = 2, c.format.cropWidth = 63; }, false},
      {"crop that wraps in 16 bits", [](Codec& c) { c.format.cropY = 2, c.format.cropHeight = 0xFFFF; }, false},
      {"fields", [](Codec& c) { c.format.pictureStructure = kPictureStructureBottomFieldFirst; }, true},
      {"picture structure 3", [](Codec& c) { c.format.pictureStructure = 3; }, false},
      {"half a frame rate", [](Codec& c) { c.format.frameRateNumerator = 30; }, false},
      {"half an aspect ratio", [](Codec& c) { c.format.aspectRatioHeight = 1; }, false},
      {"HEVC from P010", [](Codec& c) { c.format.fourCC = kFourCCP010; }, true},
      {"HEVC from YV12", [](Codec& c) { c.format.fourCC = kFourCCYv12; }, false},
      {"HEVC in 4:2:2", [](Codec& c) { c.format.chromaFormat = kChromaFormat422; }, false},
      {"VP8 from YV12", [](Codec& c) { c.codecId = kCodecVp8, c.format.fourCC = kFourCCYv12; }, true},
      {"AVC from P010", [](Codec& c) { c.codecId = kCodecAvc, c.format.fourCC = kFourCCP010; }, false},
      {"JPEG in 4:4:4", [](Codec& c) { c.codecId = kCodecJpeg, c.format.chromaFormat = kChromaFormat444; }, true},
      {"unknown codec", [](Codec& c) { c.codecId = zvxFourCC("NONE"); }, false},
  };
  for (const auto& c : cases) {
    zvxVideoConfig config = Config();
    c.change(config.codec);
    EXPECT_EQ(CheckEncoderVideoConfig(&config, false, false), c.valid ? ZVX_OK : ZVX_E_INVALID_CONFIG) << c.name;
  }
  // Without a configuration the answer is a status of its own, not the one for invalid settings.
  EXPECT_EQ(CheckEncoderVideoConfig(nullptr, false, false), ZVX_E_NULL_POINTER);
}

TEST(ConfigChecks, VideoMemoryAndProtection) {
  const struct {
    // Protection 1 passes only with video memory, permission and a buffer. Protection 3 is the
    // reverse for the buffer: it passes without one and fails with one.
    uint16_t ioPattern;
    bool allocator;
    uint16_t protection;
    bool allowed;
    uint32_t bufferSize;  // 0 for no buffer
    bool valid;
  } cases[] = {
      {0, true, 0, false, 0, false},
      {kIoVideoMemoryInput, false, 0, false, 0, false},
      {kIoVideoMemoryInput, true, 0, false, 0, true},
      {kIoVideoMemoryInput, true, 1, false, 64, false},
      {kIoVideoMemoryInput, true, 1, true, 64, true},
      {kIoSystemMemoryInput, true, 1, true, 64, false},
      {kIoVideoMemoryInput, true, 2, true, 60, false},
      {kIoVideoMemoryInput, true, 2, true, 0, false},
      {kIoVideoMemoryInput, true, 3, true, 0, true},
      {kIoVideoMemoryInput, true, 3, true, 64, false},
      {kIoVideoMemoryInput, true, 4, true, 64, false},
  };
  for (const auto& c : cases) {
    // The size is only declared; no data follows the header.
    zvxExtBufferHeader header{kExtProtection, c.bufferSize};
    // Without a buffer the list still has one entry, which is null, so the check has to step over
    // it.
    zvxExtBufferHeader* buffers[] = {c.bufferSize ? &header : nullptr};
    zvxVideoConfig config = Config(c.ioPattern);
    config.protection = c.protection;
    config.ext = {buffers, 1, 0};
    // Only success or failure is compared here, not which error a refused case gets.
    EXPECT_EQ(CheckEncoderVideoConfig(&config, c.allocator, c.allowed) == ZVX_OK, c.valid) << &c - cases;
  }
}

TEST(ConfigChecks, FindsTheFirstBufferOfAnId) {
  // `second` has the same id as `first`, so only the address tells which of them was found.
  zvxExtBufferHeader other{kExtDumpFileNames, 8}, first{kExtOpaqueSurfaces, 8}, second = first;
  zvxExtBufferHeader* buffers[] = {nullptr, &other, &first, &second};
  EXPECT_EQ(FindExtBuffer(buffers, 4, kExtOpaqueSurfaces), &first);
  // A count of 2 ends the search just before the match.
  EXPECT_EQ(FindExtBuffer(buffers, 2, kExtOpaqueSurfaces), nullptr);
  EXPECT_EQ(FindExtBuffer(nullptr, 4, kExtOpaqueSurfaces), nullptr);
}

TEST(ConfigChecks, SurfaceData) {
  // One address serves for all the planes, as the test is about which pointers are set.
  uint8_t byte = 0;
  zvxSurface surface{};
  surface.format = Format();
  surface.data.y = &byte;
  // The default format needs more than the y pointer.
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_E_INCONSISTENT);
  surface.data.uv = surface.data.v = &byte;
  surface.data.SetPitch(0xFFFF);
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_OK);
  // One more than 16 bits can hold: refused for this format, but accepted for YUY2 just below.
  surface.data.SetPitch(0x10000);
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_E_INCONSISTENT);
  surface.format.fourCC = kFourCCYuy2;
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_OK);
  surface.format.fourCC = kFourCCRgb4;
  // RGB4 has a fourth plane, and the pointer `a` is still null.
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_E_INCONSISTENT);
  // With a memory id the same surface passes, although its pointers are still incomplete.
  surface.data.memoryId = &byte;
  EXPECT_EQ(CheckSurfaceData(&surface), ZVX_OK);
}

}  // namespace
