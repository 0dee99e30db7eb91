// The SSSE3 forms of the primitives.
#define OPX_LEVEL ssse3
#define OPX_LEVEL_CLASS OPX_CLASS_SSSE3

#include "primitives/forms/all.h"
#include "primitives/forms/element_fills.h"

// The primitives' MOVBE class has nothing beyond SSSE3 that a SAD could use.
OPX_DEFINE_SAD(opxiSadHalf16x16_8u_movbe, HalfSad, 16, 16)
