// The bookkeeping of a strict decoder: picture order counts (H.265 8.3.1), reference picture sets (8.3.2) and the
// bumping process (C.5.2). Real decoders forgive most of what it refuses.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct RpsEntry {
  int pocOffset;
  bool usedByCurrent;
  bool operator==(const RpsEntry&) const = default;
};

class PictureBufferModel {
 public:
  // What the SPS announces.
  struct Limits {
    int pocLsbBits;
    int capacity;
    int maxReordered;
  };

  struct Picture {
    bool idr;
    int pocLsb;
    std::vector<RpsEntry> rps;
    bool operator==(const Picture&) const = default;
  };

  explicit PictureBufferModel(const Limits& limits) : limits_(limits) {}

  // Answers the POC. `displayTime` is the caller's own measure, and has to rise from each output picture to the next.
  // Both throw Fault.
  int Decode(const Picture& picture, int64_t displayTime);
  void Flush();

 private:
  struct Stored {
    int64_t displayTime;
    bool waiting = true;
    bool reference = true;
  };

  int DerivePoc(int pocLsb);
  void ApplyRps(const std::vector<RpsEntry>& rps, int poc);
  int WaitingCount() const;
  void OutputEarliest();
  void RemoveUnused();

  const Limits limits_;
  std::map<int, Stored> pictures_;  // by POC
  int previousPoc_ = 0;             // of the last picture that was not a leading one
  int64_t lastDisplayTime_ = -1;
  bool started_ = false;
};
