#include "tests/support/stream_faults.h"

#include <algorithm>

#include "tests/support/decoder.h"
#include "tests/support/fault.h"

std::string FindFault(const StreamCase& streamCase, const EncodedStream& stream) try {
  Require(stream.Accepted(), "Init answers ", stream.initStatus);
  Require(stream.failure == ZVX_OK, "status ", stream.failure, " after ", stream.packets.size(), " frames");
  Require(std::ssize(stream.packets) == streamCase.frames, stream.packets.size(), " frames came out");
  const auto coded = std::ranges::count_if(stream.packets, [](const auto& packet) { return !packet.bytes.empty(); });
  const int decoded = CheckAgainstDecoder(stream.bytes, stream.dump);
  Require(decoded == coded, coded, " frames were coded and ", decoded, " decoded");
  return "";
} catch (const Fault& fault) {
  return fault.what();
}

std::string FindFault(std::string_view caseText) {
  const StreamCase streamCase(caseText);
  return FindFault(streamCase, Encode(streamCase));
}
