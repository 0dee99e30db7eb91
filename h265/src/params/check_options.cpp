/*
 * Tests each option on its own first, then block sizes against the CTU and the picture, then
 * options that clash with the GOP or the slices. A refused option is zeroed and so counts as unset
 * in the checks after it. Unset options pass, since completion fills them later.
 */
#include "h265/src/params/check_options.h"

#include "h265/src/params/config_fields.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/option_table.h"

namespace H265Enc {
namespace {

bool InRange(const OptionInfo& option, uint16_t value) {
  if (option.maximum == UINT16_MAX) return true;
  if (option.kind == OptionInfo::Kind::kSwitch) {
    return value == kOptionUnset || value == kOptionOn || value == kOptionOff;
  }
  return value <= option.maximum;
}

void CheckRanges(zvxExtHevcEncOptions& options, Findings& findings) {
  for (const OptionInfo& option : kOptions) {
    for (uint16_t& value : option.values(options)) {
      if (!InRange(option, value)) findings.Refuse(value);
    }
  }
  const auto refuseBelow = [&](uint16_t& value, int minimum) {
    if (value != kOptionUnset && value < minimum) findings.Refuse(value);
  };
  refuseBelow(options.Log2MaxCuSize, kMinLog2CtuSize);
  refuseBelow(options.Log2MaxTuSize, kMinLog2TuSize);
  refuseBelow(options.Log2MinTuSize, kMinLog2TuSize);
}

void CheckSizesWithinCtu(zvxExtHevcEncOptions& options, const zvxFrameFormat& format, Findings& findings) {
  const int log2CtuSize = options.Log2MaxCuSize;
  for (uint16_t* depth : {&options.MaxCuDepth, &options.MaxTuDepthIntra, &options.MaxTuDepthInter}) {
    if (*depth >= log2CtuSize) findings.Refuse(*depth);
  }
  for (uint16_t* log2Size : {&options.Log2MaxTuSize, &options.Log2MinTuSize}) {
    if (*log2Size > log2CtuSize) findings.Refuse(*log2Size);
  }
  // The smallest CU has to tile the picture. For 1280x720 the largest tile is 16x16, log2 4: with
  // a 64x64 CTU a depth of 2 gives 6 + 1 - 2 = 5 and is refused, while 3 gives 4 and stays.
  const int log2MinCuSize = log2CtuSize + 1 - options.MaxCuDepth;
  if (options.MaxCuDepth != kOptionUnset && log2MinCuSize > Log2LargestTile(format)) {
    findings.Refuse(options.MaxCuDepth);
  }
}

void CheckSmallestTu(zvxExtHevcEncOptions& options, const zvxFrameFormat& format, Findings& findings) {
  const bool aboveLargest = options.Log2MaxTuSize != kOptionUnset && options.Log2MinTuSize > options.Log2MaxTuSize;
  if (aboveLargest || options.Log2MinTuSize > Log2LargestTile(format)) findings.Refuse(options.Log2MinTuSize);
}

// Through the three stages, no count exceeds the last one that is set.
void CheckCandidateChain(zvxExtHevcEncOptions& options, Findings& findings) {
  uint16_t limit = UINT16_MAX;
  for (auto* stage : {&options.IntraCandidatesStage1, &options.IntraCandidatesStage2, &options.IntraCandidatesStage3}) {
    for (uint16_t& count : *stage) {
      if (count > limit) findings.Refuse(count);
      // A refused count is 0 by now and leaves the limit alone: after 8, a 10 is refused and the
      // next count is still held to 8.
      if (count != kOptionUnset) limit = count;
    }
  }
}

}  // namespace

void CheckOptions(zvxExtHevcEncOptions& options, const zvxCodecConfig& codec, int slicesAskedFor, Findings& findings) {
  CheckRanges(options, findings);
  // An unset CTU size would compare as 0 and get every depth and size refused.
  if (options.Log2MaxCuSize != kOptionUnset) CheckSizesWithinCtu(options, codec.format, findings);
  CheckSmallestTu(options, codec.format, findings);
  // An unset reference distance is no conflict yet; `Reconcile` decides once it has its default.
  if (options.BPyramid == kOptionOn && codec.gopRefDistance != 0 && !AllowsPyramid(codec)) {
    findings.Correct(options.BPyramid, kOptionOff);
  }
  // The count from before `CheckConfig` matters, because a refused slice count reads 0 here.
  if (options.Sao == kOptionOn && slicesAskedFor > 1) findings.Correct(options.Sao, kOptionOff);
  CheckCandidateChain(options, findings);
}

}  // namespace H265Enc
