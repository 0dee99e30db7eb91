/*
 * Builds two byte-addressed control blocks, one for intra and one for Me2x, for a given frame
 * size. Both start from zero and take a sparse list of constants and a shared search table; the
 * fields that depend on the frame come last. These pieces do not overlap: the table fills bytes 64
 * to 119 of the intra block and 0 to 55 of the other, and the constants keep clear of it and of
 * the frame fields.
 */
#include "h265/src/analysis/control_blocks.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace H265Enc {
namespace {

// The list is shorter than the array, so the tail is zero; `MakeControl` copies it along with the
// rest.
constexpr std::array<uint8_t, 56> kGpuMeSearchTable = {
    0x0F, 0xF1, 0x0F, 0x12, 0x0D, 0xE2, 0x22, 0x1E, 0x10, 0xFF, 0xE2, 0x20, 0xFC, 0x06, 0xDD,
    0x2E, 0xF1, 0x3F, 0xD3, 0x11, 0x3D, 0xF3, 0x1F, 0xEB, 0xF1, 0xF1, 0xF1, 0x4E, 0x11, 0x12,
    0xF2, 0xF1, 0xE0, 0xFF, 0xFF, 0x0D, 0x1F, 0x1F, 0x20, 0x11, 0xCF, 0xF1, 0x05, 0x11};

struct ByteSetting {
  uint8_t offset;
  uint8_t value;
};

constexpr ByteSetting kIntraConstants[] = {{0, 0x82},  {4, 0x3F},   {6, 0x20},   {8, 16},    {9, 57},    {14, 0xA4},
                                           {15, 0x7E}, {19, 16},    {22, 48},    {23, 40},   {27, 5},    {31, 1},
                                           {52, 26},   {53, 26},    {54, 26},    {55, 255},  {125, 1},   {130, 239},
                                           {131, 239}, {136, 0xFF}, {137, 0x7F}, {140, 255}, {142, 255}, {143, 255},
                                           {144, 16},  {145, 1},    {149, 16},   {150, 16}};
constexpr int kIntraGridOffset = 16;  // the last macroblock row, twice, and the number of columns
constexpr int kIntraSearchTableOffset = 64;

constexpr ByteSetting kMe2xConstants[] = {{56, 57}, {57, 16}};
constexpr int kMe2xSizeOffset = 60;  // the width and the height, in 16 bits each

// `Control` must have room for the whole table after `searchTableOffset` and for the largest
// offset in `constants`. Bytes that nothing sets stay zero.
template <typename Control>
Control MakeControl(std::span<const ByteSetting> constants, int searchTableOffset) {
  Control control{};
  for (const auto [offset, value] : constants) control[offset] = value;
  std::ranges::copy(kGpuMeSearchTable, control.begin() + searchTableOffset);
  return control;
}

// Keeps the low eight bits of each value, so wider fields have to be split by the caller.
void PutLowBytes(uint8_t* to, std::initializer_list<int> values) {
  for (const int value : values) *to++ = static_cast<uint8_t>(value);
}

}  // namespace

IntraControl InitIntraControl(GpuExtent frame) {
  auto control = MakeControl<IntraControl>(kIntraConstants, kIntraSearchTableOffset);
  // The division rounds down, so a partial macroblock at the edge is not counted. With macroblocks
  // of 16, a height of 1088 gives 67.
  const int lastRow = frame.height / kMacroblockSize - 1;
  PutLowBytes(&control[kIntraGridOffset], {lastRow, lastRow, frame.width / kMacroblockSize});
  return control;
}

Me2xControl InitMe2xControl(GpuExtent frame) {
  auto control = MakeControl<Me2xControl>(kMe2xConstants, 0);
  // Low byte first: a width of 1920, 0x0780, is stored as 0x80, 0x07.
  PutLowBytes(&control[kMe2xSizeOffset], {frame.width, frame.width >> 8, frame.height, frame.height >> 8});
  return control;
}

}  // namespace H265Enc
