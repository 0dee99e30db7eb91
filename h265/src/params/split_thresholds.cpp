/*
 * Evaluates fitted exponential curves to get the cost thresholds for splitting CUs and transforms.
 * FillSplitThresholds walks the QPs, both prediction types and the depths in use; the target usage
 * picks a pair of table sets, the host's option a model within a set, and Threshold computes the
 * value. A block without a curve gets 0, as does an option that asks for no thresholds. The CTU
 * size and partition depth must be settled before the call.
 */
#include "h265/src/params/split_thresholds.h"

#include <algorithm>
#include <cmath>

namespace H265Enc {
namespace {

// A threshold is scale * e^(growth * QP). The curves were fitted over this range of QPs.
struct Curve {
  float scale;
  float growth;
};
// Below this QP the threshold is 0, whereas above the last fitted QP it stays level: QP 45 gives
// the same as QP 42.
constexpr int kFirstFittedQp = 10;
constexpr int kLastFittedQp = 42;

// An option of 1 stands for no thresholds, so the first model is option 2.
constexpr int kFirstModelOption = 2;
constexpr int kModelCount = 3;
constexpr int kSizeCount = 3;
// The size that maps to column 0. A 32x32 CU has log2 size 5 and uses column 1; an 8x8 CU gets -1
// and so no threshold.
constexpr int kLog2FirstCuSize = 4;
// A 32x32 transform uses column 2; 64x64 would be column 3, past the table, and gets 0.
constexpr int kLog2FirstTuSize = 3;

// [model][0 intra, 1 inter][size]: CUs of 16x16 to 64x64, or transforms of 8x8 to 32x32.
using SplitCostModels = Curve[kModelCount][2][kSizeCount];

// clang-format off
constexpr SplitCostModels kCuThorough = {
    {{{6.068657f, 0.195585f}, {27.94428f, 0.16434f}, {469.7359f, 0.1113505f}},
     {{8.335527f, 0.2312656f}, {12.82028f, 0.2317006f}, {32.1838f, 0.2157863f}}},
    {{{14.1266f, 0.184538f}, {19.67989f, 0.187391f}, {361.7037f, 0.1257173f}},
     {{23.1986f, 0.2194218f}, {24.36671f, 0.2260317f}, {37.85467f, 0.2252255f}}},
    {{{14.65458f, 0.1946118f}, {17.25847f, 0.1969719f}, {329.8872f, 0.1336427f}},
     {{31.33788f, 0.2192709f}, {32.92004f, 0.2266248f}, {35.72242f, 0.2357623f}}},
};
// The 8x8 curves repeat in all three models, so at that size options from 2 up give equal
// thresholds.
constexpr SplitCostModels kTuThorough = {
    {{{98.61009f, 0.2014005f}, {1.472963f, 0.2407408f}, {7.306935f, 0.2073082f}},
     {{122.7516f, 0.1973595f}, {1.617983f, 0.2342001f}, {6.189427f, 0.2090359f}}},
    {{{98.61009f, 0.2014005f}, {1.343445f, 0.2666583f}, {4.266056f, 0.2504071f}},
     {{122.7516f, 0.1973595f}, {2.443985f, 0.2427829f}, {4.778531f, 0.234392f}}},
    {{{98.61009f, 0.2014005f}, {1.530746f, 0.3027675f}, {12.22733f, 0.264987f}},
     {{122.7516f, 0.1973595f}, {2.158767f, 0.2696284f}, {3.40186f, 0.2652995f}}},
};
// A curve of {0, 0} evaluates to 0 at every QP, so 64x64 CUs have no threshold here.
constexpr SplitCostModels kCuBalanced = {
    {{{4.218807f, 0.206601f}, {25.60569f, 0.1677201f}, {0, 0}},
     {{4.848787f, 0.2299086f}, {11.9851f, 0.2170575f}, {0, 0}}},
    {{{5.227898f, 0.2117919f}, {18.19586f, 0.191021f}, {0, 0}},
     {{10.98668f, 0.2226733f}, {22.73784f, 0.2157968f}, {0, 0}}},
    {{{4.591922f, 0.2238883f}, {14.80393f, 0.203286f}, {0, 0}},
     {{18.31528f, 0.2201327f}, {29.995f, 0.2175826f}, {0, 0}}},
};
constexpr SplitCostModels kTuBalanced = {
    {{{100.8684f, 0.2003675f}, {2.278697f, 0.2226109f}, {17.67972f, 0.1733893f}},
     {{128.1323f, 0.1984014f}, {2.906725f, 0.2063635f}, {11.06598f, 0.1798757f}}},
    {{{100.8684f, 0.2003675f}, {2.259367f, 0.2473857f}, {38.71648f, 0.1789534f}},
     {{128.1323f, 0.1984014f}, {4.11974f, 0.2092187f}, {9.931154f, 0.1907941f}}},
    {{{100.8684f, 0.2003675f}, {1.161667f, 0.3112699f}, {51.79975f, 0.2364036f}},
     {{128.1323f, 0.1984014f}, {4.326205f, 0.2262409f}, {20.88369f, 0.1829562f}}},
};
constexpr SplitCostModels kCuFastest = {
    {{{0, 0}, {28.68749f, 0.1759965f}, {0, 0}},
     {{0, 0}, {12.03077f, 0.2066983f}, {0, 0}}},
    {{{0, 0}, {26.89497f, 0.191497f}, {0, 0}},
     {{0, 0}, {18.56055f, 0.2129173f}, {0, 0}}},
    {{{0, 0}, {22.6848f, 0.2049253f}, {0, 0}},
     {{0, 0}, {34.14455f, 0.206714f}, {0, 0}}},
};
constexpr SplitCostModels kTuFastest = {
    {{{72.28049f, 0.1900956f}, {2.365207f, 0.2211628f}, {46.51502f, 0.1425675f}},
     {{0, 0}, {2.456053f, 0.2100343f}, {7.537189f, 0.1888014f}}},
    {{{72.28049f, 0.1900956f}, {1.293689f, 0.2672417f}, {16.33606f, 0.2076887f}},
     {{0, 0}, {1.682124f, 0.2368017f}, {5.516403f, 0.2080632f}}},
    {{{72.28049f, 0.1900956f}, {1.479032f, 0.2785342f}, {8.723769f, 0.2469559f}},
     {{0, 0}, {1.943537f, 0.2548912f}, {17.56701f, 0.1900659f}}},
};
// clang-format on

struct UsageModels {
  const SplitCostModels& cu;
  const SplitCostModels& tu;
};

UsageModels ModelsFor(int targetUsage) {
  if (targetUsage >= 1 && targetUsage <= 3) return {kCuThorough, kTuThorough};
  if (targetUsage == 7) return {kCuFastest, kTuFastest};
  // Usages 4 to 6 end up here, and so does a value outside 1 to 7.
  return {kCuBalanced, kTuBalanced};
}

double Threshold(const SplitCostModels& models, int modelOption, int inter, int size, int qp) {
  // Options 2, 3 and 4 give models 0, 1 and 2. Larger ones stay at 2, and those below 2 go
  // negative and return 0.
  const int model = std::min(modelOption - kFirstModelOption, kModelCount - 1);
  if (model < 0 || size < 0 || size >= kSizeCount || qp < kFirstFittedQp) return 0;
  const Curve curve = models[model][inter][size];
  // With the balanced CU set, option 2, intra 16x16 and QP 30 this is 4.218807 * e^(0.206601 *
  // 30), about 2075.
  return curve.scale * std::exp(double{curve.growth} * std::min(qp, kLastFittedQp));
}

double CuSplitThreshold(int targetUsage, int inter, int log2Size, int modelOption, int qp) {
  return Threshold(ModelsFor(targetUsage).cu, modelOption, inter, log2Size - kLog2FirstCuSize, qp);
}

double TuSplitThreshold(int targetUsage, int inter, int log2Size, int modelOption, int qp) {
  return Threshold(ModelsFor(targetUsage).tu, modelOption, inter, log2Size - kLog2FirstTuSize, qp);
}

}  // namespace

void FillSplitThresholds(int targetUsage, const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  for (int qp = 0; qp <= kMaxQp; ++qp) {
    for (int inter = 0; inter < 2; ++inter) {
      // CUs have an option for each prediction type; transforms share one option and differ only
      // in the curve.
      const int cuModel = inter ? options.CuSplitModelInter : options.CuSplitModel;
      // Entries from partDepth on are left as they were.
      for (int depth = 0; depth < params.partDepth; ++depth) {
        const int log2Size = params.log2CtuSize - depth;
        params.cuSplitThresholds[qp][inter][depth] = CuSplitThreshold(targetUsage, inter, log2Size, cuModel, qp);
        params.tuSplitThresholds[qp][inter][depth] =
            TuSplitThreshold(targetUsage, inter, log2Size, options.TuSplitModel, qp);
      }
    }
  }
}

}  // namespace H265Enc
