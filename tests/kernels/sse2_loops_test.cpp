// The SSE2 loops that lie outside the kernel table, against their plain twins.
#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/inter/satd_memo.h"
#include "h265/src/ctu/intra/intra_mode_ranking.h"
#include "h265/src/ctu/rd_cost.h"
#include "h265/src/entropy/coef_scan.h"
#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

constexpr bool IsPlain(LoopForm form) { return form == LoopForm::kPlain; }

Block<uint8_t> Samples(Trial& trial, int width, int height) { return trial.Rows<uint8_t>(width, height, 0, 255); }

// Residuals at the limits of their 16 bits now and then, and between those of 8-bit samples mostly.
int16_t* Residuals(Trial& trial, int count) {
  // Three of the four entries are 255, which gives -256 to 255. INT16_MAX gives the whole range
  // from -32768 to 32767, where a sum with a sample no longer fits 16 bits.
  const int limit = trial.Pick({255, 255, 255, INT16_MAX});
  return trial.Buffer<int16_t>(count, -limit - 1, limit);
}

// Each case draws its input first and looks at the form only to choose the function to call, so
// the draws are the same for both forms. Keep it so: a draw that depended on the form would give
// the twins different input.
std::vector<LoopCase> BlockCases() {
  const auto predictionWidth = [](Trial& trial) { return trial.Pick({4, 8, 12, 16, 24, 32, 48, 64}); };
  return {
      {"AverageBlocks", 300,
       [=](LoopForm form, Trial& trial) {
         // The widths 12, 24 and 48 are no powers of two, so a loop must also finish a row that
         // its widest step does not divide. The height may be odd.
         const int width = predictionWidth(trial), height = trial.Int(1, 64);
         const auto a = Samples(trial, width, height), b = Samples(trial, width, height);
         const auto to = Samples(trial, width, height);
         (IsPlain(form) ? AverageBlocks_px : AverageBlocks)(a, b, to, width, height);
       }},
      {"MaxValue", 300,
       [=](LoopForm form, Trial& trial) {
         // Heights are even, from 2 to 64, unlike those for AverageBlocks. The samples cover all
         // 16 bits, so a block may hold nothing but negative values.
         const int width = predictionWidth(trial), height = 2 * trial.Int(1, 32);
         const auto block = trial.Rows<int16_t>(width, height, INT16_MIN, INT16_MAX);
         trial.Record((IsPlain(form) ? MaxValue_px : MaxValue)(block, width, height));
       }},
      {"SumSquaredError", 300,
       [](LoopForm form, Trial& trial) {
         // A step covers at least 16 samples: 4 rows at width 4, 2 rows at width 8 and a single
         // row from width 16 on. The height is a multiple of that, so width 4 gets 4, 8, 12 and so
         // on up to 64.
         const int width = trial.Pick({4, 8, 16, 32, 64}), rowsPerStep = std::max(16 / width, 1);
         const int height = rowsPerStep * trial.Int(1, 64 / rowsPerStep);
         const auto a = Samples(trial, width, height), b = Samples(trial, width, height);
         trial.Record((IsPlain(form) ? SumSquaredError_px : SumSquaredError)(a, b, width, height));
       }},
      {"SubtractLuma", 200,
       [](LoopForm form, Trial& trial) {
         const int size = trial.Pick({4, 8, 16, 32});
         const auto source = Samples(trial, size, size), prediction = Samples(trial, size, size);
         // The range holds a single value, so the output starts out the same for both forms and a
         // place that one of them leaves unwritten does not differ by chance.
         int16_t* residual = trial.Buffer<int16_t>(size * size, -1, -1);
         (IsPlain(form) ? SubtractLuma_px : SubtractLuma)(source, prediction, residual, size);
       }},
      {"SubtractChroma", 200,
       [](LoopForm form, Trial& trial) {
         const int size = trial.Pick({4, 8, 16});
         // One block of double width holds the samples of both chroma planes, while the residuals
         // go to two separate squares of `size`.
         const auto source = Samples(trial, 2 * size, size), prediction = Samples(trial, 2 * size, size);
         int16_t* u = trial.Buffer<int16_t>(size * size, -1, -1);
         int16_t* v = trial.Buffer<int16_t>(size * size, -1, -1);
         (IsPlain(form) ? SubtractChroma_px : SubtractChroma)(source, prediction, u, v, size);
       }},
      {"AddChroma", 200,
       [](LoopForm form, Trial& trial) {
         const int size = trial.Pick({4, 8, 16});
         const auto prediction = Samples(trial, 2 * size, size), to = Samples(trial, 2 * size, size);
         const int16_t* u = Residuals(trial, size * size);
         const int16_t* v = Residuals(trial, size * size);
         (IsPlain(form) ? AddChroma_px : AddChroma)(prediction, u, v, to, size);
       }},
  };
}

// Few distinct costs, so that many tie; the place after the last holds the highest cost.
LoopCase CheapestCase() {
  // Ties must go the same way in both forms, since the answer is recorded. 5e-324 is the smallest
  // positive double: a comparison that took it for zero would tie it with the 0 before it.
  return {"FirstCheapest", 500, [](LoopForm form, Trial& trial) {
            constexpr double kCosts[] = {0, 5e-324, 1.5, 1.5, 2, 1e300, kNoCandidate};
            // `from` stays below `end`, so there is at least one candidate. The costs before
            // `from` are drawn as well, and a search that began too early could answer one of
            // them.
            const int end = trial.Int(1, kIntraModeCount), from = trial.Int(0, end - 1);
            double* costs = trial.Buffer<double>(end + 1, 0, std::size(kCosts) - 1);
            // The buffer first holds draws from 0 to 6, which the cast turns into indices; each is
            // then replaced by its cost.
            for (int i = 0; i < end; ++i) costs[i] = kCosts[static_cast<int>(costs[i])];
            costs[end] = kNoCandidate;
            trial.Record((IsPlain(form) ? FirstCheapest_px : FirstCheapest)(costs, from, end));
          }};
}

LoopCase SatdTilesCase() {
  return {"SumOfWeightedTiles", 300, [](LoopForm form, Trial& trial) {
            const int rows = trial.Int(1, kSatdTilesAcross);
            // The type is unsigned, but the values stop at INT16_MAX, so they mean the same to an
            // instruction that multiplies signed 16-bit numbers.
            const uint16_t* satds = trial.Buffer<uint16_t>(rows * kSatdTilesAcross, 0, INT16_MAX);
            // A weight of 0 leaves out a column of tiles and 1 counts it; the same weights serve
            // every row.
            const int16_t* weights = trial.Buffer<int16_t>(kSatdTilesAcross, 0, 1);
            trial.Record((IsPlain(form) ? SumOfWeightedTiles_px : SumOfWeightedTiles)(satds, rows, weights));
          }};
}

// Levels are sparse and their groups often empty; now and then they reach the limits of 16 bits.
std::vector<LoopCase> LevelCases() {
  const auto drawLevels = [](Trial& trial) {
    const int log2Size = trial.Int(2, 5), size = 1 << log2Size;
    // A limit of 1 draws levels from -2 to 1, and INT16_MAX draws from the whole 16-bit range.
    const int limit = trial.Pick({1, 1, 2, INT16_MAX});
    int16_t* levels = trial.Buffer<int16_t>(size * size, -limit - 1, limit);
    for (int group = 0; group < size * size / kGroupArea; ++group) {
      if (trial.Int(0, 1) == 0) continue;
      // Groups are 4x4 and counted row by row. At size 16 there are 4 in a row, so group 6 starts
      // at x = 8, y = 4, and its entry i = 7 lies at row 5, column 11.
      const int x = group % (size / 4) * 4, y = group / (size / 4) * 4;
      for (int i = 0; i < kGroupArea; ++i) levels[(y + i / 4) * size + x + i % 4] = 0;
    }
    // Braces evaluate their elements from left to right, so the flag is drawn before the scan kind
    // with every compiler. Function arguments would not promise that order.
    return TuLevels{levels, log2Size, trial.Int(0, 1) == 1,
                    trial.Pick({ScanKind::kDiagonal, ScanKind::kHorizontal, ScanKind::kVertical})};
  };
  return {
      {"NonZeroMask", 300,
       [=](LoopForm form, Trial& trial) {
         const TuLevels tu = drawLevels(trial);
         for (int rank = 0; rank < tu.Area() / kGroupArea; ++rank) {
           trial.Record(IsPlain(form) ? NonZeroMask_px(tu, rank) : tu.NonZeroMask(rank));
         }
       }},
      {"FindCodedGroups", 300,
       [=](LoopForm form, Trial& trial) {
         TuLevels tu = drawLevels(trial);
         // The plain twin returns its mask while the method stores it in `tu`; both end up in the
         // same field, so one record serves the two.
         if (IsPlain(form)) {
           tu.codedGroups = CodedGroups_px(tu);
         } else {
           tu.FindCodedGroups();
         }
         trial.Record(static_cast<int64_t>(tu.codedGroups));
       }},
  };
}

TEST(Sse2Loops, MatchTheirPlainTwins) {
  std::vector<LoopCase> cases = BlockCases();
  std::ranges::move(LevelCases(), std::back_inserter(cases));
  cases.push_back(CheapestCase());
  cases.push_back(SatdTilesCase());
  ExpectSse2FormsMatchPlain(cases);
}

}  // namespace
}  // namespace H265Enc::Test
