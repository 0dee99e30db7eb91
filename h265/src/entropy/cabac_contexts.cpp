/*
 * Turns the initial values of H.265 into the context states a substream starts from. The table is
 * built at compile time with one row per initType, and InitCabacContexts scales the chosen row by
 * the slice QP.
 */
#include "h265/src/entropy/cabac_contexts.h"

#include <initializer_list>

#include "h265/src/params/encoder_params.h"

namespace H265Enc {
namespace {

constexpr int kInitTypeCount = 3;
// Gives slope 9 * 5 - 45 = 0 and offset 10 * 8 - 16 = 64, hence state 64 at every QP: pStateIdx 0,
// where both bins are about equally likely.
constexpr uint8_t kEquiprobable = 154;
// valMps is 0, so a terminate bin of 1 is the improbable one and gets the range of 2 that the last
// row of the LPS table holds. The transitions never leave this state.
constexpr ContextState kTerminateState{63};

// [initType][context], from H.265 tables 9-5 to 9-37. Contexts that a slice type never codes stay equiprobable.
constexpr auto kCabacInitValues = [] {
  using Run = std::initializer_list<uint8_t>;
  std::array<std::array<uint8_t, kContextCount>, kInitTypeCount> values{};
  for (auto& row : values) row.fill(kEquiprobable);
  // An empty or short list leaves the remaining contexts at the fill value. Lengths are not
  // checked against the next element's offset, so a list must fit below it.
  const auto set = [&](int first, Run i, Run p, Run b) {
    std::copy(i.begin(), i.end(), values[0].begin() + first);
    std::copy(p.begin(), p.end(), values[1].begin() + first);
    std::copy(b.begin(), b.end(), values[2].begin() + first);
  };
  set(kCtxCbfLuma, {111, 141}, {153, 111}, {153, 111});
  set(kCtxCbfChroma, {94, 138, 182}, {149, 107, 167}, {149, 92, 167});
  set(kCtxRqtRootCbf, {}, {79}, {79});
  // Both coordinates start from the same 18 values; the 12 contexts left in each range keep the
  // fill value.
  for (int first : {kCtxLastX, kCtxLastY}) {
    set(first, {110, 110, 124, 125, 140, 153, 125, 127, 140, 109, 111, 143, 127, 111, 79, 108, 123, 63},
        {125, 110, 94, 110, 95, 79, 125, 111, 110, 78, 110, 111, 111, 95, 94, 108, 123, 108},
        {125, 110, 124, 110, 95, 94, 125, 111, 111, 79, 125, 126, 111, 111, 79, 108, 123, 93});
  }
  set(kCtxCodedSubBlock, {91, 171, 134, 141}, {121, 140, 61, 154}, {121, 140, 61, 154});
  set(kCtxSigCoeff,
      {111, 111, 125, 110, 110, 94,  124, 108, 124, 107, 125, 141, 179, 153, 125, 107, 125, 141, 179, 153, 125,
       107, 125, 141, 179, 153, 125, 140, 139, 182, 182, 152, 136, 152, 136, 153, 136, 139, 111, 136, 139, 111},
      {155, 154, 139, 153, 139, 123, 123, 63,  153, 166, 183, 140, 136, 153, 154, 166, 183, 140, 136, 153, 154,
       166, 183, 140, 136, 153, 154, 170, 153, 123, 123, 107, 121, 107, 121, 167, 151, 183, 140, 151, 183, 140},
      {170, 154, 139, 153, 139, 123, 123, 63,  124, 166, 183, 140, 136, 153, 154, 166, 183, 140, 136, 153, 154,
       166, 183, 140, 136, 153, 154, 170, 153, 138, 138, 122, 121, 122, 121, 167, 151, 183, 140, 151, 183, 140});
  set(kCtxGreater1, {140, 92,  137, 138, 140, 152, 138, 139, 153, 74,  149, 92,
                     139, 107, 122, 152, 140, 179, 166, 182, 140, 227, 122, 197},
      {154, 196, 196, 167, 154, 152, 167, 182, 182, 134, 149, 136,
       153, 121, 136, 137, 169, 194, 166, 167, 154, 167, 137, 182},
      {154, 196, 167, 167, 154, 152, 167, 182, 182, 134, 149, 136,
       153, 121, 136, 122, 169, 208, 166, 167, 154, 152, 167, 182});
  set(kCtxGreater2, {138, 153, 136, 167, 152, 152}, {107, 167, 91, 122, 107, 167}, {107, 167, 91, 107, 107, 167});
  set(kCtxSplitTransform, {153, 138, 138}, {124, 138, 94}, {224, 167, 122});
  set(kCtxTransformSkip, {139, 139}, {139, 139}, {139, 139});
  set(kCtxSplitCu, {139, 141, 157}, {107, 139, 126}, {107, 139, 126});
  set(kCtxSkip, {}, {197, 185, 201}, {197, 185, 201});
  set(kCtxMergeFlag, {}, {110}, {154});
  set(kCtxMergeIdx, {}, {122}, {137});
  set(kCtxPartMode, {184}, {154, 139}, {154, 139});
  set(kCtxPredMode, {}, {149}, {134});
  set(kCtxPrevIntraLuma, {184}, {154}, {183});
  set(kCtxIntraChroma, {63, 139}, {152, 139}, {152, 139});
  set(kCtxInterPredIdc, {}, {95, 79, 63, 31, 31}, {95, 79, 63, 31, 31});
  set(kCtxMvd, {}, {140, 198}, {169, 198});
  set(kCtxRefIdx, {}, {153, 153}, {153, 153});
  set(kCtxCuQpDelta + 3, {0}, {0}, {0});
  set(kCtxMvpFlag, {}, {168}, {168});
  set(kCtxSaoMerge, {153}, {153}, {153});
  set(kCtxSaoType, {200}, {185}, {160});
  return values;
}();

}  // namespace

void InitCabacContexts(CabacContexts& contexts, int initType, int sliceQp) {
  const int qp = std::clamp(sliceQp, 0, kMaxQp);
  for (int i = 0; i < kContextCount; ++i) {
    const int value = kCabacInitValues[initType][i];
    // The upper four bits give the slope over QP and the lower four the offset. Value 111 has
    // slope 6 * 5 - 45 = -15 and offset 15 * 8 - 16 = 104; at QP 32 the state is -30 + 104 = 74.
    const int slope = (value >> 4) * 5 - 45, offset = ((value & 15) << 3) - 16;
    // The limits keep pStateIdx at 62 or less, because 63 is reserved for the terminate context.
    const int state = std::clamp(((slope * qp) >> 4) + offset, 1, 126);
    // From 64 up the number already has the stored form: 74 is valMps 1 with pStateIdx 10. Below
    // 64 valMps is 0 and the index counts down from 63, so 44 becomes 19.
    contexts[i] = ContextState(state >= 64 ? state : 63 - state);
  }
  // Must follow the loop, which has just given this context an ordinary state like the others.
  contexts[kCtxTerminate] = kTerminateState;
}

}  // namespace H265Enc
