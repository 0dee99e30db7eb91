// The golden table: settings that reach every target usage, rate control, group shape, slices, threads, GPU
// pre-analysis and the options that choose among ways, each with the MD5 of the stream it has to give. Every target
// and class of processor runs it, so a change to any decision shows here.
//
// A change that is meant to change decisions updates the digests in the same commit and says why in its message; the
// failures print each new digest.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/encoded_stream.h"
#include "tests/support/md5.h"
#include "tests/targets/cases.h"

namespace {

struct GoldenStream {
  const char* settings;  // in the words of StreamCase
  std::string_view md5;
};

constexpr GoldenStream kGolden[] = {
    // Each target usage, with the default group of its preset.
    {"usage=0 frames=5 size=64x48", "805581ba1954bdf2d0bd581a9c38924a"},
    {"usage=1 frames=5 size=64x48", "5c1aecaa875d89b55c68a25bd42ca7b9"},
    {"usage=2 frames=5 size=64x48 speed=3", "8c066c8c38861a4ad1fa0a72018b86b7"},
    {"usage=3 frames=5 size=64x48 noise=12", "c36399135d73ae21a4a8dfb9ddcead8e"},
    {"usage=4 frames=9 size=80x48", "13091451bb2946494cc9927c572e66c0"},
    {"usage=5 frames=6 size=80x48 speed=5", "9414c43b7f28dc8f347ce0aaedd1fad4"},
    {"usage=6 frames=6 size=80x48 noise=20", "e4e235a849be4caa31caa67f1ac868aa"},
    {"usage=7 frames=9 size=80x48", "c91d4b7435db25fe156942be2cf4367c"},
    // Rate control.
    {"usage=4 frames=12 size=64x48 scene=5 cbr=80 buffer=4", "9381783c68e976952cb4d7a7285650ed"},
    {"usage=6 frames=12 size=64x48 vbr=100 maxRate=160 buffer=6", "7408811b0571de4c121e6fec68604224"},
    {"usage=2 frames=8 size=64x48 cbr=40 buffer=2 noise=30", "aed2535b9ffcf41ebab1b49ff7ef6d83"},
    {"usage=1 frames=3 size=32x32 qp=0 noise=256", "51bc62c6138a4d1f4c7c7129be96ee43"},
    {"usage=7 frames=4 size=64x48 qp=51", "beb5771ceffa0326e43fc845317af099"},
    // Groups: pyramids and flat ones, references, IDR intervals, P frames as B.
    {"usage=4 frames=10 gop=8 dist=4 BPyramid=on", "3f693bd8604980bcf6a252249bd6d4ba"},
    {"usage=4 frames=10 gop=8 dist=4 BPyramid=off", "ebded44b3bf4be475e8d00b46c812367"},
    {"usage=5 frames=11 gop=16 dist=8 BPyramid=on speed=2", "63a88b0588b336a04cccf11f4d17bcbc"},
    {"usage=3 frames=7 dist=1 refs=4 speed=4", "728203c062e7859804716642e342d0dd"},
    {"usage=4 frames=9 gop=4 dist=2 idr=2", "50e47acb07d9a324348d1eeb70436439"},
    {"usage=3 frames=6 dist=1 PFramesAsB=off TemporalMvp=off", "3877cd53174f762297e3b2fa03148ddb"},
    // Slices, and threads with and without wavefronts.
    {"usage=7 frames=5 size=96x80 slices=3", "8773a23f9db1ece0bc18f33bbfb1f071"},
    {"usage=5 frames=5 size=96x80 slices=2 ThreadCount=3 hostThreads=3", "c2e354bc3f8a0a5bcf757aa54dde083c"},
    {"usage=4 frames=6 size=144x80 ThreadCount=4 hostThreads=4", "06dc0dd410b097458afd9bdab8575265"},
    {"usage=2 frames=4 size=96x64 Wpp=on", "7f264b359ae2f77340ab1df4fd90ffbd"},
    // GPU pre-analysis.
    {"usage=4 frames=5 size=64x48 GpuPreAnalysis=on", "46e90ea4581b540dd886a3e02ba80239"},
    {"usage=1 frames=4 size=64x48 GpuPreAnalysis=on IntraCandidateSource=3", "73931fc4afe967d945e8c04ebefd6e27"},
    // Partitions, searches and early exits.
    {"usage=3 frames=5 speed=2 noise=12 PartitionModes=3 SatdPartDecision=on", "b8e53882d107931a7ceffe83b8d45f00"},
    {"usage=4 frames=5 speed=2 PartitionModes=1 SkipSplitRule=1 CollocatedDepthLimit=on",
     "990403ac1b3253d3ed44f6e3589968f4"},
    {"usage=2 frames=5 speed=3 IntegerSearchMode=100 SubPelSearchMode=5 MotionSearchSatd=3",
     "28a7da5e28dd423e86a9141b285a514e"},
    {"usage=6 frames=5 speed=3 IntegerSearchMode=1 SubPelSearchMode=2 MotionSearchSatd=1 BiSearchIterations=4",
     "04e8744477aef0d7597fae94559387a8"},
    {"usage=5 frames=5 speed=1 EarlySkip=on ZeroCbfEarlyExit=on SplitExitThreshold=300",
     "ed2af6543b64b2d7474c7dc77bf7ce98"},
    {"usage=1 frames=3 IntraCandidateSource=2 IntraRdCandidateRule=1 ChromaIntraSearch=on",
     "06711689b841d383095dda175da0799a"},
    {"usage=3 frames=4 IntraCandidatesStage1=20 IntraCandidatesStage2=6 IntraCandidatesStage3=2 ChromaRd=on",
     "7e786155fcecde17fba0d814734e58c8"},
    {"usage=4 frames=4 noise=20 Rdoq=on RdoqChroma=on RdoqCoefGroups=on SignDataHiding=off",
     "e6dab1112be873a23338f7b65b1833bc"},
    {"usage=4 frames=4 SaoTypes=2 CuSplitModel=4 TuSplitModel=1 CuSplitModelInter=4",
     "b6d3cd0c4f3e60d3d63c0d6d94844f7a"},
    {"usage=2 frames=1 size=64x64 contrast=30 CuSplitModel=2", "28701b91bdb6eca12fa9944ddccc27fc"},
    {"usage=6 frames=4 Sao=off Deblocking=off", "d16bd1a43ef5bfac6fd2c191eada7a8f"},
    // Block sizes, and sizes that are no multiple of a CTU.
    {"usage=2 frames=3 size=128x64 Log2MaxCuSize=6 MaxCuDepth=4 Log2MaxTuSize=5 MaxTuDepthIntra=3",
     "6facfa45d673d4dabbbf02051c9db312"},
    {"usage=4 frames=3 Log2MaxCuSize=4 Log2MaxTuSize=3 MaxTuDepthInter=2", "3739938be4db26bdeeb9bd22669ac049"},
    {"usage=3 frames=4 size=48x48 crop=34x18 cropAt=4,10", "ad9b12c6e0fec2185947ee52bcc528ef"},
    {"usage=6 frames=3 size=16x144", "d094a4c4ece1c4ee913dc4db0d6076ab"},
    {"usage=7 frames=4 size=208x48 crop=205x45", "47ee142bdf3fdd849790380d8a7b84e5"},
};

class GoldenStreams : public testing::TestWithParam<GoldenStream> {};

TEST_P(GoldenStreams, StreamHasItsDigest) {
  const GoldenStream& row = GetParam();
  const EncodedStream stream = Encode(StreamCase(row.settings));
  ASSERT_TRUE(stream.Accepted() && stream.failure == ZVX_OK)
      << row.settings << ": Init answers " << stream.initStatus << ", coding " << stream.failure;
  EXPECT_EQ(Md5Hex(stream.bytes), row.md5) << row.settings;
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenStreams, testing::ValuesIn(kGolden));

// The cases that every target codes for the native judge are held to their bytes here as well.
TEST(GoldenDigests, PortableCasesHaveTheirDigests) {
  constexpr std::string_view kDigests[] = {"22cd0870ccb1c8c5c2be531a1e665815", "06028c4cabad1cba6e65bb67ab2ef484",
                                           "91424a96de304bd59f695ded9e915176", "4cd8fc995c833cd59653f2a06a20fe7e",
                                           "1104075f8a693eaac400bc0cad1c4fc8", "d8416a79827c5dd4442f41fda8a5dc6f",
                                           "7795d932b4697170123c5cba6f4220e4"};
  static_assert(std::size(kDigests) == std::size(kPortableCases));
  for (size_t i = 0; i < std::size(kPortableCases); ++i) {
    EXPECT_EQ(Md5Hex(Encode(StreamCase(kPortableCases[i])).bytes), kDigests[i]) << kPortableCases[i];
  }
}

// RFC 1321's own test suite, so that the digests mean the same on every target.
TEST(GoldenDigests, DigestIsMd5) {
  const auto digest = [](std::string_view text) {
    return Md5Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  };
  EXPECT_EQ(digest(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(digest("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(digest("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
