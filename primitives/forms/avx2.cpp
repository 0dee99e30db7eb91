// The AVX2 forms of the primitives.
#define OPX_LEVEL avx2
#define OPX_LEVEL_CLASS OPX_CLASS_AVX2

#include "primitives/forms/all.h"
#include "primitives/forms/element_fills.h"
