// The search for one block's vector, by descent from the vectors that it is offered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "gpu/runtime/luma_plane.h"
#include "h265/kernels/distortion/distortion.h"

namespace H265Enc::StandIn {

// In quarter samples, as the result tables hold it.
struct Vector {
  int16_t x = 0;
  int16_t y = 0;

  Vector Moved(int dx, int dy) const { return {static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)}; }
  bool operator==(const Vector&) const = default;
};

inline constexpr int kQuartersPerSample = 4;
inline constexpr int kSearchRange = 64;  // in samples; a descent may pass it by a few

struct Match {
  Vector vector;
  int distortion = 0;
};

struct FramePair {
  // The SATD of the block's prediction, interpolated as H.265 does.
  int Satd(const Block& block, Vector vector) const;

  const LumaPlane& frame;
  const LumaPlane& reference;
};

// Vectors far from `predictor` are at a disadvantage, since they will be dear to code. That guides the search only: the
// distortion that it reports is the plain SATD.
class BlockSearch {
 public:
  BlockSearch(const FramePair& frames, const Block& block, Vector predictor);

  // Measures vectors that are likely to be right to a fraction of a sample.
  BlockSearch& Try(std::initializer_list<Vector> seeds);
  // Looks for a better whole-sample position, starting at the best vector so far or at `hint`.
  BlockSearch& SearchWholeSamples(Vector hint);
  // Follows the best vector down to quarter samples.
  Match Refine();

 private:
  struct Candidate : Match {
    int cost;
  };
  struct Step {
    int x;
    int y;
  };
  using Measure = Candidate (BlockSearch::*)(Vector) const;

  Candidate BySad(Vector vector) const;
  Candidate BySatd(Vector vector) const;
  Candidate Priced(Vector vector, int distortion) const;
  Candidate Descend(Candidate best, Measure measure, std::span<const Step> pattern, int stride) const;
  Candidate DescendFractions(const Candidate& start) const;

  static constexpr Step kDiamond[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  static constexpr Step kSquare[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

  const FramePair& frames_;
  const Block block_;
  const Vector predictor_;
  SadPitchedKernel* const sad_;
  Candidate best_;
};

}  // namespace H265Enc::StandIn
