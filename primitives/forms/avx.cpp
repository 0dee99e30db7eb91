// The AVX forms of the primitives.
#define OPX_LEVEL avx
#define OPX_LEVEL_CLASS OPX_CLASS_AVX

#include "primitives/forms/all.h"
#include "primitives/forms/element_fills.h"
