// The search for one PU's best vector into one reference picture: a start among the predictors, an integer search and a
// sub-sample refinement, all by distortion plus the cost of the vector's difference.
#pragma once

#include "h265/src/ctu/inter/motion_rates.h"
#include "h265/src/ctu/inter/pu_meter.h"

namespace H265Enc {

struct VectorCost {
  MotionVector mv;
  int cost;  // with the next
  int mvdCost;
};

// The metrics that the option `motionSearchSatd` asks for.
inline Metric IntegerMetric(const H265EncoderParams& params) {
  return params.motionSearchSatd == MotionSearchSatd::kEverywhere ? Metric::kSatd : Metric::kSad;
}
inline Metric SubSampleMetric(const H265EncoderParams& params) {
  return params.motionSearchSatd != MotionSearchSatd::kNowhere ? Metric::kSatd : Metric::kSad;
}

class VectorSearch {
 public:
  // `meter` is set to the PU.
  VectorSearch(const H265EncoderParams& params, const MvBounds& bounds, const MotionRates& rates, PuMeter& meter,
               int picture, const AmvpCandList& predictors)
      : params_(params), bounds_(bounds), rates_(rates), meter_(meter), picture_(picture), predictors_(predictors) {}

  VectorCost Run(const PuRect& rect);

 private:
  struct Offset {
    int x;
    int y;
  };

  void Start();
  void MotionSearchIntPel(const PuRect& rect);
  void RefineIntPel(int step);
  void FullSearch();
  void MotionSearchSubPel();
  // Makes centre + step x offset the best if it lies within the bounds and is cheaper; returns whether it did.
  bool Try(MotionVector centre, int step, Offset offset);
  // Tries `count` points of the square around a whole-sample centre, clockwise from point `first`. Returns the last
  // point that became the best, or -1.
  int TrySquare(MotionVector centre, int step, int first, int count);
  bool Offer(MotionVector mv, int distortion);
  // The same with the vector's rate known; a rate is never negative.
  bool Offer(MotionVector mv, int distortion, int mvdCost);

  const H265EncoderParams& params_;
  const MvBounds& bounds_;
  const MotionRates& rates_;
  PuMeter& meter_;
  const int picture_;
  const AmvpCandList& predictors_;
  Metric metric_ = Metric::kSad;
  VectorCost best_{};

  // Clockwise from the top left.
  static constexpr Offset kSquare[] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  static constexpr Offset kDiamond[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
};

}  // namespace H265Enc
