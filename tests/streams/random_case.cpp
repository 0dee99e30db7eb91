/*
 * Turns a seed into one line of name=value settings that describe a stream to encode. A writer
 * draws one group of settings after another from a single random generator and appends them to a
 * growing text, leaving many out at random. The picture comes first, because the clip's length,
 * the block sizes, the slices and the bit rates are computed from its size and frame rate. As the
 * groups share the generator, adding, removing or moving a draw changes the cases that existing
 * seeds give.
 */
#include "tests/streams/random_case.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <map>
#include <random>
#include <string_view>
#include <vector>

#include "h265/src/params/option_table.h"
#include "zvx/video_config.h"

namespace {

using H265Enc::OptionInfo;

// What the options take that neither are switches nor depend on others: each documented value, and some beyond.
const std::map<std::string_view, std::vector<int>> kOptionValues = {
    {"CuSplitModel", {1, 2, 3, 4}},
    {"TuSplitModel", {1, 2, 3, 4}},
    {"CuSplitModelInter", {1, 2, 3, 4}},
    {"PartitionModes", {1, 2, 3, 3}},
    {"IntraPrescreenRatio", {1, 256, 576, 65535}},
    {"IntraRdCandidateRule", {1, 2, 3, 4}},
    {"SkipSplitRule", {1, 1, 2, 3}},
    {"IntraCandidateSource", {1, 2, 3, 4, 7, 40, 255, 256, 258, 259}},
    {"MotionSearchSatd", {1, 2, 3, 4}},
    {"SaoTypes", {1, 2, 3}},
    {"IntegerSearchMode", {1, 2}},
    {"SubPelSearchMode", {1, 2, 3, 4, 5, 6}},
    {"BiSearchIterations", {1, 2, 5, 65535}},
    {"SplitExitThreshold", {1, 128, 256, 1000, 65535}},
};

// Draws are made one to a statement or within braces, where their order is defined, and without the library's
// distributions, which differ between its versions.
class CaseWriter {
 public:
  explicit CaseWriter(uint32_t seed) : random_(seed) {}

  std::string Write() {
    DrawPicture();
    DrawContent();
    DrawGop();
    DrawBlockSizes();
    DrawOptions();
    DrawIntraCandidates();
    DrawThreads();
    if (OneIn(4)) {
      DrawRateControl();
    } else {
      DrawQps();
    }
    // Each setting is appended with a space before it, so the first character is dropped. The size
    // is always written, so the text is never empty.
    return text_.substr(1);
  }

 private:
  // Both ends are included, and high must not be below low: a draw of 40 for 10 to 45 gives 10 +
  // 40 % 36 = 14.
  int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }
  bool OneIn(int count) { return Between(1, count) == 1; }
  // A value listed twice is twice as likely. The default type is what lets callers pass a braced
  // list, from which no type can be deduced.
  template <class Values = std::initializer_list<int>>
  auto AnyOf(const Values& values) {
    return std::data(values)[Between(0, static_cast<int>(std::size(values)) - 1)];
  }

  void Put(std::string_view name, std::string_view value) { text_.append(" ").append(name).append("=").append(value); }
  void Put(std::string_view name, int value) { Put(name, std::to_string(value)); }
  // The list must not be empty, since the leading separator is cut off: 48 and 32 with 'x' give
  // "48x32".
  void Put(std::string_view name, const std::vector<int>& values, char separator) {
    std::string joined;
    for (const int value : values) joined += separator + std::to_string(value);
    Put(name, joined.substr(1));
  }

  void DrawPicture() {
    const int unit = OneIn(5) ? AnyOf({32, 64}) : 16;
    const int longest = AnyOf({64, 64, 128, 128, 224});
    width_ = unit * Between(1, longest / unit);
    height_ = unit * Between(1, longest / unit);
    if (OneIn(12)) width_ = 16 * Between(16, 48), height_ = AnyOf({16, 32});
    if (OneIn(2)) std::swap(width_, height_);
    Put("size", {width_, height_}, 'x');
    if (OneIn(4)) {
      // The smallest side is 16 and the largest offset 9, which leaves at least 7 and so a valid
      // range for the crop below.
      const int left = Between(0, 9), top = Between(0, 9);
      Put("cropAt", {left, top}, ',');
      if (!OneIn(4)) Put("crop", {Between(4, width_ - left), Between(4, height_ - top)}, 'x');
    }
    if (OneIn(8)) Put("aspect", {Between(0, 40), Between(0, 33)}, ':');
    if (OneIn(8)) Put("level", AnyOf({10, 31, 41, 41 | kLevelHighTier, 50, 62}));
    const std::pair<int, int> kFrameRates[] = {{30, 1}, {30000, 1001}, {25, 1}, {120, 1}, {7, 3}};
    const auto [numerator, denominator] = AnyOf(kFrameRates);
    Put("fps", {numerator, denominator}, '/');
    // Rounded down, so 30000/1001 counts as 29 and 7/3 as 2. The rate control divides by it, so a
    // rate below one frame a second must not join the list.
    framesPerSecond_ = numerator / denominator;
  }

  // Small pictures pay for long clips.
  void DrawContent() {
    constexpr int kSampleBudget = 80000, kLongestClip = 70;
    const int usage = Between(0, 7);
    const int budget = usage == 1 || usage == 2 ? kSampleBudget / 2 : kSampleBudget;
    // The budget counts luma samples over the whole clip: 64x64 allows 80000 / 4096 = 19 frames,
    // 16x16 is held to 70, and 224x224 still gets up to 3.
    const int frames = Between(1, std::clamp(budget / (width_ * height_), 3, kLongestClip));
    Put("usage", usage);
    Put("frames", frames);
    Put("noise", AnyOf({1, 1, 4, 4, 4, 16, 64, 256}));
    if (OneIn(2)) Put("contrast", AnyOf({0, 5, 15, 40, 300, 3000}));
    Put("speed", AnyOf({0, 1, 1, 1, 2, 4, 13, 50}));
    if (OneIn(4)) Put("scene", Between(1, 9));
    if (frames * width_ * height_ < kSampleBudget / 10 && OneIn(8)) exhaustiveSearch_ = true;
  }

  void DrawGop() {
    const int distance = OneIn(2) ? Between(0, 9) : AnyOf({1, 4, 8});
    Put("dist", distance);
    if (!OneIn(4)) Put("gop", OneIn(2) ? distance * Between(1, 4) : Between(1, 20));
    if (OneIn(2)) Put("gopFlags", Between(1, kGopClosed | kGopFixedPattern));
    if (OneIn(2)) Put("idr", Between(1, 3));
    if (OneIn(2)) Put("refs", Between(1, 5));
  }

  void DrawBlockSizes() {
    int log2Ctu = 6;
    if (OneIn(2)) {
      log2Ctu = Between(4, 6);
      // The lowest bit set in either side gives the largest power of two that divides both, and
      // the picture has to be a multiple of the smallest coding block. For 48x32 that is 4, so
      // blocks of at most 16.
      const int log2Tile = std::countr_zero(static_cast<unsigned>(width_ | height_));
      const int log2MinCu = OneIn(2) ? 3 : Between(3, std::min(log2Ctu, log2Tile));
      const int log2MinTu = OneIn(2) ? 2 : Between(2, log2MinCu - 1);
      Put("Log2MaxCuSize", log2Ctu);
      // The depth counts the levels: from 64 down to 8 there are 6 - 3 + 1 = 4.
      if (log2MinCu > 3 || OneIn(2)) Put("MaxCuDepth", log2Ctu - log2MinCu + 1);
      Put("Log2MinTuSize", log2MinTu);
      if (OneIn(2)) Put("Log2MaxTuSize", Between(log2MinTu, std::min(log2Ctu, 5)));
    } else if (OneIn(10)) {
      // Sizes that have to agree with the preset's, and often do not.
      const char* const names[] = {"MaxCuDepth", "Log2MaxTuSize", "Log2MinTuSize"};
      const char* const name = AnyOf(names);
      Put(name, Between(1, 5));
    }
    for (const char* name : {"MaxTuDepthIntra", "MaxTuDepthInter"}) {
      if (OneIn(3)) Put(name, Between(1, log2Ctu - 1));
    }
    // Blocks cut by the right or bottom edge count too: a width of 80 has two columns of 64. No
    // more slices than blocks are asked for.
    const int ctus = (((width_ - 1) >> log2Ctu) + 1) * (((height_ - 1) >> log2Ctu) + 1);
    if (OneIn(3)) Put("slices", Between(1, OneIn(2) ? ctus : std::min(ctus, 4)));
  }

  void DrawOptions() {
    // Drawn once for the whole case, so that some cases change about half of the options and
    // others only a few.
    const int rarity = AnyOf({2, 4, 12});
    for (const OptionInfo& option : H265Enc::kOptions) {
      if (!OneIn(rarity)) continue;
      if (option.kind == OptionInfo::Kind::kSwitch) Put(option.name, OneIn(2) ? "on" : "off");
      if (kOptionValues.contains(option.name)) Put(option.name, AnyOf(kOptionValues.at(option.name)));
    }
    if (exhaustiveSearch_) Put("IntegerSearchMode", 100);
  }

  // One falling chain, with gaps that the preset fills.
  void DrawIntraCandidates() {
    if (!OneIn(4)) return;
    int count = AnyOf({35, 35, 12, 3});
    for (const char* name : {"IntraCandidatesStage1", "IntraCandidatesStage2", "IntraCandidatesStage3"}) {
      std::vector<int> counts(kIntraBlockSizeCount);
      for (int& entry : counts) {
        // The count carries over to the next block size and the next stage, so it never rises.
        // From 35 it falls to 12 at the lowest, and rounding the third up keeps it from reaching
        // 0.
        if (OneIn(3)) count = Between((count + 2) / 3, count);
        entry = OneIn(4) ? 0 : count;
      }
      Put(name, counts, ',');
    }
  }

  // The thread count is never left to the machine, or Wpp would follow it.
  void DrawThreads() {
    Put("ThreadCount", AnyOf({1, 1, 2, 3, 8}));
    Put("hostThreads", AnyOf({1, 2, 4}));
    if (OneIn(8)) Put("io", kIoOpaqueInput);
  }

  void DrawQps() {
    const int qp = OneIn(4) ? AnyOf({0, 1, 50, 51}) : Between(10, 45);
    if (OneIn(4)) {
      Put("qp", {qp, Between(0, 51), Between(0, 51)}, ',');
    } else {
      Put("qp", qp);
    }
    // Only here: a dropped frame would abort the submissions behind it.
    if (OneIn(3)) Put("async", Between(2, 5));
  }

  // From rates that need padding to rates at which frames are dropped, and buffers from two frames up.
  void DrawRateControl() {
    const int multiplier = OneIn(6) ? 3 : 1;
    // Twelve bits a pixel are the uncompressed 4:2:0 picture: 64x64 at 30 frames a second makes
    // 1474 kbps, which a divisor of 20 turns into 73.
    const int rawKbps = width_ * height_ * 12 * framesPerSecond_ / 1000;
    const int kbps = std::clamp(rawKbps / multiplier / AnyOf({1, 5, 20, 20, 60, 200}), 1, 20000);
    // The drawn factor is a number of average frames, and the 1 keeps the buffer from being empty
    // at low rates: 1474 kbps with a factor of 8 gives 1 + 49 kilobytes.
    const int kilobytes = 1 + kbps * AnyOf({1, 3, 8, 30}) / framesPerSecond_ / 8;
    Put(OneIn(2) ? "cbr" : "vbr", kbps);
    if (multiplier > 1) Put("multiplier", multiplier);
    if (OneIn(2)) Put("maxRate", Between(kbps / 2, 3 * kbps));
    if (!OneIn(3)) Put("buffer", kilobytes);
    if (OneIn(3)) Put("delay", Between(1, kilobytes + 1));
  }

  std::mt19937 random_;
  std::string text_;
  int width_ = 0;
  int height_ = 0;
  int framesPerSecond_ = 0;
  bool exhaustiveSearch_ = false;
};

}  // namespace

std::string RandomCase(uint32_t seed) { return CaseWriter(seed).Write(); }
