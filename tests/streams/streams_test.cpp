// Whole streams through the plug-in library, judged by an independent decoder. Rows are in the words of StreamCase.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "tests/support/bucket_replay.h"
#include "tests/support/fault.h"
#include "tests/support/stream_faults.h"

namespace {

using Rows = std::initializer_list<const char*>;

// Encodes one case, expects the judge to find no fault, and hands back the bytes so that tests can
// compare streams. A fault is recorded without ending the test, so the rows after it still run.
Bytes SoundStream(const std::string& text) {
  const StreamCase streamCase(text);
  EncodedStream stream = Encode(streamCase);
  EXPECT_EQ(FindFault(streamCase, stream), "") << text;
  return std::move(stream.bytes);
}

// Every row with every variant.
void ExpectSound(Rows rows, Rows variants = {""}) {
  for (const std::string row : rows) {
    for (const char* variant : variants) SoundStream(row + " " + variant);
  }
}

TEST(Streams, EveryTargetUsage) {
  ExpectSound({"usage=0", "usage=1", "usage=2", "usage=3", "usage=4", "usage=5", "usage=6", "usage=7"}, {"frames=10"});
}

TEST(Streams, ExtremeQpsAndContent) {
  ExpectSound({"qp=0 noise=256 frames=3", "qp=51", "qp=51 noise=256 dist=1 refs=4", "noise=1 speed=0", "speed=40",
               "contrast=3000 noise=1", "scene=2"},
              {"size=48x32 usage=1", "size=48x32 usage=4", "size=48x32 usage=7"});
}

TEST(Streams, SizesAndCrops) {
  ExpectSound({"size=16x16", "size=16x144", "size=144x16", "size=64x64", "size=112x80 frames=3",
               "size=48x48 crop=34x18 cropAt=4,10", "size=32x32 cropAt=7,3"},
              {"usage=2", "usage=7"});
  // Just above 4096 wide, and apart from the rows above so that it is encoded only once.
  ExpectSound({"size=4112x16 frames=2 usage=7"});
}

TEST(Streams, BlockSizes) {
  // A depth of 1 allows no block smaller than the largest, which is why the two rows that combine
  // it with 64x64 blocks set sizes that are multiples of 64.
  ExpectSound(
      {"Log2MaxCuSize=4", "Log2MaxCuSize=4 MaxCuDepth=1", "Log2MaxCuSize=6 MaxCuDepth=1 size=128x64",
       "Log2MaxCuSize=6 MaxCuDepth=1 Log2MinTuSize=5 size=64x64", "Log2MaxCuSize=6 MaxCuDepth=3 Log2MinTuSize=3",
       "Log2MaxTuSize=2", "Log2MaxCuSize=6 Log2MaxTuSize=3 MaxTuDepthInter=1 MaxTuDepthIntra=1",
       "Log2MaxCuSize=6 MaxTuDepthInter=5 MaxTuDepthIntra=5"},
      {"frames=3 PartitionModes=3", "frames=3 usage=7 ChromaRd=on"});
}

// An option that left the bytes as they are would not have been tested.
TEST(Streams, EachOptionChangesTheStream) {
  // The trailing space lets a row be appended directly. Each row departs from this one set of
  // options, so a difference in the bytes is due to that row.
  const std::string base = "usage=3 frames=5 speed=2 noise=12 qp=30 PartitionModes=3 ";
  const Bytes unchanged = SoundStream(base);
  for (const char* row : {"ChromaIntraSearch=off",
                          "SignDataHiding=off",
                          "Rdoq=off",
                          "RdoqChroma=off",
                          "RdoqCoefGroups=off",
                          "Sao=off",
                          "Deblocking=off",
                          "TuSplitModel=4",
                          "CuSplitModelInter=4",
                          "IntraCandidatesStage2=35",
                          "IntraCandidatesStage3=4",
                          "IntraRdCandidateRule=1",
                          "IntraRdCandidateRule=2",
                          "IntraCandidateSource=1",
                          "IntraCandidateSource=20 IntraCandidatesStage2=8",
                          "Wpp=on",
                          "PFramesAsB=off",
                          "BPyramid=off",
                          "PartitionModes=1",
                          "PartitionModes=2",
                          "SatdPartDecision=on",
                          "MotionSearchSatd=1",
                          "MotionSearchSatd=3",
                          "TemporalMvp=off",
                          "ChromaRd=off",
                          "IntegerSearchMode=2",
                          "SubPelSearchMode=1",
                          "SubPelSearchMode=2",
                          "SubPelSearchMode=4",
                          "SubPelSearchMode=5",
                          "EarlySkip=on",
                          "ZeroCbfEarlyExit=off",
                          "CollocatedDepthLimit=on",
                          "BiSearchIterations=1",
                          "SplitExitThreshold=1000"}) {
    // Comparing inside EXPECT_TRUE keeps the streams themselves out of the failure message, which
    // names the row instead.
    EXPECT_TRUE(SoundStream(base + row) != unchanged) << row;
  }
  // These show only on other content, or beside other options.
  const std::pair<std::string, const char*> rows[] = {
      {"size=32x16 frames=3 speed=9", " IntegerSearchMode=100"},
      {"noise=1 qp=40 ZeroCbfEarlyExit=off", " SkipSplitRule=1"},
      {"noise=1 contrast=10 qp=22", " CuSplitModel=4"},
      {"noise=1 contrast=3000 qp=22", " SaoTypes=1"},
  };
  // Each context is encoded without its row as well, since these streams have no common base to be
  // compared with.
  for (const auto& [context, row] : rows) EXPECT_TRUE(SoundStream(context + row) != SoundStream(context)) << row;
}

// The clip ends inside a group for most distances.
TEST(Streams, GopStructures) {
  for (int distance = 1; distance <= 8; ++distance) {
    const std::string clip = "size=32x16 usage=7 frames=31 dist=" + std::to_string(distance);
    ExpectSound({clip.c_str()}, {"refs=1", "refs=4", "gop=8", "gop=8 idr=1 BPyramid=off", "gop=16 idr=2 refs=3",
                                 "gop=11 idr=1 gopFlags=1", "gop=8 gopFlags=2", "gop=7 idr=1 gopFlags=3"});
  }
  ExpectSound({"gop=1", "gop=1 idr=2", "gop=2 dist=8", "frames=1", "frames=2 dist=8"});
}

TEST(Streams, Slices) {
  ExpectSound({"slices=2", "slices=3", "slices=4", "slices=7", "slices=15"},
              {"Log2MaxCuSize=4 frames=3 Wpp=off", "Log2MaxCuSize=4 frames=3 Wpp=on"});
}

TEST(Streams, RateControlKeepsItsBuffer) {
  // The rows range from noise at 10 kbps, which wants far more bits than it gets, to plain content
  // at 3000 kbps, which hardly needs its rate.
  ExpectSound({"cbr=100", "vbr=100", "vbr=60 maxRate=200 buffer=2 scene=5", "cbr=3000 buffer=30 noise=1",
               "cbr=10 buffer=1 noise=256"},
              {"usage=7 frames=20"});
}

// A host that gives each frame just the room that the encoder demands loses none, at any frame rate that the encoder
// accepts: the buffer holds two frames of the target however long a frame lasts. Each rate's lowest frame rate is the
// lowest at which the largest buffer of a level holds them, or, at 1 kbps, the lowest at which the multiplier that the
// buffer needs still holds the rate.
TEST(Streams, EveryFrameRateKeepsEveryFrameInTheDemandedRoom) {
  // The table follows from the length of two frames. At 100 kbps and 1/4400 they take 2 * 4400 s *
  // 100 kbps = 880,000 kbit, which just fits. At 3000 kbps, 2/293 needs 879,000 kbit and passes,
  // while 1/147 needs 882,000 and is refused. At 1 kbps, 1/262140 needs 524,280 kbit, or 65,535
  // kilobytes.
  const struct {
    int kbps;
    const char* lowest;
    const char* refused;
  } rates[] = {{1, "1/262140", "1/262141"}, {100, "1/4400", "1/4401"}, {3000, "2/293", "1/147"}};
  Host::Session session(Host::LibraryBesideProgram(), 2);
  for (const auto& [kbps, lowest, refused] : rates) {
    for (const char* method : {"cbr", "vbr"}) {
      const std::string rate = std::string(method) + "=" + std::to_string(kbps);
      for (const char* fps : {lowest, "1/1000", "1/10", "1/3", "1/2", "1/1", "30/1", "120/1"}) {
        for (const char* buffer : {"", "buffer=1"}) {
          const std::string text = "size=64x64 frames=4 usage=7 demandedRoom=1 " + rate + " fps=" + fps + " " + buffer;
          const StreamCase streamCase(text);
          const EncodedStream stream = Encode(streamCase, session);
          // Below this rate's lowest, 2/293, so the loop's common list of frame rates holds one
          // that has to be refused here.
          if (kbps == 3000 && std::string_view(fps) == "1/1000") {
            EXPECT_FALSE(stream.Accepted()) << text;
            continue;
          }
          EXPECT_EQ(FindFault(streamCase, stream), "") << text;
          // A dropped frame leaves a packet without bytes, so counting the others shows whether
          // each frame was kept.
          EXPECT_EQ(std::ranges::count_if(stream.packets, [](const Host::Packet& p) { return !p.bytes.empty(); }),
                    streamCase.frames)
              << text;
        }
      }
      EXPECT_FALSE(Encode(StreamCase("size=64x64 frames=1 " + rate + " fps=" + refused), session).Accepted())
          << refused;
    }
  }
}

TEST(Streams, TheBytesDependNeitherOnTheRunNorOnTheThreads) {
  for (const char* row : {"usage=7", "usage=4 Log2MaxCuSize=4", "usage=6 slices=3", "usage=6 Log2MaxCuSize=4 slices=13",
                          "usage=7 cbr=300 Deblocking=off", "usage=2 size=208x80 frames=2"}) {
    // Wavefronts change the bytes and by default depend on the number of threads, so they are
    // switched on in all runs. Otherwise the run with one thread could differ for that reason
    // alone.
    const std::string text = std::string("size=272x144 frames=4 Wpp=on hostThreads=8 ") + row;
    const Bytes expected = SoundStream(text);
    for (const char* threads : {" ThreadCount=1", " ThreadCount=2", " ThreadCount=8 async=3"}) {
      // Only the first stream goes through the judge; equal bytes carry its verdict over to these.
      EXPECT_TRUE(Encode(StreamCase(text + threads)).bytes == expected) << text << threads;
    }
  }
}

// Level 4 at 30 frames a second, with the NAL units' tenth: a buffer of 1,650,000 bytes, and 55,000 bytes a frame
// (137,500 and 4,125,000 at the High tier). The buffer starts full and never fills beyond that.
TEST(Streams, TheJudgeHoldsEachStreamToItsLevelsBestCase) {
  // In the row with 110000, the first packet empties the buffer and the dropped frame takes
  // nothing, so two frame times refill 2 * 55,000 bytes. In the row that starts with a dropped
  // frame, the buffer is already full and gains nothing, so 1650001 is still one byte too many.
  const struct {
    uint16_t level;
    std::vector<size_t> frameBytes;  // 0 for a dropped frame
    int faultyPacket;                // or -1
  } cases[] = {
      {40, {1650000, 55000}, -1},
      {40, {1650001}, 0},
      {40, {1650000, 55001}, 1},
      {40, {0, 1650001}, 1},
      {40, {1650000, 0, 110000}, -1},
      {40 | kLevelHighTier, {4125000, 137500}, -1},
      {40 | kLevelHighTier, {4125000, 137501}, 1},
  };
  zvxCodecConfig codec{};
  codec.format.frameRateNumerator = 30;
  codec.format.frameRateDenominator = 1;
  for (const auto& c : cases) {
    codec.level = c.level;
    std::vector<Host::Packet> packets(c.frameBytes.size());
    for (size_t i = 0; i < packets.size(); ++i) packets[i].bytes.resize(c.frameBytes[i]);
    // Stays empty when the replay throws nothing, which is how a stream within its limits shows.
    std::string fault;
    try {
      ReplayLevelBucket(codec, packets);
    } catch (const Fault& caught) {
      fault = caught.what();
    }
    // The space at the end keeps "packet 1" from matching a message about packet 10 or later.
    const std::string expected = c.faultyPacket < 0 ? "" : "packet " + std::to_string(c.faultyPacket) + " ";
    EXPECT_TRUE(expected.empty() ? fault.empty() : fault.starts_with(expected)) << c.level << ": " << fault;
  }
}

TEST(Streams, TheJudgeNamesTheFirstDifference) {
  const StreamCase streamCase("size=16x16 frames=2");
  EncodedStream stream = Encode(streamCase);
  // Flips one bit of one chroma sample. A frame has 16 * 16 * 3 / 2 = 384 bytes, so this skips
  // frame 0, then the 256 luma bytes of frame 1, then two rows of 8 and five samples of its Cb
  // plane: byte 661. The judge has to turn that position back into frame, plane and coordinates.
  stream.dump.at(16 * 16 * 3 / 2 + 16 * 16 + 2 * 8 + 5) ^= 1;
  EXPECT_TRUE(FindFault(streamCase, stream).starts_with("frame 1, plane Cb, x 5, y 2:"));
}

}  // namespace
