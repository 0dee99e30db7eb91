// psnr SOURCE.y4m RECONSTRUCTION.yuv: prints the mean over the frames of (6 Y + U + V) / 8, in dB.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "host/cli/video_reader.h"

namespace {

// One frame at a time of a video, as NV12.
class FrameSource {
 public:
  // The source passes no format and has it read from the stream; a raw file has no header and must
  // be given one.
  FrameSource(const char* fileName, const std::optional<Host::VideoFormat>& rawFormat)
      : file_(fileName, std::ios::binary),
        reader_(*file_.rdbuf(), rawFormat),
        pitch_(Format().PaddedWidth()),
        luma_(pitch_ * Format().PaddedHeight()),
        chroma_(luma_.size() / 2) {}

  const Host::VideoFormat& Format() const { return reader_.Format(); }

  // Overwrites the previous frame, and returns false at the end of the video. `Sample` has a frame
  // to read only after a call that returned true.
  bool Advance() {
    if (reader_.AtEnd()) return false;
    zvxSurfaceData planes{};
    planes.y = luma_.data();
    planes.uv = chroma_.data();
    planes.SetPitch(static_cast<uint32_t>(pitch_));
    reader_.ReadFrame(planes);
    return true;
  }

  // Component 1 is U and 2 is V, interleaved in one plane: V at x = 3 is byte 7 of its row.
  int Sample(int component, size_t x, size_t y) const {
    return component == 0 ? luma_[y * pitch_ + x] : chroma_[y * pitch_ + 2 * x + component - 1];
  }

 private:
  // Members are initialised in this order, and each needs the ones before: the reader takes the
  // file's buffer, the pitch comes from the reader's format, and the planes are sized from the
  // pitch.
  std::ifstream file_;
  Host::VideoReader reader_;
  size_t pitch_;
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> chroma_;
};

double PlanePsnr(const FrameSource& a, const FrameSource& b, int component) {
  // Equal planes have no error and would give an infinite ratio. This floor caps the result at
  // about 98.13 dB.
  constexpr double kErrorOfEqualPlanes = 1e-5;
  // Uses the picture's own size, not the padded one, so padding doesn't count.
  const size_t width = a.Format().width >> (component > 0), height = a.Format().height >> (component > 0);
  double sum = 0;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) sum += std::pow(a.Sample(component, x, y) - b.Sample(component, x, y), 2);
  }
  return 10 * std::log10(255.0 * 255 / std::max(sum / static_cast<double>(width * height), kErrorOfEqualPlanes));
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 3) throw Host::InputError("give a Y4M source and its raw reconstruction");
  // The order matters, as the reconstruction takes its format from the source.
  FrameSource source(argv[1], std::nullopt), reconstruction(argv[2], source.Format());
  double total = 0;
  int frames = 0;
  // The reconstruction sets the number of frames; further frames of the source are ignored.
  for (; reconstruction.Advance(); ++frames) {
    if (!source.Advance()) throw Host::InputError("the reconstruction is longer than the source");
    const auto psnr = [&](int component) { return PlanePsnr(source, reconstruction, component); };
    // Planes at 40, 42 and 44 dB give (240 + 42 + 44) / 8 = 40.75.
    total += (6 * psnr(0) + psnr(1) + psnr(2)) / 8;
  }
  if (frames == 0) throw Host::InputError("the reconstruction has no frames");
  std::printf("%.2f\n", total / frames);
} catch (const Host::InputError& error) {
  std::fprintf(stderr, "psnr: %s\n", error.what());
  return 1;
}
