/*
 * Reads video strictly forward, and turns each frame into padded NV12 planes. The constructor
 * tells Y4M from raw input by the first bytes, then checks the format whichever way it was
 * obtained. All input passes through ReadSome, which serves the bytes held in readAhead_ before it
 * asks the source; that is how AtEnd, the constructor and ReadAheadFrame can look at data and
 * still leave it for ReadFrame. ReadFrame consumes frame header, luma and chroma in stream order.
 */
#include "host/cli/video_reader.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <numeric>
#include <string_view>
#include <vector>

#include "host/cli/numbers.h"

namespace Host {
namespace {

constexpr std::string_view kSignature = "YUV4MPEG2 ";
constexpr std::string_view kFrameMarker = "FRAME";
constexpr size_t kMaxLineLength = 4096;
// Leaves space for rounding up: with an alignment of 16 the limit would be 65520, and a larger
// size would be padded to 65536, which no longer fits 16 bits.
constexpr uint32_t kMaxSize = UINT16_MAX + 1 - kFrameSizeAlignment;

// They differ in where the chroma samples are sited, which the encoder does not signal.
constexpr std::string_view kSupportedColourSpaces[] = {"420", "420jpeg", "420mpeg2", "420paldv"};

// A header field as it may be shown on a terminal.
std::string Printable(std::string_view field) {
  // The field comes from the input and may be as long as a header line, so it is cut, and control
  // characters cannot reach the terminal.
  constexpr size_t kMaxShown = 32;
  std::string text(field.substr(0, kMaxShown));
  std::ranges::replace_if(
      text, [](char c) { return c < ' ' || c > '~'; }, '?');
  return text;
}

// Skips the tag letter, so the field must not be empty. "F30000:1001" has to yield two numbers,
// "W1920" one.
std::vector<uint32_t> NumbersOf(std::string_view field, size_t count) {
  std::vector<uint32_t> numbers = ParseNumbers(field.substr(1), ':');
  if (numbers.size() != count) throw InputError("the Y4M header has a malformed field " + Printable(field));
  return numbers;
}

// In lowest terms. A zero on either side means that the ratio is unknown.
std::optional<Ratio> RatioOf(std::string_view field) {
  const std::vector<uint32_t> terms = NumbersOf(field, 2);
  if (terms[0] == 0 || terms[1] == 0) return std::nullopt;
  // Neither term is 0 here, so the divisor is at least 1; 50:2 becomes 25:1.
  const uint32_t divisor = std::gcd(terms[0], terms[1]);
  return Ratio{terms[0] / divisor, terms[1] / divisor};
}

// Other fields are comments and extensions.
void ApplyHeaderField(std::string_view field, VideoFormat& format) {
  switch (field.front()) {
    case 'W': format.width = NumbersOf(field, 1).front(); break;
    case 'H': format.height = NumbersOf(field, 1).front(); break;
    // An unknown rate keeps the one already set, by default 30:1, whereas an unknown aspect
    // becomes 0:0.
    case 'F': format.frameRate = RatioOf(field).value_or(format.frameRate); break;
    case 'A': format.sampleAspect = RatioOf(field).value_or(Ratio{}); break;
    case 'I':
      // "I?" leaves the scan type open and is read as progressive.
      if (field != "Ip" && field != "I?") {
        throw InputError("interlaced video (" + Printable(field) + ") is not supported");
      }
      break;
    case 'C':
      // The whole name has to match, so "420p10" is refused. A header without this field is read
      // as 8-bit 4:2:0.
      if (std::ranges::count(kSupportedColourSpaces, field.substr(1)) == 0) {
        throw InputError("the colour space " + Printable(field) + " is not supported, only 8-bit 4:2:0");
      }
      break;
  }
}

void CheckFormat(const VideoFormat& format) {
  const std::string size = "the size " + std::to_string(format.width) + "x" + std::to_string(format.height);
  // A Y4M header that lacks its width or height ends up here too, since both start at 0.
  if (format.width == 0 || format.height == 0) throw InputError(size + " is empty");
  if (format.width > kMaxSize || format.height > kMaxSize) throw InputError(size + " is too large");
  if (format.width % 2 != 0 || format.height % 2 != 0) throw InputError(size + " is odd; 4:2:0 needs even sizes");
  if (std::max(format.sampleAspect.numerator, format.sampleAspect.denominator) > UINT16_MAX) {
    throw InputError("the aspect ratio does not fit 16 bits");
  }
}

// Repeats the last `sampleBytes` of each row up to `paddedWidth`, and then the last row.
void Pad(uint8_t* plane, size_t pitch, size_t sampleBytes, size_t width, size_t paddedWidth, size_t rows,
         size_t paddedRows) {
  for (uint8_t* row = plane; row < plane + rows * pitch; row += pitch) {
    // Looking back by a whole sample carries the last one along: with 2 bytes, U is copied from U
    // and V from V.
    for (size_t x = width; x < paddedWidth; ++x) row[x] = row[x - sampleBytes];
  }
  // Runs after the rows are widened, so the corner is filled as well. There must be at least one
  // row to copy.
  for (size_t y = rows; y < paddedRows; ++y) std::memcpy(plane + y * pitch, plane + (rows - 1) * pitch, paddedWidth);
}

}  // namespace

VideoReader::VideoReader(std::streambuf& source, const std::optional<VideoFormat>& rawFormat)
    : source_(source), raw_(rawFormat), format_(rawFormat.value_or(VideoFormat{})) {
  std::string start(kSignature.size(), '\0');
  // Input shorter than the signature leaves a shorter string, which cannot match. Empty raw input
  // is accepted here and shows up in AtEnd.
  start.resize(ReadSome(start.data(), start.size()));
  if (raw_ && start == kSignature) throw InputError("this is Y4M, which has its own size; --size is for raw video");
  if (raw_) {
    // In raw input these bytes already belong to the first picture, so they go back to be read
    // again.
    KeepAhead(start);
  } else if (start == kSignature) {
    ReadStreamHeader();
  } else {
    throw InputError("this is not Y4M; raw video needs --size");
  }
  CheckFormat(format_);
}

uint64_t VideoReader::FramesIn(uint64_t bytes) const {
  // The 1 is the newline after the marker. The stream header and frame parameters are not allowed
  // for, which makes a Y4M count approximate.
  return bytes / (format_.FrameBytes() + (raw_ ? 0 : kFrameMarker.size() + 1));
}

bool VideoReader::AtEnd() {
  if (readAheadStart_ < readAhead_.size()) return false;
  char next;
  if (ReadSome(&next, 1) == 0) return true;
  // Finding the end takes a real read, so the byte is put back. Nothing else is held at this
  // point, so KeepAhead overwrites nothing.
  KeepAhead({&next, 1});
  return false;
}

// The bytes already ahead come first and stay ahead: a raw frame shorter than the signature leaves more than itself.
// The frame is read into a block that comes zeroed without a pass over it.
void VideoReader::ReadAheadFrame() {
  // The header is checked now and stored again with its newline, because ReadFrame will parse it a
  // second time.
  const std::string header = raw_ ? "" : ReadFrameHeader() + '\n';
  // A raw 2x2 frame has 6 bytes while 10 are held from the signature check; a block of 6 would
  // lose the other 4.
  AlignedBuffer<char> ahead(header.size() +
                            std::max<size_t>(format_.FrameBytes(), readAhead_.size() - readAheadStart_));
  std::ranges::copy(header, ahead.data());
  const size_t bytes = ahead.size() - header.size();
  // This read drains the old block, so replacing it below drops no input.
  if (ReadSome(ahead.data() + header.size(), bytes) != bytes) FailFrame("is truncated");
  readAhead_ = std::move(ahead);
  readAheadStart_ = 0;
}

void VideoReader::ReadFrame(const zvxSurfaceData& planes) {
  if (!raw_) ReadFrameHeader();
  ReadLuma(planes.y, planes.Pitch());
  ReadChroma(planes.uv, planes.Pitch());
  // Counted last, so that FailFrame, which adds 1, names the frame being read.
  ++framesRead_;
}

void VideoReader::ReadStreamHeader() {
  const std::optional<std::string> line = ReadLine();
  if (!line) throw InputError("the Y4M header is truncated");
  for (std::string_view rest = *line; !rest.empty();) {
    const std::string_view field = rest.substr(0, rest.find(' '));
    if (!field.empty()) ApplyHeaderField(field, format_);
    // The last field has no space after it, hence the limit. Doubled spaces give empty fields,
    // which the line above skips.
    rest.remove_prefix(std::min(field.size() + 1, rest.size()));
  }
}

std::string VideoReader::ReadFrameHeader() {
  const std::optional<std::string> line = ReadLine();
  if (!line) FailFrame("is truncated");
  // Parameters may follow the marker after a space, but a longer word such as "FRAMES" fails.
  if (line->substr(0, line->find(' ')) != kFrameMarker) FailFrame("lacks its FRAME marker");
  return *line;
}

// A large read goes from the file straight into the plane.
void VideoReader::ReadLuma(uint8_t* plane, size_t pitch) {
  const size_t width = format_.width, rows = format_.height;
  // With a wider pitch, rows are read one by one, because the input has no gaps between them.
  const size_t rowsAtOnce = pitch == width ? rows : 1;
  for (size_t y = 0; y < rows; y += rowsAtOnce) Read(plane + y * pitch, rowsAtOnce * width);
  Pad(plane, pitch, 1, width, format_.PaddedWidth(), rows, format_.PaddedHeight());
}

void VideoReader::ReadChroma(uint8_t* plane, size_t pitch) {
  const size_t pairs = format_.width / 2, rows = format_.height / 2;
  // Allocated once, as the format stays fixed after construction.
  if (chroma_.empty()) chroma_ = AlignedBuffer<uint8_t>(2 * pairs * rows);
  Read(chroma_.data(), chroma_.size());
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* const u = chroma_.data() + y * pairs;
    // The V plane follows the whole U plane: at 4x4, U takes bytes 0 to 3 and V starts at 4.
    const uint8_t* const v = u + pairs * rows;
    uint8_t* const row = plane + y * pitch;
    for (size_t x = 0; x < pairs; ++x) {
      row[2 * x] = u[x];
      row[2 * x + 1] = v[x];
    }
  }
  // Two bytes for each pair make a chroma row as wide in bytes as the luma row; only the height is
  // halved.
  Pad(plane, pitch, 2, format_.width, format_.PaddedWidth(), rows, format_.PaddedHeight() / 2);
}

// Fewer bytes come only at the end of the input.
size_t VideoReader::ReadSome(char* bytes, size_t count) try {
  const size_t ahead = std::min(count, readAhead_.size() - readAheadStart_);
  std::copy_n(readAhead_.data() + readAheadStart_, ahead, bytes);
  readAheadStart_ += ahead;
  if (readAheadStart_ == readAhead_.size()) {
    // Frees the used block and restores the empty state that AtEnd tests for.
    readAhead_ = {};
    readAheadStart_ = 0;
  }
  return ahead + static_cast<size_t>(source_.sgetn(bytes + ahead, static_cast<std::streamsize>(count - ahead)));
} catch (const std::ios_base::failure& failure) {
  throw InputError("cannot be read: " + failure.code().message());
}

void VideoReader::KeepAhead(std::string_view bytes) {
  readAhead_ = AlignedBuffer<char>(bytes.size());
  std::ranges::copy(bytes, readAhead_.data());
  readAheadStart_ = 0;
}

void VideoReader::Read(uint8_t* bytes, size_t count) {
  if (ReadSome(reinterpret_cast<char*>(bytes), count) != count) FailFrame("is truncated");
}

// Nothing when the input ends first.
std::optional<std::string> VideoReader::ReadLine() {
  std::string line;
  // Goes byte by byte, because anything read beyond the newline would be picture data.
  for (char next; ReadSome(&next, 1) == 1; line += next) {
    if (next == '\n') return line;
    // Bounds the memory that input without newlines can take. Exactly 4096 characters still pass,
    // since the newline is tested first.
    if (line.size() == kMaxLineLength) throw InputError("a Y4M header line is too long");
  }
  return std::nullopt;
}

void VideoReader::FailFrame(const std::string& fault) const {
  throw InputError("frame " + std::to_string(framesRead_ + 1) + " " + fault);
}

}  // namespace Host
