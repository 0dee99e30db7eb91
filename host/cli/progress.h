// Counts the coded frames, and tells the user about them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/cli/video_reader.h"

namespace Host {

class Progress {
 public:
  // Only a terminal gets the line that is redrawn while frames are coded.
  Progress(std::ostream& log, bool isTerminal, Ratio frameRate, std::optional<uint64_t> expectedFrames);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Writes the summary, however the run ended.
  ~Progress();

  void CountFrame(uint64_t bytes);
  uint64_t Frames() const { return frames_; }
  // The frames, counted from 1 in input order, that did not fit the buffer. Known once the stream is complete.
  void TellDropped(std::vector<uint64_t> frameNumbers) { dropped_ = std::move(frameNumbers); }

 private:
  using Clock = std::chrono::steady_clock;

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  std::string Figures() const;
  std::string Outlook() const;
  std::string Losses() const;
  void Draw(const std::string& line);

  std::ostream& log_;
  const bool isTerminal_;
  const Ratio frameRate_;
  const std::optional<uint64_t> expectedFrames_;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point nextDraw_ = start_;
  size_t drawnLength_ = 0;
  uint64_t frames_ = 0;
  uint64_t bytes_ = 0;
  std::vector<uint64_t> dropped_;
};

}  // namespace Host
