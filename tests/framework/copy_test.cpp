#include <algorithm>
#include <random>
#include <vector>

#include "shared/src/common_core.h"
#include "tests/framework/support.h"
#include "tests/support/video_memory.h"

namespace {

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::minstd_rand random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() >> 8);
  return bytes;
}

// A mapped surface of noise, with room for three planes of 32 rows each.
struct Picture {
  static constexpr int kPlaneRows = 32;

  Picture(const zvxFrameFormat& format, uint32_t pitch) : bytes(Noise(3 * kPlaneRows * pitch, pitch)) {
    surface.format = format;
    surface.data.SetPitch(pitch);
    const bool rgb = format.fourCC == kFourCCRgb3 || format.fourCC == kFourCCRgb4 || format.fourCC == kFourCCRg10;
    surface.data.y = rgb ? Plane(0) + 2 : Plane(0);
    surface.data.uv = rgb ? Plane(0) + 1 : Plane(1);
    surface.data.v = rgb ? Plane(0) : Plane(2);
    surface.data.a = Plane(0) + 3;
  }

  uint8_t* Plane(int index) { return bytes.data() + index * kPlaneRows * surface.data.Pitch(); }

  std::vector<uint8_t> bytes;
  zvxSurface surface{};
};

class Copy : public testing::Test {
 protected:
  // A frame of the host's allocator, named as the host names it.
  zvxSurface VideoSurface() {
    zvxFrameAllocatorCallbacks callbacks = video.Callbacks();
    core.SetFrameAllocator(&callbacks);
    zvxSurface surface = AllocSurface(kExternalVideo);
    surface.data.memoryId = core.GetAllocatorMemId(surface.data.memoryId);
    return surface;
  }

  zvxSurface AllocSurface(uint16_t type) {
    zvxFrameRequest request = Request(type, 1);
    zvxFrameResponse response{};
    EXPECT_EQ(core.AllocFrames(&request, &response, kNeedsCopy), ZVX_OK);
    zvxSurface surface{};
    surface.format = request.format;
    surface.data.memoryId = response.memoryIds[0];
    return surface;
  }

  VideoMemory video;
  CommonCORE core{1, nullptr};
};

TEST_F(Copy, CopiesTheCommonAreaOfEachFormatAndNothingElse) {
  struct Plane {
    int rowBytes, rows, pitchDivisor;
  };
  // The common area is 21 x 15.
  const struct {
    uint32_t fourCC;
    bool yuv;
    std::vector<Plane> planes;
  } cases[] = {
      {kFourCCP8, true, {{21, 15, 1}}},
      {kFourCCNv12, true, {{21, 15, 1}, {21, 7, 1}}},
      {kFourCCYv12, true, {{21, 15, 1}, {10, 7, 2}, {10, 7, 2}}},
      {kFourCCYuy2, true, {{42, 15, 1}}},
      {kFourCCRgb3, false, {{63, 15, 1}}},
      {kFourCCRgb4, false, {{84, 15, 1}}},
      {kFourCCRg10, false, {{84, 15, 1}}},
  };
  constexpr int kSourcePitch = 100, kDestinationPitch = 130;
  EXPECT_FALSE(core.IsFastCopyEnabled());
  AllocSurface(kInternalSystem);
  EXPECT_TRUE(core.IsFastCopyEnabled());

  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Picture source(Format(21, 20, c.fourCC), kSourcePitch);
    const zvxFrameFormat format = Format(30, 15, c.fourCC);
    Picture expected(format, kDestinationPitch), plain(format, kDestinationPitch), general(format, kDestinationPitch);
    for (int index = 0; const Plane& plane : c.planes) {
      for (int row = 0; row < plane.rows; ++row) {
        std::copy_n(source.Plane(index) + row * kSourcePitch / plane.pitchDivisor, plane.rowBytes,
                    expected.Plane(index) + row * kDestinationPitch / plane.pitchDivisor);
      }
      ++index;
    }
    EXPECT_EQ(core.CopyFrameAllFormats(&general.surface, &source.surface), ZVX_OK);
    EXPECT_EQ(general.bytes, expected.bytes);
    EXPECT_EQ(core.CopySurface(&plain.surface, &source.surface), c.yuv ? ZVX_OK : ZVX_E_UNSUPPORTED);
    EXPECT_EQ(plain.bytes == expected.bytes, c.yuv);
  }
}

TEST_F(Copy, RefusesSurfacesThatItCannotTrust) {
  const zvxMemoryId id = VideoSurface().data.memoryId;
  const struct {
    const char* name;
    void (*spoil)(zvxSurface&, zvxMemoryId);
  } cases[] = {
      {"a row longer than the pitch", [](zvxSurface& s, zvxMemoryId) { s.data.SetPitch(63); }},
      {"planes and a memory id", [](zvxSurface& s, zvxMemoryId frame) { s.data.memoryId = frame; }},
      {"neither planes nor a memory id", [](zvxSurface& s, zvxMemoryId) { s.data = {}; }},
      {"no rows", [](zvxSurface& s, zvxMemoryId) { s.format.height = 0; }},
  };
  for (const auto& c : cases) {
    Picture good(Format(64, 32, kFourCCP8), 64), bad(Format(64, 32, kFourCCP8), 80);
    c.spoil(bad.surface, id);
    EXPECT_EQ(core.CopyFrameAllFormats(&good.surface, &bad.surface), ZVX_E_INCONSISTENT) << c.name;
    EXPECT_EQ(core.CopyFrameAllFormats(&bad.surface, &good.surface), ZVX_E_INCONSISTENT) << c.name;
  }
}

TEST_F(Copy, MapsFramesOnlyForTheLengthOfACopy) {
  Picture source(Format(), 64), result(Format(), 64);
  std::ranges::fill(result.bytes, 0);
  zvxSurface first = VideoSurface(), second = VideoSurface(), third = VideoSurface();
  zvxSurface internal = AllocSurface(kInternalSystem);

  EXPECT_EQ(core.CopyFrameAllFormats(&first, &source.surface), ZVX_OK);
  EXPECT_EQ(core.CopyFrameAllFormats(&second, &first), ZVX_W_SOFTWARE_FALLBACK);
  EXPECT_EQ(core.CopyFrameByMemType(&internal, kInternalSystem, &second, kExternalVideo), ZVX_OK);
  EXPECT_EQ(core.CopySurfaceByMemType(&third, kExternalVideo, &internal, kInternalSystem), ZVX_OK);
  EXPECT_EQ(core.CopyFrameAllFormats(&result.surface, &third), ZVX_OK);
  EXPECT_TRUE(std::equal(source.bytes.begin(), source.bytes.begin() + 64 * 48, result.bytes.begin()));
  EXPECT_EQ(internal.data.y, nullptr);

  // Failures after one side, or both, have been mapped.
  second.data.memoryId = &second;
  EXPECT_EQ(core.CopyFrameAllFormats(&second, &first), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(core.CopyFrameByMemType(&second, kExternalVideo, &first, kExternalVideo), ZVX_E_BAD_HANDLE);
  third.format.fourCC = kFourCCRg10;
  EXPECT_EQ(core.CopyFrameAllFormats(&third, &first), ZVX_E_UNSUPPORTED);
  EXPECT_EQ(video.LockedCount(), 0);
}

TEST(FastCopy, CopiesEveryRowWithAnyNumberOfWorkers) {
  constexpr int kWidth = 70;
  FastCopy copier;
  for (const uint32_t workers : {1, 4, 2}) {
    copier.Initialize(workers);
    // Another copier's end must not stop this one's threads.
    FastCopy().Initialize(2);
    for (const int rows : {1081, 3}) {
      const std::vector<uint8_t> source = Noise(kWidth * rows, workers);
      std::vector<uint8_t> destination(source.size());
      EXPECT_EQ(copier.Copy({destination.data(), kWidth, source.data(), kWidth, {kWidth, rows}}), ZVX_OK);
      EXPECT_EQ(destination, source);
    }
  }
  EXPECT_EQ(copier.Copy({}), ZVX_E_NULL_POINTER);
  copier.Release();
  EXPECT_EQ(copier.GetMode(), FastCopy::kReleased);
}

}  // namespace
