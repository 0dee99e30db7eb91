// kernel_bench: times every slot that the encoder calls in every set that this processor runs. It takes Google
// Benchmark's options; the benchmarks are named FAMILY/SLOT[/VARIANT]/SET, so `--benchmark_filter=^intra` picks a
// family.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/kernels/cases.h"
#include "bench/kernels/report.h"
#include "tests/support/kernel_sets.h"

namespace H265Enc::Bench {
namespace {

struct Set {
  std::string name;
  KernelTable table;
};

// The generic set comes first.
std::vector<Set> RunnableSets() {
  std::vector<Set> sets;
  for (const KernelSet set : RunnableKernelSets()) sets.push_back({NameOf(set), MakeKernelTable(set)});
  return sets;
}

// Keeps each benchmark's best repetition, since other work on the machine only ever adds time.
class BestTimes : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetErrorStream(), context);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      double& best = nanoseconds_.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime()).first->second;
      best = std::min(best, run.GetAdjustedCPUTime());
    }
  }

  std::optional<double> Nanoseconds(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

// A form that several sets share is timed once, in the first of them.
const Set& FirstSetWithForm(const Case& timedCase, const Set& set, const std::vector<Set>& sets) {
  return *std::ranges::find(sets, timedCase.form(set.table), [&](const Set& s) { return timedCase.form(s.table); });
}

std::string BenchmarkName(const Case& timedCase, const Set& set) {
  return timedCase.family + "/" + timedCase.Name() + "/" + set.name;
}

void Register(const Case& timedCase, const std::vector<Set>& sets) {
  for (const Set& set : sets) {
    if (&FirstSetWithForm(timedCase, set, sets) != &set) continue;
    benchmark::RegisterBenchmark(BenchmarkName(timedCase, set).c_str(),
                                 [&](benchmark::State& state) { timedCase.run(set.table, state); });
  }
}

// Nothing when the filter left out one of the case's forms.
std::optional<Timing> TimingOf(const Case& timedCase, const std::vector<Set>& sets, const BestTimes& times) {
  Timing timing{&timedCase, 0, {}};
  for (const Set& set : sets) {
    const auto nanoseconds = times.Nanoseconds(BenchmarkName(timedCase, FirstSetWithForm(timedCase, set, sets)));
    if (!nanoseconds) return std::nullopt;
    if (&set == &sets.front()) {
      timing.genericNanoseconds = *nanoseconds;
    } else {
      timing.speedUps.push_back(timing.genericNanoseconds / *nanoseconds);
    }
  }
  return timing;
}

void TimeAndReport() {
  const std::vector<Set> sets = RunnableSets();
  for (const Case& timedCase : RegisteredCases().All()) Register(timedCase, sets);
  BestTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);

  std::vector<std::string> vectorSets;
  for (size_t i = 1; i < sets.size(); ++i) vectorSets.push_back(sets[i].name);
  std::vector<Timing> timings;
  for (const Case& timedCase : RegisteredCases().All()) {
    if (const auto timing = TimingOf(timedCase, sets, times)) timings.push_back(*timing);
  }
  PrintReport(vectorSets, timings);
}

}  // namespace
}  // namespace H265Enc::Bench

int main(int argc, char** argv) {
  // Many short repetitions in random order withstand a busy machine best. The caller's options come later and win.
  std::string defaults[] = {"--benchmark_min_time=0.001", "--benchmark_repetitions=15",
                            "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> arguments{argv[0]};
  for (std::string& option : defaults) arguments.push_back(option.data());
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  H265Enc::Bench::TimeAndReport();
  benchmark::Shutdown();
}
