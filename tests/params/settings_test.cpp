/*
 * Drives the settings code from a host's records to the encoder's settled settings, and checks the
 * status and the values that come out. The tables hold small functions that edit a fresh Host, so
 * no case inherits anything from the one before. Init cases go through Initialised; Reset cases
 * first need settings in force, then read a request against them and settle it. ReportSettings
 * closes the circle: what it answers has to be acceptable to a Reset of the same encoder.
 */
#include "h265/src/params/settings.h"

#include <cstring>
#include <span>
#include <vector>

#include "h265/src/params/config_fields.h"
#include "h265/src/params/presets.h"
#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

constexpr auto kInvalid = ZVX_E_INVALID_CONFIG;
constexpr auto kIncompatible = ZVX_E_INCOMPATIBLE_CONFIG;

// The edit in ask is a plain function pointer, so it can capture nothing and has only the Host it
// is given to work on.
struct StatusCase {
  const char* name;
  void (*ask)(Host&);
  zvxStatusCode status;
};

// Negative statuses refuse the configuration, while ZVX_W_CONFIG_CORRECTED accepts it with a
// changed value. A level that was left open is chosen without a warning; one that was asked for
// and has to rise gives the warning.
TEST(Init, Statuses) {
  // Buffers are in KB of 1000 bytes. Level 4 in the high tier holds 4,125 KB: at 17 kbps and 1000
  // seconds a frame, two frames take 2 * 2,125 = 4,250 KB, so the level has to rise. At 3 kbps and
  // 140,000 seconds a frame they take 105,000 KB, which every 16-bit field needs a multiplier of 2
  // to hold, and 3 kbps is no multiple of 2. In the last case a depth of 1 leaves the CTU as the
  // smallest CU, and 48 is tiled by 16 but not by 32, so a TU of 32 no longer fits.
  const StatusCase cases[] = {
      {"the level is chosen in silence", HOST(), ZVX_OK},
      {"a corrected field", HOST(h.codec.refFrameCount = 5), ZVX_W_CONFIG_CORRECTED},
      {"a raised level", HOST(h.codec.level = 30), ZVX_W_CONFIG_CORRECTED},
      {"a refused option", HOST(h.options.Sao = 1), ZVX_E_UNSUPPORTED},
      {"a refused size", HOST(h.SetSize(8208, 16)), ZVX_E_UNSUPPORTED},
      {"a refused frame rate", HOST(h.SetFrameRate(121, 1)), kInvalid},
      {"encoded order", HOST(h.codec.encodedOrder = 1), kInvalid},
      {"ten bits", HOST(h.format.fourCC = kFourCCP010), kInvalid},
      {"another codec", HOST(h.codec.codecId = kCodecAvc), kInvalid},
      {"protection", HOST(h.config.protection = 1), kInvalid},
      {"no frame rate", HOST(h.SetFrameRate(0, 0)), kInvalid},
      {"no method", HOST(h.codec.rateControlMethod = 0), kInvalid},
      {"short options", HOST(h.options.header.size = 8), kInvalid},
      {"repeated buffer", HOST(h.Attach(h.options.header)), kInvalid},
      {"an unknown bit that Query would drop", HOST(h.config.ioPattern |= 0x40), kInvalid},
      {"video memory without an allocator", HOST(h.config.ioPattern |= kIoVideoMemoryOutput), kInvalid},
      {"opaque input", HOST(h.UseOpaqueInput(kMemorySystem | kMemoryForEncoder, 4)), ZVX_OK},
      {"opaque input without surfaces", HOST(h.config.ioPattern = kIoOpaqueInput), kInvalid},
      {"opaque input in both memories", HOST(h.UseOpaqueInput(kMemorySystem | kMemoryVideo, 4)), kInvalid},
      {"the encoder's opaque video memory", HOST(h.UseOpaqueInput(kMemoryVideo | kMemoryForEncoder, 4)), kInvalid},
      {"too few opaque surfaces", HOST(h.UseOpaqueInput(kMemorySystem, 3); h.codec.gopRefDistance = 4), kInvalid},
      {"no level", HOST(h.codec.sliceCount = 601), kInvalid},
      {"a rate above every level", HOST(h.SetRate(kRateControlCbr, 65535); h.codec.rateMultiplier = 65535),
       ZVX_E_UNSUPPORTED},
      {"a maximum rate above every level",
       HOST(h.SetRate(kRateControlVbr, 96); h.codec.maxKbps = 62500; h.codec.rateMultiplier = 16), ZVX_E_UNSUPPORTED},
      {"two frames above every level's buffer", HOST(h.SetFrameRate(1, 100000); h.SetRate(kRateControlCbr, 100)),
       ZVX_E_UNSUPPORTED},
      {"two frames that the level asked for does not hold",
       HOST(h.codec.level = 40 | kLevelHighTier; h.SetFrameRate(1, 1000); h.SetRate(kRateControlCbr, 17)),
       ZVX_W_CONFIG_CORRECTED},
      {"two frames that need a multiplier that the rate does not fit",
       HOST(h.SetFrameRate(1, 140000); h.SetRate(kRateControlCbr, 3)), kInvalid},
      // One frame is 36,667 KB, which the steps of 2 that the default buffer needs raise to 36,668.
      {"a delay that the default buffer's steps round up",
       HOST(h.SetSize(80, 48); h.SetFrameRate(3, 109999); h.SetRate(kRateControlCbr, 8); h.codec.initialDelayKB = 1),
       ZVX_W_CONFIG_CORRECTED},
      // The two frames, rounded up to the steps of the multiplier that the rates need, exceed 110,000 KB.
      {"two frames that the steps of the multiplier lift above every level's buffer",
       HOST(h.SetSize(64, 64); h.SetFrameRate(1, 1); h.SetRate(kRateControlCbr, 62857); h.codec.rateMultiplier = 7),
       kInvalid},
      {"the same with the largest buffer",
       HOST(h.SetSize(64, 64); h.SetFrameRate(1, 1); h.SetRate(kRateControlCbr, 62857); h.codec.rateMultiplier = 7;
            h.codec.bufferSizeKB = 15714),
       ZVX_E_UNSUPPORTED},
      {"two frames that the steps of the maximum rate lift above every level's buffer",
       HOST(h.SetSize(80, 48); h.SetFrameRate(3, 109999); h.SetRate(kRateControlVbr, 4); h.codec.maxKbps = 50000;
            h.codec.bufferSizeKB = 1; h.codec.rateMultiplier = 3),
       ZVX_E_UNSUPPORTED},
      {"more slices than preset CTUs", HOST(h.SetSize(64, 64); h.codec.sliceCount = 5), kInvalid},
      {"only a smaller CTU", HOST(h.options.Log2MaxCuSize = 4), ZVX_OK},
      {"4x4 CUs", HOST(h.options.MaxCuDepth = 4), kInvalid},
      {"smallest TU as large as the smallest CU", HOST(h.options.Log2MinTuSize = 3), kInvalid},
      {"largest TU above a lowered CTU", HOST(h.SetSize(48, 48); h.options.MaxCuDepth = 1; h.options.Log2MaxTuSize = 5),
       kInvalid},
  };
  // A new Host for each case keeps the edits apart, and the case's name is the only sign of which
  // row failed.
  for (const StatusCase& c : cases) {
    Host host;
    c.ask(host);
    EXPECT_EQ(Initialised(host).status, c.status) << c.name;
  }
}

using Values = std::vector<int>;

// The read function picks the values to compare out of the settled codec record and options, in
// the order of expected, so one table can check different fields in different rows.
struct ValueCase {
  const char* name;
  void (*ask)(Host&);
  Values (*read)(const zvxCodecConfig& c, const zvxExtHevcEncOptions& o);
  Values expected;
};
// The macro is variadic because the commas between the fields would otherwise split its argument.
// Both parameters may go unused, since many rows read only one of the two records.
#define READ(...)                                                                                \
  []([[maybe_unused]] const zvxCodecConfig& c, [[maybe_unused]] const zvxExtHevcEncOptions& o) { \
    return Values{__VA_ARGS__};                                                                  \
  }

// The GOP is a minute of frames rounded up to whole mini-GOPs: 25 fps gives 1500, and the next
// multiple of 8 is 1504. The buffer is two seconds of the rate, so 4000 kbps needs 1000 KB, but at
// least two frames: 100 kbps at ten seconds a frame needs 250 KB. Without a rate, 3134 KB is one
// 1920x1088 picture in 4:2:0, rounded up. Level 4 holds 1650 KB in the main tier, so the 2000 KB
// for 8000 kbps move an open level to the high tier, whereas a level asked for cuts the buffer to
// 1650.
TEST(Init, CompletesWhatIsUnset) {
  // clang-format off
  const ValueCase cases[] = {
      {"defaults", HOST(), READ(c.gopRefDistance, c.refFrameCount, c.sliceCount, c.profile, c.level, c.bufferSizeKB),
       {8, 2, 1, 1, 40, 3134}},
      {"by target usage", HOST(h.codec.targetUsage = 2), READ(c.refFrameCount, o.Log2MaxCuSize, o.SplitExitThreshold), {3, 6, 64}},
      {"a minute of GOP", HOST(h.SetFrameRate(30000, 1001)), READ(c.gopSize), {1800}},
      {"whole mini-GOPs", HOST(h.SetFrameRate(25, 1)), READ(c.gopSize, o.BPyramid), {1504, kOptionOn}},
      {"no pyramid of three", HOST(h.codec.gopRefDistance = 3), READ(o.BPyramid), {kOptionOff}},
      {"intra only", HOST(h.codec.gopSize = 1; h.codec.refFrameCount = 3), READ(c.gopRefDistance, c.refFrameCount), {1, 1}},
      {"two seconds of buffer", HOST(h.SetRate(kRateControlVbr, 4000)), READ(c.bufferSizeKB), {1000}},
      {"two seconds within one KB", HOST(h.SetSize(320, 240); h.SetFrameRate(1, 1); h.SetRate(kRateControlCbr, 3)),
       READ(c.bufferSizeKB), {1}},
      {"two frames where they take more than two seconds",
       HOST(h.SetSize(64, 64); h.SetFrameRate(1, 10); h.SetRate(kRateControlCbr, 100)), READ(c.bufferSizeKB), {250}},
      {"two frames with the multiplier that they need",
       HOST(h.SetFrameRate(1, 200000); h.SetRate(kRateControlVbr, 2)),
       READ(c.rateMultiplier, c.targetKbps, c.bufferSizeKB), {2, 1, 50000}},
      {"the level holds two seconds", HOST(h.SetRate(kRateControlVbr, 8000)), READ(c.bufferSizeKB, c.level),
       {2000, 40 | kLevelHighTier}},
      {"two seconds within the level asked for", HOST(h.codec.level = 40; h.SetRate(kRateControlVbr, 8000)),
       READ(c.bufferSizeKB, c.level), {1650, 40}},
      {"two frames before two seconds, within the level asked for",
       HOST(h.codec.level = 40 | kLevelHighTier; h.SetFrameRate(1, 1000); h.SetRate(kRateControlCbr, 16)),
       READ(c.bufferSizeKB, c.level), {4000, 40 | kLevelHighTier}},
      // Two seconds at 879,998 kbps would be 219,996 KB.
      {"two seconds within every level's buffer",
       HOST(h.SetSize(8192, 4320); h.SetRate(kRateControlVbr, 62857); h.codec.rateMultiplier = 14),
       READ(c.rateMultiplier * c.bufferSizeKB, c.level), {109998, 62 | kLevelHighTier}},
      {"the same at 60 frames a second",
       HOST(h.SetSize(4096, 2176); h.SetFrameRate(60, 1); h.SetRate(kRateControlVbr, 62857); h.codec.rateMultiplier = 14),
       READ(c.rateMultiplier * c.bufferSizeKB, c.level), {109998, 62 | kLevelHighTier}},
      {"no SAO with slices", HOST(h.DetachOptions(); h.codec.sliceCount = 2), READ(o.Sao), {kOptionOff}},
      {"a thread per processor", HOST(h.codec.threadCount = 3), READ(c.threadCount), {8}},
      {"threads by option", HOST(h.options.ThreadCount = 3), READ(c.threadCount), {3}},
      {"presets within a small CTU", HOST(h.codec.targetUsage = 1; h.options.Log2MaxCuSize = 4),
       READ(o.MaxCuDepth, o.Log2MaxTuSize, o.MaxTuDepthIntra), {2, 4, 3}},
      {"a CTU whose smallest CU tiles", HOST(h.codec.targetUsage = 1; h.SetSize(1936, 1088); h.options.MaxCuDepth = 1),
       READ(o.Log2MaxCuSize), {4}},
      {"counts below the host's", HOST(h.codec.targetUsage = 1; h.options.IntraCandidatesStage2[2] = 3),
       READ(o.IntraCandidatesStage2[1], o.IntraCandidatesStage2[4], o.IntraCandidatesStage3[0], o.IntraCandidatesStage3[2]), {8, 3, 3, 2}},
      {"counts above the host's", HOST(h.options.IntraCandidatesStage3[0] = 3),
       READ(o.IntraCandidatesStage2[0], o.IntraCandidatesStage2[4], o.IntraCandidatesStage3[1], o.IntraCandidatesStage1[0]), {4, 3, 2, 0}},
  };
  // clang-format on
  for (const ValueCase& c : cases) {
    Host host;
    c.ask(host);
    const Initialised init(host);
    // Filling in what the host left open is no correction, so even rows where the level or
    // multiplier changes must return ZVX_OK and not a warning.
    EXPECT_EQ(init.status, ZVX_OK) << c.name;
    EXPECT_EQ(c.read(init.settings.config.codec, init.settings.options), c.expected) << c.name;
  }
}

// Init corrects the buffer as Query does: it has to be free in every output buffer.
TEST(Init, NeverDemandsMoreThanAnOutputBufferCanHold) {
  // 66 * 65,535 KB is about 4.3 billion bytes, twice what a signed 32-bit length can express,
  // although both factors fit their 16-bit fields.
  const StatusCase cases[] = {
      {"a buffer beyond any output buffer", HOST(h.codec.rateMultiplier = 66; h.codec.bufferSizeKB = 65535),
       ZVX_W_CONFIG_CORRECTED},
      {"the same with a rate",
       HOST(h.SetRate(kRateControlCbr, 1000); h.codec.rateMultiplier = 66; h.codec.bufferSizeKB = 65535),
       ZVX_W_CONFIG_CORRECTED},
  };
  for (const StatusCase& c : cases) {
    Host host;
    c.ask(host);
    const Initialised init(host);
    EXPECT_EQ(init.status, c.status) << c.name;
    // The bound is on the product of multiplier and buffer size, since neither field shows the
    // overflow by itself.
    EXPECT_LE(BufferBytes(init.settings.config.codec), INT32_MAX) << c.name;
  }
}

TEST(Init, KeepsCopiesOfTheHostsBuffers) {
  Host host;
  host.UseOpaqueInput(kMemorySystem, 6);
  host.Attach(host.dump.header);
  std::ranges::copy(u"recon.yuv", host.dump.reconstructionName);
  // The settings are copied out of a temporary, so what is checked below has to be held by the
  // settings themselves.
  const EncoderSettings settings = Initialised(host).settings;
  EXPECT_EQ(settings.dumpFileName, u"recon.yuv");
  EXPECT_EQ(settings.opaqueInput.value().surfaceCount, 6);
  // The list of attached buffers belongs to the host, which may release it after Init; a pointer
  // kept here would then dangle.
  EXPECT_EQ(settings.config.ext.buffers, nullptr);
}

TEST(ReportSettings, AnswersWithThePresetInForce) {
  Host host, answer;
  host.DetachOptions();
  host.codec.targetUsage = 7;
  const EncoderSettings settings = Initialised(host).settings;

  // A size of 64 is neither 0 nor the full record. The refused call comes first, while the answer
  // is still empty, so that the zero below proves that nothing was written before the refusal.
  answer.options.header.size = 64;
  EXPECT_EQ(ReportSettings(settings, answer.config), ZVX_E_UNSUPPORTED);
  EXPECT_EQ(answer.options.Log2MaxCuSize, 0);

  // Here a size of 0 lets the report fill the record, although 8 is refused as a size at Init.
  answer.options.header.size = 0;
  ASSERT_EQ(ReportSettings(settings, answer.config), ZVX_OK);
  EXPECT_EQ(answer.codec.level, 40);
  const zvxExtHevcEncOptions& preset = kTargetUsagePresets[7];
  // The comparison covers the whole record, header and padding included, so a single field that
  // differs from the preset of target usage 7 fails it.
  EXPECT_EQ(std::memcmp(&answer.options, &preset, sizeof preset), 0);
}

// A running encoder, and a Reset that sets nothing but what it has to.
class Reset : public testing::Test {
 protected:
  // The values in force differ from what Init would choose by itself, so that inherited and newly
  // chosen values can be told apart. The multiplier makes them 80,000 kbps and 10,000 KB, and a
  // GOP of 32 holds whole mini-GOPs of 4.
  Reset() {
    Host host;
    host.SetRate(kRateControlCbr, 40000);
    host.codec.rateMultiplier = 2;
    host.codec.bufferSizeKB = 5000;
    host.codec.gopRefDistance = 4;
    host.codec.gopSize = 32;
    host.options.Rdoq = host.options.Deblocking = kOptionOff;
    Start(host);
  }

  // Replaces the settings in force, so a test that needs another starting point calls it before
  // its first Run.
  void Start(const Host& host) { current_ = Initialised(host).settings; }

  void ExpectValues(std::span<const ValueCase> cases) const {
    for (const ValueCase& c : cases) {
      EncoderSettings next;
      EXPECT_EQ(Run(c.ask, next), ZVX_OK) << c.name;
      EXPECT_EQ(c.read(next.config.codec, next.options), c.expected) << c.name;
    }
  }

  // Takes the two steps of a Reset: the request is read against the settings in force, then
  // settled into next. If reading fails, next stays as it was passed in.
  zvxStatusCode Run(void (*ask)(Host&), EncoderSettings& next) const {
    Host host;
    // A Host comes filled in for Init. Zeros in the size, frame rate and method mark them as
    // unset, and they have to be written before ask so that the case can still set them.
    host.SetSize(0, 0);
    host.SetFrameRate(0, 0);
    host.codec.rateControlMethod = 0;
    ask(host);
    SettingsRequest request;
    const zvxStatusCode status = ReadResetRequest(host.config, current_, kEightProcessors, request);
    if (status < ZVX_OK) return status;
    const zvxStatusCode settled = SettleSettings(request, kEightProcessors, next);
    // A warning from the first step would be lost if only the second status were returned; a
    // second status other than ZVX_OK takes precedence.
    return settled == ZVX_OK ? status : settled;
  }

  EncoderSettings current_;
};

// The size may shrink but not grow, and the mini-GOP may lengthen from 4 to 8 but not shorten to
// 2. A refused option is kInvalid here, whereas Init answers the same option with
// ZVX_E_UNSUPPORTED.
TEST_F(Reset, Statuses) {
  const StatusCase cases[] = {
      {"smaller, with a longer distance", HOST(h.SetSize(1280, 720); h.codec.gopRefDistance = 8), ZVX_OK},
      {"wider", HOST(h.format.width = 1936), kIncompatible},
      {"higher", HOST(h.format.height = 1104), kIncompatible},
      {"shorter distance", HOST(h.codec.gopRefDistance = 2), kIncompatible},
      {"slices", HOST(h.codec.sliceCount = 2), kIncompatible},
      {"references", HOST(h.codec.refFrameCount = 1), kIncompatible},
      {"async depth", HOST(h.config.asyncDepth = 2), kIncompatible},
      {"other input", HOST(h.UseOpaqueInput(kMemorySystem, 4)), kIncompatible},
      {"no input", HOST(h.config.ioPattern = 0), kInvalid},
      {"an unknown bit that Query would drop", HOST(h.config.ioPattern |= 0x40), kInvalid},
      {"a refused option", HOST(h.options.Sao = 1), kInvalid},
      {"short options", HOST(h.options.header.size = 8), kInvalid},
  };
  for (const StatusCase& c : cases) {
    EncoderSettings next;
    EXPECT_EQ(Run(c.ask, next), c.status) << c.name;
  }
}

// Rates and buffer carry over as products with their multiplier: 2 * 5000 KB becomes 10,000 KB
// under a multiplier of 1. A multiplier of 10 settles back to 2, the smallest with which 80,000
// kbps fits 16 bits. Rdoq stays off as configured, but Deblocking returns to on because it is not
// inherited. The GOP size is worked out anew as a minute of frames, not kept at 32.
TEST_F(Reset, InheritsWhatIsUnset) {
  // clang-format off
  const ValueCase cases[] = {
      {"fields", HOST(), READ(c.format.width, c.gopRefDistance, c.level), {1920, 4, 50 | kLevelHighTier}},
      {"but not the GOP size", HOST(), READ(c.gopSize), {1800}},
      {"the configurable options only", HOST(), READ(o.Rdoq, o.Deblocking), {kOptionOff, kOptionOn}},
      {"no options without their buffer", HOST(h.DetachOptions()), READ(o.Rdoq), {kOptionOn}},
      {"rates under a smaller multiplier", HOST(h.codec.targetKbps = 6000),
       READ(c.rateMultiplier, c.targetKbps, c.bufferSizeKB), {1, 6000, 10000}},
      {"rates under a larger multiplier", HOST(h.codec.rateMultiplier = 10),
       READ(c.rateMultiplier, c.targetKbps, c.bufferSizeKB), {2, 40000, 5000}},
      {"no rates as QPs", HOST(h.codec.rateControlMethod = kRateControlConstantQp; h.codec.qpI = 31),
       READ(c.qpI, c.qpP, c.bufferSizeKB), {31, 0, 10000}},
  };
  // clang-format on
  ExpectValues(cases);
}

// A QP of 0 is unset only where the stream in force has QPs too; coming from a rate, it is QP 0 ("no rates as QPs").
TEST_F(Reset, KeepsEachQpLeftAt0WhereItStaysAtConstantQp) {
  Host qps;
  qps.codec.qpI = 20;
  qps.codec.qpP = 25;
  qps.codec.qpB = 30;
  // Without this the fixture's constant bit rate would be in force, and the zeros would count as
  // QPs of 0. Three different QPs show that each is kept for its own frame type.
  Start(qps);
  // clang-format off
  const ValueCase cases[] = {
      {"the method unset", HOST(h.codec.qpP = 40), READ(c.qpI, c.qpP, c.qpB), {20, 40, 30}},
      {"the method set", HOST(h.codec.rateControlMethod = kRateControlConstantQp; h.codec.qpI = 51),
       READ(c.qpI, c.qpP, c.qpB), {51, 25, 30}},
  };
  // clang-format on
  ExpectValues(cases);
}

// Reset with the record that Init was given, or with the parameters in force, changes nothing that Init set aside.
TEST_F(Reset, TakesInitsOwnRecordAndTheParametersInForce) {
  const StatusCase cases[] = {
      {"defaults", HOST(), ZVX_OK},
      {"an output bit that Query drops", HOST(h.config.ioPattern = kIoSystemMemoryInput | kIoSystemMemoryOutput),
       ZVX_W_CONFIG_CORRECTED},
      {"intra only with references", HOST(h.codec.gopSize = 1; h.codec.refFrameCount = 3), ZVX_OK},
      {"a raised level", HOST(h.codec.level = 30), ZVX_W_CONFIG_CORRECTED},
      {"rates under a multiplier", HOST(h.SetRate(kRateControlVbr, 50000); h.codec.rateMultiplier = 3), ZVX_OK},
      {"opaque input", HOST(h.UseOpaqueInput(kMemorySystem | kMemoryForEncoder, 9); h.codec.gopRefDistance = 8),
       ZVX_OK},
  };
  for (const StatusCase& c : cases) {
    Host host;
    c.ask(host);
    const Initialised init(host);
    // Stops at a wrong status, because the steps below need the settings of a successful Init.
    ASSERT_EQ(init.status, c.status) << c.name;

    Host inForce;
    ASSERT_EQ(ReportSettings(init.settings, inForce.config), ZVX_OK);
    // The opaque surfaces are attached after the report. The memory type comes from the settings
    // and the 9 repeats the count in the table's only opaque row, so this input equals the one in
    // force.
    if (init.settings.opaqueInput) inForce.UseOpaqueInput(init.settings.opaqueInput->memoryType, 9);
    for (const zvxVideoConfig* config : {&host.config, &inForce.config}) {
      SettingsRequest request;
      // Plain ZVX_OK is expected even where Init itself gave a warning: a value it has already
      // corrected must not count as a change or be reported again.
      EXPECT_EQ(ReadResetRequest(*config, init.settings, kEightProcessors, request), ZVX_OK)
          << c.name << (config == &host.config ? ", as Init was given" : ", as in force");
    }
  }
}

}  // namespace
}  // namespace H265Enc
