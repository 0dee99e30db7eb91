#include "h265/src/params/levels.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "h265/src/params/config_fields.h"

namespace H265Enc {
namespace {

struct LevelLimits {
  uint16_t code;
  uint64_t maxLumaPictureSize;
  uint32_t maxSlices;
  uint64_t maxLumaSampleRate;
  uint64_t maxKbpsMainTier;
  uint64_t maxKbpsHighTier;  // 0 where the level has no such tier
  uint32_t minCompressionRatio;
};

// clang-format off
constexpr LevelLimits kLevelLimits[] = {
    {10,    36864,  16,     552960,    128,      0, 2},
    {20,   122880,  16,    3686400,   1500,      0, 2},
    {21,   245760,  20,    7372800,   3000,      0, 2},
    {30,   552960,  30,   16588800,   6000,      0, 2},
    {31,   983040,  40,   33177600,  10000,      0, 2},
    {40,  2228224,  75,   66846720,  12000,  30000, 4},
    {41,  2228224,  75,  133693440,  20000,  50000, 4},
    {50,  8912896, 200,  267386880,  25000, 100000, 6},
    {51,  8912896, 200,  534773760,  40000, 160000, 8},
    {52,  8912896, 200, 1069547520,  60000, 240000, 8},
    {60, 35651584, 600, 1069547520,  60000, 240000, 8},
    {61, 35651584, 600, 2139095040, 120000, 480000, 8},
    {62, 35651584, 600, 4278190080, 240000, 800000, 6},
};
// clang-format on

// From this level on, CTUs have at least 32x32 samples (A.4.1).
constexpr int kFirstLevelOfLargeCtus = 50;
constexpr int kLog2LargeCtuSize = 5;

// What a stream asks of its level.
struct Demand {
  Demand(const zvxCodecConfig& codec, int log2CtuSize)
      : pictureSize(uint64_t{codec.format.width} * codec.format.height),
        longerSide(std::max(codec.format.width, codec.format.height)),
        sampleRate(codec.format.frameRateDenominator == 0
                       ? 0
                       : pictureSize * codec.format.frameRateNumerator / codec.format.frameRateDenominator),
        // Under constant QP this is the P frames' QP, and counts all the same.
        kbps(RateMultiplier(codec) * codec.targetKbps),
        slices(codec.sliceCount),
        smallCtus(log2CtuSize != 0 && log2CtuSize < kLog2LargeCtuSize) {}

  bool PictureFits(const LevelLimits& level) const {
    return pictureSize <= level.maxLumaPictureSize && longerSide * longerSide <= 8 * level.maxLumaPictureSize &&
           slices <= level.maxSlices && sampleRate <= level.maxLumaSampleRate &&
           !(smallCtus && level.code >= kFirstLevelOfLargeCtus);
  }

  // The NAL units of a stream may exceed the limit by a tenth (CpbBrNalFactor). Any rate at all rules out the levels
  // without a High tier.
  bool RateFits(const LevelLimits& level) const { return 10 * kbps <= 11 * level.maxKbpsHighTier; }

  bool CompressesEnough(const LevelLimits& level) const {
    const uint64_t rawBitRate = 3 * sampleRate / 2 * 8;
    return kbps == 0 || rawBitRate / kbps / 1000 >= level.minCompressionRatio;
  }

  uint64_t pictureSize;
  uint64_t longerSide;
  uint64_t sampleRate;
  uint64_t kbps;
  uint32_t slices;
  bool smallCtus;
};

// A rate that compresses too little for every level that holds it is no reason to refuse the stream (under constant QP
// the field holds a QP): that rule gives way. A rate above every level's limit is: it breaks any level signalled.
const LevelLimits* FindLevel(std::span<const LevelLimits> levels, const Demand& demand) {
  const LevelLimits* ignoringCompression = nullptr;
  for (const LevelLimits& level : levels) {
    if (!demand.PictureFits(level) || !demand.RateFits(level)) continue;
    if (demand.CompressesEnough(level)) return &level;
    if (!ignoringCompression) ignoringCompression = &level;
  }
  return ignoringCompression;
}

}  // namespace

uint16_t SelectLevelTier(const zvxCodecConfig& codec, int log2CtuSize) {
  const int requestedCode = codec.level & ~kLevelHighTier;
  const LevelLimits* first =
      codec.level == 0 ? kLevelLimits : std::ranges::find(kLevelLimits, requestedCode, &LevelLimits::code);
  if (first == std::end(kLevelLimits)) return 0;

  const Demand demand(codec, log2CtuSize);
  const LevelLimits* level = FindLevel({first, std::end(kLevelLimits)}, demand);
  if (!level) return 0;

  const bool keepsHighTier = level->code == requestedCode && (codec.level & kLevelHighTier) && level->maxKbpsHighTier;
  const bool highTier = keepsHighTier || demand.kbps > level->maxKbpsMainTier;
  return level->code | (highTier ? kLevelHighTier : 0);
}

}  // namespace H265Enc
