// kernel_bench: times every slot that the encoder calls in every set that this processor runs. It takes Google
// Benchmark's options; the benchmarks are named FAMILY/SLOT[/VARIANT]/SET, so `--benchmark_filter=^intra` picks a
// family. `kernel_bench --list` prints, from the registries, the form that each set installs in each slot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// A timed case and the registry row of its slot.
struct SlotCase {
  const Case* timedCase;
  const SlotForms* slot;
};

// The cases in the order of the registries. A case of no slot is left out, and said so.
std::vector<SlotCase> CasesBySlot() {
  std::vector<SlotCase> found;
  for (const KernelFamily& family : kKernelFamilies) {
    for (const SlotForms& slot : family.slots) {
      for (const Case& timedCase : RegisteredCases().All()) {
        if (timedCase.family == family.name && timedCase.slot == slot.name) found.push_back({&timedCase, &slot});
      }
    }
  }
  for (const Case& timedCase : RegisteredCases().All()) {
    if (std::ranges::none_of(found, [&](const SlotCase& c) { return c.timedCase == &timedCase; })) {
      std::fprintf(stderr, "%s/%s is no slot of the registry\n", timedCase.family.c_str(), timedCase.slot.c_str());
    }
  }
  return found;
}

// A form that several sets share is timed once, in the first of them.
const Set& FirstSetWithForm(const SlotCase& slotCase, size_t set, const std::vector<Set>& sets) {
  const KernelSet* forms = slotCase.slot->forms;
  size_t first = 0;
  while (forms[first] != forms[set]) ++first;
  return sets[first];
}

std::string BenchmarkName(const Case& timedCase, const Set& set) {
  return timedCase.family + "/" + timedCase.Name() + "/" + set.name;
}

void Register(const SlotCase& slotCase, const std::vector<Set>& sets) {
  for (size_t set = 0; set < sets.size(); ++set) {
    if (&FirstSetWithForm(slotCase, set, sets) != &sets[set]) continue;
    benchmark::RegisterBenchmark(
        BenchmarkName(*slotCase.timedCase, sets[set]).c_str(),
        [&table = sets[set].table, &slotCase](benchmark::State& state) { slotCase.timedCase->run(table, state); });
  }
}

// Nothing when the filter left out one of the case's forms.
std::optional<Timing> TimingOf(const SlotCase& slotCase, const std::vector<Set>& sets, const BestTimes& times) {
  Timing timing{slotCase.timedCase, 0, {}};
  for (size_t set = 0; set < sets.size(); ++set) {
    const Set& timed = FirstSetWithForm(slotCase, set, sets);
    const auto nanoseconds = times.Nanoseconds(BenchmarkName(*slotCase.timedCase, timed));
    if (!nanoseconds) return std::nullopt;
    if (set == 0) {
      timing.genericNanoseconds = *nanoseconds;
    } else {
      timing.speedUps.push_back(timing.genericNanoseconds / *nanoseconds);
    }
  }
  return timing;
}

// One line for each slot and set, whether or not this processor runs the set.
void ListForms() {
  std::printf("%-24s %-8s %-30s %-11s %s\n", "slot", "set", "form", "family", "template");
  for (const KernelFamily& family : kKernelFamilies) {
    for (const SlotForms& slot : family.slots) {
      for (int set = 0; set < kKernelSetCount; ++set) {
        std::printf("%-24s %-8s %-30s %-11s %s\n", slot.name, NameOf(KernelSet(set)).c_str(),
                    FormName(slot, KernelSet(set)).c_str(), family.name, slot.source);
      }
    }
  }
}

void TimeAndReport() {
  const std::vector<Set> sets = RunnableSets();
  const std::vector<SlotCase> cases = CasesBySlot();
  for (const SlotCase& slotCase : cases) Register(slotCase, sets);
  BestTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);

  std::vector<std::string> vectorSets;
  for (size_t i = 1; i < sets.size(); ++i) vectorSets.push_back(sets[i].name);
  std::vector<Timing> timings;
  for (const SlotCase& slotCase : cases) {
    if (const auto timing = TimingOf(slotCase, sets, times)) timings.push_back(*timing);
  }
  PrintReport(vectorSets, timings);
}

}  // namespace
}  // namespace H265Enc::Bench

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    H265Enc::Bench::ListForms();
    return 0;
  }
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
