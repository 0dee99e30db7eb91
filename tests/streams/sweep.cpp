// stream_sweep: holds the encoder to its promise over seeded random settings. The cases run in worker processes, so
// that a crash, a hang or a sanitiser's finding is reported with its case and the sweep goes on.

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
#include <optional>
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
  streamCase.hostThreads = streamCase.config.asyncDepth = options.ThreadCount = 1;
  return Encode(streamCase).bytes != stream.bytes;
}

// False after printing a fault.
bool RunCase(const std::string& text, Totals& totals) {
  const StreamCase streamCase(text);
  const EncodedStream stream = Encode(streamCase);
  if (stream.initStatus == ZVX_E_INVALID_CONFIG || stream.initStatus == ZVX_E_UNSUPPORTED) {
    ++totals.refused;
    return true;
  }
  ++totals.accepted;
  totals.frames += stream.packets.size();
  totals.hash += Fnv1a(stream.bytes);
  std::string fault = FindFault(streamCase, stream);
  if (fault.empty() && DependsOnThreads(streamCase, stream)) fault = "one thread gives other bytes";
  if (!fault.empty()) std::printf("%s\n", fault.c_str());
  return fault.empty();
}

// For the life of the program, and shared with the processes that it starts.
template <class T>
T& MakeShared() {
  void* const memory = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return *new (memory) T{};
}

class Sweep {
 public:
  Sweep(Totals& totals, uint32_t first, uint32_t count) : totals_(totals), end_(uint64_t{first} + count) {
    nextSeed_ = first;
  }

  // Answers the number of failures.
  int Run(uint32_t jobs) {
    while (workers_.size() < jobs) StartWorker(MakeShared<RunningSeed>());
    int failures = 0;
    while (!workers_.empty()) {
      int status = 0;
      RunningSeed& seed = *workers_.extract(wait(&status)).mapped();
      if (status == 0) continue;
      ++failures;
      PrintFailure(status, seed);
      StartWorker(seed);
    }
    return failures;
  }

 private:
  using RunningSeed = std::optional<uint32_t>;

  static void PrintFailure(int status, RunningSeed seed) {
    if (WIFSIGNALED(status)) std::printf("%s\n", WTERMSIG(status) == SIGALRM ? "hangs" : strsignal(WTERMSIG(status)));
    if (seed) {
      std::printf("  seed %u: stream_sweep --case '%s'\n", *seed, RandomCase(*seed).c_str());
    } else {
      std::printf("  a worker failed after its last case, as it does with a leak\n");
    }
  }

  void StartWorker(RunningSeed& seed) {
    std::fflush(stdout);
    const pid_t worker = fork();
    if (worker < 0) throw std::runtime_error("cannot start a process");
    if (worker == 0) std::exit(Work(seed));
    workers_[worker] = &seed;
  }

  // Until the seeds run out or a case fails.
  int Work(RunningSeed& seed) {
    // Saves loading it anew for each case.
    const Kelp::Library plugin = Kelp::Library::Load(Host::LibraryBesideProgram());
    for (uint64_t next = nextSeed_++; next < end_; next = nextSeed_++) {
      seed = static_cast<uint32_t>(next);
      alarm(kSecondsUntilHung);
      if (!RunCase(RandomCase(*seed), totals_)) return EXIT_FAILURE;
    }
    seed.reset();
    return EXIT_SUCCESS;
  }

  Totals& totals_;
  const uint64_t end_;
  std::atomic<uint64_t>& nextSeed_ = MakeShared<std::atomic<uint64_t>>();
  std::map<pid_t, RunningSeed*> workers_;
};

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
  Totals& totals = MakeShared<Totals>();
  if (arguments[0] == "--case") return Report(totals, RunCase(arguments.at(1), totals) ? 0 : 1);
  const uint32_t jobs = arguments.size() > 2 ? std::max(number(2), 1u) : 1;
  return Report(totals, Sweep(totals, number(0), number(1)).Run(jobs));
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n%s", error.what(), kUsage);
  return EXIT_FAILURE;
}
