/*
 * Checks how a host's question about its settings is answered: which fields are corrected, which
 * are refused and which status results. A table of cases gives the change to a default Host and
 * the difference expected in the answer, and each case runs both into a separate record and in
 * place. Further tests cover malformed records, the call without a question that marks
 * configurable fields, and the request for input surfaces. QuerySurfaces is stricter about its
 * input than QueryConfig, which corrects some patterns that the former rejects.
 */
#include "h265/src/params/query.h"

#include <algorithm>
#include <bit>

#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

// The answer holds a usable value in place of the one asked for, for example 40 where level 31 was
// too low.
constexpr auto kCorrected = ZVX_W_CONFIG_CORRECTED;
// Refused fields generally come back as 0. A refusal outweighs a correction, so a case with both
// reports this status.
constexpr auto kRefused = ZVX_E_UNSUPPORTED;

// One question and its answer. Sizes explain several rows: a depth counts the CTU itself, so a CTU
// of 64 with MaxCuDepth 2 has a smallest CU of 32, and 1936 / 32 = 60.5 does not tile. With the
// same CTU, 1920x1088 has 30 x 17 = 510 CTUs, so 511 slices are refused. Odd crop edges move
// inwards: offset 1 and height 1080 span rows 1 to 1081, which become 2 to 1080, a height of 1078.
struct QueryCase {
  const char* name;
  // Applied to the question and also to the expected answer, so a row states its input only once.
  void (*ask)(Host&);
  // Least rates are corrected upwards: 1920x1088 at 12 bits a pixel and 30 frames a second is
  // about 752,000 kbps, and a thousandth of it is the least target, 752. Two frames at that rate
  // take 6.3 KB, so the buffer becomes 7, and one frame takes 3.2 KB, so the initial delay becomes
  // 4.
  zvxStatusCode status;
  // A change can go with ZVX_OK, when the same amounts are written with a smaller multiplier: 4 x
  // 1000 kbps returns as 1 x 4000. Quotients round down: 11000 x 80 = 880000 kbps needs a
  // multiplier of 14 to fit 16 bits and returns as 62857. Without a rate, the buffer is held to
  // what a signed 32-bit count of bytes can express: 66 x 65535 KB becomes 33 x 65075, or
  // 2,147,475,000 bytes. With a rate, the limit is the largest level's 110000 KB, written as 2 x
  // 55000.
  void (*change)(Host&) = HOST();  // all that the answer differs in from the question
};

// clang-format off
const QueryCase kQueryCases[] = {
    {"nothing to correct", HOST(h.codec.sliceCount = 4; h.SetFrameRate(120, 1); h.codec.qpB = 51), ZVX_OK},
    {"colour format unset", HOST(h.format.fourCC = h.format.chromaFormat = 0), ZVX_OK},
    {"NV12 without 4:2:0", HOST(h.format.chromaFormat = 0), kRefused, HOST(h.format.fourCC = 0)},
    {"another format altogether", HOST(h.format.fourCC = kFourCCYuy2; h.format.chromaFormat = 2), kRefused,
     HOST(h.format.fourCC = h.format.chromaFormat = 0)},
    {"sizes", HOST(h.SetSize(8208, 1080)), kRefused, HOST(h.SetSize(0, 0))},
    {"odd crop edges move inwards",
     HOST(h.format.cropX = 1; h.format.cropWidth = 1919; h.format.cropY = 1; h.format.cropHeight = 1080), kCorrected,
     HOST(h.format.cropX = 2; h.format.cropWidth = 1918; h.format.cropY = 2; h.format.cropHeight = 1078)},
    {"an unset crop size stays so", HOST(h.format.cropX = 3), kCorrected, HOST(h.format.cropX = 4)},
    {"crop that rounds to nothing", HOST(h.format.cropHeight = 1), kRefused, HOST(h.format.cropHeight = 0)},
    {"crop offset at the edge", HOST(h.format.cropX = 1919), kRefused, HOST(h.format.cropX = 0)},
    {"crop beyond the edge", HOST(h.format.cropY = 10; h.format.cropHeight = 1080), kRefused, HOST(h.format.cropY = 0)},
    {"crop larger than the frame", HOST(h.format.cropX = 8; h.format.cropWidth = 1936), kRefused,
     HOST(h.format.cropWidth = 0)},
    {"frame rate too high", HOST(h.SetFrameRate(121, 1)), kRefused, HOST(h.SetFrameRate(0, 0))},
    {"half a frame rate", HOST(h.SetFrameRate(0, 1)), kRefused, HOST(h.SetFrameRate(0, 0))},
    {"frame rate in large terms", HOST(h.SetFrameRate(4000000000, 100000000)), ZVX_OK},
    {"aspect ratio", HOST(h.format.aspectRatioWidth = 4; h.format.aspectRatioHeight = 3), ZVX_OK},
    {"aspect ratio without a height", HOST(h.format.aspectRatioWidth = 5), kRefused, HOST(h.format.aspectRatioWidth = 0)},
    {"aspect ratio without a width", HOST(h.format.aspectRatioHeight = 5), kRefused, HOST(h.format.aspectRatioHeight = 0)},
    {"fields", HOST(h.format.pictureStructure = 2), kRefused, HOST(h.format.pictureStructure = 0)},
    {"protection", HOST(h.config.protection = 1), kRefused, HOST(h.config.protection = 0)},
    {"two inputs", HOST(h.config.ioPattern = 3), kCorrected, HOST(h.config.ioPattern = 2)},
    {"no input", HOST(h.config.ioPattern = 8), kRefused, HOST(h.config.ioPattern = 0)},
    {"limits", HOST(h.codec.profile = 2; h.codec.targetUsage = 8; h.codec.gopRefDistance = 9; h.codec.refFrameCount = 6),
     kCorrected, HOST(h.codec.profile = 1; h.codec.targetUsage = 0; h.codec.gopRefDistance = 8; h.codec.refFrameCount = 4)},
    {"unknown flags and method", HOST(h.codec.gopFlags = 4; h.codec.encodedOrder = 1; h.codec.rateControlMethod = 4),
     kRefused, HOST(h.codec.gopFlags = h.codec.encodedOrder = h.codec.rateControlMethod = 0)},
    {"level too low", HOST(h.codec.level = 31), kCorrected, HOST(h.codec.level = 40)},
    {"level too low for the buffer", HOST(h.codec.level = 40; h.SetRate(kRateControlCbr, 8000); h.codec.bufferSizeKB = 2500),
     kCorrected, HOST(h.codec.level = 40 | kLevelHighTier)},
    {"level too low for two frames", HOST(h.codec.level = 40; h.SetFrameRate(1, 1000); h.SetRate(kRateControlCbr, 100)),
     kCorrected, HOST(h.codec.level = 52 | kLevelHighTier)},
    {"a level judged by the buffer that Query leaves",
     HOST(h.codec.level = 40; h.SetRate(kRateControlCbr, 8); h.codec.bufferSizeKB = h.codec.rateMultiplier = 1000),
     kCorrected, HOST(h.codec.level = 62 | kLevelHighTier; h.codec.rateMultiplier = 2; h.codec.targetKbps = 4000; h.codec.bufferSizeKB = 55000)},
    {"no such level", HOST(h.codec.level = 45), kRefused, HOST(h.codec.level = 0)},
    {"a rate above every level", HOST(h.codec.level = 40; h.SetRate(kRateControlCbr, 65535); h.codec.rateMultiplier = 65535),
     kRefused, HOST(h.codec.level = h.codec.targetKbps = 0; h.codec.rateMultiplier = 1)},
    {"a maximum rate above every level",
     HOST(h.SetSize(16, 16); h.SetRate(kRateControlVbr, 1); h.codec.maxKbps = 11001; h.codec.rateMultiplier = 80), kRefused,
     HOST(h.codec.rateMultiplier = 1; h.codec.targetKbps = 80; h.codec.maxKbps = 0)},
    {"the largest maximum rate",
     HOST(h.SetSize(16, 16); h.SetRate(kRateControlVbr, 14); h.codec.maxKbps = 11000; h.codec.rateMultiplier = 80), ZVX_OK,
     HOST(h.codec.rateMultiplier = 14; h.codec.targetKbps = 80; h.codec.maxKbps = 62857)},
    {"a maximum rate that a constant rate does not follow",
     HOST(h.SetSize(16, 16); h.SetRate(kRateControlCbr, 14); h.codec.maxKbps = 11001; h.codec.rateMultiplier = 80),
     ZVX_OK, HOST(h.codec.rateMultiplier = 14; h.codec.targetKbps = 80; h.codec.maxKbps = 62862)},
    {"more slices than blocks", HOST(h.SetSize(32, 32); h.codec.sliceCount = 5), kRefused, HOST(h.codec.sliceCount = 0)},
    {"more slices than CTUs", HOST(h.options.Log2MaxCuSize = 6; h.codec.sliceCount = 511), kRefused,
     HOST(h.codec.sliceCount = 0)},
    {"QP", HOST(h.codec.qpP = 52), kRefused, HOST(h.codec.qpP = 0)},
    {"least rates",
     HOST(h.SetRate(kRateControlVbr, 500); h.codec.maxKbps = 600; h.codec.bufferSizeKB = h.codec.initialDelayKB = 1),
     kCorrected, HOST(h.codec.targetKbps = h.codec.maxKbps = 752; h.codec.bufferSizeKB = 7; h.codec.initialDelayKB = 4)},
    {"two frames and their fraction of a KB", HOST(h.SetSize(16, 16); h.SetRate(kRateControlCbr, 477); h.codec.bufferSizeKB = 3),
     kCorrected, HOST(h.codec.bufferSizeKB = 4)},
    {"multiplier still needed", HOST(h.codec.rateMultiplier = 2; h.codec.bufferSizeKB = 32768), ZVX_OK},
    {"multiplier not needed", HOST(h.codec.rateMultiplier = 4; h.SetRate(kRateControlCbr, 1000)), ZVX_OK,
     HOST(h.codec.rateMultiplier = 1; h.codec.targetKbps = 4000)},
    {"two frames beyond every level's buffer",
     HOST(h.SetFrameRate(1, 100000); h.SetRate(kRateControlCbr, 100); h.codec.bufferSizeKB = 1), kRefused,
     HOST(h.codec.rateMultiplier = 2; h.codec.bufferSizeKB = 55000; h.codec.targetKbps = 0)},
    {"two frames that the largest buffer holds",
     HOST(h.SetFrameRate(1, 88000); h.SetRate(kRateControlCbr, 5); h.codec.bufferSizeKB = 1), kCorrected,
     HOST(h.codec.rateMultiplier = 2; h.codec.bufferSizeKB = 55000; h.codec.targetKbps = 2; h.codec.initialDelayKB = 0)},
    {"buffer beyond any output buffer", HOST(h.codec.rateMultiplier = 66; h.codec.bufferSizeKB = 65535), kCorrected,
     HOST(h.codec.rateMultiplier = 33; h.codec.bufferSizeKB = 65075)},
    {"buffer beyond every level's, with a rate",
     HOST(h.SetRate(kRateControlVbr, 1000); h.codec.rateMultiplier = 66; h.codec.bufferSizeKB = 65535), kCorrected,
     HOST(h.codec.rateMultiplier = 2; h.codec.targetKbps = 33000; h.codec.bufferSizeKB = 55000)},
    {"the largest buffer", HOST(h.codec.rateMultiplier = 131; h.codec.bufferSizeKB = 16393), ZVX_OK,
     HOST(h.codec.rateMultiplier = 33; h.codec.bufferSizeKB = 65075)},
    {"a refused CTU size limits nothing", HOST(h.options.Log2MaxCuSize = 3; h.options.MaxCuDepth = 5), kRefused,
     HOST(h.options.Log2MaxCuSize = 0)},
    {"sizes beyond the CTU", HOST(h.options.Log2MaxCuSize = h.options.MaxTuDepthInter = 4; h.options.Log2MaxTuSize = 5),
     kRefused, HOST(h.options.Log2MaxTuSize = h.options.MaxTuDepthInter = 0)},
    {"smallest CU does not tile", HOST(h.SetSize(1936, 1088); h.options.Log2MaxCuSize = 6; h.options.MaxCuDepth = 2),
     kRefused, HOST(h.options.MaxCuDepth = 0)},
    {"2x2 transforms", HOST(h.options.Log2MaxTuSize = h.options.Log2MinTuSize = 1), kRefused,
     HOST(h.options.Log2MaxTuSize = h.options.Log2MinTuSize = 0)},
    {"smallest TU above the largest", HOST(h.options.Log2MaxTuSize = 2; h.options.Log2MinTuSize = 3), kRefused,
     HOST(h.options.Log2MinTuSize = 0)},
    {"values of options", HOST(h.options.Rdoq = 1; h.options.PartitionModes = 4; h.options.TuSplitModel = 5), kRefused,
     HOST(h.options.Rdoq = h.options.PartitionModes = h.options.TuSplitModel = 0)},
    {"unchecked options", HOST(h.options.TemporalMvp = h.options.GpuPreAnalysis = h.options.SaoTypes = 77), ZVX_OK},
    {"SAO with slices", HOST(h.options.Sao = kOptionOn; h.codec.sliceCount = 2), kCorrected, HOST(h.options.Sao = kOptionOff)},
    {"pyramid that does not fill the GOP", HOST(h.options.BPyramid = kOptionOn; h.codec.gopRefDistance = 4; h.codec.gopSize = 30),
     kCorrected, HOST(h.options.BPyramid = kOptionOff)},
    {"pyramid of an unset distance", HOST(h.options.BPyramid = kOptionOn; h.codec.gopSize = 30), ZVX_OK},
    {"rising candidate counts",
     HOST(std::ranges::copy(std::array{35, 20, 0, 25, 10}, h.options.IntraCandidatesStage1); h.options.IntraCandidatesStage3[0] = 11),
     kRefused, HOST(h.options.IntraCandidatesStage1[3] = h.options.IntraCandidatesStage3[0] = 0)},
};
// clang-format on

template <typename Record>
std::array<uint8_t, sizeof(Record)> BytesOf(const Record& record) {
  // Comparing whole records catches a change to a field that no case names, reserved ones
  // included.
  return std::bit_cast<std::array<uint8_t, sizeof(Record)>>(record);
}

// The expected answer is the question plus the listed change, so a field that Query alters without
// being listed fails the case just as a missing correction does.
TEST(Query, RefusesAndCorrectsExactlyTheFieldsAtFault) {
  for (const QueryCase& c : kQueryCases) {
    // In place, question and answer are one record, so a field overwritten too early would spoil
    // the checks that read it later.
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(c.name);
      Host question, separate, expected;
      c.ask(question);
      // Query turns an unset multiplier into 1. This comes before ask, so that a case which sets a
      // multiplier replaces it.
      expected.codec.rateMultiplier = 1;
      c.ask(expected);
      // Must follow ask, because the change overrides values that the question has set.
      c.change(expected);

      Host& answer = inPlace ? question : separate;
      EXPECT_EQ(QueryConfig(&question.config, &answer.config), c.status);
      // This covers the frame format too, which lies inside the codec record.
      EXPECT_EQ(BytesOf(answer.codec), BytesOf(expected.codec));
      EXPECT_EQ(BytesOf(answer.options), BytesOf(expected.options));
      // The configuration is not compared as a whole, since it holds a pointer to each host's own
      // list of buffers.
      EXPECT_EQ(answer.config.ioPattern, expected.config.ioPattern);
      EXPECT_EQ(answer.config.protection, expected.config.protection);
    }
  }
}

// These faults lie in the shape of the records rather than in single settings, so only the status
// is compared. Raising the count by one exposes a null entry of the host's list, and attaching the
// same header again makes a repeated buffer.
TEST(Query, RefusesBadRecordsOutright) {
  const QueryCase cases[] = {
      {"another codec", HOST(h.codec.codecId = kCodecAvc), kRefused},
      {"null buffer", HOST(++h.config.ext.count), ZVX_E_NULL_POINTER},
      {"unknown buffer", HOST(h.options.header.id = kExtProtection), kRefused},
      {"repeated buffer", HOST(h.Attach(h.options.header)), ZVX_E_INCONSISTENT},
      {"options of another size", HOST(h.options.header.size = 132), kRefused},
      {"short surface list", HOST(h.UseOpaqueInput(kMemorySystem, 1); h.opaque.header.size = 8), kRefused},
      {"options in the answer only", HOST(h.DetachOptions()), ZVX_E_INCONSISTENT},
      {"dump names in the question only", HOST(h.Attach(h.dump.header)), ZVX_E_INCONSISTENT},
  };
  for (const QueryCase& c : cases) {
    // The answer keeps its options attached, so detaching them from the question, or adding dump
    // names to it, leaves the two lists unequal.
    Host question, answer;
    c.ask(question);
    EXPECT_EQ(QueryConfig(&question.config, &answer.config), c.status) << c.name;
  }
  // The missing answer is what makes this an error; a null question alone is a valid call, as a
  // later test shows.
  EXPECT_EQ(QueryConfig(nullptr, nullptr), ZVX_E_NULL_POINTER);
}

TEST(Query, TerminatesTheDumpName) {
  Host host;
  host.Attach(host.dump.header);
  // Fills the array to its last element, leaving no terminator.
  std::ranges::fill(host.dump.reconstructionName, u'x');
  EXPECT_EQ(QueryConfig(&host.config, &host.config), ZVX_OK);
  // The comparison reads up to the first zero, so it holds only if Query has put one in the last
  // place, after 519 characters, and has kept the rest.
  EXPECT_EQ(host.dump.reconstructionName, std::u16string(519, u'x'));
}

// With a null question the answer is overwritten: 1 in fields that the host may configure and 0 in
// the others.
TEST(Query, WithoutAQuestionMarksWhatIsConfigurable) {
  Host host;
  host.Attach(host.dump.header);
  // Values left over from the host, which must not survive the call. The second character of the
  // name shows whether the text behind the first is cleared.
  host.options.ThreadCount = host.codec.rateMultiplier = host.dump.reconstructionName[1] = 9;
  ASSERT_EQ(QueryConfig(nullptr, &host.config), ZVX_OK);

  EXPECT_EQ(host.format.frameRateNumerator, 1u);
  EXPECT_EQ(host.codec.refFrameCount, 1);
  // The multiplier is not marked, so its 9 becomes 0.
  EXPECT_EQ(host.codec.rateMultiplier, 0);
  // The codec is kept as an identifier instead of being replaced by a mark.
  EXPECT_EQ(host.codec.codecId, kCodecHevc);
  // One character of value 1 followed by the terminator: the name is marked like a number.
  EXPECT_EQ(host.dump.reconstructionName, std::u16string(1, 1));
  const auto bytes = BytesOf(host.options);
  for (int offset = 8; offset < 128; offset += 2) {
    // All offsets up to 58 are configurable, and beyond that only the listed ones.
    const bool marked = offset <= 58 || std::ranges::count(std::array{70, 96, 100, 106, 108, 110, 114}, offset);
    // An even offset is the low byte of its 16-bit option on a little-endian machine, so a mark of
    // 1 shows there.
    EXPECT_EQ(bytes[offset], marked) << "byte " << offset;
  }

  // A size that does not match must be refused before anything is cleared, which the thread count
  // of 9 set next makes visible.
  host.options.header.size = 64;
  host.options.ThreadCount = 9;
  EXPECT_EQ(QueryConfig(nullptr, &host.config), kRefused);
  EXPECT_EQ(host.options.ThreadCount, 9);
}

// The minimum is the reference distance, limited to 8 or taken from the preset if unset: 12 gives
// 8, and an unset distance at usage 4 gives 4. The suggested count also covers the asynchronous
// depth: distance 3 with depth 5 gives 3 and 5. Usage 9, which is out of range, gives 8 as usage 0
// does.
TEST(QuerySurfaces, AsksForAReferenceDistanceOfFrames) {
  const struct {
    // Pattern 0x12 yields the same type as 0x2, so the additional bit 0x10 has no effect on the
    // request.
    uint16_t ioPattern, distance, usage, asyncDepth;
    uint16_t type, minimum, suggested;
  } cases[] = {{0x2, 3, 0, 5, 0x142, 3, 5},
               {0x1, 0, 1, 0, 0x112, 8, 8},
               {0x4, 12, 4, 0, 0x144, 8, 8},
               {0x12, 0, 4, 1, 0x142, 4, 4},
               {0x2, 0, 9, 0, 0x142, 8, 8}};
  for (const auto& c : cases) {
    Host host;
    host.config.ioPattern = c.ioPattern;
    host.config.asyncDepth = c.asyncDepth;
    host.codec.gopRefDistance = c.distance;
    host.codec.targetUsage = c.usage;
    zvxFrameRequest request{};
    // Ends the test on a failure, as the request would then hold nothing to compare.
    ASSERT_EQ(QuerySurfaces(&host.config, &request), ZVX_OK);
    EXPECT_EQ(std::tie(request.type, request.minimumCount, request.suggestedCount),
              std::tie(c.type, c.minimum, c.suggested));
    // The format is handed back byte for byte, without alignment or defaults filled in.
    EXPECT_EQ(BytesOf(request.format), BytesOf(host.format));
  }
}

// One request serves all the failing calls, so the last check covers each of them.
TEST(QuerySurfaces, NeedsExactlyOneKindOfInput) {
  Host host;
  zvxFrameRequest request{};
  // 0x0 and 0x10 name no input and 0x3 names two. QueryConfig corrects 0x3 to 0x2, but here it is
  // an error.
  for (const uint16_t pattern : {0x0, 0x3, 0x10, 0x44}) {
    host.config.ioPattern = pattern;
    EXPECT_EQ(QuerySurfaces(&host.config, &request), ZVX_E_INVALID_CONFIG) << pattern;
  }
  EXPECT_EQ(QuerySurfaces(&host.config, nullptr), ZVX_E_NULL_POINTER);

  // Restores a valid pattern, so that protection is the only reason left for the next call to
  // fail.
  host.config.ioPattern = kIoSystemMemoryInput;
  host.config.protection = 1;
  EXPECT_EQ(QuerySurfaces(&host.config, &request), ZVX_E_INVALID_CONFIG) << "protection";
  EXPECT_EQ(request.minimumCount, 0) << "nothing is written";
}

}  // namespace
}  // namespace H265Enc
