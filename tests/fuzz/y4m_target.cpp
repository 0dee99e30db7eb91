/*
 * Feeds arbitrary bytes to the Y4M reader and checks what it makes of them. The format is checked
 * first, because the plane sizes in ReadFrame are computed from it, and then frames are read until
 * the reader reports the end. An InputError is a proper answer to bad input, while other
 * exceptions reach the caller.
 */
#include <sstream>
#include <vector>

#include "host/cli/video_reader.h"
#include "tests/fuzz/targets.h"
#include "tests/support/fault.h"

namespace {

// The header may ask for gigabytes, which no input of the fuzzer would fill.
constexpr uint64_t kMaxLumaBytes = 1 << 20;

void CheckFormat(const Host::VideoFormat& format) {
  for (const uint32_t size : {format.width, format.height}) Require(size != 0 && size % 2 == 0, "the size ", size);
  for (const uint32_t field :
       {format.PaddedWidth(), format.PaddedHeight(), format.sampleAspect.numerator, format.sampleAspect.denominator}) {
    Require(field <= UINT16_MAX, field, " does not fit its field");
  }
  // Rounding up close to 2^32 would wrap to a small number, which shows as a padded size below the
  // real one.
  Require(format.PaddedWidth() >= format.width && format.PaddedHeight() >= format.height, "the padded size wrapped");
  Require(format.frameRate.numerator != 0 && format.frameRate.denominator != 0, "a frame rate with a zero");
}

// Into planes of exactly the padded size, so that the address sanitizer sees any step beyond them.
void ReadFrame(Host::VideoReader& reader) {
  const Host::VideoFormat& format = reader.Format();
  // Interleaved 4:2:0 chroma takes half as many bytes as luma: 128 for 256.
  std::vector<uint8_t> luma(format.PaddedWidth() * format.PaddedHeight()), chroma(luma.size() / 2);
  zvxSurfaceData planes{};
  planes.y = luma.data();
  planes.uv = chroma.data();
  planes.SetPitch(format.PaddedWidth());
  reader.ReadFrame(planes);
}

}  // namespace

int FuzzY4m(std::span<const uint8_t> input) {
  std::stringbuf source(std::string(input.begin(), input.end()));
  int frames = 0;
  try {
    Host::VideoReader reader(source, std::nullopt);
    const Host::VideoFormat& format = reader.Format();
    CheckFormat(format);
    if (uint64_t{format.PaddedWidth()} * format.PaddedHeight() > kMaxLumaBytes) return 0;
    while (!reader.AtEnd()) {
      ReadFrame(reader);
      // Also ends the loop if the reader hands out frames without moving on.
      Require(++frames <= static_cast<int64_t>(reader.FramesIn(input.size())), "more frames than the input holds");
    }
  } catch (const Host::InputError& error) {
    // Frames read before the error still count, so a file cut in its second frame answers 1.
    for (const char c : std::string_view(error.what())) Require(c >= ' ' && c <= '~', "an unprintable message");
  }
  return frames;
}
