/*
 * Checks a finished encoding and reports the first broken rule as text. Check first makes sure
 * that Init accepted the case, that nothing failed and that the number of packets is right,
 * because the later steps build on that. It then goes through rate control, time stamps, headers
 * and buffer order, and finally compares with a decoder. The steps throw a Fault through Require,
 * and FindFault turns it into the returned message.
 */
#include "tests/support/stream_faults.h"

#include <algorithm>
#include <optional>
#include <set>

#include "tests/support/bucket_replay.h"
#include "tests/support/decoder.h"
#include "tests/support/fault.h"
#include "tests/support/header_reader.h"

namespace {

using Packets = std::vector<Host::Packet>;

void CheckSequence(const SequenceHeader& sps, const zvxCodecConfig& codec) {
  // The least that any level allows (H.265 A.4.2).
  constexpr int kPictureBuffers = 6;
  const zvxFrameFormat& format = codec.format;
  Require(sps.limits.capacity <= kPictureBuffers, "the SPS asks for ", sps.limits.capacity, " picture buffers");
  // A codec level of 41 has to appear as 123, whatever the tier flag says, since it is masked out
  // before the multiplication.
  Require(sps.levelIdc == 3 * (codec.level & ~kLevelHighTier), "the SPS has level ", sps.levelIdc);
  // A crop size of 0 stands for the rest of the frame: width 80 with cropX 4 has to give 76.
  Require(sps.croppedWidth == (format.cropWidth ? format.cropWidth : format.width - format.cropX) &&
              sps.croppedHeight == (format.cropHeight ? format.cropHeight : format.height - format.cropY),
          "the SPS crops to ", sps.croppedWidth, "x", sps.croppedHeight);
}

void CheckSlices(const std::vector<SliceHeader>& slices, const HeaderReader& headers, const zvxCodecConfig& codec) {
  const SequenceHeader& sps = headers.Sequence();
  Require(slices.size() == codec.sliceCount && slices[0].firstCtu == 0, "a picture has ", slices.size(), " slices");
  for (size_t i = 0; i < slices.size(); ++i) {
    // A slice ends where the next one starts, and the last at the end of the picture. As the first
    // starts at 0, the test below also proves that the slices ascend and leave no gap.
    const int first = slices[i].firstCtu, end = i + 1 < slices.size() ? slices[i + 1].firstCtu : sps.ctuCount;
    Require(first < end, "the slice at CTU ", first, " is empty");
    Require(slices[i].picture == slices[0].picture && slices[i].leading == slices[0].leading,
            "the slices of a picture disagree");
    // With 5 columns, a slice from CTU 7 starts in column 2. Ending before CTU 10 it gives 2 + 3 =
    // 5 and passes; one CTU more gives 6 and fails. A slice that starts a row may span several.
    const int column = first % sps.ctuColumns;
    Require(!headers.PictureSet().wavefronts || column == 0 || column + end - first <= sps.ctuColumns,
            "the wavefront slice at CTU ", first, " starts inside a row and leaves it");
  }
}

// The pictures have to leave the buffer in the order of their time stamps.
void CheckHeaders(const Packets& coded, const zvxCodecConfig& codec) {
  HeaderReader headers;
  std::optional<PictureBufferModel> buffer;
  for (const Host::Packet& packet : coded) {
    const std::vector<SliceHeader> slices = headers.ReadAccessUnit(packet.bytes);
    CheckSequence(headers.Sequence(), codec);
    CheckSlices(slices, headers, codec);
    // The limits come from the sequence header, so the buffer can't exist before the first packet
    // is read. It keeps those first limits for the whole stream.
    if (!buffer) buffer.emplace(headers.Sequence().limits);
    const int poc = buffer->Decode(slices[0].picture, static_cast<int64_t>(packet.timeStamp));
    Require(slices[0].leading == (poc < 0), "POC ", poc, " has the wrong NAL unit type");
    Require(slices[0].picture.idr == ((packet.frameType & kFrameTypeIdr) != 0), "POC ", poc,
            " has the wrong frame type");
  }
  // The last pictures still wait for output, and their order is tested only now.
  if (buffer) buffer->Flush();
}

void CheckTimeStamps(const Packets& coded, const zvxFrameFormat& format, int frames) {
  // The submitted stamps are rounded down, and the decode times follow from them.
  constexpr int kRounding = 1;
  std::set<uint64_t> submitted;
  for (int frame = 0; frame < frames; ++frame) submitted.insert(TimeStampOf(format, frame));
  int64_t lastDecodeTime = INT64_MIN;
  for (const Host::Packet& packet : coded) {
    // Erasing makes a stamp count once, so a repeated one fails just like an unknown one. Stamps
    // of dropped frames stay in the set.
    Require(submitted.erase(packet.timeStamp) == 1, "time stamp ", packet.timeStamp, " is not a submitted frame's");
    // Decode times have to rise strictly, and may pass the frame's own stamp by 1 at most: stamp
    // 3000 allows up to 3001.
    Require(packet.decodeTimeStamp > lastDecodeTime &&
                packet.decodeTimeStamp <= static_cast<int64_t>(packet.timeStamp) + kRounding,
            "time stamp ", packet.timeStamp, " comes with decode time ", packet.decodeTimeStamp);
    lastDecodeTime = packet.decodeTimeStamp;
  }
}

void Check(const StreamCase& streamCase, const EncodedStream& stream) {
  Require(stream.Accepted(), "Init answers ", stream.initStatus);
  Require(stream.failure == ZVX_OK, "status ", stream.failure, " after ", stream.packets.size(), " frames");
  Require(std::ssize(stream.packets) == streamCase.frames, stream.packets.size(), " frames came out");

  Packets coded = stream.packets;
  // A dropped frame shows as a packet without bytes. The bucket replays below still get the full
  // list, while the stamp, header and decoder checks work on the coded frames.
  const size_t dropped = std::erase_if(coded, [](const Host::Packet& packet) { return packet.bytes.empty(); });
  if (stream.codec.rateControlMethod == kRateControlConstantQp) {
    Require(dropped == 0, dropped, " frames were dropped without rate control");
  } else {
    ReplayBucket(stream.codec, stream.packets);
    ReplayLevelBucket(stream.codec, stream.packets);
  }
  CheckTimeStamps(coded, stream.codec.format, streamCase.frames);
  CheckHeaders(coded, stream.codec);
  const int decoded = CheckAgainstDecoder(stream.bytes, stream.dump);
  Require(decoded == std::ssize(coded), coded.size(), " frames were coded and ", decoded, " decoded");
}

}  // namespace

std::string FindFault(const StreamCase& streamCase, const EncodedStream& stream) try {
  Check(streamCase, stream);
  return "";
} catch (const Fault& fault) {
  return fault.what();
}

std::string FindFault(std::string_view caseText) {
  // This runs outside the other overload's try block, so a malformed text reaches the caller as
  // std::invalid_argument and not as a returned message.
  const StreamCase streamCase(caseText);
  return FindFault(streamCase, Encode(streamCase));
}
