#include "tests/support/bucket_replay.h"

#include <algorithm>
#include <cmath>

#include "tests/support/fault.h"

void ReplayBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets) {
  // The units in which H.265 E.3.3 states a rate and a buffer size, and about the rounding of a starting level.
  constexpr double kRateUnit = 64, kSlackBits = 128;
  Require(codec.bufferSizeKB != 0, "rate control without a buffer");
  const bool constantRate = codec.rateControlMethod == kRateControlCbr;
  const double thousand = 1000.0 * std::max<int>(codec.rateMultiplier, 1);
  const double frameTime = static_cast<double>(codec.format.frameRateDenominator) / codec.format.frameRateNumerator;
  const double rate = thousand * (constantRate ? codec.targetKbps : std::max(codec.targetKbps, codec.maxKbps));
  const double inflow = std::floor(rate / kRateUnit) * kRateUnit * frameTime;

  // The buffer in force is the one that the settings report, and it holds two average frames; decoding waits for one.
  const double averageFrame = thousand * codec.targetKbps * frameTime;
  const double capacity = 8 * thousand * codec.bufferSizeKB;
  Require(capacity >= 2 * averageFrame, "a buffer of ", capacity, " bits holds less than two frames of ", averageFrame);
  double fullness = constantRate ? capacity / 2 : capacity;
  if (codec.initialDelayKB != 0) fullness = std::clamp(8 * thousand * codec.initialDelayKB, averageFrame, capacity);

  for (size_t i = 0; i < packets.size(); ++i) {
    const double bits = 8.0 * static_cast<double>(packets[i].bytes.size());
    Require(bits <= fullness, "packet ", i, " has ", bits, " bits, the buffer only ", fullness);
    fullness += inflow - bits;
    Require(!constantRate || bits == 0 || fullness <= capacity + kSlackBits, "packet ", i, " overflows the buffer by ",
            fullness - capacity, " bits");
    fullness = std::min(fullness, capacity);
  }
}
