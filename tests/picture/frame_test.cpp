// A frame's planes, and the dump of reconstructed frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "h265/src/picture/frame_dump.h"

namespace H265Enc {
namespace {

H265EncoderParams PictureOf(int width, int height, int ctuSize) {
  H265EncoderParams params;
  params.width = width;
  params.height = height;
  params.ctuSize = ctuSize;
  return params;
}

// Component 0 is luma.
uint8_t Sample(int frame, int component, int x, int y) {
  // Neighbours, components and frames move the value by different amounts, so a swapped plane or
  // shifted row shows up. The sum wraps at 256, and chroma positions count chroma samples.
  return static_cast<uint8_t>(frame * 37 + component * 91 + x * 3 + y * 11);
}

void Paint(H265Frame& frame, int index) {
  // Six spare bytes a row make the pitch differ from the width, so a copy that confused the two
  // would go wrong.
  const int pitch = frame.width + 6;
  std::vector<uint8_t> bytes(pitch * frame.height * 3 / 2);
  zvxSurfaceData surface{};
  surface.y = bytes.data();
  surface.uv = surface.y + pitch * frame.height;
  surface.SetPitch(pitch);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      surface.y[y * pitch + x] = Sample(index, 0, x, y);
      // The chroma rows interleave both components: even bytes are component 1, odd ones component
      // 2. Two luma rows write the same chroma row with equal values.
      surface.uv[y / 2 * pitch + x] = Sample(index, 1 + x % 2, x / 2, y / 2);
    }
  }
  frame.CopyFromSurface(surface);
}

// A painted frame as the dump holds it, cropped to the luma samples from (left, top) up to (right, bottom).
std::string Dumped(int index, int left, int top, int right, int bottom) {
  // The dump is planar, so the interleaved chroma comes out as two separate planes, each with the
  // crop halved: columns 2 to 4154 become 1 to 2077.
  std::string bytes;
  for (int component = 0; component < 3; ++component) {
    const int scale = component == 0 ? 1 : 2;
    for (int y = top / scale; y < bottom / scale; ++y) {
      for (int x = left / scale; x < right / scale; ++x) bytes += static_cast<char>(Sample(index, component, x, y));
    }
  }
  return bytes;
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator(file), {});
}

TEST(Frame, BorderRepeatsTheNearestSampleOfAlignedPlanes) {
  // The last two fill their pitch exactly, and would have a pitch of 1024.
  for (const auto& params :
       {PictureOf(16, 16, 64), PictureOf(64, 32, 32), PictureOf(64, 16, 16), PictureOf(864, 16, 64)}) {
    H265Frame frame;
    frame.Create(params);
    Paint(frame, 0);
    frame.PadBorders();
    EXPECT_EQ(frame.border, params.ctuSize + 16);
    const PlaneView<const uint8_t> luma = frame.Luma(), chroma = frame.Chroma();
    // The OR is a multiple of 64 only if both addresses and the pitch are.
    EXPECT_EQ((reinterpret_cast<uintptr_t>(luma.data) | reinterpret_cast<uintptr_t>(chroma.data) | luma.pitch) % 64,
              0u);
    EXPECT_EQ(chroma.pitch, luma.pitch);
    // The 864 wide picture has borders of 80 on both sides, exactly 1024 in all, so its pitch has
    // to be larger than its contents need.
    EXPECT_NE(luma.pitch % 1024, 0);
    for (int y = -frame.border; y < frame.height + frame.border; ++y) {
      for (int x = -frame.border; x < frame.width + frame.border; ++x) {
        const int nearX = std::clamp(x, 0, frame.width - 1), nearY = std::clamp(y, 0, frame.height - 1);
        ASSERT_EQ(luma.Sample(x, y), Sample(0, 0, nearX, nearY)) << x << ", " << y;
        // Shifting and masking stay right in the negative border: x = -1 is component 2 and y = -1
        // is chroma row -1, where division would give row 0.
        ASSERT_EQ(chroma.Sample(x, y >> 1), Sample(0, 1 + (x & 1), nearX / 2, nearY / 2));
      }
    }
  }
}

TEST(FrameDump, HoldsCroppedPlanarFramesInDisplayOrderAtAnyWidth) {
  H265EncoderParams params = PictureOf(4160, 16, 16);
  params.cropLeft = 2;
  params.cropRight = 6;
  params.cropTop = 8;
  params.cropBottom = 4;
  const std::filesystem::path path = "picture_test_dump.yuv";
  // The twelve cropped frames take 298,944 bytes, less than this old megabyte, so a file that was
  // not emptied would keep a tail of x.
  std::ofstream(path) << std::string(1 << 20, 'x');

  FrameDump dump(params, path.u16string());
  H265Frame frame;
  frame.Create(params);
  // Frame 5 failed, and 9 and 10 are leading pictures.
  std::vector order{0, 8, 4, 2, 1, 3, 6, 7, 11, 9, 10, 12};
  for (const int index : order) {
    Paint(frame, index);
    dump.DumpToFile(frame, index);
  }

  std::ranges::sort(order);
  std::string expected;
  // The gap at frame 5 leaves no hole: frame 6 directly follows frame 4.
  for (const int index : order) expected += Dumped(index, 2, 8, 4154, 12);
  // The dump still exists here, so the frames must have reached the file without its destructor.
  EXPECT_TRUE(Contents(path) == expected);
  std::filesystem::remove(path);

  FrameDump missing(params, u"no/such/folder/dump.yuv");
  missing.DumpToFile(frame, 0);
  // A file that cannot be opened leaves the dump unstarted, and the call returns normally.
  EXPECT_FALSE(missing.Started());
}

// What an earlier stream left stays, and the frames of this one, reordered among themselves, follow it.
TEST(FrameDump, ContinuesAFileBehindWhatItHolds) {
  const H265EncoderParams params = PictureOf(16, 16, 16);
  const std::filesystem::path path = "picture_test_continued.yuv";
  const std::string earlier = "the frames of an earlier stream";
  std::ofstream(path, std::ios::binary) << earlier;

  FrameDump dump(params, path.u16string(), /*continuesFile=*/true);
  // The dump counts as started before its first frame when it continues a file.
  EXPECT_TRUE(dump.Started());
  H265Frame frame;
  frame.Create(params);
  // Frame 2 arrives before frame 1, so putting them in order has to allow for the earlier bytes in
  // front.
  for (const int index : {0, 2, 1}) {
    Paint(frame, index);
    dump.DumpToFile(frame, index);
  }
  EXPECT_TRUE(Contents(path) == earlier + Dumped(0, 0, 0, 16, 16) + Dumped(1, 0, 0, 16, 16) + Dumped(2, 0, 0, 16, 16));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace H265Enc
