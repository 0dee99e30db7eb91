#include "h265/src/params/presets.h"

#include <algorithm>

namespace H265Enc {
namespace {

constexpr int kBalancedUsage = 4;
constexpr uint16_t kAllIntraModes = 35;

// What the rows of the option table have no column for.
struct UsageDefaults {
  uint16_t gopRefDistance;
  uint16_t refFrameCount;
  std::array<uint16_t, kIntraBlockSizeCount> intraStage2 = {4, 4, 2, 2, 2};
  std::array<uint16_t, kIntraBlockSizeCount> intraStage3 = {2, 2, 1, 1, 1};
};

constexpr UsageDefaults kUsageDefaults[kMaxTargetUsage + 1] = {
    {8, 2},
    {8, 4, {8, 8, 4, 4, 4}, {4, 4, 2, 2, 2}},
    {8, 3, {6, 6, 3, 3, 3}, {3, 3, 2, 2, 2}},
    {4, 2},
    {4, 2},
    {4, 2},
    {4, 2},
    {4, 2},
};

constexpr zvxExtHevcEncOptions MakePreset(int targetUsage) {
  zvxExtHevcEncOptions preset = UnsetOptions();
  const int column = (targetUsage == 0 ? kBalancedUsage : targetUsage) - 1;
  for (const OptionInfo& option : kOptions) std::ranges::fill(option.values(preset), option.presets[column]);
  std::ranges::fill(preset.IntraCandidatesStage1, kAllIntraModes);
  std::ranges::copy(kUsageDefaults[targetUsage].intraStage2, preset.IntraCandidatesStage2);
  std::ranges::copy(kUsageDefaults[targetUsage].intraStage3, preset.IntraCandidatesStage3);
  return preset;
}

constexpr auto InitTargetUsagePresets() {
  std::array<zvxExtHevcEncOptions, kMaxTargetUsage + 1> presets{};
  for (int usage = 0; usage <= kMaxTargetUsage; ++usage) presets[usage] = MakePreset(usage);
  return presets;
}

}  // namespace

constinit const std::array<zvxExtHevcEncOptions, kMaxTargetUsage + 1> kTargetUsagePresets = InitTargetUsagePresets();

uint16_t DefaultGopRefDistance(int targetUsage) { return kUsageDefaults[targetUsage].gopRefDistance; }

uint16_t DefaultRefFrameCount(int targetUsage) { return kUsageDefaults[targetUsage].refFrameCount; }

}  // namespace H265Enc
