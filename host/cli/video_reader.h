// Reads 8-bit 4:2:0 video, as Y4M or as raw planes, from any source of bytes. It never seeks and trusts nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

#include "primitives/aligned_buffer.h"
#include "primitives/rounding.h"
#include "zvx/frame.h"

namespace Host {

// The input is malformed, unsupported, cut short or unreadable.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Ratio {
  uint32_t numerator = 0;
  uint32_t denominator = 0;

  bool operator==(const Ratio&) const = default;
};

struct VideoFormat {
  uint32_t width = 0;
  uint32_t height = 0;
  Ratio frameRate{30, 1};
  Ratio sampleAspect{};  // 0:0 when unknown

  uint64_t FrameBytes() const { return uint64_t{width} * height * 3 / 2; }
  // The size of a surface for the picture.
  uint32_t PaddedWidth() const { return AlignUp(width, kFrameSizeAlignment); }
  uint32_t PaddedHeight() const { return AlignUp(height, kFrameSizeAlignment); }
};

// Every operation may throw InputError.
class VideoReader {
 public:
  // Reads a Y4M header, unless `rawFormat` describes input that has none. `source` must outlive the reader.
  VideoReader(std::streambuf& source, const std::optional<VideoFormat>& rawFormat);

  // The sizes are even and not 0. Padded, they fit 16 bits, as the aspect ratio does.
  const VideoFormat& Format() const { return format_; }

  // About how many frames an input of this many bytes holds.
  uint64_t FramesIn(uint64_t bytes) const;

  bool AtEnd();

  // Reads the next frame into memory, where ReadFrame then takes it from, so that a frame that breaks off shows before
  // anything is done with it.
  void ReadAheadFrame();

  // Fills NV12 planes of the padded size, repeating the picture's last column and row.
  void ReadFrame(const zvxSurfaceData& planes);

 private:
  void ReadStreamHeader();
  std::string ReadFrameHeader();
  void ReadLuma(uint8_t* plane, size_t pitch);
  void ReadChroma(uint8_t* plane, size_t pitch);

  size_t ReadSome(char* bytes, size_t count);
  void KeepAhead(std::string_view bytes);
  void Read(uint8_t* bytes, size_t count);
  std::optional<std::string> ReadLine();
  [[noreturn]] void FailFrame(const std::string& fault) const;

  std::streambuf& source_;
  const bool raw_;
  VideoFormat format_;
  AlignedBuffer<char> readAhead_;  // taken from the source; what lies before `readAheadStart_` has been consumed
  size_t readAheadStart_ = 0;
  AlignedBuffer<uint8_t> chroma_;  // both planes, as they come
  uint64_t framesRead_ = 0;
};

}  // namespace Host
