#include "host/cli/command.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ranges>

#include "host/cli/arguments.h"
#include "host/cli/files.h"
#include "host/cli/plugin_settings.h"
#include "host/cli/progress.h"
#include "host/cli/refusal.h"
#include "host/encoder.h"

namespace Host {
namespace {

void Say(const Console& console, const std::string& sentence) { console.log << "zvxenc: " << sentence << std::endl; }

// Faults of the input that show before any file is written are refusals.
template <typename Read>
auto RefuseFaults(const InputFile& input, Read read) try {
  return read();
} catch (const InputError& error) {
  throw Refusal(input.Name() + ": " + error.what());
}

VideoReader OpenVideo(InputFile& input, const Arguments& arguments) {
  VideoReader reader(input.Bytes(), arguments.rawFormat);
  if (reader.AtEnd()) throw InputError("there are no frames");
  return reader;
}

std::optional<uint64_t> ExpectedFrames(const InputFile& input, const VideoReader& reader, uint64_t limit) {
  if (input.Size()) return std::min(reader.FramesIn(*input.Size()), limit);
  return limit != Arguments().frameLimit ? std::optional(limit) : std::nullopt;
}

// The part of a run that writes files. Everything that can be refused comes before it. No file is emptied unless both
// can be written, nor before the first frame is coded.
class Transfer {
 public:
  Transfer(const Arguments& arguments, const Console& console, const InputFile& input, VideoReader& reader,
           Encoder& encoder)
      : reader_(reader),
        encoder_(encoder),
        frameLimit_(arguments.frameLimit),
        recon_(arguments.recon, reader.Format().FrameBytes()),
        output_(arguments.output, *console.out.rdbuf()),
        progress_(console.log, console.logIsTerminal, reader.Format().frameRate,
                  ExpectedFrames(input, reader, frameLimit_)) {}

  // Input that breaks off is thrown as InputError, once its whole frames are in the stream. False when the encoder
  // dropped frames.
  bool Run() {
    try {
      for (uint64_t index = 0; index < frameLimit_ && !reader_.AtEnd(); ++index) EncodeFrame(index);
    } catch (const InputError&) {
      Finish();
      throw;
    }
    Finish();
    if (progress_.Frames() == 0) throw std::runtime_error("no frame fits the buffer; raise the rate or --buffer");
    return unwritten_.empty();
  }

 private:
  // The frame is read straight into a surface, while the scheduler's threads code those before it.
  void EncodeFrame(uint64_t index) {
    const Ratio rate = reader_.Format().frameRate;
    const double seconds = static_cast<double>(index) * rate.denominator / rate.numerator;
    const uint64_t timeStamp = std::llround(seconds * kTimeStampRate);
    Deliver(encoder_.Encode(timeStamp, [&](const zvxSurfaceData& planes) {
      reader_.ReadFrame(planes);
      unwritten_.emplace(timeStamp, index);
    }));
  }

  // Once the drain is complete, the frames that were taken and not written are those that were dropped.
  void Finish() {
    Deliver(encoder_.Drain());
    std::vector<uint64_t> dropped;
    for (const uint64_t index : std::views::values(unwritten_)) dropped.push_back(index + 1);
    progress_.TellDropped(dropped);
    output_.Close();
  }

  // The frames that were finished before a failure are still written. A frame that does not fit the buffer is dropped,
  // and the stream goes on without it.
  void Deliver(zvxStatusCode status) {
    for (const Packet& packet : encoder_.TakePackets()) {
      if (packet.bytes.empty()) continue;
      output_.Write(packet.bytes);
      progress_.CountFrame(packet.bytes.size());
      unwritten_.erase(packet.timeStamp);
    }
    recon_.CheckHolds(progress_.Frames());
    ThrowOnFailure(status, "encode a frame");
  }

  VideoReader& reader_;
  Encoder& encoder_;
  const uint64_t frameLimit_;
  ReconFile recon_;
  OutputFile output_;
  Progress progress_;
  std::map<uint64_t, uint64_t> unwritten_;  // the index of each frame that was taken, by its time stamp
};

void CheckStandardStreams(const Arguments& arguments, const Console& console) {
  if (arguments.input == kStandardStream && !console.in) throw Refusal("standard input is closed");
  if (arguments.output == kStandardStream && !console.out) throw Refusal("standard output is closed");
}

ExitStatus EncodeFile(const Arguments& arguments, const Console& console) {
  CheckStandardStreams(arguments, console);
  InputFile input(arguments.input, *console.in.rdbuf());
  CheckFilesDiffer(arguments);
  VideoReader reader = RefuseFaults(input, [&] { return OpenVideo(input, arguments); });

  Session session;
  Encoder encoder(session);
  const std::vector<std::string> corrections = StartEncoder(encoder, arguments, reader.Format());
  // Once the encoder has accepted the size. No file is touched for an input without a whole frame.
  RefuseFaults(input, [&] { reader.ReadAheadFrame(); });
  for (const std::string& correction : corrections) Say(console, correction);
  try {
    return Transfer(arguments, console, input, reader, encoder).Run() ? kExitSuccess : kExitFramesDropped;
  } catch (const InputError& error) {
    throw std::runtime_error(input.Name() + ": " + error.what());
  }
}

}  // namespace

ExitStatus RunCommand(const std::vector<std::string>& words, const Console& console) try {
  const std::optional<Arguments> arguments = ParseArguments(words, console.out);
  const ExitStatus status = arguments ? EncodeFile(*arguments, console) : kExitSuccess;
  // It holds the help or the stream, if anything.
  const bool usedOutput = !arguments || arguments->output == kStandardStream;
  if (usedOutput && !console.out.flush()) throw std::runtime_error("cannot write standard output");
  return status;
} catch (const Refusal& refusal) {
  Say(console, refusal.what());
  return kExitRefused;
} catch (const std::bad_alloc&) {
  Say(console, "not enough memory");
  return kExitFailure;
} catch (const std::exception& failure) {
  Say(console, failure.what());
  return kExitFailure;
}

}  // namespace Host
