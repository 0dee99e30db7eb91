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
  uint64_t maxBufferKbitMainTier;
  uint64_t maxBufferKbitHighTier;  // 0 where the level has no such tier
  uint32_t minCompressionRatio;
};

// H.265 Tables A.6 (MaxLumaPs, MaxSliceSegmentsPerPicture, MaxBR, MaxCPB) and A.7 (MaxLumaSr, MinCrBase).
// clang-format off
constexpr LevelLimits kLevelLimits[] = {
    {10,    36864,  16,     552960,    128,      0,    350,      0, 2},
    {20,   122880,  16,    3686400,   1500,      0,   1500,      0, 2},
    {21,   245760,  20,    7372800,   3000,      0,   3000,      0, 2},
    {30,   552960,  30,   16588800,   6000,      0,   6000,      0, 2},
    {31,   983040,  40,   33177600,  10000,      0,  10000,      0, 2},
    {40,  2228224,  75,   66846720,  12000,  30000,  12000,  30000, 4},
    {41,  2228224,  75,  133693440,  20000,  50000,  20000,  50000, 4},
    {50,  8912896, 200,  267386880,  25000, 100000,  25000, 100000, 6},
    {51,  8912896, 200,  534773760,  40000, 160000,  40000, 160000, 8},
    {52,  8912896, 200, 1069547520,  60000, 240000,  60000, 240000, 8},
    {60, 35651584, 600, 1069547520,  60000, 240000,  60000, 240000, 8},
    {61, 35651584, 600, 2139095040, 120000, 480000, 120000, 480000, 8},
    {62, 35651584, 600, 4278190080, 240000, 800000, 240000, 800000, 6},
};
// clang-format on

static_assert(std::size(kLevelLimits) > 0 &&
              kLevelLimits[std::size(kLevelLimits) - 1].maxKbpsHighTier * 11 / 10 == kMaxLevelKbps);
static_assert(kLevelLimits[std::size(kLevelLimits) - 1].maxBufferKbitHighTier * 11 / 10 ==
              kMaxLevelBufferKB * kBitsPerByte);

// The NAL units of a stream may exceed a level's rate and buffer by a tenth (CpbNalFactor, A.4.2).
constexpr bool HoldsWithNalUnits(uint64_t demand, uint64_t limit) { return 10 * demand <= 11 * limit; }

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
        peakKbps(PeakKbps(codec)),
        bufferKbit(kBitsPerByte * BufferKB(codec)),
        slices(codec.sliceCount),
        smallCtus(log2CtuSize != 0 && log2CtuSize < kLog2LargeCtuSize) {}

  // Under a variable rate the decoder's buffer fills at the maximum rate.
  static uint64_t PeakKbps(const zvxCodecConfig& codec) {
    const uint16_t peak =
        codec.rateControlMethod == kRateControlVbr ? std::max(codec.maxKbps, codec.targetKbps) : codec.targetKbps;
    return RateMultiplier(codec) * peak;
  }

  // Rate control keeps the buffer that it is given, which holds at least two frames; under constant QP there is none.
  static uint64_t BufferKB(const zvxCodecConfig& codec) {
    if (codec.rateControlMethod == kRateControlConstantQp || !HasFrameRate(codec.format)) return 0;
    return std::max(RateMultiplier(codec) * codec.bufferSizeKB,
                    MinBufferKB(RateMultiplier(codec) * codec.targetKbps, codec.format));
  }

  bool PictureFits(const LevelLimits& level) const {
    return pictureSize <= level.maxLumaPictureSize && longerSide * longerSide <= 8 * level.maxLumaPictureSize &&
           slices <= level.maxSlices && sampleRate <= level.maxLumaSampleRate &&
           !(smallCtus && level.code >= kFirstLevelOfLargeCtus);
  }

  // Any rate at all rules out the levels without a High tier.
  bool RateFits(const LevelLimits& level) const {
    return HoldsWithNalUnits(peakKbps, level.maxKbpsHighTier) &&
           HoldsWithNalUnits(bufferKbit, level.maxBufferKbitHighTier);
  }

  // The buffer is held to the Main tier as to the level, with the tenth.
  bool NeedsHighTier(const LevelLimits& level) const {
    return peakKbps > level.maxKbpsMainTier || !HoldsWithNalUnits(bufferKbit, level.maxBufferKbitMainTier);
  }

  bool CompressesEnough(const LevelLimits& level) const {
    const uint64_t rawBitRate = 3 * sampleRate / 2 * 8;
    return kbps == 0 || rawBitRate / kbps / 1000 >= level.minCompressionRatio;
  }

  uint64_t pictureSize;
  uint64_t longerSide;
  uint64_t sampleRate;
  uint64_t kbps;
  uint64_t peakKbps;
  uint64_t bufferKbit;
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
  const bool highTier = keepsHighTier || demand.NeedsHighTier(*level);
  return level->code | (highTier ? kLevelHighTier : 0);
}

uint64_t LargestBufferKB(uint16_t level) {
  const LevelLimits* row = std::ranges::find(kLevelLimits, level & ~kLevelHighTier, &LevelLimits::code);
  if (row == std::end(kLevelLimits)) return 0;
  const uint64_t kbit = level & kLevelHighTier ? row->maxBufferKbitHighTier : row->maxBufferKbitMainTier;
  return 11 * kbit / 10 / kBitsPerByte;
}

}  // namespace H265Enc
