// One row per coding option: its name, what values it takes, its presets and what Reset does with it. Checking,
// completion and Reset run from this table, and a host may use it to offer the options by name.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "zvx/hevc_options.h"

namespace H265Enc {

// Describes the coding options as constant data, so that one loop can handle them without naming
// each member. A row holds no setting itself: it carries a function that gives a view into the
// record that the caller passes, and a write through that view changes the record. Inherit works
// this way: it walks the rows, passes over those whose reset rule is not to inherit, and fills
// unset values from the settings in force. Lookup by name answers a row of the same table, and a
// fresh record starts with its options unset. The constant here sets how many presets a row has,
// one per target usage from 1 to 7.
inline constexpr int kMaxTargetUsage = 7;

// The rows of the table initialise this aggregate by position, so a change in the order of the
// fields has to be matched in ZVX_OPTION, which supplies the first two, and in each row.
struct OptionInfo {
  // The kind does not set how many values an option has. That follows from the type of the member,
  // through ValuesOf, so kCounts belongs with an array member and the other two with a single
  // number.
  enum class Kind {
    kNumber,
    kSwitch,  // unset, on or off
    kCounts,  // one number per intra block size
  };
  // What Reset does when the option is unset. The inherited ones are those that Query calls configurable.
  enum class OnReset { kInherit, kDefault };

  // Spelled exactly as the member of the record, since ZVX_OPTION makes both from one token.
  std::string_view name;
  // A function pointer rather than a pointer to member, because single numbers and arrays have
  // different member types and the rows need one common type. The span points into `options` and
  // must not outlive it.
  std::span<uint16_t> (*values)(zvxExtHevcEncOptions& options);
  Kind kind;
  // The row has no matching minimum: Log2MaxCuSize has 6 here, while its lower limit of 4 appears
  // only in the help text.
  uint16_t maximum;  // Query refuses more
  // Inherit skips a row with kDefault, so such an option is still unset after it.
  OnReset onReset;
  // By target usage from 1. Counts differ by block size, and presets.cpp holds theirs.
  std::array<uint16_t, kMaxTargetUsage> presets;
  std::string_view help;

  // The view for a record that must not change. The values are not copied, so the record has to
  // outlive the span.
  std::span<const uint16_t> Read(const zvxExtHevcEncOptions& options) const {
    // `values` takes a mutable record, hence the cast. ValuesOf only forms the span and writes
    // nothing, and the return type makes the elements const again.
    return values(const_cast<zvxExtHevcEncOptions&>(options));
  }
};

namespace option_table {

// Each member gives its own instantiation, all with the same signature, which is what lets their
// addresses stand in one column of the table.
template <auto kMember>
constexpr std::span<uint16_t> ValuesOf(zvxExtHevcEncOptions& options) {
  // The type of `options.*kMember` is a reference, for which is_array_v would be false even with
  // an array, so the reference is removed first. The branch is chosen at compile time because
  // neither return statement compiles for the other kind of member.
  if constexpr (std::is_array_v<std::remove_reference_t<decltype(options.*kMember)>>) {
    return options.*kMember;
  } else {
    // A span of length 1 over the member itself, so that callers loop over a single number as they
    // do over an array.
    return {&(options.*kMember), 1};
  }
}

// Needed because a short brace list does not repeat its value: {5} would give 5 to target usage 1
// and 0 to the other six.
constexpr std::array<uint16_t, kMaxTargetUsage> Always(uint16_t value) {
  std::array<uint16_t, kMaxTargetUsage> presets{};
  presets.fill(value);
  return presets;
}

using enum OptionInfo::Kind;
using enum OptionInfo::OnReset;
inline constexpr uint16_t kOn = kOptionOn;
inline constexpr uint16_t kOff = kOptionOff;
// No uint16_t exceeds 65535, so a row with this maximum has no value that is too large.
inline constexpr uint16_t kAny = UINT16_MAX;

// Expands to two initialisers, the name and the accessor: Sao gives "Sao" and ValuesOf for that
// member. A misspelled member therefore fails to compile instead of leaving a name that matches
// nothing.
#define ZVX_OPTION(member) #member, ValuesOf < &zvxExtHevcEncOptions::member>

// clang-format off
inline constexpr OptionInfo kRows[] = {
    {ZVX_OPTION(Log2MaxCuSize),         kNumber, 6,    kInherit, {6, 6, 5, 5, 5, 5, 5},
     "log2 of the CTU size: 4, 5 or 6"},
    {ZVX_OPTION(MaxCuDepth),            kNumber, 5,    kInherit, {4, 4, 3, 3, 3, 3, 3},
     "number of CU sizes, from the CTU down to at least 8x8"},
    {ZVX_OPTION(Log2MaxTuSize),         kNumber, 5,    kInherit, Always(5),
     "log2 of the largest transform: 2 to 5"},
    {ZVX_OPTION(Log2MinTuSize),         kNumber, 5,    kInherit, Always(2),
     "log2 of the smallest transform: from 2, below the smallest CU"},
    {ZVX_OPTION(MaxTuDepthIntra),       kNumber, 5,    kInherit, {4, 3, 2, 2, 3, 1, 1},
     "number of transform sizes within an intra CU"},
    {ZVX_OPTION(MaxTuDepthInter),       kNumber, 5,    kInherit, {4, 3, 2, 2, 3, 1, 1},
     "number of transform sizes within an inter CU"},
    {ZVX_OPTION(ChromaIntraSearch),     kSwitch, kOff, kInherit, Always(kOn),
     "search the chroma mode in I slices"},
    {ZVX_OPTION(SignDataHiding),        kSwitch, kOff, kInherit, {kOn, kOn, kOn, kOn, kOn, kOn, kOff},
     "hide one sign per coefficient group"},
    {ZVX_OPTION(Rdoq),                  kSwitch, kOff, kInherit, {kOn, kOn, kOn, kOn, kOff, kOff, kOff},
     "rate-distortion-optimised quantisation"},
    {ZVX_OPTION(Sao),                   kSwitch, kOff, kInherit, {kOn, kOn, kOn, kOn, kOn, kOn, kOff},
     "sample adaptive offset; needs a single slice"},
    {ZVX_OPTION(CuSplitModel),          kNumber, 4,    kInherit, {1, 1, 1, 1, 2, 3, 3},
     "how readily a cheap CU of an I slice stays unsplit: 1 (never) to 4"},
    {ZVX_OPTION(TuSplitModel),          kNumber, 4,    kInherit, {1, 1, 1, 1, 2, 3, 3},
     "how readily a cheap transform stays unsplit: 1 (never) to 4"},
    {ZVX_OPTION(CuSplitModelInter),     kNumber, 4,    kInherit, {1, 1, 1, 1, 2, 3, 3},
     "how readily a cheap CU of a P or B slice stays unsplit: 1 (never) to 4"},
    {ZVX_OPTION(IntraCandidatesStage2), kCounts, 35,   kInherit, {},
     "intra modes kept after the ranking, for 4x4 to 64x64"},
    {ZVX_OPTION(IntraCandidatesStage3), kCounts, 35,   kInherit, {},
     "intra modes kept after the first coding trial, for 4x4 to 64x64"},
    {ZVX_OPTION(Wpp),                   kSwitch, kOff, kInherit, Always(kOptionUnset),
     "wavefront parallel processing; by default on with more than one thread"},
    {ZVX_OPTION(PFramesAsB),            kSwitch, kOff, kInherit, {kOn, kOn, kOn, kOn, kOn, kOff, kOff},
     "code P frames with B slices"},
    {ZVX_OPTION(PartitionModes),        kNumber, 3,    kInherit, {3, 2, 2, 1, 1, 1, 1},
     "inter partitions: 1 square, 2 also halves, 3 also asymmetric"},
    {ZVX_OPTION(IntraPrescreenRatio),   kNumber, kAny, kDefault, {0, 0, 0, 0, 0, 576, 576},
     "with the GPU, try intra only below this many 256ths of the inter estimate"},
    {ZVX_OPTION(IntraRdCandidateRule),  kNumber, kAny, kDefault, {1, 1, 3, 3, 3, 3, 3},
     "two coding trials for intra modes: 1 always, 3 in I slices, 2 and any other value never"},
    {ZVX_OPTION(SkipSplitRule),         kNumber, kAny, kDefault, Always(2),
     "2 tries no split of a skipped CU, 1 and any other value try it"},
    {ZVX_OPTION(IntraCandidateSource),  kNumber, kAny, kDefault, {1, 1, 2, 2, 2, 2, 2},
     "angular modes ranked: 1 all, 2 the even ones and then neighbours, 3 the GPU's or else all; another n every (n % 256)-th, all when that is 0"},
    {ZVX_OPTION(GpuPreAnalysis),        kSwitch, kAny, kDefault, Always(kOff),
     "estimate motion and gradients on the GPU; any value but on is off"},
    {ZVX_OPTION(BPyramid),              kSwitch, kOff, kInherit, Always(kOn),
     "hierarchical B frames, at a reference distance of 4 or 8"},
    {ZVX_OPTION(MotionSearchSatd),      kNumber, kAny, kDefault, {2, 2, 2, 2, 2, 2, 1},
     "SATD in the motion search: 1 nowhere, 3 everywhere, 2 and any other value at sub-sample positions"},
    {ZVX_OPTION(TemporalMvp),           kSwitch, kAny, kDefault, Always(kOn),
     "predict motion vectors from the collocated picture; any value but on is off"},
    {ZVX_OPTION(Deblocking),            kSwitch, kOff, kDefault, Always(kOn),
     "the deblocking filter"},
    {ZVX_OPTION(RdoqChroma),            kSwitch, kOff, kDefault, {kOn, kOn, kOn, kOff, kOff, kOff, kOff},
     "Rdoq also applies to chroma"},
    {ZVX_OPTION(RdoqCoefGroups),        kSwitch, kOff, kDefault, {kOn, kOn, kOn, kOn, kOff, kOff, kOff},
     "Rdoq also tries to clear whole coefficient groups"},
    {ZVX_OPTION(SaoTypes),              kNumber, kAny, kDefault, {1, 1, 2, 2, 2, 2, 2},
     "1 edge and band offsets, 2 and any other value edge offsets only"},
    {ZVX_OPTION(IntraCandidatesStage1), kCounts, 35,   kDefault, {},
     "angular modes that enter the ranking, for 4x4 to 64x64"},
    {ZVX_OPTION(ChromaRd),              kSwitch, kOff, kInherit, {kOn, kOn, kOn, kOn, kOn, kOff, kOff},
     "count the cost of chroma in mode decisions"},
    {ZVX_OPTION(IntegerSearchMode),     kNumber, kAny, kDefault, Always(1),
     "whole-sample motion search: 1 expanding pattern, 100 exhaustive, any other value none"},
    {ZVX_OPTION(EarlySkip),             kSwitch, kOff, kInherit, {kOff, kOff, kOff, kOff, kOff, kOff, kOn},
     "a merge candidate without residual ends the search of its CU"},
    {ZVX_OPTION(SubPelSearchMode),      kNumber, kAny, kDefault, {3, 3, 3, 3, 3, 3, 4},
     "sub-sample motion search: 1 none, 2 half samples, 3 square, 5 diamond twice, 4 and any other value diamond"},
    {ZVX_OPTION(ThreadCount),           kNumber, kAny, kDefault, Always(kOptionUnset),
     "threads that share a frame; by default one per processor"},
    {ZVX_OPTION(ZeroCbfEarlyExit),      kSwitch, kOff, kInherit, {kOff, kOff, kOn, kOn, kOn, kOn, kOn},
     "an inter result without coefficients ends the search of its CU"},
    {ZVX_OPTION(SatdPartDecision),      kSwitch, kOff, kInherit, Always(kOff),
     "compare inter partitions by SATD"},
    {ZVX_OPTION(CollocatedDepthLimit),  kSwitch, kOff, kInherit, {kOff, kOff, kOff, kOn, kOn, kOn, kOn},
     "skip CU sizes much larger than the collocated ones"},
    {ZVX_OPTION(BiSearchIterations),    kNumber, kAny, kDefault, {999, 999, 999, 999, 999, 999, 1},
     "most rounds of the bi-prediction search"},
    {ZVX_OPTION(SplitExitThreshold),    kNumber, kAny, kInherit, {0, 64, 128, 192, 192, 192, 256},
     "a CU below this many 256ths of its neighbourhood's mean cost stays unsplit"},
};
// clang-format on

#undef ZVX_OPTION

}  // namespace option_table

// In the order of the record.
inline constexpr std::span<const OptionInfo> kOptions = option_table::kRows;

// Null for an unknown name.
constexpr const OptionInfo* FindOption(std::string_view name) {
  // A linear scan that compares whole names, with case: "Sao" is found, "sao" is not.
  const auto row = std::ranges::find(kOptions, name, &OptionInfo::name);
  // The end is tested before the iterator is dereferenced. The pointer leads into the static
  // table, so it stays valid and the caller does not own it.
  return row == kOptions.end() ? nullptr : &*row;
}

// A record with its header filled and every option unset.
constexpr zvxExtHevcEncOptions UnsetOptions() {
  // The empty braces zero the whole record, and zero is how an option reads as unset.
  zvxExtHevcEncOptions options{};
  options.header = {kExtHevcEncOptions, sizeof options};
  return options;
}

}  // namespace H265Enc
