// The sample adaptive offset parameters of one CTU (H.265 7.4.9.3), as the decision, the syntax and the filter share
// them.
#pragma once

#include <array>
#include <span>

#include "h265/kernels/filter/filter.h"
#include "h265/src/filter/filter_site.h"

namespace H265Enc {

inline constexpr int kSaoMaxOffset = 7;
inline constexpr int kSaoCodedOffsets = 4;

// Zeroed parameters are off.
enum class SaoMode { kOff = 0, kNew, kMerge };

enum SaoMergeDirection { kSaoMergeLeft, kSaoMergeUp, kSaoMergeDirections };

// By edge index or by band. The edge indices 0 and 1 take no negative offset, 3 and 4 no positive one.
using SaoOffsets = std::array<int, kSaoBandCount>;

struct SaoCompParams {
  SaoMode mode = SaoMode::kOff;
  int typeIdx = -1;       // new parameters: a `SaoType`; merged ones: a `SaoMergeDirection`
  int bandPosition = -1;  // the first of four bands, which wrap from 31 to 0
  SaoOffsets offset{};

  // The entries of `offset` that new parameters use, in the order of the syntax.
  std::array<int, kSaoCodedOffsets> UsedEntries() const;

  bool operator==(const SaoCompParams&) const = default;
};

// The encoder offsets luma only; the chroma components stay off.
class SaoCtuParams {
 public:
  SaoCompParams& Component(int index) { return components_[index]; }
  const SaoCompParams& Component(int index) const { return components_[index]; }
  void Reset() { components_ = {}; }

 private:
  std::array<SaoCompParams, kComponentCount> components_;
};

// By `SaoMergeDirection`; null where the slice has no such CTU.
using SaoMergeCandidates = std::array<const SaoCtuParams*, kSaoMergeDirections>;

// `picture` holds the parameters by CTU address.
SaoMergeCandidates GetMergeCandidates(const FilterSite& site, std::span<const SaoCtuParams> picture);

// Turns the luma parameters, once they are written, into what a decoder derives from the syntax.
void ResolveCtuParams(SaoCtuParams& ctu, const SaoMergeCandidates& candidates);

}  // namespace H265Enc
