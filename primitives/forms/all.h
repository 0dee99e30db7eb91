// The forms that every instruction level has. Only the levels' own files include this, after naming their level.
#pragma once

#include "primitives/forms/copy.h"
#include "primitives/forms/expand_plane.h"
#include "primitives/forms/fill.h"
#include "primitives/forms/region_copy.h"
#include "primitives/forms/sad.h"
#include "primitives/forms/transpose.h"
