// The plug-in library without a GPU runtime, and with one that fails. It runs from a copy in a folder of its own.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gpu/kr_device.h"
#include "h265/src/params/option_table.h"
#include "tests/gpu/failing_runtime.h"
#include "tests/support/encoded_stream.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class GpuFailure : public testing::Test {
 protected:
  // The body runs once all members are initialised, so plugin_ already names the target of the
  // copy.
  GpuFailure() { fs::copy_file(Host::LibraryBesideProgram(), plugin_); }

  // Two CTU rows, so that a worker waits for another when the look-ahead fails.
  EncodedStream Code() const {
    return Encode(StreamCase("GpuPreAnalysis=on usage=7 size=16x48 frames=3 dist=1 refs=2 ThreadCount=2"), plugin_);
  }

  // Must stay above plugin_, which is built from it; members are initialised in the order of
  // declaration.
  const ScratchFolder folder_;
  const fs::path plugin_ = folder_ / Host::LibraryBesideProgram().filename();
  const fs::path programFolder_ = Host::LibraryBesideProgram().parent_path();
};

TEST_F(GpuFailure, InitFailsWithoutARuntimeAndIgnoresOneInTheWorkingDirectory) {
  // The working directory belongs to the whole process, so it is kept here and put back before the
  // last check.
  const fs::path before = fs::current_path();
  fs::current_path(programFolder_);
  // Without a runtime in the working directory, the refusal below would not show that such a
  // runtime is ignored.
  ASSERT_TRUE(fs::exists(H265Enc::kKrRuntimeLibrary));
  EXPECT_EQ(Code().initStatus, ZVX_E_FAILED);
  fs::current_path(before);
  // The same copy encodes once the pre-analysis is not asked for, so the refusal above comes from
  // the runtime and not from the copied library.
  EXPECT_TRUE(Encode(StreamCase("usage=7 frames=1"), plugin_).Accepted());
}

TEST_F(GpuFailure, EveryFailingCallIsReportedAndLeavesNothingBehind) {
  // The failing build takes the name of the real runtime, in the folder of the plug-in's copy,
  // where the plug-in looks for it.
  fs::copy_file(programFolder_ / FAILING_RUNTIME_NAME, folder_ / H265Enc::kKrRuntimeLibrary);
  // The system loads a library file once per process, so this handle and the plug-in share one
  // RuntimeFailure. Holding it through the test also keeps the counters alive while the plug-in
  // loads and unloads the runtime.
  const auto runtime = Kelp::Library::Load(folder_ / H265Enc::kKrRuntimeLibrary);
  ASSERT_TRUE(runtime);
  RuntimeFailure& failure = *runtime.Symbol<FailureFunction*>("Failure")();

  for (const std::string name : {"CreateKrDeviceEx",
                                 "CreateQueue",
                                 "CreateProgramFromBlob",
                                 "CreateKernelByName",
                                 "CreateGpuSurface2D",
                                 "CreateGpuBuffer",
                                 "WriteSurface",
                                 "QuerySysMemSurface2DLayout",
                                 "CreateSysMemSurface2D",
                                 "CreateSysMemBuffer",
                                 "CreateGpuMeSurfaceIndex",
                                 "QueryIndex",
                                 "BindArgument",
                                 "SetThreadTotal",
                                 "CreateThreadSpace",
                                 "CreateTask",
                                 "AppendKernel",
                                 "QueueTask",
                                 "QueueUpload",
                                 "WaitDone"}) {
    // Assigning the whole struct clears the counters too. With failingCall left at 0 this stream
    // only counts how often the operation is called.
    failure = {name.c_str()};
    const EncodedStream sound = Code();
    ASSERT_TRUE(sound.Accepted() && sound.failure == ZVX_OK);
    const int calls = failure.calls;
    // An operation that a stream never calls would pass the loop below without testing anything.
    ASSERT_GT(calls, 0) << name;

    // The first, middle and last call, with duplicates dropped by the set: 5 calls give 1, 3 and
    // 5, 2 calls give 1 and 2, and 1 call gives 1.
    for (const int call : std::set{1, (calls + 1) / 2, calls}) {
      SCOPED_TRACE(name + ", call " + std::to_string(call));
      failure = {name.c_str(), call};
      const EncodedStream stream = Code();
      // An early call fails Init and a later one fails the running stream, so the status is taken
      // from whichever stage was reached.
      EXPECT_EQ(stream.Accepted() ? stream.failure : stream.initStatus, ZVX_E_FAILED);
      EXPECT_EQ(failure.devices, 0);
      EXPECT_LE(failure.objectsLeft, 1u) << "only the queue ends with its device";
    }
  }
}

// An encoder of the plug-in in the folder that runs without the pre-analysis, and a Reset that turns it on.
class GpuReset : public GpuFailure {
 protected:
  // Each config reaches its one extension buffer through a pointer member below, which has to live
  // as long as the config is used.
  GpuReset() {
    running_.config.ext = {&runningOptions_, 1, 0};
    gpu_.config.ext = {&gpuOptions_, 1, 0};
  }

  // The frames written.
  size_t Code() {
    // Frames and time stamps start again from 0 at each call, and the drain empties the encoder,
    // so a test can call this twice on one stream.
    for (int frame = 0; frame < running_.frames; ++frame) {
      const auto write = [&](const zvxSurfaceData& planes) { running_.clip.Write(frame, planes); };
      EXPECT_EQ(encoder_.Encode(TimeStampOf(running_.config.codec.format, frame), write), ZVX_OK);
    }
    EXPECT_EQ(encoder_.Drain(), ZVX_OK);
    return encoder_.TakePackets().size();
  }

  zvxStatusCode GetVideoParams(zvxExtHevcEncOptions& options) {
    // Starting from unset options makes sure that a value found afterwards was filled in by the
    // encoder.
    options = H265Enc::UnsetOptions();
    zvxExtBufferHeader* buffers[] = {&options.header};
    zvxVideoConfig params{};
    params.ext = {buffers, 1, 0};
    return encoder_.Raw().GetVideoParams(&params);
  }

  StreamCase running_{"usage=7 size=16x48 dist=1 frames=3"};
  StreamCase gpu_{"GpuPreAnalysis=on usage=7 size=16x48 dist=1"};
  zvxExtBufferHeader* runningOptions_ = &running_.options.header;
  zvxExtBufferHeader* gpuOptions_ = &gpu_.options.header;
  // The base constructor has copied the plug-in before this member loads it, and the encoder below
  // needs the session first.
  Host::Session session_{plugin_, 2};
  Host::Encoder encoder_{session_};
};

// Init would find the runtime missing only once Reset had closed the running stream, so Reset finds it first.
TEST_F(GpuReset, IsRefusedWithoutARuntimeAndTheStreamGoesOn) {
  ASSERT_EQ(encoder_.Init(running_.config), ZVX_OK);
  EXPECT_EQ(Code(), 3u);
  EXPECT_EQ(encoder_.Reset(gpu_.config), ZVX_E_FAILED);
  zvxExtHevcEncOptions inForce;
  EXPECT_EQ(GetVideoParams(inForce), ZVX_OK);
  EXPECT_EQ(inForce.GpuPreAnalysis, kOptionOff);
  EXPECT_EQ(Code(), 3u);
}

// A runtime that fails once the running stream is closed fails the Reset as it fails Init.
TEST_F(GpuReset, FailsAsInitDoesWhenTheRuntimeFails) {
  fs::copy_file(programFolder_ / FAILING_RUNTIME_NAME, folder_ / H265Enc::kKrRuntimeLibrary);
  const auto runtime = Kelp::Library::Load(folder_ / H265Enc::kKrRuntimeLibrary);
  ASSERT_TRUE(runtime);
  RuntimeFailure& failure = *runtime.Symbol<FailureFunction*>("Failure")();
  // A queue is made on an existing device, so this failure comes when there is already something
  // to release, and devices must return to 0.
  failure = {"CreateQueue", 1};

  ASSERT_EQ(encoder_.Init(running_.config), ZVX_OK);
  EXPECT_EQ(encoder_.Reset(gpu_.config), ZVX_E_FAILED);
  zvxExtHevcEncOptions inForce;
  // Unlike the refusal in the test before, this failure comes after the old stream was closed, so
  // no parameters are in force any more.
  EXPECT_EQ(GetVideoParams(inForce), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(failure.devices, 0);
}

}  // namespace
