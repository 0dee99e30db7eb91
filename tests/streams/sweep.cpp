// stream_sweep: holds the encoder to its promise over seeded random settings. Each case runs in a process of its own,
// so that a crash, a hang or a sanitiser's finding is reported with its case and the sweep goes on.

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "tests/streams/random_case.h"
#include "tests/support/stream_faults.h"

namespace {

constexpr const char* kUsage =
    "usage: stream_sweep FIRST COUNT [JOBS]   runs the cases of COUNT seeds, and prints a hash of all their streams\n"
    "       stream_sweep --list FIRST COUNT   prints those cases\n"
    "       stream_sweep --case TEXT          runs one case\n";
constexpr unsigned kSecondsUntilHung = 120;

// In memory that all processes share.
struct Totals {
  std::atomic<uint32_t> accepted;
  std::atomic<uint32_t> refused;
  std::atomic<uint64_t> frames;
  std::atomic<uint64_t> hash;  // a sum, so that the order of the cases does not matter
};

uint64_t Fnv1a(const Bytes& bytes) {
  uint64_t hash = 0xCBF29CE484222325;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3;
  return hash;
}

// Wavefronts, which are on by default with several threads, promise the bytes that one thread gives.
bool DependsOnThreads(StreamCase streamCase, const EncodedStream& stream) {
  zvxExtHevcEncOptions& options = streamCase.options;
  if (options.ThreadCount <= 1 || streamCase.hostThreads == 1 || options.Wpp == kOptionOff) return false;
  options.Wpp = kOptionOn;
  streamCase.hostThreads = options.ThreadCount = 1;
  return Encode(streamCase).bytes != stream.bytes;
}

// Answers an exit status.
int RunCase(const std::string& text, Totals& totals) {
  const StreamCase streamCase(text);
  const EncodedStream stream = Encode(streamCase);
  if (stream.initStatus == ZVX_E_INVALID_CONFIG || stream.initStatus == ZVX_E_UNSUPPORTED) {
    ++totals.refused;
    return EXIT_SUCCESS;
  }
  ++totals.accepted;
  totals.frames += stream.packets.size();
  totals.hash += Fnv1a(stream.bytes);
  std::string fault = FindFault(streamCase, stream);
  if (fault.empty() && DependsOnThreads(streamCase, stream)) fault = "one thread gives other bytes";
  if (fault.empty()) return EXIT_SUCCESS;
  std::printf("%s\n", fault.c_str());
  return EXIT_FAILURE;
}

class Sweep {
 public:
  Sweep(Totals& totals, size_t jobs) : totals_(totals), jobs_(jobs) {}

  // Answers the number of failures.
  int Run(uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (seeds_.size() >= jobs_) AwaitCase();
      Start(first + i);
    }
    while (!seeds_.empty()) AwaitCase();
    return failures_;
  }

 private:
  void Start(uint32_t seed) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start a process");
    if (child == 0) {
      alarm(kSecondsUntilHung);
      std::exit(RunCase(RandomCase(seed), totals_));
    }
    seeds_[child] = seed;
  }

  void AwaitCase() {
    int status = 0;
    const uint32_t seed = seeds_.extract(wait(&status)).mapped();
    if (status == 0) return;
    ++failures_;
    if (WIFSIGNALED(status)) std::printf("%s\n", WTERMSIG(status) == SIGALRM ? "hangs" : strsignal(WTERMSIG(status)));
    std::printf("  seed %u: stream_sweep --case '%s'\n", seed, RandomCase(seed).c_str());
  }

  Totals& totals_;
  const size_t jobs_;
  std::map<pid_t, uint32_t> seeds_;  // of the running cases
  int failures_ = 0;
};

Totals& MakeSharedTotals() {
  void* const memory = mmap(nullptr, sizeof(Totals), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return *new (memory) Totals{};
}

int Report(const Totals& totals, int failures) {
  std::printf("%u accepted (%" PRIu64 " frames), %u refused, %d failed; hash %016" PRIx64 "\n", totals.accepted.load(),
              totals.frames.load(), totals.refused.load(), failures, totals.hash.load());
  return failures == 0 && totals.accepted > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) try {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto number = [&](size_t index) { return static_cast<uint32_t>(std::stoul(arguments.at(index))); };
  if (arguments.at(0) == "--list") {
    for (uint32_t i = 0; i < number(2); ++i) std::printf("%s\n", RandomCase(number(1) + i).c_str());
    return EXIT_SUCCESS;
  }
  Totals& totals = MakeSharedTotals();
  if (arguments[0] == "--case") return Report(totals, RunCase(arguments.at(1), totals) != EXIT_SUCCESS);
  const size_t jobs = arguments.size() > 2 ? std::max(number(2), 1u) : 1;
  return Report(totals, Sweep(totals, jobs).Run(number(0), number(1)));
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n%s", error.what(), kUsage);
  return EXIT_FAILURE;
}
