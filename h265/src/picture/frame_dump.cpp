/*
 * Keeps a raw video file in display order although frames arrive in coding order. DumpToFile crops
 * and repacks the picture into one buffer, appends the frames already in the file that are
 * displayed later, and writes the run back in one go. The frame count and the sorted indices of
 * the last frames give the write position.
 */
#include "h265/src/picture/frame_dump.h"

#include <algorithm>
#include <utility>

#include "shared/os/file.h"

namespace H265Enc {

FrameDump::FrameDump(const H265EncoderParams& params, std::u16string fileName, bool continuesFile)
    : params_(params), fileName_(std::move(fileName)), started_(continuesFile) {
  // Nothing may throw once a frame is in the file, because an exception drops it from the stream.
  lastFrames_.reserve(kMaxGopRefDist + 1);
}

void FrameDump::DumpToFile(const H265Frame& picture, int64_t displayIndex) {
  if (fileName_.empty()) return;
  const Kelp::File file(kelp_file_open(fileName_.c_str(), started_ ? u"r+b" : u"wb"));
  if (!file) return;
  // The file's size is taken only before this dump's first frame; later it includes frames of its
  // own.
  if (framesInFile_ == 0) firstFrameOffset_ = started_ ? static_cast<int64_t>(file->size) : 0;
  started_ = true;

  GatherPlanes(picture);
  const size_t frameBytes = bytes_.size();
  // With frames 0 and 4 in the file, frame 2 finds one later frame: it goes to offset (2 - 1) *
  // frameBytes, and 4 is rewritten behind it.
  const auto place = std::ranges::upper_bound(lastFrames_, displayIndex);
  const size_t laterFrames = lastFrames_.end() - place;
  const int64_t offset =
      firstFrameOffset_ + (framesInFile_ - static_cast<int64_t>(laterFrames)) * static_cast<int64_t>(frameBytes);
  if (laterFrames > 0) {
    bytes_.resize(frameBytes * (1 + laterFrames));
    kelp_file_seek(file.get(), offset, Kelp::kSeekStart);
    kelp_file_read(bytes_.data() + frameBytes, frameBytes, laterFrames, file.get());
  }
  // The read has moved the file position.
  kelp_file_seek(file.get(), offset, Kelp::kSeekStart);
  kelp_file_write(bytes_.data(), frameBytes, 1 + laterFrames, file.get());

  ++framesInFile_;
  lastFrames_.insert(place, displayIndex);
  // Trimming the front leaves offsets intact, since later frames are counted from the end.
  if (lastFrames_.size() > kMaxGopRefDist) lastFrames_.erase(lastFrames_.begin());
}

void FrameDump::GatherPlanes(const H265Frame& picture) {
  const int width = params_.width - params_.cropLeft - params_.cropRight;
  const int height = params_.height - params_.cropTop - params_.cropBottom;
  const size_t lumaBytes = static_cast<size_t>(width) * height;
  bytes_.resize(lumaBytes + lumaBytes / 2);

  uint8_t* out = bytes_.data();
  for (int y = 0; y < height; ++y) {
    out = std::copy_n(picture.Luma().Row(params_.cropTop + y) + params_.cropLeft, width, out);
  }
  for (int component = 0; component < 2; ++component) {
    for (int y = 0; y < height / 2; ++y) {
      // A U/V pair is as wide as two luma samples, so the left crop applies unhalved.
      const uint8_t* const row = picture.Chroma().Row(params_.cropTop / 2 + y) + params_.cropLeft;
      for (int x = component; x < width; x += 2) *out++ = row[x];
    }
  }
}

}  // namespace H265Enc
