// zvxenc as its user sees it: the stream, the messages, the exit status and the files.

#include "host/cli/command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "h265/src/params/option_table.h"
#include "tests/cli/clip_file.h"
#ifdef ZVX_TEST_DECODER
#include "tests/support/decoder.h"
#endif
#include "tests/support/encoded_stream.h"
#include "tests/support/scratch_folder.h"

namespace Host {
namespace {

#define EXPECT_MENTIONS(text, part) EXPECT_PRED_FORMAT2(testing::IsSubstring, part, text)

class Command : public testing::Test {
 protected:
  Command() { Put("in", Y4mFile(clip_, 6)); }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // A word @NAME is a file in the test's folder.
  ExitStatus Run(const std::string& line, bool terminal = false) {
    std::vector<std::string> words;
    std::istringstream split(line);
    for (std::string word; split >> word;) words.push_back(word[0] == '@' ? (folder_ / word.substr(1)).string() : word);
    std::istringstream in;
    std::ostringstream out, log;
    const ExitStatus status = RunCommand(words, {in, out, log, terminal});
    out_ = out.str();
    log_ = log.str();
    return status;
  }

  Bytes Get(const std::string& name) const { return ReadBytes(folder_ / name); }

  const ScratchFolder folder_;
  const Clip clip_ = StreamCase("").clip;
  std::string out_, log_;
};

TEST_F(Command, CodesAsAHostWithTheSameSettingsDoes) {
  std::string raw;
  for (int frame = 0; frame < 6; ++frame) raw += RawFrame(clip_, frame);
  Put("raw", raw);
  Put("pal", Y4mFile(clip_, 6, "F25:1 A16:11"));
  const std::pair<std::string, const char*> cases[] = {
      {"-i @in", ""},
      {"-i @pal --frames 3 --qp 0 --usage 7", "fps=25/1 aspect=16:11 frames=3 qp=0 usage=7"},
      {"-i @raw --size 80x48 --fps 24000/1001 --qp 30,35,40 --level 5.1", "fps=24000/1001 qp=30,35,40 level=51"},
      {"-i @in --gop 3 --ref-dist 3 --idr-interval 1 --closed-gop --refs 1 --slices 2",
       "gop=3 dist=3 idr=1 gopFlags=1 refs=1 slices=2"},
      {"-i @in --gop 4 --fixed-gop", "gop=4 gopFlags=2"},
      {"-i @in --cbr 100 --buffer 20 --delay 10", "cbr=100 buffer=20 delay=10"},
      {"-i @in --vbr 100 --max-rate 100000", "vbr=50 maxRate=50000 multiplier=2"},
      {"-i @in --set Sao=off --set Wpp=on --set Log2MaxCuSize=4 --set IntraCandidatesStage2=9,8,7,6,5",
       "Sao=off Wpp=on Log2MaxCuSize=4 IntraCandidatesStage2=9,8,7,6,5"},
  };
  for (const auto& [arguments, settings] : cases) {
    ASSERT_EQ(Run(arguments + " --threads 1 -o @out --recon @recon"), kExitSuccess) << arguments << "\n" << log_;
    const EncodedStream expected = Encode(StreamCase(settings));
    EXPECT_TRUE(Get("out") == expected.bytes && Get("recon") == expected.dump) << arguments;
    EXPECT_MENTIONS(
        log_, std::to_string(expected.packets.size()) + " frames, " + std::to_string(expected.bytes.size()) + " bytes");
    EXPECT_EQ(std::ranges::count(log_, '\n'), 1) << log_;
  }
}

TEST_F(Command, CropsThePaddingOff) {
  const Clip clip{.width = 22, .height = 10};
  Put("small", Y4mFile(clip, 1));
  ASSERT_EQ(Run("-i @small -o @out --recon @recon --qp 0"), kExitSuccess) << log_;
  const auto near = [](uint8_t a, uint8_t b) { return std::abs(a - b) <= 2; };
  EXPECT_TRUE(std::ranges::equal(Get("recon"), RawFrame(clip, 0), near));
}

TEST_F(Command, RefusesByNameAndTouchesNoFile) {
  Put("out", "stream");
  Put("recon", "frames");
  Put("empty", Y4mFile(clip_, 0));
  Put("wide", "YUV4MPEG2 W8200 H16\nFRAME\n");
  Put("fast", Y4mFile(clip_, 1, "F240:1"));
  Put("slow", Y4mFile(clip_, 1, "F1:3000"));
  Put("444", Y4mFile(clip_, 1, "C444"));
  const std::string oneFrame = Y4mFile(clip_, 1);
  Put("cut", oneFrame.substr(0, oneFrame.size() - 1));
  Put("cutmarker", oneFrame.substr(0, oneFrame.find("FRAME") + 3));
  Put("nomarker", Y4mFile(clip_, 0) + "FRAM\n" + RawFrame(clip_, 0));
  Put("rawcut", RawFrame(clip_, 0).substr(1));
  const std::pair<std::string, const char*> cases[] = {
      {"", "--input"},
      {"-i @in --quality 3", "--quality"},
      {"-i @in b c a", "not expected: b c a;"},
      {"-i @in --usage 8", "--usage"},
      {"-i @in --frames 0", "--frames"},
      {"-i @in --gop 65536", "--gop"},
      {"-i @in --qp 30,31", "--qp"},
      {"-i @in --qp 30,52,30", "refuses --qp 30,52,30"},
      {"-i @in --qp 30 --cbr 100", "--cbr"},
      {"-i @in --cbr 100 --cbr 200", "--cbr is given more than once; see --help"},
      {"-i @in -i @in", "--input is given more than once; see --help"},
      {"-i @in --cbr 880001", "--cbr 880001: no level holds a rate above 880000 kbps"},
      {"-i @in --vbr 900000 --max-rate 65535000", "--vbr 900000: no level holds a rate above 880000 kbps"},
      // The limits of what the encoder holds come before any rounding to its fields.
      {"-i @in --vbr 1 --max-rate 880001", "--max-rate 880001: no level holds a rate above 880000 kbps"},
      {"-i @in --vbr 880000 --max-rate 950000 --buffer 8010", "--max-rate 950000: no level holds a rate above"},
      {"-i @in --cbr 1 --buffer 2147483", "--buffer 2147483: no level's buffer holds more than 110000 KB"},
      {"-i @in --cbr 100 --delay 99999999", "--delay 99999999: no level's buffer holds more than 110000 KB"},
      {"-i @rawcut --size 80x48 --fps 1/100000 --cbr 100",
       "--cbr 100 at 1/100000 frames a second: two frames take 2500000 KB, and no level's buffer holds more than "
       "110000 KB"},
      {"-i @in --qp 30 --buffer 2147484", "--buffer 2147484: an output buffer below 2 GiB holds at most 2147483 KB"},
      // The rates, the buffer and the delay share one multiplier, which the largest of them sets.
      {"-i @in --vbr 1 --max-rate 880000",
       "--vbr 1 and --max-rate 880000 share the encoder's 16-bit fields in steps of 14, which would move --vbr 1 by "
       "more than a hundredth: it is held with --max-rate up to 65535 kbps, and --max-rate 880000 holds --vbr from "
       "700 kbps"},
      {"-i @in --cbr 1 --buffer 110000",
       "--cbr 1 and --buffer 110000 share the encoder's 16-bit fields in steps of 2, which would move --cbr 1 by more "
       "than a hundredth: it is held with --buffer up to 65535 KB, and --buffer 110000 holds --cbr from 100 kbps"},
      {"-i @in --cbr 99 --delay 110000", "--cbr 99 and --delay 110000 share the encoder's 16-bit fields in steps of 2"},
      {"-i @in --vbr 10 --max-rate 11 --buffer 100000",
       "--max-rate 11 and --buffer 100000 share the encoder's 16-bit fields in steps of 2, which would move "
       "--max-rate 11"},
      // At a frame in 3,000 s the encoder raises the buffer to two frames of the rate, which calls for steps of 2.
      {"-i @slow --cbr 99 --buffer 1",
       "--cbr 99 at 1/3000 frames a second needs a buffer of two frames, 74250 KB, which the encoder's 16-bit fields "
       "hold in steps of 2, and those would move --cbr 99 by more than a hundredth: --cbr 98 is held"},
      {"-i @in --max-rate 100", "--max-rate needs --vbr"},
      {"-i @in --cbr 100 --max-rate 200", "--max-rate needs --vbr"},
      {"-i @in --level 4.7", "refuses --level 4.7"},
      {"-i @in --slices 16", "refuses --slices 16"},
      {"-i @in --slices 7", "--slices 7"},
      {"-i @in --set Speed=1", "Speed"},
      {"-i @in --set MaxCuDepth=on", "MaxCuDepth"},
      {"-i @in --set IntraCandidatesStage2=4", "IntraCandidatesStage2"},
      {"-i @in --set Sao=1 --set Log2MaxCuSize=7", "refuses Log2MaxCuSize 7, Sao 1"},
      {"-i @in --set Log2MinTuSize=3", "Log2MinTuSize 3"},
      {"-i @in --size 80x48", "--size"},
      {"-i @in --fps 25", "--size"},
      {"-i @missing", "missing"},
      {"-i @.", "read"},
      {"-i @empty", "no frames"},
      {"-i @cut", "frame 1 is truncated"},
      {"-i @cutmarker", "frame 1 is truncated"},
      {"-i @nomarker", "frame 1 lacks its FRAME marker"},
      {"-i @rawcut --size 64x64", "frame 1 is truncated"},
      {"-i @wide", "size 8208x16"},
      {"-i @fast", "frame rate 240/1"},
      {"-i @444", "C444"},
  };
  const Bytes out = Get("out"), recon = Get("recon");
  for (const auto& [arguments, reason] : cases) {
    EXPECT_EQ(Run(arguments + " -o @out --recon @recon"), kExitRefused) << arguments;
    EXPECT_MENTIONS(log_, reason);
    ASSERT_TRUE(Get("out") == out && Get("recon") == recon) << arguments;
  }
}

// Each refusal of a rate names its own cause, and each piece of its advice works when followed.
TEST_F(Command, RefusesARateByItsCauseWithAdviceThatHolds) {
  Put("raw", RawFrame(clip_, 0));
  Put("tiny", RawFrame({.width = 16, .height = 16}, 0));
  const struct {
    const char* arguments;
    const char* refusal;
    std::vector<const char*> advice;  // the arguments that follow each piece of advice
  } cases[] = {
      {"-i @tiny --size 16x16 --fps 120 --cbr 1",
       "--cbr 1 at 120/1 frames a second gives a frame 8 bits, and rate control needs at least 10",
       {}},
      // Two frames take 105,000 KB, the default buffer as well as the least that a given one is raised to.
      {"-i @raw --size 80x48 --fps 1/140000 --cbr 3",
       "--cbr 3 at 1/140000 frames a second needs a buffer of two frames, 105000 KB, which the encoder's 16-bit "
       "fields hold in steps of 2, and those would move --cbr 3 by more than a hundredth: --cbr 2 is held",
       {"-i @raw --size 80x48 --fps 1/140000 --cbr 2"}},
      {"-i @raw --size 80x48 --fps 1/140000 --cbr 3 --buffer 1",
       "--cbr 3 at 1/140000 frames a second needs a buffer of two frames, 105000 KB, which the encoder's 16-bit "
       "fields hold in steps of 2, and those would move --cbr 3 by more than a hundredth: --cbr 2 is held",
       {"-i @raw --size 80x48 --fps 1/140000 --cbr 2 --buffer 1"}},
      // No rate is held at this frame rate: the two frames of 2 kbps exceed every level's buffer.
      {"-i @raw --size 80x48 --fps 1/262141 --cbr 1",
       "--cbr 1 at 1/262141 frames a second needs a buffer of two frames, 65536 KB, which the encoder's 16-bit "
       "fields hold in steps of 2, and those would move --cbr 1 by more than a hundredth",
       {}},
      {"-i @raw --size 80x48 --fps 1/140000 --vbr 2 --max-rate 3",
       "--vbr 2 at 1/140000 frames a second needs a buffer of two frames, 70000 KB, which the encoder's 16-bit "
       "fields hold in steps of 2, and those would move --max-rate 3 by more than a hundredth: --max-rate 2 is held",
       {"-i @raw --size 80x48 --fps 1/140000 --vbr 2 --max-rate 2"}},
      // Two frames of 100 kbps would exceed every level's buffer, so steps of 2 hold no rate from there.
      {"-i @raw --size 80x48 --fps 1/5000 --cbr 1 --buffer 110000",
       "--cbr 1 and --buffer 110000 share the encoder's 16-bit fields in steps of 2, which would move --cbr 1 by more "
       "than a hundredth: it is held with --buffer up to 65535 KB",
       {"-i @raw --size 80x48 --fps 1/5000 --cbr 1 --buffer 65535"}},
      {"-i @in --cbr 1 --buffer 110000",
       "--cbr 1 and --buffer 110000 share the encoder's 16-bit fields in steps of 2, which would move --cbr 1 by more "
       "than a hundredth: it is held with --buffer up to 65535 KB, and --buffer 110000 holds --cbr from 100 kbps",
       {"-i @in --cbr 1 --buffer 65535", "-i @in --cbr 100 --buffer 110000"}},
      {"-i @in --vbr 1 --max-rate 880000",
       "--vbr 1 and --max-rate 880000 share the encoder's 16-bit fields in steps of 14, which would move --vbr 1 by "
       "more than a hundredth: it is held with --max-rate up to 65535 kbps, and --max-rate 880000 holds --vbr from "
       "700 kbps",
       {"-i @in --vbr 1 --max-rate 65535", "-i @in --vbr 700 --max-rate 880000"}},
      // Steps of 13 hold 440 kbps, but not a buffer of its two frames at this frame rate.
      {"-i @raw --size 80x48 --fps 1/1000 --vbr 440 --max-rate 880000",
       "--vbr 440 and --max-rate 880000 share the encoder's 16-bit fields in steps of 14, which would move --vbr 440 "
       "by "
       "more than a hundredth: it is held with --max-rate up to 131070 kbps",
       {"-i @raw --size 80x48 --fps 1/1000 --vbr 440 --max-rate 131070"}},
      // A lower maximum leaves the steps of 2 that the buffer sets.
      {"-i @in --vbr 99 --max-rate 131071 --buffer 110000",
       "--vbr 99 and --max-rate 131071 share the encoder's 16-bit fields in steps of 2, which would move --vbr 99 by "
       "more than a hundredth: --max-rate 131071 holds --vbr from 100 kbps",
       {"-i @in --vbr 100 --max-rate 131071 --buffer 110000"}},
      // Two frames fit every level's buffer as given, but not in the steps that the maximum rate calls for: rounded up
      // to a step of 3, they take 110,001 KB. The default buffer holds two frames as well.
      {"-i @raw --size 80x48 --fps 3/109999 --vbr 12 --max-rate 150000 --buffer 1",
       "--vbr 12 at 3/109999 frames a second, in the encoder's 16-bit fields in steps of 3 set by --max-rate 150000, "
       "needs a buffer of two frames, 109999 KB, or 110001 KB in whole steps, and no level's buffer holds more than "
       "110000 KB: --vbr 9 is held, and so is --max-rate 131071",
       {"-i @raw --size 80x48 --fps 3/109999 --vbr 9 --max-rate 150000 --buffer 1",
        "-i @raw --size 80x48 --fps 3/109999 --vbr 12 --max-rate 131071 --buffer 1"}},
      {"-i @raw --size 80x48 --fps 3/109999 --vbr 12 --max-rate 150000",
       "--vbr 12 at 3/109999 frames a second, in the encoder's 16-bit fields in steps of 3 set by --max-rate 150000, "
       "needs a buffer of two frames, 109999 KB, or 110001 KB in whole steps, and no level's buffer holds more than "
       "110000 KB: --vbr 9 is held, and so is --max-rate 131071",
       {"-i @raw --size 80x48 --fps 3/109999 --vbr 9 --max-rate 150000",
        "-i @raw --size 80x48 --fps 3/109999 --vbr 12 --max-rate 131071"}},
      // The steps round the target up, from two frames of 110,000 KB to 110,250.
      {"-i @raw --size 80x48 --fps 1/1000 --vbr 440 --max-rate 150000",
       "--vbr 440 at 1/1000 frames a second, in the encoder's 16-bit fields 441 in steps of 3 set by --max-rate "
       "150000, needs a buffer of two frames, 110250 KB, and no level's buffer holds more than 110000 KB: --vbr 439 is "
       "held, and so is --max-rate 131071",
       {"-i @raw --size 80x48 --fps 1/1000 --vbr 439 --max-rate 150000",
        "-i @raw --size 80x48 --fps 1/1000 --vbr 440 --max-rate 131071"}},
      // The target sets the steps itself. Beside it, no lower maximum takes the steps below 7, but steps of 11 code
      // 440,000 exactly.
      {"-i @raw --size 80x48 --fps 1 --cbr 440000",
       "--cbr 440000 at 1/1 frames a second, in the encoder's 16-bit fields 439999 in steps of 7 set by --cbr 440000, "
       "needs a buffer of two frames, 110000 KB, or 110005 KB in whole steps, and no level's buffer holds more than "
       "110000 KB: --cbr 439995 is held",
       {"-i @raw --size 80x48 --fps 1 --cbr 439995"}},
      {"-i @raw --size 80x48 --fps 1 --vbr 440000 --max-rate 880000",
       "--vbr 440000 at 1/1 frames a second, in the encoder's 16-bit fields 440006 in steps of 14 set by --max-rate "
       "880000, needs a buffer of two frames, 110002 KB, or 110012 KB in whole steps, and no level's buffer holds more "
       "than 110000 KB: --vbr 439998 is held, and so is --max-rate 720893",
       {"-i @raw --size 80x48 --fps 1 --vbr 439998 --max-rate 880000",
        "-i @raw --size 80x48 --fps 1 --vbr 440000 --max-rate 720893"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(std::string(c.arguments) + " -o @out"), kExitRefused) << c.arguments;
    EXPECT_EQ(log_, "zvxenc: " + std::string(c.refusal) + "\n");
    for (const std::string followed : c.advice) {
      EXPECT_EQ(Run(followed + " --frames 1 -o @out"), kExitSuccess) << followed << "\n" << log_;
    }
  }
}

TEST_F(Command, RefusesToWriteOverItsOwnFiles) {
  std::filesystem::create_hard_link(folder_ / "in", folder_ / "link");
  std::vector<std::string> cases = {
      "-o @in", "-o @./in", "-o @link", "-o @new --recon @link", "-o @new --recon @./new", "-o @new --recon -"};
  // Links that lead to a file that does not exist yet, which writing to them creates. Not every system makes them.
  std::error_code noLinks;
  std::filesystem::create_symlink("new", folder_ / "ahead", noLinks);
  if (!noLinks) std::filesystem::create_symlink("ahead", folder_ / "further", noLinks);
  if (!noLinks)
    cases.insert(cases.end(), {"-o @new --recon @ahead", "-o @ahead --recon @new", "-o @further --recon @new"});
  const Bytes input = Get("in");
  for (const std::string& files : cases) {
    EXPECT_EQ(Run("-i @in " + files), kExitRefused) << files;
    ASSERT_TRUE(Get("in") == input && !exists(folder_ / "new")) << files;
  }
}

TEST_F(Command, ReportsCorrectedSettings) {
  Put("slow", Y4mFile(clip_, 1, "F1:1000"));
  const std::pair<std::string, const char*> cases[] = {
      {"--refs 9 --ref-dist 12 --slices 2 --set Sao=on --level 1",
       "zvxenc: corrected --ref-dist from 12 to 8\n"
       "zvxenc: corrected --refs from 9 to 4\n"
       "zvxenc: corrected --level from 1.0 to 4.0\n"
       "zvxenc: corrected Sao from on to off\n"},
      // Each within a hundredth of what was given.
      {"--cbr 10001 --buffer 99999",
       "zvxenc: rounded --cbr from 10001 to 10002 for the encoder's 16-bit fields, in steps of 2\n"
       "zvxenc: rounded --buffer from 99999 to 100000 for the encoder's 16-bit fields, in steps of 2\n"},
      // The highest rate that a level holds is rounded down to a step, not above it.
      {"--cbr 880000 --buffer 8008",
       "zvxenc: rounded --cbr from 880000 to 879998 for the encoder's 16-bit fields, in steps of 14\n"},
      // The encoder takes 131,071 in steps of 2, where zvxenc's own choice would be 3, which would move --vbr 50 by
      // more than a hundredth. The rates are held to the steps in use.
      {"--vbr 50 --max-rate 131071",
       "zvxenc: rounded --max-rate from 131071 to 131070 for the encoder's 16-bit fields, in steps of 2\n"},
      // Rate control starts with the buffer full, whether it was given or is the default of two seconds.
      {"--cbr 100 --buffer 20 --delay 30",
       "zvxenc: --delay 30 is more than the buffer's 20 KB, so decoding starts with the buffer full\n"},
      {"--vbr 100 --delay 30",
       "zvxenc: --delay 30 is more than the buffer's 25 KB, so decoding starts with the buffer full\n"},
      // Not once the buffer is raised to two frames.
      {"--cbr 1000 --buffer 1 --delay 5", "zvxenc: corrected --buffer from 1 to 9\n"},
      // A delay is raised to the frame of 33,333 bits that rate control starts with, in whole KB at the multiplier.
      {"--cbr 1000 --delay 1", "zvxenc: corrected --delay from 1 to 5\n"},
      {"--cbr 1000 --buffer 100000 --delay 1", "zvxenc: corrected --delay from 1 to 6\n"},
      // The default buffer of two frames, 75,250 KB, takes steps of 2, in which the target is coded as well.
      {"-i @slow --cbr 301", "zvxenc: rounded --cbr from 301 to 302 for the encoder's 16-bit fields, in steps of 2\n"},
  };
  for (const auto& [arguments, corrections] : cases) {
    const std::string input = arguments.starts_with("-i ") ? "" : "-i @in ";
    ASSERT_EQ(Run(input + arguments + " -o @out --frames 1"), kExitSuccess) << arguments << "\n" << log_;
    EXPECT_TRUE(log_.starts_with(std::string(corrections) + "1 frame, ")) << log_;
  }
}

TEST_F(Command, CodesTheWholeFramesOfATruncatedInputAndFails) {
  ASSERT_EQ(Run("-i @in -o @whole --frames 3"), kExitSuccess);
  for (const size_t rest : {1, 6, 5000}) {
    Put("cut", Y4mFile(clip_, 6).substr(0, Y4mFile(clip_, 3).size() + rest));
    EXPECT_EQ(Run("-i @cut -o @out"), kExitFailure);
    EXPECT_MENTIONS(log_, "3 frames, ");
    EXPECT_MENTIONS(log_, "frame 4 is truncated");
    EXPECT_EQ(Get("out"), Get("whole"));
  }
}

TEST_F(Command, FailsWhenItCannotWriteAndLeavesTheOtherFile) {
  Put("out", "stream");
  Put("recon", "frames");
  const Bytes out = Get("out"), recon = Get("recon");
  for (const std::string files :
       {"-o @no/out --recon @recon", "-o @. --recon @recon", "-o @out --recon @no/recon", "-o @out --recon @."}) {
    EXPECT_EQ(Run("-i @in " + files), kExitFailure) << files;
    EXPECT_MENTIONS(log_, "cannot write");
    EXPECT_TRUE(Get("out") == out && Get("recon") == recon) << files;
  }
}

TEST_F(Command, FailsWhenRateControlLosesAFrame) {
  Put("noise", Y4mFile({.width = 256, .height = 128, .noise = 256}, 2));
  EXPECT_EQ(Run("-i @noise -o @out --usage 7 --cbr 12 --buffer 1"), kExitFailure);
  EXPECT_MENTIONS(log_, "--buffer");
}

// Every fifth frame is noise, which a buffer of two frames at 1 kbps cannot hold. The encoder drops what does not fit
// and codes the rest into a stream that decodes as it is; zvxenc writes that stream as any host would.
TEST_F(Command, GoesOnPastTheFramesThatTheEncoderDrops) {
  Put("mixed", Y4mFile({.noisyEvery = 5}, 25));
  const struct {
    const char* arguments;
    const char* settings;
    const char* dropped;
  } cases[] = {
      {"--usage 7", "usage=7", "; 7 frames dropped that did not fit the buffer: 5, 15, 18 and 22-25\n"},
      // Frames are coded out of their order, and dropped so.
      {"--usage 7 --ref-dist 3", "usage=7 dist=3",
       "; 6 frames dropped that did not fit the buffer: 10, 20 and 22-25\n"},
  };
  for (const auto& c : cases) {
    const EncodedStream expected =
        Encode(StreamCase(std::string("size=64x64 frames=25 noisyEvery=5 cbr=1 buffer=1 ") + c.settings));
    const auto written =
        std::ranges::count_if(expected.packets, [](const Packet& packet) { return !packet.bytes.empty(); });
    ASSERT_EQ(Run(std::string("-i @mixed -o @out --recon @recon --cbr 1 --buffer 1 --threads 1 ") + c.arguments),
              kExitFramesDropped)
        << c.arguments << "\n"
        << log_;
    EXPECT_TRUE(Get("out") == expected.bytes && Get("recon") == expected.dump) << c.arguments;
    EXPECT_TRUE(
        log_.starts_with(std::to_string(written) + " frames, " + std::to_string(expected.bytes.size()) + " bytes"))
        << log_;
    EXPECT_MENTIONS(log_, c.dropped);
#ifdef ZVX_TEST_DECODER
    EXPECT_EQ(CheckAgainstDecoder(Get("out"), Get("recon")), written) << c.arguments;
#endif
  }
}

// What is there stays until the first frame is written: a run that writes none leaves a good stream and its frames
// as they were.
TEST_F(Command, LeavesItsFilesAloneWhenItWritesNoFrame) {
  ASSERT_EQ(Run("-i @in -o @out --recon @recon"), kExitSuccess) << log_;
  Put("noise", Y4mFile({.noise = 256}, 4));
  const Bytes out = Get("out"), recon = Get("recon");
  EXPECT_EQ(Run("-i @noise -o @out --recon @recon --cbr 1 --buffer 1"), kExitFailure);
  EXPECT_MENTIONS(log_, "0 frames, 0 bytes in ");
  EXPECT_MENTIONS(log_, "; 4 frames dropped that did not fit the buffer: 1-4\n");
  EXPECT_MENTIONS(log_, "zvxenc: no frame fits the buffer; raise the rate or --buffer\n");
  EXPECT_TRUE(Get("out") == out && Get("recon") == recon);
  // Once a frame is written, both files hold this run's frames alone.
  ASSERT_EQ(Run("-i @in -o @out --recon @recon --frames 1"), kExitSuccess) << log_;
  ASSERT_EQ(Run("-i @in -o @one --recon @onerecon --frames 1"), kExitSuccess) << log_;
  EXPECT_TRUE(Get("out") == Get("one") && Get("recon") == Get("onerecon"));
}

TEST_F(Command, ShowsProgressOnATerminal) {
  ASSERT_EQ(Run("-i @in -o @out", /*terminal=*/true), kExitSuccess);
  EXPECT_TRUE(log_.starts_with("frame 1/6, ")) << log_;
  EXPECT_MENTIONS(log_, " left\r");
  EXPECT_MENTIONS(log_, "\r6 frames, ");
}

TEST_F(Command, HelpExplainsEveryOption) {
  ASSERT_EQ(Run("--help"), kExitSuccess);
  for (const H265Enc::OptionInfo& option : H265Enc::kOptions) EXPECT_MENTIONS(out_, std::string(option.name) + "=");
}

// Options whose values are not checked take the others as one of those that their help lists, and say which.
TEST_F(Command, HelpTellsWhatTheOtherValuesOfAnOptionDo) {
  ASSERT_EQ(Run("--help"), kExitSuccess);
  const std::string help = out_;
  const struct {
    const char* other;
    const char* listed;  // which codes as the other, if any
    const char* unlike;  // which codes this clip differently
    const char* saying;
  } cases[] = {
      {"SubPelSearchMode=6", "SubPelSearchMode=4", "SubPelSearchMode=3", "4 and any other value diamond"},
      {"MotionSearchSatd=4", "MotionSearchSatd=2", "MotionSearchSatd=1", "2 and any other value at sub-sample"},
      {"SaoTypes=3", "SaoTypes=2", "SaoTypes=1", "2 and any other value edge offsets only"},
      {"IntraRdCandidateRule=4", "IntraRdCandidateRule=2", "IntraRdCandidateRule=1", "2 and any other value never"},
      {"SkipSplitRule=3", "SkipSplitRule=1", "SkipSplitRule=2", "1 and any other value try it"},
      {"IntraCandidateSource=3", "IntraCandidateSource=1", "IntraCandidateSource=2", "3 the GPU's or else all"},
      {"IntraCandidateSource=512", "IntraCandidateSource=1", "IntraCandidateSource=2", "all when that is 0"},
      {"IntraCandidateSource=258", "", "IntraCandidateSource=2", "another n every (n % 256)-th"},
      {"TemporalMvp=1", "TemporalMvp=off", "TemporalMvp=on", "any value but on is off"},
  };
  Put("clip", Y4mFile({.width = 128, .height = 64}, 3));
  const auto code = [&](const std::string& option) {
    EXPECT_EQ(Run("-i @clip -o @out --usage 1 --set " + option), kExitSuccess) << option << "\n" << log_;
    return Get("out");
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.other).substr(0, std::string(c.other).find('='));
    const size_t line = help.find("  " + name + "=");
    ASSERT_NE(line, help.npos) << name;
    EXPECT_MENTIONS(help.substr(line, help.find('\n', line) - line), c.saying);
    const Bytes other = code(c.other);
    if (*c.listed != '\0') {
      EXPECT_TRUE(other == code(c.listed)) << c.other;
    }
    EXPECT_FALSE(other == code(c.unlike)) << c.other;
  }
}

}  // namespace
}  // namespace Host
