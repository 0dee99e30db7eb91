// Whole streams through the plug-in library, judged by an independent decoder.

#include <gtest/gtest.h>

#include "tests/support/stream_faults.h"

TEST(Streams, EveryTargetUsage) {
  for (int usage = 0; usage <= 7; ++usage) EXPECT_EQ(FindFault("usage=" + std::to_string(usage)), "") << usage;
}
