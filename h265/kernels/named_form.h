// Turns a kernel template into the form of a slot. The form is a function of its own, `Slot_level`, with all the code
// behind it inlined, so a profile or a stack trace names the slot and the instruction level.
#pragma once

// The signature comes from the slot that the form is assigned to.
#define ZVX_DEFINE_FORM(Slot, level, ...)                       \
  template <typename Result, typename... Args>                  \
  [[gnu::flatten]] static Result Slot##_##level(Args... args) { \
    return __VA_ARGS__(args...);                                \
  }

#define ZVX_INSTALL_FORM(Slot, level, ...) slots.Slot = Slot##_##level;

// Defines the forms that `FORMS(ACTION, level)` lists, and `Install(Slots&)`, which puts them into their slots.
#define ZVX_DEFINE_FORMS(Install, Slots, FORMS, level) \
  FORMS(ZVX_DEFINE_FORM, level)                        \
  void Install(Slots& slots) { FORMS(ZVX_INSTALL_FORM, level) }
