/*
 * Compares the reference samples that the encoder gathers around a block with a second,
 * sample-by-sample derivation. CheckEveryBlock walks a CTU's quadtree and sets GatheredReferences,
 * which calls the encoder, against ExpectedReferences, which asks IsAvailable about one neighbour
 * at a time. Both return corner, above and left in that order, so the vectors compare directly.
 * The slice start and the CTU's prediction modes must be set before the walk, because availability
 * is read from them.
 */
#include "h265/src/ctu/intra/intra_references.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/ctu/scene.h"

namespace H265Enc {
namespace {

// H.265 clause 6.4.1: `x`, `y` is a luma position in the picture, seen from the block at `blockX`, `blockY`.
bool IsAvailable(const Scene& scene, int blockX, int blockY, int x, int y) {
  if (x < 0 || y < 0 || x >= scene.params.width || y >= scene.params.height) return false;
  // The records lie in decoding order.
  const CuPartData* unit = &scene.RecordAt(x, y);
  // Comparing record addresses compares decoding order: a unit before the slice's first CTU is
  // outside the slice, and one at or behind the current block has no samples yet.
  const CuPartData* sliceStart = scene.reconstruction.CuData() + scene.slice.firstCtuAddr * scene.params.numPartsInCtu;
  if (unit < sliceStart || unit >= &scene.RecordAt(blockX, blockY)) return false;
  return unit->IsIntra() || !scene.pps.constrained_intra_pred_flag;
}

// Clause 8.4.4.2.2, in the order corner, above, left.
std::vector<int> ExpectedReferences(const Scene& scene, const QuadBlock& block, int component) {
  const int scale = component == kLuma ? 1 : 2, size = block.Size() / scale;
  const int blockX = scene.site.ctuX + block.x, blockY = scene.site.ctuY + block.y;
  std::vector<std::optional<int>> path;
  const auto visit = [&](int dx, int dy) {
    const int x = blockX / scale + dx, y = blockY / scale + dy;
    path.emplace_back();
    if (IsAvailable(scene, blockX, blockY, x * scale, y * scale))
      path.back() = SampleOf(scene.reconstruction, component, x, y);
  };
  // Substitution runs up the left side to the corner and then rightwards, so the path is laid that
  // way. With size 4 it has 17 entries: 0 to 7 left from the bottom, 8 the corner, 9 to 16 above.
  for (int y = 2 * size - 1; y >= -1; --y) visit(-1, y);
  for (int x = 0; x < 2 * size; ++x) visit(x, -1);

  const auto first = std::ranges::find_if(path, [](const auto& sample) { return sample.has_value(); });
  std::vector<int> filled;
  // A missing sample repeats the one before it. Those ahead of the first present sample take that
  // one, and a path with none becomes 128 throughout.
  for (int previous = first == path.end() ? 128 : **first; const auto& sample : path) {
    filled.push_back(previous = sample.value_or(previous));
  }
  std::vector<int> references(filled.begin() + 2 * size, filled.end());
  references.insert(references.end(), filled.rend() - 2 * size, filled.rend());
  return references;
}

std::vector<int> GatheredReferences(const CtuSite& site, const QuadBlock& block, int component) {
  if (component == kLuma) {
    IntraRefSamples refs;
    FillIntraRefLuma(site, block, refs);
    return {refs.samples, refs.samples + 4 * block.Size() + 1};
  }
  IntraRefSamplesUV refs;
  FillIntraRefChroma(site, block, refs);
  std::vector<int> references;
  // Cb and Cr alternate in the buffer. A 16x16 luma block has 8x8 chroma, hence 4 * 8 + 1 = 33
  // samples of each.
  for (int i = 0; i <= 2 * block.Size(); ++i) references.push_back(refs.samples[2 * i + component - kCb]);
  return references;
}

void CheckEveryBlock(const Scene& scene, const QuadBlock& block) {
  if (block.log2Size <= kMaxLog2TuSize && scene.site.LiesInPicture(block)) {
    for (int component = kLuma; component <= (block.log2Size > kMinLog2TuSize ? kCr : kLuma); ++component) {
      ASSERT_EQ(GatheredReferences(scene.site, block, component), ExpectedReferences(scene, block, component))
          << "CTU " << scene.site.ctbAddr << ", block " << block.Size() << " at " << block.x << "," << block.y
          << ", component " << component;
    }
  }
  // An ASSERT leaves just the current call, so the test for failures is what stops the recursion
  // after a mismatch.
  for (int i = 0; i < kQuarters && block.numParts > 1 && !testing::Test::HasFailure(); ++i) {
    CheckEveryBlock(scene, block.Quarter(i));
  }
}

// A padded border would hold the very samples that the substitution must supply.
void PaintNoisePastTheEdges(H265Frame& frame) {
  for (int y = 0; y < frame.height + frame.border; ++y) {
    for (int x = 0; x < frame.width + frame.border; ++x) {
      SampleOf(frame, kLuma, x, y) = static_cast<uint8_t>(Noise(kLuma, x, y));
      SampleOf(frame, kCb + x % 2, x / 2, y / 2) = static_cast<uint8_t>(Noise(kCb, x, y));
    }
  }
}

TEST(IntraReferences, AreSubstitutedAsADecoderDoes) {
  const struct {
    const char* settings;
    int firstCtuAddr;
  } kCases[] = {
      {"size=144x112 usage=1", 0},
      {"size=144x112 usage=1", 1},
      {"size=112x80 usage=4", 2},
      {"size=48x48 Log2MaxCuSize=4 MaxCuDepth=2 Log2MaxTuSize=4", 4},
      {"size=144x112 usage=1 MaxCuDepth=3 Log2MinTuSize=3 MaxTuDepthIntra=2 MaxTuDepthInter=2", 1},
      {"size=160x96 usage=1 MaxCuDepth=2 Log2MinTuSize=4 MaxTuDepthIntra=2 MaxTuDepthInter=2", 0},
  };
  for (const auto& c : kCases) {
    for (const bool constrained : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.settings << ", slice from " << c.firstCtuAddr << ", constrained "
                                      << constrained);
      Scene scene(c.settings, SliceType::kP, 30);
      PaintNoisePastTheEdges(scene.reconstruction);
      scene.pps.constrained_intra_pred_flag = constrained;
      scene.slice.firstCtuAddr = c.firstCtuAddr;
      for (int address = c.firstCtuAddr; address < scene.params.ctuCount; ++address) {
        scene.site.InitCtu(scene.picture, scene.slice, address);
        // The whole CTU gets its modes before the walk, since blocks look back at earlier units in
        // it. Later CTUs can wait, as they count as unavailable.
        for (int part = 0; CuPartData & record : scene.site.Records(scene.site.Root())) {
          record.predMode = Noise(kLuma, part++ / 4, address) < 128 ? PredMode::kIntra : PredMode::kInter;
        }
        CheckEveryBlock(scene, scene.site.Root());
      }
    }
  }
}

}  // namespace
}  // namespace H265Enc
