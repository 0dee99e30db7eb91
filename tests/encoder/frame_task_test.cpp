// The codec object driven directly, with the test in the scheduler's place, so that tasks can fail or never run.

#include <deque>

#include "h265/src/encoder/codec.h"
#include "scheduler/src/task_record.h"
#include "shared/src/common_core.h"
#include "tests/encoder/small_stream.h"
#include "tests/support/video_memory.h"

namespace {

// The frame is taken in and has a task to run, but the submission that brought it gets no output
// of its own.
constexpr zvxStatusCode kHeld = ZVX_E_NEED_MORE_INPUT_SUBMITTED;
constexpr uint32_t kCapacity = 100000;
// An offset and earlier bytes that are not zero show whether the codec appends at 7 + 5 = 12 or
// overwrites what the buffer held.
constexpr uint32_t kOffset = 7;
constexpr uint32_t kEarlierBytes = 5;

// One submission with records of its own. Its time stamp is the frame's index.
struct Submission {
  // The chroma plane, interleaved at half height, follows the luma plane in one vector, hence the
  // factor 3 / 2.
  explicit Submission(int index) : samples(kClip.width * kClip.height * 3 / 2), bytes(kCapacity) {
    surface.format = SmallStream(1).format;
    surface.data.y = samples.data();
    surface.data.uv = samples.data() + kClip.width * kClip.height;
    surface.data.SetPitch(kClip.width);
    surface.data.timeStamp = index;
    kClip.Write(index, surface.data);
    bitstream.data = bytes.data();
    bitstream.dataOffset = kOffset;
    bitstream.dataLength = kEarlierBytes;
    bitstream.capacity = kCapacity;
  }

  // Plays the scheduler for one task. The first call does the whole job and gives its status. The
  // second must find nothing left to do, and the completion routine then gets the status of the
  // first.
  zvxStatusCode Run() {
    const zvxStatusCode status = entry.routine(entry.routineState, entry.routineParam, 0, 0);
    EXPECT_EQ(entry.routine(entry.routineState, entry.routineParam, 1, 1), ZVX_ROUTINE_COMPLETE);
    Complete(status);
    return status;
  }
  // Called without `Run`, this ends a task that the scheduler refused or gave up before its
  // routine ever started.
  void Complete(zvxStatusCode status) {
    EXPECT_EQ(entry.completionRoutine(entry.routineState, entry.routineParam, status), ZVX_OK);
  }
  // As if other submissions had filled the buffer since the check.
  void LeaveNoRoom() { bitstream.capacity = kOffset + kEarlierBytes + 8; }
  // `dataLength` counts from `dataOffset` and includes the 5 earlier bytes, so the new ones start
  // at 12 and number `dataLength - 5`.
  std::string Units() const {
    return NalUnitTypes(std::span(bytes).subspan(kOffset + kEarlierBytes, bitstream.dataLength - kEarlierBytes));
  }

  std::vector<uint8_t> samples, bytes;
  zvxSurface surface{};
  zvxBitstreamBuffer bitstream{};
  zvxEncodeControl control{};
  ZVX_TASK_ENTRY entry{};
};

struct FrameTask : testing::Test {
  // However a submission ended, be it run, refused, failed or given up, its surface must be
  // unlocked by the end of the test. A test therefore has to drain or close what it leaves held.
  void TearDown() override {
    for (const Submission& submission : submissions) EXPECT_EQ(submission.surface.data.lockCount, 0);
  }

  void Init(uint16_t gopRefDistance) {
    SmallStream settings(gopRefDistance);
    settings.codec.bufferSizeKB = 50;
    // A failed ASSERT leaves only this function, not the test that called it. The 50 KB set above
    // make the check demand 50000 free bytes.
    ASSERT_EQ(codec.Init(&settings.config), ZVX_OK);
  }

  // Drains take an index too, including the one that ends `Drain`, so the indices of later frames
  // skip those numbers.
  Submission& Next() { return submissions.emplace_back(static_cast<int>(submissions.size())); }

  zvxStatusCode Check(Submission& submission, bool drain = false) {
    zvxSurface* reordered = nullptr;
    return codec.CheckFrameTask(&submission.control, drain ? nullptr : &submission.surface, &submission.bitstream,
                                &reordered, nullptr, &submission.entry);
  }

  Submission& Submit(zvxStatusCode expected) {
    EXPECT_EQ(Check(Next()), expected);
    return submissions.back();
  }

  // The indices of the frames that come out.
  std::vector<uint64_t> Drain() {
    std::vector<uint64_t> frames;
    // A null surface asks for a held frame. The check that finds none left ends the loop, and its
    // record stays in `submissions` without ever being run.
    while (Check(Next(), true) == ZVX_OK) {
      EXPECT_EQ(submissions.back().Run(), ZVX_OK);
      frames.push_back(submissions.back().bitstream.timeStamp);
    }
    return frames;
  }

  zvxEncodeStats Stats() {
    zvxEncodeStats stats{};
    EXPECT_EQ(codec.GetEncodeStats(&stats), ZVX_OK);
    return stats;
  }

  VideoMemory videoMemory;
  CommonCORE core{1, nullptr};
  H265Enc::ZVXVideoENCODEH265 codec{core};
  // A deque, because the codec keeps pointers into the records and tests keep references to them
  // while more are appended.
  std::deque<Submission> submissions;
};

using Frames = std::vector<uint64_t>;

TEST_F(FrameTask, FramesAreHeldForReorderingAndCounted) {
  Init(3);
  // With a distance of 3, frame 3 is coded before 1 and 2. The submissions of 0, 3 and 4 thus
  // bring out frames 0, 3 and 1, which leaves 2 and 4 for the drain.
  for (const zvxStatusCode expected : {ZVX_OK, kHeld, kHeld, ZVX_OK, ZVX_OK}) {
    Submission& submission = Submit(expected);
    EXPECT_EQ(submission.surface.data.lockCount, 1);
    EXPECT_EQ(submission.entry.requiredThreads, 2u);
    EXPECT_EQ(submission.Run(), ZVX_OK);
    EXPECT_EQ(submission.Units().empty(), expected == kHeld);
  }
  EXPECT_EQ(Stats().framesBuffered, 2u);
  EXPECT_EQ(Drain(), (Frames{2, 4}));

  uint64_t bytes = 0;
  // Held submissions and the refused last drain add nothing, as their `dataLength` is still 5.
  for (const Submission& submission : submissions) bytes += submission.bitstream.dataLength - kEarlierBytes;
  EXPECT_EQ(Stats().bitsWritten, 8 * bytes);
  EXPECT_EQ(Stats().framesOutput, 5u);
  EXPECT_EQ(Stats().framesBuffered, 0u);
}

TEST_F(FrameTask, RefusedSubmissionsChangeNothing) {
  EXPECT_EQ(Check(Next()), ZVX_E_NOT_INITIALIZED);
  Init(2);
  // Each entry spoils one field. The capacity leaves 49999 free bytes, one too few, and the huge
  // `dataLength` plus the offset of 7 would wrap to 5 in 32 bits. A single missing plane is
  // refused here, whereas a surface without both passes the check.
  const std::pair<void (*)(Submission&), zvxStatusCode> cases[] = {
      {[](Submission& s) { s.bitstream.data = nullptr; }, ZVX_E_NULL_POINTER},
      {[](Submission& s) { s.bitstream.dataLength = UINT32_MAX - 1; }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.bitstream.capacity = kOffset + kEarlierBytes + 49999; }, ZVX_E_BUFFER_TOO_SMALL},
      {[](Submission& s) { s.surface.format.height += 16; }, ZVX_E_INVALID_CONFIG},
      {[](Submission& s) { s.surface.data.y = nullptr; }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.surface.data.uv = nullptr; }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.surface.data.pitchLow = 0x8000; }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.surface.data.pitchHigh = 1; }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.surface.data.SetPitch(0); }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.surface.data.SetPitch(kClip.width - 1); }, ZVX_E_INCONSISTENT},
      {[](Submission& s) { s.control.frameType = kFrameTypeP; }, ZVX_E_INVALID_CONFIG},
  };
  for (const auto& [spoil, expected] : cases) {
    spoil(Next());
    EXPECT_EQ(Check(submissions.back()), expected) << submissions.size();
  }

  // Nor do those that the scheduler refuses, whose completion routines are told the refusal.
  Submit(ZVX_OK).Complete(ZVX_E_OUT_OF_MEMORY);
  // Had the refused frame been counted, this one would be the second of its stream and would be
  // held.
  EXPECT_EQ(Submit(ZVX_OK).Run(), ZVX_OK);
  Submit(kHeld).Complete(ZVX_W_SCHEDULER_FULL);
  // Likewise, this frame would get ZVX_OK if the refused one before it were still held.
  EXPECT_EQ(Submit(kHeld).Run(), ZVX_OK);
  ASSERT_EQ(Check(Next(), true), ZVX_OK);
  // The refused drain must put its frame back, so that the next drain still finds it.
  submissions.back().Complete(ZVX_E_OUT_OF_MEMORY);
  EXPECT_EQ(Drain().size(), 1u);
}

// The scheduler gives up a task when a task that made one of its inputs failed, which may be any task of the session.
TEST_F(FrameTask, AHeldFrameThatTheSchedulerGivesUpIsReportedWhateverFailedBeforeIt) {
  Init(2);
  EXPECT_EQ(Submit(ZVX_OK).Run(), ZVX_OK);
  // Unlike the refusals in the test above, an abort comes after the task was accepted. The frame
  // is lost, and since its submission gave the host nothing to wait for, a later task has to tell.
  Submit(kHeld).Complete(ZVX_E_ABORTED);
  EXPECT_EQ(Submit(kHeld).Run(), ZVX_OK) << "the lost frame is no longer counted";
  Submission& reporter = Submit(ZVX_OK);
  EXPECT_EQ(reporter.Run(), ZVX_E_ABORTED);
  EXPECT_EQ(reporter.Units(), "");
  // The reporter spent its turn on the status alone, so its own frame 3 comes out here, ahead of
  // frame 2, which is predicted from it.
  EXPECT_EQ(Drain(), (Frames{3, 2}));

  // A task with a handle reports its own loss.
  Submission& own = Submit(kHeld);
  EXPECT_EQ(own.Run(), ZVX_OK);
  Submit(ZVX_OK).Complete(ZVX_E_ABORTED);
  EXPECT_EQ(Drain(), Frames{own.surface.data.timeStamp}) << "and no other task does";
}

// Two seconds at 3 kbps take less than a KB, and still the buffer demands room for them, held frames included.
TEST_F(FrameTask, TheLowestRateDemandsRoomInEveryBuffer) {
  SmallStream settings(2);
  settings.SetFrameRate(1, 1);
  settings.SetRate(kRateControlCbr, 3);
  settings.codec.initialDelayKB = settings.codec.maxKbps = 0;
  ASSERT_EQ(codec.Init(&settings.config), ZVX_OK);
  zvxVideoConfig params{};
  ASSERT_EQ(codec.GetVideoParams(&params), ZVX_OK);
  // Two seconds at 3 kbps are 6000 bits or 750 bytes, rounded up to 1 KB, which the check takes as
  // 1000 bytes.
  ASSERT_EQ(params.codec.bufferSizeKB, 1);

  zvxBitstreamBuffer& empty = Next().bitstream;
  empty.dataOffset = empty.dataLength = empty.capacity = 0;
  EXPECT_EQ(Check(submissions.back()), ZVX_E_BUFFER_TOO_SMALL);
  for (const zvxStatusCode expected : {ZVX_OK, kHeld}) {
    Submission& submission = Next();
    submission.bitstream.capacity = kOffset + kEarlierBytes + 1000;
    ASSERT_EQ(Check(submission), expected);
    EXPECT_EQ(submission.Run(), ZVX_OK);
  }
  // Submission 0 was refused, so the stream starts with submission 1: three parameter sets (32,
  // 33, 34) and an IDR slice (19).
  EXPECT_EQ(submissions[1].Units(), "32+ 33+ 34+ 19");
  EXPECT_EQ(Drain(), Frames{2});
}

TEST_F(FrameTask, ASurfaceThatCannotBeReadFailsItsTaskAndIsReleased) {
  Init(1);
  // Spoilt once the check has passed, as by a host that changes a surface it has handed over.
  const std::pair<void (*)(zvxSurface&), zvxStatusCode> cases[] = {
      {[](zvxSurface& s) { s.format.fourCC = kFourCCYv12; }, ZVX_E_INCOMPATIBLE_CONFIG},
      {[](zvxSurface& s) { s.data.pitchLow = kClip.width - 1; }, ZVX_E_INCONSISTENT},
  };
  for (const auto& [spoil, expected] : cases) {
    ASSERT_EQ(Check(Next()), ZVX_OK);
    spoil(submissions.back().surface);
    EXPECT_EQ(submissions.back().Run(), expected);
  }
  Submission& unmapped = Next();
  // With both planes null the surface counts as one to be locked through an allocator, and this
  // core has been given none.
  unmapped.surface.data.y = unmapped.surface.data.uv = nullptr;
  ASSERT_EQ(Check(unmapped), ZVX_OK);
  EXPECT_LT(unmapped.Run(), ZVX_OK) << "no allocator can lock it";

  Submission& good = Submit(ZVX_OK);
  EXPECT_EQ(good.Run(), ZVX_OK);
  // None of the failed tasks put out the start of the stream, so this one must still bring the
  // parameter sets and an IDR frame.
  EXPECT_EQ(good.Units(), "32+ 33+ 34+ 19");
}

TEST_F(FrameTask, TheNextTaskWithAHandleReportsTheFailureOfAHeldFrame) {
  Init(2);
  EXPECT_EQ(Submit(ZVX_OK).Run(), ZVX_OK);
  Submission& held = Submit(kHeld);
  Submission& reporter = Submit(ZVX_OK);
  // Spoilt only after the reporter was checked, so the failure can reach the reporter only while
  // the tasks run.
  held.surface.format.fourCC = kFourCCYv12;
  // A held frame's task hides its failure behind ZVX_OK and leaves it for the reporter.
  EXPECT_EQ(held.Run(), ZVX_OK);
  EXPECT_EQ(reporter.Run(), ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(reporter.Units(), "");
  EXPECT_EQ(Drain(), Frames{2}) << "the reporter's own frame is not lost";

  // At the end of the stream a drain is that task.
  Submission& last = Submit(kHeld);
  last.surface.format.fourCC = kFourCCYv12;
  EXPECT_EQ(last.Run(), ZVX_OK);
  // The check still hands out a task although the only held frame has already failed, because the
  // failure needs a task to report it.
  ASSERT_EQ(Check(Next(), true), ZVX_OK);
  EXPECT_EQ(submissions.back().Run(), ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(Drain(), Frames{});
}

TEST_F(FrameTask, CodingGoesOnAfterFramesThatDoNotFit) {
  Init(3);
  Submission& first = Submit(ZVX_OK);
  Submission& abortedWithIt = Submit(kHeld);
  first.LeaveNoRoom();
  EXPECT_EQ(first.Run(), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(first.bitstream.dataLength, kEarlierBytes);
  // Nothing may be written from the capacity of 7 + 5 + 8 = 20 onwards, although the vector goes
  // on to 100000.
  EXPECT_EQ(std::count(first.bytes.begin() + first.bitstream.capacity, first.bytes.end(), 0),
            static_cast<int>(kCapacity - first.bitstream.capacity));
  abortedWithIt.Complete(ZVX_E_ABORTED);

  EXPECT_EQ(Submit(kHeld).Run(), ZVX_OK);
  EXPECT_EQ(Submit(kHeld).Run(), ZVX_OK);
  // This task only reports the loss of frame 1. The next one codes frame 2, and as nothing has
  // been put out yet, that becomes the IDR frame.
  EXPECT_EQ(Submit(ZVX_OK).Run(), ZVX_E_ABORTED);
  Submission& restart = Submit(ZVX_OK);
  EXPECT_EQ(restart.Run(), ZVX_OK);
  EXPECT_EQ(restart.Units(), "32+ 33+ 34+ 19");
  EXPECT_EQ(restart.bitstream.timeStamp, 2u);

  // Frame 4 is a P frame. Without it, frame 3 becomes one.
  Submission& anchor = Submit(ZVX_OK);
  anchor.LeaveNoRoom();
  // The small buffer came with submission 6, but the frame coded into it, and so lost, is frame 4.
  EXPECT_EQ(anchor.Run(), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Drain(), (Frames{3, 6, 5}));
  // Frames 2, 3, 6 and 5 came out, while 0, 1 and 4 were lost.
  EXPECT_EQ(Stats().framesOutput, 4u);
}

TEST_F(FrameTask, AFailedInitKeepsNothingAndARefusedResetKeepsAll) {
  zvxFrameAllocatorCallbacks allocator = videoMemory.Callbacks();
  ASSERT_EQ(core.SetFrameAllocator(&allocator), ZVX_OK);
  SmallStream settings(1);
  zvxSurface opaque{};
  zvxSurface* opaqueList[] = {&opaque};
  settings.UseOpaqueInput(kMemoryOpaque | kMemoryVideo, 1);
  settings.opaque.surfaces = opaqueList;
  settings.codec.sliceCount = 7;  // more than there are CTUs, which shows only after the frames are allocated
  EXPECT_EQ(codec.Init(&settings.config), ZVX_E_INVALID_CONFIG);
  // Shows that the failed Init did get as far as allocating, without which the zero count below
  // would prove nothing.
  EXPECT_NE(videoMemory.LastRequestType(), 0);
  EXPECT_EQ(videoMemory.AllocationCount(), 0u);
  EXPECT_EQ(codec.GetVideoParams(&settings.config), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(codec.Reset(&settings.config), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(codec.Close(), ZVX_E_NOT_INITIALIZED);

  settings.codec.sliceCount = 1;
  ASSERT_EQ(codec.Init(&settings.config), ZVX_OK);
  EXPECT_EQ(codec.Init(&settings.config), ZVX_E_INCONSISTENT);
  EXPECT_EQ(Check(Next()), ZVX_E_INCONSISTENT) << "not one of the opaque surfaces";
  settings.format.width += 16;
  EXPECT_EQ(codec.Reset(&settings.config), ZVX_E_INCOMPATIBLE_CONFIG);
  // The allocation made by Init outlives the refused Reset and goes only with Close.
  EXPECT_EQ(videoMemory.AllocationCount(), 1u);
  EXPECT_EQ(codec.Close(), ZVX_OK);
  EXPECT_EQ(videoMemory.AllocationCount(), 0u);
}

}  // namespace
