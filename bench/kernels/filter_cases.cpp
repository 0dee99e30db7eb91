// The deblocking and SAO slots, on one 64x64 CTU.
#include <algorithm>
#include <cstring>

#include "bench/kernels/cases.h"

namespace H265Enc::Bench {
namespace {

constexpr int kSize = kSaoMaxCtuSize;
constexpr int kPitch = 1920 + 2 * 80;
constexpr int kGrid = 8;

// The top-left sample of a CTU with a margin around it.
uint8_t* Ctu(Cases& cases, int low, int high) {
  // Skips 8 rows and then 64 bytes. As 8 * 2080 + 64 = 16704 is a multiple of 64, the CTU itself
  // starts on a 64-byte boundary, with 8 spare rows above and below it.
  return cases.Buffer<uint8_t>((kSize + 2 * kGrid) * kPitch, low, high) + kGrid * kPitch + kSize;
}

// Filters one edge through the CTU. The samples are restored every time, or they would soon be flat.
auto FilterEdge(Cases& cases, EdgeDirection direction, int segmentBytes, auto... chromaQps) {
  // The narrow range keeps any two samples within 5 of each other, so no strong step lies across
  // the edge.
  const uint8_t* unfiltered = Ctu(cases, 120, 125);
  uint8_t* plane = Ctu(cases, 0, 0);
  return [=](auto kernel) {
    constexpr DeblockEdge kEdge{.filterP = 1, .filterQ = 1, .bs = 2, .qp = 37, .tcOffset = 0, .betaOffset = 0};
    if (direction == EdgeDirection::kVertical) {
      // The edge is at column 4, so these 8 bytes in each row hold the 4 on either side of it.
      for (int y = 0; y < kSize; ++y) std::memcpy(plane + y * kPitch, unfiltered + y * kPitch, kGrid);
      for (int y = 0; y < kSize; y += 4) kernel(kEdge, plane + y * kPitch + kGrid / 2, kPitch, direction, chromaQps...);
    } else {
      for (int y = 0; y < kGrid; ++y) std::memcpy(plane + y * kPitch, unfiltered + y * kPitch, kSize);
      // One call covers `segmentBytes` along the edge: 4 makes 16 calls for luma, and 8 makes 8
      // calls for chroma, whose samples are interleaved pairs.
      for (int x = 0; x < kSize; x += segmentBytes) {
        kernel(kEdge, plane + kGrid / 2 * kPitch + x, kPitch, direction, chromaQps...);
      }
    }
  };
}

void AddDeblocking(Cases& cases, const char* variant, EdgeDirection direction) {
  cases.Add(ZVX_SLOT(DeblockLumaEdge8u), variant, FilterEdge(cases, direction, 4));
  // The last two arguments become the `chromaQps` pack. For luma the pack is empty, so its kernel
  // gets four arguments.
  cases.Add(ZVX_SLOT(DeblockChromaEdgeUV8u), variant, FilterEdge(cases, direction, 8, 34, 34));
}

void AddSao(Cases& cases) {
  // Static, because the cases run after this function has returned and the address must still be
  // valid then.
  static constexpr int kOffsets[kSaoEdgeIndexCount] = {2, 1, 0, -1, -2};
  constexpr int kClipMargin = 127, kClipSize = 256 + 2 * kClipMargin;
  uint8_t* clip = cases.Buffer<uint8_t>(kClipSize, 0, 0);
  // Entry 127 stands for sample value 0. Entries 0 to 127 hold 0, entry 382 holds 255, and so do
  // those up to 509. The kernel gets a pointer to entry 127 and can index it from -127 to 382
  // without a bounds test.
  for (int i = 0; i < kClipSize; ++i) clip[i] = static_cast<uint8_t>(std::clamp(i - kClipMargin, 0, 255));
  const uint8_t* saved = Ctu(cases, 0, 255);
  for (int typeIdx : {kSaoEdgeHorizontal, kSaoEdge135}) {
    const SaoApplyCtu<uint8_t> ctu{
        Ctu(cases, 0, 255), kPitch, typeIdx, saved, saved, kSize, kSize, 1920, 1080, kOffsets, nullptr,
        clip + kClipMargin, kSize,  kSize};
    cases.Add(ZVX_SLOT(SaoApplyCtu8u), "class" + std::to_string(typeIdx), [=](auto kernel) { kernel(ctu); });
  }

  const SaoStatsCtu ctu{0, Ctu(cases, 100, 140), kPitch, Ctu(cases, 100, 140), kPitch, kSize, kSize,
                        0, kSaoLeft | kSaoAbove};
  for (int numTypes : {kSaoBand, kSaoTypeCount}) {
    cases.Add(ZVX_SLOT(SaoStatsCtu8u), std::to_string(numTypes) + "types", [=](auto kernel) {
      // Sized for the larger of the two `numTypes`, so it holds the results of either case.
      SaoTypeStats stats[kSaoTypeCount];
      kernel(ctu, numTypes, stats);
    });
  }
}

const Family kFamily("filter", [](Cases& cases) {
  AddDeblocking(cases, "vertical", EdgeDirection::kVertical);
  AddDeblocking(cases, "horizontal", EdgeDirection::kHorizontal);
  AddSao(cases);
});

}  // namespace
}  // namespace H265Enc::Bench
