// judge_streams FOLDER: what write_streams left there has to decode to its dump, and be the bytes of this machine.

#include <cstdlib>
#include <iostream>

#include "tests/support/decoder.h"
#include "tests/support/encoded_stream.h"
#include "tests/support/fault.h"
#include "tests/targets/cases.h"

namespace {

// A Fault thrown in the body fails this case alone: it is printed after the case and becomes
// false.
bool Judge(const std::filesystem::path& folder, size_t index) try {
  const StreamCase streamCase(kPortableCases[index]);
  // Files are found by index, so write_streams must have run with the same kPortableCases in the
  // same order.
  const Bytes bytes = ReadBytes(StreamFile(folder, index));
  const int frames = CheckAgainstDecoder(bytes, ReadBytes(DumpFile(folder, index)));
  Require(frames == streamCase.frames, "the stream has ", frames, " frames");
  // Codes the case again on this machine; a stream that matches its dump can still fail here.
  Require(bytes == Encode(streamCase).bytes, "the bytes differ from the native ones");
  return true;
} catch (const Fault& fault) {
  std::cerr << kPortableCases[index] << ": " << fault.what() << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: judge_streams FOLDER\n";
    return EXIT_FAILURE;
  }
  bool sound = true;
  // &= does not short-circuit, so later cases are still judged after one fails.
  for (size_t i = 0; i < std::size(kPortableCases); ++i) sound &= Judge(argv[1], i);
  return sound ? EXIT_SUCCESS : EXIT_FAILURE;
}
