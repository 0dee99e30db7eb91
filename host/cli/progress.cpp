/*
 * Counts coded frames and bytes, and turns the totals into text for the log. CountFrame redraws
 * one status line in place on a terminal, while the destructor writes the closing summary over it
 * and ends the line. Both draw their rates from the time since construction. The summary names
 * lost frames only if TellDropped came before destruction.
 */
#include "host/cli/progress.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace Host {
namespace {

constexpr std::chrono::milliseconds kDrawInterval{200};

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

// Minutes are not folded into hours: 3725 seconds give "62:05".
std::string MinutesAndSeconds(int64_t seconds) {
  return std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
}

std::string FramesText(uint64_t count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

// Runs of frames in a row as "3-7", and the last after "and".
std::string List(const std::vector<uint64_t>& numbers) {
  std::vector<std::string> runs;
  // Frames 3, 4, 5, 9 give "3-5 and 9".
  for (size_t first = 0, last = 0; first < numbers.size(); first = ++last) {
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    runs.push_back(std::to_string(numbers[first]) + (last > first ? "-" + std::to_string(numbers[last]) : ""));
  }
  // Needs at least one number, which Losses ensures by returning early.
  std::string text = runs.front();
  for (size_t run = 1; run < runs.size(); ++run) text += (run + 1 < runs.size() ? ", " : " and ") + runs[run];
  return text;
}

}  // namespace

Progress::Progress(std::ostream& log, bool isTerminal, Ratio frameRate, std::optional<uint64_t> expectedFrames)
    : log_(log), isTerminal_(isTerminal), frameRate_(frameRate), expectedFrames_(expectedFrames) {}

// Figures is skipped at zero frames, where its playing time would be a zero divisor.
Progress::~Progress() {
  Draw(FramesText(frames_) + ", " + std::to_string(bytes_) + " bytes in " + Fixed(Seconds(), 2) + " s" +
       (frames_ != 0 ? ", " + Figures() : "") + Losses());
  log_ << std::endl;
}

void Progress::CountFrame(uint64_t bytes) {
  ++frames_;
  bytes_ += bytes;
  // The totals are already updated here, so throttling skips drawing but no counting.
  if (!isTerminal_ || Clock::now() < nextDraw_) return;
  nextDraw_ = Clock::now() + kDrawInterval;
  const std::string total = expectedFrames_ ? "/" + std::to_string(*expectedFrames_) : "";
  Draw("frame " + std::to_string(frames_) + total + ", " + Figures() + Outlook());
}

std::string Progress::Figures() const {
  const auto frames = static_cast<double>(frames_);
  // 300 frames at 30000/1001 play for 10.01 s, so 1251250 bytes make 1000.0 kbit/s.
  const double playingTime = frames * frameRate_.denominator / frameRate_.numerator;
  const double kilobits = static_cast<double>(bytes_) * CHAR_BIT / 1000;
  return Fixed(frames / Seconds(), 1) + " frames/s, " + Fixed(kilobits / playingTime, 1) + " kbit/s";
}

std::string Progress::Outlook() const {
  // Past the expected count the unsigned difference below would wrap, so the estimate disappears.
  if (!expectedFrames_ || *expectedFrames_ < frames_) return "";
  // After 100 of 250 frames in 4 s, 150 remain and the answer is 6 s.
  const double left = Seconds() * static_cast<double>(*expectedFrames_ - frames_) / static_cast<double>(frames_);
  return ", " + MinutesAndSeconds(std::llround(left)) + " left";
}

std::string Progress::Losses() const {
  if (dropped_.empty()) return "";
  return "; " + FramesText(dropped_.size()) + " dropped that did not fit the buffer: " + List(dropped_);
}

// Spaces cover the rest of the line before, because not every console knows the sequence that erases it.
void Progress::Draw(const std::string& line) {
  if (drawnLength_ != 0) log_ << '\r';
  // A line of 35 characters after one of 40 gets 5 spaces.
  log_ << line << std::string(drawnLength_ - std::min(drawnLength_, line.size()), ' ') << std::flush;
  drawnLength_ = line.size();
}

}  // namespace Host
