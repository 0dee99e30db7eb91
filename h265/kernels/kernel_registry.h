// The registries of the kernel families: for each slot its name, its place, the form that each set installs in it and
// the template behind it. They are made from the rows that the level files install their forms from; the tests and
// `kernel_bench` walk them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/inter/forms.h"
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/kernel_table.h"
#include "h265/kernels/transform/forms.h"

// A slot's name, as its row spells it, and its member: the first two arguments of the functions that take a slot.
#define ZVX_SLOT(name) #name, &KernelTable::name

namespace H265Enc {

inline constexpr SlotForms kDistortionForms[] = {ZVX_DISTORTION_FORMS(ZVX_REGISTRY_ROW, DistortionKernels)};
inline constexpr SlotForms kTransformForms[] = {ZVX_TRANSFORM_FORMS(ZVX_REGISTRY_ROW, TransformKernels)};
inline constexpr SlotForms kIntraForms[] = {ZVX_INTRA_FORMS(ZVX_REGISTRY_ROW, IntraKernels)};
inline constexpr SlotForms kInterForms[] = {ZVX_INTER_FORMS(ZVX_REGISTRY_ROW, InterKernels)};
inline constexpr SlotForms kFilterForms[] = {ZVX_FILTER_FORMS(ZVX_REGISTRY_ROW, FilterKernels)};

// A family's part of the kernel table, and its registry.
struct KernelFamily {
  const char* name;
  std::span<const SlotForms> slots;
  uintptr_t (*form)(const KernelTable& table, int index);  // the form in the slot of that index
};

template <typename Slots>
uintptr_t FormInSlot(const KernelTable& table, int index) {
  static_assert(sizeof(void (*)()) == sizeof(uintptr_t));
  return std::bit_cast<std::array<uintptr_t, sizeof(Slots) / sizeof(uintptr_t)>>(static_cast<const Slots&>(table))
      .at(index);
}

inline constexpr KernelFamily kDistortionFamily = {"distortion", kDistortionForms, FormInSlot<DistortionKernels>};
inline constexpr KernelFamily kTransformFamily = {"transform", kTransformForms, FormInSlot<TransformKernels>};
inline constexpr KernelFamily kIntraFamily = {"intra", kIntraForms, FormInSlot<IntraKernels>};
inline constexpr KernelFamily kInterFamily = {"inter", kInterForms, FormInSlot<InterKernels>};
inline constexpr KernelFamily kFilterFamily = {"filter", kFilterForms, FormInSlot<FilterKernels>};

// In the order of `KernelTable`'s bases.
inline constexpr KernelFamily kKernelFamilies[] = {kDistortionFamily, kTransformFamily, kIntraFamily, kInterFamily,
                                                   kFilterFamily};

// `Slot_level`: the name of the form that `set` installs in the slot.
inline std::string FormName(const SlotForms& slot, KernelSet set) {
  return std::string(slot.name) + "_" + LevelName(slot.forms[static_cast<int>(set)]);
}

namespace detail {

// Every slot of the family has one row.
template <typename Slots>
consteval bool HasARowForEachSlot(std::span<const SlotForms> rows) {
  constexpr int kSlots = sizeof(Slots) / sizeof(void*);
  std::array<int, kSlots> rowsOfSlot{};
  for (const SlotForms& row : rows) {
    if (row.index < 0 || row.index >= kSlots) return false;
    ++rowsOfSlot[row.index];
  }
  for (const int count : rowsOfSlot) {
    if (count != 1) return false;
  }
  return true;
}

// A set takes forms only of the levels whose files it installs: its own and those before it, which for the AVX2-class
// set leaves out the MOVBE-class level. So the generic set takes the generic forms.
constexpr bool NamesLevelsOfTheSets(std::span<const SlotForms> rows) {
  for (const SlotForms& row : rows) {
    for (int set = 0; set < kKernelSetCount; ++set) {
      const KernelSet level = row.forms[set];
      if (level > KernelSet(set)) return false;
      if (level == KernelSet::kMovbe && KernelSet(set) == KernelSet::kAvx2) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::HasARowForEachSlot<DistortionKernels>(kDistortionForms));
static_assert(detail::HasARowForEachSlot<TransformKernels>(kTransformForms));
static_assert(detail::HasARowForEachSlot<IntraKernels>(kIntraForms));
static_assert(detail::HasARowForEachSlot<InterKernels>(kInterForms));
static_assert(detail::HasARowForEachSlot<FilterKernels>(kFilterForms));
static_assert(sizeof(DistortionKernels) + sizeof(TransformKernels) + sizeof(IntraKernels) + sizeof(InterKernels) +
                  sizeof(FilterKernels) ==
              sizeof(KernelTable));
static_assert(std::ranges::all_of(kKernelFamilies,
                                  [](const KernelFamily& f) { return detail::NamesLevelsOfTheSets(f.slots); }));

}  // namespace H265Enc
