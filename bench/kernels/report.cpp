/*
 * Turns the timings of a run into three printed tables: one row per case, geometric means per
 * family, and the forms that lose to the generic one. `PrintReport` drives the order and is the
 * only entry. Each timing's `speedUps` must have one value per vector set, in the order of the set
 * names, since the columns are matched by index alone.
 */
#include "bench/kernels/report.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace H265Enc::Bench {
namespace {

// Forms that compile to the same instructions differ by about this much from run to run.
constexpr double kNoise = 0.03;

using SpeedUps = std::vector<double>;

// Needs at least one row, and every row as long as the first. Speed-ups of 2 and 0.5 average to 1,
// where an arithmetic mean would claim 1.25.
SpeedUps GeometricMeans(const std::vector<SpeedUps>& rows) {
  SpeedUps means(rows.front().size(), 1.0);
  for (const SpeedUps& row : rows) {
    for (size_t set = 0; set < means.size(); ++set) means[set] *= std::pow(row[set], 1.0 / rows.size());
  }
  return means;
}

// The widths 44, 10 and 7 must match those in `PrintRow`, or the columns no longer line up.
void PrintHeading(const char* name, const char* figure, const std::vector<std::string>& sets) {
  std::printf("\n%-44s %10s", name, figure);
  for (const std::string& set : sets) std::printf(" %7s", set.c_str());
  std::printf("\n");
}

void PrintRow(const std::string& name, double figure, int decimals, const SpeedUps& speedUps) {
  std::printf("%-44s %10.*f", name.c_str(), decimals, figure);
  for (const double speedUp : speedUps) std::printf(" %7.2f", speedUp);
  std::printf("\n");
}

void PrintFamilies(const std::vector<std::string>& sets, const std::vector<Timing>& timings) {
  std::map<std::string, std::map<std::string, std::vector<SpeedUps>>> families;
  for (const Timing& timing : timings) {
    families[timing.timedCase->family][timing.timedCase->slot].push_back(timing.speedUps);
  }
  PrintHeading("Geometric mean speed-up", "slots", sets);
  std::vector<SpeedUps> allSlots;
  for (const auto& [family, slots] : families) {
    std::vector<SpeedUps> familySlots;
    // Variants collapse into one row first: a slot with variants at 2 and 8 enters its family
    // once, as 4.
    for (const auto& [slot, variants] : slots) familySlots.push_back(GeometricMeans(variants));
    PrintRow(family, familySlots.size(), 0, GeometricMeans(familySlots));
    // Collects slots, not family means, so a family with more slots weighs more in the last row.
    allSlots.insert(allSlots.end(), familySlots.begin(), familySlots.end());
  }
  PrintRow("all", allSlots.size(), 0, GeometricMeans(allSlots));
}

void PrintSlowForms(const std::vector<std::string>& sets, const std::vector<Timing>& timings) {
  std::printf("\nSlower than the generic form by more than %.0f%%:\n", 100 * kNoise);
  bool any = false;
  for (const Timing& timing : timings) {
    for (size_t set = 0; set < sets.size(); ++set) {
      // A speed-up of 0.98 passes as noise, while 0.95 is listed.
      if (timing.speedUps[set] >= 1 - kNoise) continue;
      std::printf("  %s in %s: %.2f\n", timing.timedCase->Name().c_str(), sets[set].c_str(), timing.speedUps[set]);
      any = true;
    }
  }
  if (!any) std::printf("  none\n");
}

}  // namespace

void PrintReport(const std::vector<std::string>& vectorSets, const std::vector<Timing>& timings) {
  // `GeometricMeans` reads the first row, so an empty list, as when the filter matches nothing,
  // must stop here.
  if (timings.empty()) return;
  PrintHeading("Speed-up", "generic ns", vectorSets);
  for (const Timing& timing : timings) {
    PrintRow(timing.timedCase->Name(), timing.genericNanoseconds, 1, timing.speedUps);
  }
  PrintFamilies(vectorSets, timings);
  PrintSlowForms(vectorSets, timings);
}

}  // namespace H265Enc::Bench
