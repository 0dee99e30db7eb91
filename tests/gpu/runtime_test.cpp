// The device shim, and the stand-in runtime behind it.

#include <gtest/gtest.h>

#include <bit>

#include "gpu/program.h"
#include "h265/src/analysis/kernel_calls.h"

namespace H265Enc {
namespace {

// GCC's pointer to a virtual member holds its offset in the table, plus one.
template <typename Member>
size_t SlotOf(Member member) {
  // The first of the two words is the offset and the second adjusts the object pointer. Integer
  // division drops the plus one: with 8-byte pointers slot 3 is held as 25, and 25 / 8 is 3.
  return std::bit_cast<std::array<size_t, 2>>(member)[0] / sizeof(void*);
}

TEST(KrDevice, KeepsItsTableOrderAndSkipsTheRuntimesThirdOperation) {
#define SLOTS(name) std::pair(SlotOf(&KrDevice::name), SlotOf(&KrRuntimeDevice::name))
  using Slots = std::pair<size_t, size_t>;
  // Slot 1 is the same in both tables. From slot 3 on the runtime's is one higher, because its
  // third operation has no counterpart in the shim.
  EXPECT_EQ(SLOTS(CreateGpuBuffer), Slots(1, 1));
  EXPECT_EQ(SLOTS(CreateGpuSurface2D), Slots(3, 4));
  EXPECT_EQ(SLOTS(CreateKernelByName), Slots(11, 12));
  EXPECT_EQ(SLOTS(DestroyTask), Slots(18, 19));
  EXPECT_EQ(SLOTS(CreateThreadSpace), Slots(24, 25));
  EXPECT_EQ(SLOTS(DestroyGpuMeSurfaceIndex), Slots(31, 32));
  EXPECT_EQ(SLOTS(Reserved49), Slots(49, 50));
  EXPECT_EQ(SlotOf(&KrDevice::Destroy), 52u);
}

TEST(KrDevice, ForwardsAllButItsLastOperationsAndUnloadsOnce) {
  // UnloadKrDevice takes the raw pointer by reference and clears it, so the owner has to let go
  // first or the device would be released twice.
  KrDevice* device = MakeKrDevice().release();
  EXPECT_EQ(device->Reserved49(nullptr), kKrFailed);
  EXPECT_EQ(device->Reserved50(nullptr), kKrNotImplemented);
  EXPECT_EQ(device->Reserved51(nullptr), kKrNotImplemented);
  EXPECT_EQ(UnloadKrDevice(device), kKrOk);
  EXPECT_EQ(device, nullptr);
  // Unloading a null pointer succeeds, so a second unload does no harm.
  EXPECT_EQ(UnloadKrDevice(device), kKrOk);

  EXPECT_EQ(LoadKrDevice(device, /*version=*/nullptr, nullptr, 0), kKrFailed);
  EXPECT_EQ(device, nullptr);
}

TEST(StandInRuntime, RefusesWhatItCannotRun) {
  const OwnedKrDevice device = MakeKrDevice();
  // The names are separated by NUL characters, so the size must come from sizeof; strlen would
  // stop after the first four characters.
  constexpr char kForeign[] = "ABCD\0MeP32", kPartial[] = "KRPG\0MeP32\0Sharpen";
  EXPECT_THROW(MakeProgram(*device, kForeign, sizeof kForeign), KrRuntimeError);
  const auto partial = MakeProgram(*device, kPartial, sizeof kPartial);
  EXPECT_NO_THROW(MakeKernel(*device, *partial, "MeP32"));
  // The program names Sharpen just as it names MeP32, so being listed is not enough. The kernel
  // after it is refused for a name that the program lacks.
  EXPECT_THROW(MakeKernel(*device, *partial, "Sharpen"), KrRuntimeError);
  EXPECT_THROW(MakeKernel(*device, *partial, "RawMeMB_P"), KrRuntimeError);

  const auto program = MakeProgram(*device, kGpuProgram, sizeof kGpuProgram);
  const auto kernel = MakeKernel(*device, *program, "RefineMeP32x32");
  auto frame = MakeGpuSurface2D(*device, {32, 32});
  // Both result surfaces have room for a single block, so one thread fits and the {1, 2} further
  // down does not.
  const SharedSurface distortions = MakeSysMemSurface2D(*device, {kRefinedDistortionStride, 1});
  const SharedSurface vectors = MakeSysMemSurface2D(*device, {1, 1});
  QueuedWork work(*device, MakeQueue(*device));

  // One surface short: the kernel's fourth argument stays unbound until the full call below.
  SetKernelArgs(*kernel, *distortions.surface, *vectors.surface, *frame);
  EXPECT_THROW(work.EnqueueKernel(*kernel, {1, 1}), KrRuntimeError) << "an unbound argument";
  SetKernelArgs(*kernel, *distortions.surface, *vectors.surface, *frame, *frame);
  EXPECT_NO_THROW(work.EnqueueKernel(*kernel, {1, 1}));
  EXPECT_THROW(work.EnqueueKernel(*kernel, {1, 2}), KrRuntimeError) << "more threads than results";
  // The kernel still has this surface bound, and the next enqueue has to notice that it is gone.
  frame.reset();
  EXPECT_THROW(work.EnqueueKernel(*kernel, {1, 1}), KrRuntimeError) << "a destroyed surface";
  EXPECT_EQ(work.Wait(), kKrOk);
}

}  // namespace
}  // namespace H265Enc
