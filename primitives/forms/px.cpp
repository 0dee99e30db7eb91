// The generic forms of the primitives.
#define OPX_LEVEL px
#define OPX_LEVEL_CLASS OPX_CLASS_GENERIC

#include "primitives/forms/all.h"
