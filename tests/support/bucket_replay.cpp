/*
 * Follows the fullness of a buffer in bits, packet by packet: a packet must fit in what has
 * arrived, leaves at once, and then one frame time's worth of bits flows in, up to the capacity.
 * One replay takes rate and size from the codec settings, the other from the level table. They
 * share no state, so either can be called without the other, and both stop at the first packet
 * that breaks a rule.
 */
#include "tests/support/bucket_replay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tests/support/fault.h"

namespace {

double FrameTime(const zvxFrameFormat& format) {
  return static_cast<double>(format.frameRateDenominator) / format.frameRateNumerator;
}

// `level` is ten times the level number, so 51 is level 5.1. Rates and sizes are in thousands of
// bits, before kNalFactor.
struct LevelRates {
  int level;
  double mainKbps, highKbps;        // MaxBR, 0 without a High tier
  double mainCpbKbit, highCpbKbit;  // MaxCPB
};

// H.265 Table A.6.
constexpr LevelRates kLevelRates[] = {
    {10, 128, 0, 350, 0},
    {20, 1500, 0, 1500, 0},
    {21, 3000, 0, 3000, 0},
    {30, 6000, 0, 6000, 0},
    {31, 10000, 0, 10000, 0},
    {40, 12000, 30000, 12000, 30000},
    {41, 20000, 50000, 20000, 50000},
    {50, 25000, 100000, 25000, 100000},
    {51, 40000, 160000, 40000, 160000},
    {52, 60000, 240000, 60000, 240000},
    {60, 60000, 240000, 60000, 240000},
    {61, 120000, 480000, 120000, 480000},
    {62, 240000, 800000, 240000, 800000},
};

// CpbNalFactor over CpbVclFactor for the Main profile (H.265 A.4.2).
constexpr double kNalFactor = 1.1;

}  // namespace

void ReplayBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets) {
  // The units in which H.265 E.3.3 states a rate and a buffer size, and about the rounding of a starting level.
  constexpr double kRateUnit = 64, kSlackBits = 128;
  Require(codec.bufferSizeKB != 0, "rate control without a buffer");
  const bool constantRate = codec.rateControlMethod == kRateControlCbr;
  // A multiplier of 0 counts as 1.
  const double thousand = 1000.0 * std::max<int>(codec.rateMultiplier, 1);
  const double frameTime = FrameTime(codec.format);
  // Taking the larger of the two lets a maxKbps of 0, or one below the target, fall back to the
  // target.
  const double rate = thousand * (constantRate ? codec.targetKbps : std::max(codec.targetKbps, codec.maxKbps));
  // The rate is rounded down to the unit first: 100 kbps becomes 1562 * 64 = 99968 bits per
  // second, or 3998.72 bits per frame at 25 frames per second.
  const double inflow = std::floor(rate / kRateUnit) * kRateUnit * frameTime;

  // The buffer in force is the one that the settings report, and it holds two average frames; decoding waits for one.
  const double averageFrame = thousand * codec.targetKbps * frameTime;
  const double capacity = 8 * thousand * codec.bufferSizeKB;
  Require(capacity >= 2 * averageFrame, "a buffer of ", capacity, " bits holds less than two frames of ", averageFrame);
  double fullness = constantRate ? capacity / 2 : capacity;
  // The check above also keeps the clamp's lower bound from exceeding its upper one.
  if (codec.initialDelayKB != 0) fullness = std::clamp(8 * thousand * codec.initialDelayKB, averageFrame, capacity);

  for (size_t i = 0; i < packets.size(); ++i) {
    const double bits = 8.0 * static_cast<double>(packets[i].bytes.size());
    // Compared before the inflow is added, since bits that arrive during this frame's time come
    // too late for it.
    Require(bits <= fullness, "packet ", i, " has ", bits, " bits, the buffer only ", fullness);
    fullness += inflow - bits;
    // At a constant 1000 kbps, 25 frames per second and 125 KB, the buffer starts at 500000 of
    // 1000000 bits; a packet of 10000 bytes leaves 420000, and 40000 flow in. Only a packet with
    // bytes can overflow; a variable rate just stops filling at the capacity.
    Require(!constantRate || bits == 0 || fullness <= capacity + kSlackBits, "packet ", i, " overflows the buffer by ",
            fullness - capacity, " bits");
    fullness = std::min(fullness, capacity);
  }
}

void ReplayLevelBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets) {
  const int code = codec.level & ~kLevelHighTier;
  const bool highTier = (codec.level & kLevelHighTier) != 0;
  const LevelRates* row = std::ranges::find(kLevelRates, code, &LevelRates::level);
  // The end of the table is tested first, so that the tier is looked up only in a row that exists.
  Require(row != std::end(kLevelRates) && (!highTier || row->highKbps != 0), "level ", codec.level, " does not exist");
  const double capacity = kNalFactor * 1000 * (highTier ? row->highCpbKbit : row->mainCpbKbit);
  const double inflow = kNalFactor * 1000 * (highTier ? row->highKbps : row->mainKbps) * FrameTime(codec.format);

  double fullness = capacity;
  for (size_t i = 0; i < packets.size(); ++i) {
    const double bits = 8.0 * static_cast<double>(packets[i].bytes.size());
    Require(bits <= fullness, "packet ", i, " has ", static_cast<int64_t>(bits), " bits, level ", code,
            highTier ? " High" : "", " lets only ", static_cast<int64_t>(fullness), " arrive");
    fullness = std::min(fullness - bits + inflow, capacity);
  }
}
