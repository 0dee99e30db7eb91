// Whole streams with GPU pre-analysis, judged by an independent decoder.

#include <gtest/gtest.h>

#include <future>

#include "tests/support/stream_faults.h"

namespace {

const std::string kGpu = "GpuPreAnalysis=on ";

TEST(GpuStreams, DecodeToTheirDumps) {
  for (const char* text : {
           "usage=1 size=144x80 frames=5",
           "usage=4 size=144x80 frames=10 ThreadCount=3 hostThreads=3",
           "usage=7 size=144x80 frames=10 speed=9",
           "usage=1 size=16x16 frames=3",
           "usage=4 Log2MaxCuSize=4 MaxCuDepth=2 slices=2",
           "usage=4 IntraPrescreenRatio=200 dist=1 PFramesAsB=off",
           // The look-ahead misses frames while draining.
           "usage=7 dist=4 gop=32 frames=34",
           "usage=7 dist=8 gop=32 frames=37",
           // A reference is coded just before an I frame that is no IDR frame.
           "usage=7 dist=1 refs=2 gop=25 idr=1 frames=30",
           // Noise overflows so small a buffer, and frames are coded again.
           "usage=7 dist=4 frames=14 cbr=300 buffer=4 noise=90 scene=3 ThreadCount=2",
       }) {
    EXPECT_EQ(FindFault(kGpu + text), "") << text;
  }
}

TEST(GpuStreams, EncodersOfDifferentSizesShareAProcess) {
  const StreamCase small(kGpu + "usage=7 size=48x32 frames=40"), large(kGpu + "usage=7 size=176x112 frames=10");
  auto concurrent = std::async(std::launch::async, [&] { return Encode(small); });
  const EncodedStream largeStream = Encode(large), smallStream = concurrent.get();
  EXPECT_EQ(FindFault(small, smallStream), "");
  EXPECT_EQ(FindFault(large, largeStream), "");
  EXPECT_EQ(smallStream.bytes, Encode(small).bytes);
  EXPECT_EQ(largeStream.bytes, Encode(large).bytes);
}

}  // namespace
