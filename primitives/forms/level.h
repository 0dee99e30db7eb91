// The instruction level of the including file, which defines OPX_LEVEL as its forms' suffix and OPX_LEVEL_CLASS as its
// processor class. The helpers of this folder live in unnamed namespaces, so each level keeps its own copy.
#pragma once

#include "primitives/forms.h"

#define OPX_JOIN(name, level) name##_##level
#define OPX_JOIN_EXPANDED(name, level) OPX_JOIN(name, level)
#define OPX_FORM(name) OPX_JOIN_EXPANDED(name, OPX_LEVEL)

namespace {

constexpr opxCpuClass kClass = OPX_LEVEL_CLASS;
constexpr bool kGeneric = kClass == OPX_CLASS_GENERIC;

}  // namespace
