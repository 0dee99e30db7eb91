// write_streams FOLDER [KERNEL_SET]: codes the portable cases on this target, for judge_streams. With the name of a
// kernel set it fails on a processor that gets another.

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tests/support/encoded_stream.h"
#include "tests/support/fault.h"
#include "tests/support/kernel_sets.h"
#include "tests/targets/cases.h"

namespace {

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  Require(out.flush().good(), "cannot write ", file);
}

}  // namespace

int main(int argc, char** argv) try {
  Require(argc > 1, "usage: write_streams FOLDER [KERNEL_SET]");
  const std::string kernelSet = NameOf(H265Enc::HostKernelSet());
  Require(argc == 2 || argv[2] == kernelSet, "this processor gets the kernel set ", kernelSet);
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < std::size(kPortableCases); ++i) {
    const EncodedStream stream = Encode(StreamCase(kPortableCases[i]));
    Require(stream.Accepted() && stream.failure == ZVX_OK, kPortableCases[i], ": Init answers ", stream.initStatus,
            ", coding ", stream.failure);
    WriteBytes(StreamFile(folder, i), stream.bytes);
    WriteBytes(DumpFile(folder, i), stream.dump);
  }
  return EXIT_SUCCESS;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return EXIT_FAILURE;
}
