// The rows of a family's registry, and how a level file turns them into forms. A row names a slot, then the level of
// the form that each set installs in it (generic, SSSE3, SSE4, MOVBE, AVX2), then the template behind the slot:
//
//   FORM(IntraPlanar8u, level, px, px, sse4, sse4, avx2, IntraPlanar8u)
//
// The generic and the vector files define templates of the same names. Each level file defines the forms of the rows
// that name its own level in its own set's place, and installs them; the family installs the levels of a set in
// rising order, so a row must name for each set the highest of that set's levels that has a form. A form is a
// function of its own, `Slot_level`, with all the code behind it inlined, so a profile or a stack trace names the slot
// and the level.
#pragma once

#include <cstddef>

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

// A slot's row in the registry of its family.
struct SlotForms {
  const char* name;
  int index;                         // of the slot in the family's table, counting pointers
  KernelSet forms[kKernelSetCount];  // by set: the level whose form the set installs
  const char* source;                // the template behind the slot
};

}  // namespace H265Enc

// `ZVX_IF_SAME_LEVEL(a, b)(tokens)` leaves the tokens if the levels a and b are the same, and nothing if not.
#define ZVX_SAME_LEVEL_px_px ~, ZVX_KEEP
#define ZVX_SAME_LEVEL_ssse3_ssse3 ~, ZVX_KEEP
#define ZVX_SAME_LEVEL_sse4_sse4 ~, ZVX_KEEP
#define ZVX_SAME_LEVEL_movbe_movbe ~, ZVX_KEEP
#define ZVX_SAME_LEVEL_avx2_avx2 ~, ZVX_KEEP
#define ZVX_KEEP(...) __VA_ARGS__
#define ZVX_DROP(...)
#define ZVX_SECOND(first, second, ...) second
#define ZVX_SECOND_OF(...) ZVX_SECOND(__VA_ARGS__)
#define ZVX_IF_SAME_LEVEL_(a, b) ZVX_SECOND_OF(ZVX_SAME_LEVEL_##a##_##b, ZVX_DROP, ~)
#define ZVX_IF_SAME_LEVEL(a, b) ZVX_IF_SAME_LEVEL_(a, b)

// The place of a level's own set in a row.
#define ZVX_COLUMN_px(generic, ssse3, sse4, movbe, avx2) generic
#define ZVX_COLUMN_ssse3(generic, ssse3, sse4, movbe, avx2) ssse3
#define ZVX_COLUMN_sse4(generic, ssse3, sse4, movbe, avx2) sse4
#define ZVX_COLUMN_movbe(generic, ssse3, sse4, movbe, avx2) movbe
#define ZVX_COLUMN_avx2(generic, ssse3, sse4, movbe, avx2) avx2

// Whether `level` has a form in the row.
#define ZVX_IF_FORM(level, generic, ssse3, sse4, movbe, avx2) \
  ZVX_IF_SAME_LEVEL(level, ZVX_COLUMN_##level(generic, ssse3, sse4, movbe, avx2))

// The signature comes from the slot that the form is assigned to.
#define ZVX_DEFINE_FORM(Slot, level, generic, ssse3, sse4, movbe, avx2, ...) \
  ZVX_IF_FORM(level, generic, ssse3, sse4, movbe, avx2)                      \
  (template <typename Result, typename... Args>                              \
   [[gnu::flatten]] static Result Slot##_##level(Args... args) { return __VA_ARGS__(args...); })

#define ZVX_INSTALL_FORM(Slot, level, generic, ssse3, sse4, movbe, avx2, ...) \
  ZVX_IF_FORM(level, generic, ssse3, sse4, movbe, avx2)(slots.Slot = Slot##_##level;)

// Defines the forms of `level` among the rows of `FORMS(ACTION, level)`, and `Install(Slots&)`, which puts them into
// their slots. A level file ends with it.
#define ZVX_DEFINE_FORMS(Install, Slots, FORMS, level) \
  FORMS(ZVX_DEFINE_FORM, level)                        \
  void Install(Slots& slots) { FORMS(ZVX_INSTALL_FORM, level) }

// A row of the registry of the family `Slots`, from `FORMS(ZVX_REGISTRY_ROW, Slots)`.
#define ZVX_SET_OF_px KernelSet::kGeneric
#define ZVX_SET_OF_ssse3 KernelSet::kSsse3
#define ZVX_SET_OF_sse4 KernelSet::kSse4
#define ZVX_SET_OF_movbe KernelSet::kMovbe
#define ZVX_SET_OF_avx2 KernelSet::kAvx2
#define ZVX_REGISTRY_ROW(Slot, Slots, generic, ssse3, sse4, movbe, avx2, ...)                            \
  {#Slot,                                                                                                \
   static_cast<int>(offsetof(Slots, Slot) / sizeof(void*)),                                              \
   {ZVX_SET_OF_##generic, ZVX_SET_OF_##ssse3, ZVX_SET_OF_##sse4, ZVX_SET_OF_##movbe, ZVX_SET_OF_##avx2}, \
   #__VA_ARGS__},
