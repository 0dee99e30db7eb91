// Y4M and raw input.

#include "host/cli/video_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/cli/clip_file.h"

namespace Host {
namespace {

// The NV12 surface without the slack that the pitch leaves, which must stay as it was.
std::string ReadSurface(VideoReader& reader, size_t slack = 0) {
  // Rows are `slack` bytes longer than the padded width: at 32 samples and a slack of 5 they take
  // 37 bytes. A reader that stepped by the width instead would put its second row in the wrong
  // place.
  const size_t width = reader.Format().PaddedWidth(), height = reader.Format().PaddedHeight(), pitch = width + slack;
  std::vector<uint8_t> bytes(pitch * height * 3 / 2, '#');
  zvxSurfaceData planes{};
  planes.y = bytes.data();
  // Chroma follows the luma rows at the same pitch, so the loop below can walk both planes as
  // height * 3 / 2 equal rows.
  planes.uv = planes.y + pitch * height;
  planes.SetPitch(pitch);
  reader.ReadFrame(planes);

  std::string surface;
  for (auto row = bytes.begin(); row != bytes.end(); row += pitch) {
    surface.append(row, row + width);
    EXPECT_EQ(std::string(row + width, row + pitch), std::string(slack, '#'));
  }
  return surface;
}

std::string PaddedSurface(const Clip& clip, int frame) {
  // Both sizes round up to a multiple of 16, so 18x30 becomes 32x32 and 32x6 becomes 32x16.
  const int width = (clip.width + 15) / 16 * 16, height = (clip.height + 15) / 16 * 16;
  std::string surface;
  for (int i = 0; i < width * height; ++i) {
    surface += clip.Sample(frame, 0, std::min(i % width, clip.width - 1), std::min(i / width, clip.height - 1));
  }
  // Cb and Cr alternate along a row. The column is clamped before it is halved: in a clip 18 wide,
  // columns 18 and 19 both give 17 / 2 = 8, the last chroma column, while i % 2 still picks the
  // component.
  for (int i = 0; i < width * height / 2; ++i) {
    surface += clip.Sample(frame, 1 + i % 2, std::min(i % width, clip.width - 1) / 2,
                           std::min(i / width, clip.height / 2 - 1));
  }
  return surface;
}

// The try block spans the whole function, so errors from the header and from the frames both come
// back as text. An exception of another type fails the test.
std::string ErrorOf(const std::string& bytes, std::optional<VideoFormat> rawFormat = {}) try {
  std::stringbuf source(bytes);
  for (VideoReader reader(source, rawFormat); !reader.AtEnd();) ReadSurface(reader);
  return "none";
} catch (const InputError& error) {
  return error.what();
}

TEST(VideoReader, InterleavesAndPadsByRepeatingTheEdges) {
  // A frame of 2x2 is shorter than the signature that the reader looks for.
  for (const auto& [width, height] : {std::pair(2, 2), {32, 16}, {32, 6}, {18, 30}}) {
    for (const bool raw : {false, true}) {
      for (const bool readAhead : {false, true}) {
        const Clip clip{.width = width, .height = height, .noise = 256};
        std::stringbuf source(raw ? RawFrame(clip, 0) + RawFrame(clip, 1) : Y4mFile(clip, 2));
        VideoReader reader(source, raw ? std::optional(VideoFormat{uint32_t(width), uint32_t(height)}) : std::nullopt);
        // Reading ahead must neither drop nor repeat a frame: the loop still expects frame 0
        // first.
        if (readAhead) reader.ReadAheadFrame();
        for (int frame = 0; frame < 2; ++frame) {
          ASSERT_FALSE(reader.AtEnd());
          // Frame 0 has no slack and frame 1 has 5 bytes, so the pitch changes between two reads
          // of one reader.
          EXPECT_EQ(ReadSurface(reader, 5 * frame), PaddedSurface(clip, frame))
              << width << "x" << height << " " << raw << " " << readAhead;
        }
        EXPECT_TRUE(reader.AtEnd());
      }
    }
  }
}

TEST(VideoReader, TakesRateAndAspectFromTheHeader) {
  const struct {
    const char* fields;
    Ratio rate, aspect;
  } cases[] = {
      {"F30000:1001 Ip A128:117 C420mpeg2 XNOTE=C444", {30000, 1001}, {128, 117}},
      {"C420jpeg  I? A200000:100000 F50:2 ", {25, 1}, {2, 1}},
      {"F0:0 A0:0", {30, 1}, {0, 0}},
  };
  for (const auto& c : cases) {
    // With no frames the file is a header alone, which is enough for Format().
    std::stringbuf source(Y4mFile({}, 0, c.fields));
    const VideoFormat format = VideoReader(source, {}).Format();
    EXPECT_TRUE(format.frameRate == c.rate && format.sampleAspect == c.aspect) << c.fields;
  }
}

TEST(VideoReader, SaysWhatIsWrongWithTheInput) {
  // A 2x2 frame has 4 luma and 2 chroma bytes, hence the six digits. The cases append a second W
  // or H, which replaces the first.
  const std::string header = "YUV4MPEG2 W2 H2", frame = "FRAME\n123456";
  const std::pair<std::string, const char*> cases[] = {
      {header + "\n" + frame + "FRAME Xnote\n123456", "none"},
      {"", "not Y4M"},
      {header, "header is truncated"},
      {header + std::string(5000, ' '), "too long"},
      {"YUV4MPEG2 W2\n", "2x0 is empty"},
      {header + " W3\n", "odd"},
      {header + " H65522\n", "too large"},
      {header + " W-2\n", "malformed field W-2"},
      {header + " W4294967298\n", "malformed"},
      {header + " F30\n", "malformed field F30"},
      {header + " A65537:2\n", "aspect"},
      {header + " It\n", "interlaced"},
      {header + " C420p10\n", "C420p10"},
      {header + " C\x1b[2J\n", " C?[2J "},
      {header + "\n" + frame + "FRA", "frame 2 is truncated"},
      {header + "\n" + frame + "FRAME\n12345", "frame 2 is truncated"},
      {header + "\n" + frame + "FRAMES\n123456", "frame 2 lacks"},
  };
  for (const auto& [bytes, error] : cases) EXPECT_PRED_FORMAT2(testing::IsSubstring, error, ErrorOf(bytes));
  // The seventh byte begins a second frame of six, so raw input may not end inside a frame either.
  EXPECT_EQ(ErrorOf("1234567", VideoFormat{2, 2}), "frame 2 is truncated");
}

}  // namespace
}  // namespace Host
