// Query as the host's way of asking what Init would say: it refuses what Init refuses, and Init takes its answer.

#include "h265/src/encoder/codec.h"
#include "shared/src/common_core.h"
#include "tests/encoder/small_stream.h"

namespace {

using H265Enc::ZVXVideoENCODEH265;

// Puts each row of settings to both Query and Init and demands that they agree. A row changes a
// small stream's settings. Init is asked first, with a copy, then Query, whose status must be
// exactly the row's, while Init need only agree on whether it is an error. Where Query does not
// refuse, its answer goes back to Init, which must accept it. Each row runs twice, with the answer
// in a separate record and then over the question itself.
constexpr auto kCorrected = ZVX_W_CONFIG_CORRECTED;
// The difference between this and kInvalid is checked for Query alone; for Init, either row passes
// with any error.
constexpr auto kRefused = ZVX_E_UNSUPPORTED;
constexpr auto kInvalid = ZVX_E_INVALID_CONFIG;

struct QueryCase {
  const char* name;
  // A plain function pointer carries no state, so a row can be applied afresh to the new hosts of
  // each pass.
  void (*ask)(H265Enc::Host&);
  zvxStatusCode status;  // Query's
};

// The host's allocators are left out: Query cannot know them.
// clang-format off
const QueryCase kCases[] = {
    {"constant QP", HOST(), ZVX_OK},
    {"a constant rate", HOST(h.SetRate(kRateControlCbr, 500)), ZVX_OK},
    {"a variable rate up to a maximum", HOST(h.SetRate(kRateControlVbr, 300); h.codec.maxKbps = 600), ZVX_OK},
    {"a level, and options that Query does not judge", HOST(h.codec.level = 40; h.options.TemporalMvp = 77), ZVX_OK},
    {"a raised level", HOST(h.codec.level = 10), kCorrected},
    {"too many references", HOST(h.codec.refFrameCount = 6), kCorrected},
    {"an output bit", HOST(h.config.ioPattern |= kIoSystemMemoryOutput), kCorrected},
    {"a size beyond the largest", HOST(h.SetSize(8208, 16)), kRefused},
    {"an aspect ratio without a height", HOST(h.format.aspectRatioWidth = 5), kRefused},
    {"an aspect ratio without a width", HOST(h.format.aspectRatioHeight = 5), kRefused},
    {"a constant rate above all levels", HOST(h.SetRate(kRateControlCbr, 9000); h.codec.rateMultiplier = 100; h.codec.initialDelayKB = 0),
     kRefused},
    {"a variable rate above all levels", HOST(h.SetRate(kRateControlVbr, 65535); h.codec.rateMultiplier = 65535; h.codec.initialDelayKB = 0),
     kRefused},
    {"a maximum rate above all levels", HOST(h.SetRate(kRateControlVbr, 96); h.codec.maxKbps = 62500; h.codec.rateMultiplier = 16),
     kRefused},
    {"the same at the largest rate", HOST(h.SetRate(kRateControlVbr, 55000); h.codec.maxKbps = 55001; h.codec.rateMultiplier = 16),
     kRefused},
    {"a buffer above all levels'", HOST(h.SetRate(kRateControlVbr, 100); h.codec.bufferSizeKB = 55001; h.codec.rateMultiplier = 2),
     kCorrected},
    {"two frames above all levels' buffer", HOST(h.SetFrameRate(1, 100000); h.SetRate(kRateControlCbr, 100)), kRefused},
    {"two frames that the largest buffer holds", HOST(h.SetFrameRate(1, 2200); h.SetRate(kRateControlCbr, 200)), kCorrected},
    {"two frames in a buffer whose multiplier the rate does not fit",
     HOST(h.SetFrameRate(1, 140000); h.SetRate(kRateControlCbr, 3)), kInvalid},
    {"more slices than any level allows", HOST(h.SetSize(1920, 1088); h.codec.sliceCount = 601), kInvalid},
    {"a picture above level 4.1 in CTUs of 16x16", HOST(h.SetSize(4080, 2160); h.options.MaxCuDepth = 1), kInvalid},
    {"the same at level 5", HOST(h.SetSize(4080, 2160); h.options.MaxCuDepth = 1; h.codec.level = 50), kInvalid},
    {"no size", HOST(h.SetSize(0, 0)), kInvalid},
    {"no frame rate", HOST(h.SetFrameRate(0, 0)), kInvalid},
    {"no colour format", HOST(h.format.fourCC = h.format.chromaFormat = 0), kInvalid},
    {"no input", HOST(h.config.ioPattern = 0), kInvalid},
    {"an unknown bit of the input", HOST(h.config.ioPattern |= 0x40), kInvalid},
    {"no method", HOST(h.codec.rateControlMethod = 0), kInvalid},
    {"a rate without its target", HOST(h.SetRate(kRateControlCbr, 0)), kInvalid},
    {"less than ten bits a frame", HOST(h.SetSize(16, 16); h.SetFrameRate(120, 1); h.SetRate(kRateControlCbr, 1)), kInvalid},
    {"more slices than CTUs of the preset", HOST(h.SetSize(64, 64); h.codec.sliceCount = 5), kInvalid},
    {"CUs of 4x4 under the preset's CTU", HOST(h.options.MaxCuDepth = 4), kInvalid},
    {"transforms as large as the smallest CU", HOST(h.options.Log2MinTuSize = 3), kInvalid},
    {"transforms above a lowered CTU", HOST(h.SetSize(48, 48); h.options.MaxCuDepth = 1; h.options.Log2MaxTuSize = 5), kInvalid},
    {"opaque input without its surfaces", HOST(h.config.ioPattern = kIoOpaqueInput), kInvalid},
    {"fewer opaque surfaces than the distance", HOST(h.UseOpaqueInput(kMemorySystem, 3)), kInvalid},
};
// clang-format on

struct Query : testing::Test {
  // Takes the record by value, so what Init writes into its fields does not reach the caller's.
  // The codec lives for this one call, so no call finds a codec that an earlier one initialised.
  zvxStatusCode Init(zvxVideoConfig config) {
    ZVXVideoENCODEH265 codec{core};
    return codec.Init(&config);
  }

  CommonCORE core{1, nullptr};
};

TEST_F(Query, RefusesWhatInitRefusesAndInitTakesItsAnswer) {
  for (const QueryCase& c : kCases) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (inPlace ? ", in place" : ""));
      // Both start at 96x64 with a reference distance of 4, and the rows count on that: the row
      // with 3 opaque surfaces is invalid because 3 is below 4.
      SmallStream question(4), separate(4);
      c.ask(question);
      // The record for the answer gets the row's settings too, so Query finds the same there in
      // both passes.
      c.ask(separate);
      zvxVideoConfig& answer = inPlace ? question.config : separate.config;
      // Init has to run before Query. In place, Query writes its answer over the question, and
      // Init would then judge settings that are already corrected.
      const zvxStatusCode init = Init(question.config);

      EXPECT_EQ(ZVXVideoENCODEH265::Query(nullptr, &question.config, &answer), c.status);
      // Compares only the side of ZVX_OK. For "no size" both must fall below it; for "a raised
      // level" neither may, but Init is free to give a status other than kCorrected.
      EXPECT_EQ(init < ZVX_OK, c.status < ZVX_OK) << "Init answers " << init;
      if (c.status >= ZVX_OK) {
        // A warning is enough here, since the answer has to be accepted, not to be free of further
        // corrections.
        EXPECT_GE(Init(answer), ZVX_OK);
      }
    }
  }
}

}  // namespace
