// The deblocking filter (H.265 8.7.2), one CTU at a time.
#pragma once

#include "h265/src/filter/filter_site.h"

namespace H265Enc {

// Filters the CTU's area moved 4 samples up and to the left, in each plane; at the picture's right and bottom borders
// the area reaches the border. These areas do not overlap and need nothing from each other, so CTUs may be filtered in
// any order and at the same time. The CTU's last row and column, from which later CTUs predict, stay as they are.
//
// The samples and coding data of the CTU and of those to its left, above and above-left must be final.
void DeblockCtu(const FilterSite& site);

}  // namespace H265Enc
