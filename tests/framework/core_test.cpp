#include <atomic>
#include <bit>
#include <thread>

#include "shared/src/common_core.h"
#include "shared/src/memory_ids.h"
#include "tests/framework/support.h"
#include "tests/support/video_memory.h"

namespace {

class Core : public testing::Test {
 protected:
  void InstallVideoMemory() {
    zvxFrameAllocatorCallbacks callbacks = video.Callbacks();
    ASSERT_EQ(core.SetFrameAllocator(&callbacks), ZVX_OK);
  }

  zvxStatusCode Alloc(uint16_t type, uint16_t count, zvxFrameResponse& into) {
    zvxFrameRequest request = Request(type, count);
    return core.AllocFrames(&request, &into, kNeedsCopy);
  }

  zvxStatusCode AllocOpaque(VideoCORE& on, uint16_t type, zvxFrameResponse& into) {
    zvxFrameRequest request = Request(type, OpaqueSurfaces::kCount);
    return on.AllocOpaqueFrames(&request, &into, opaque.pointers.data(), OpaqueSurfaces::kCount);
  }

  VideoMemory video;
  OpaqueSurfaces opaque;
  SessionHandle session = OpenSession();
  VideoCORE& core = *session->core.Get();
  zvxFrameResponse response{};
  zvxSurfaceData data{};
};

TEST_F(Core, HandsOutPrefixedIdsAndTakesThemBack) {
  ASSERT_TRUE(core.SetMemIdPrefix(3));
  // A prefix that does not fit beside the 15 bits of the index would hand out the ids of another.
  EXPECT_FALSE(core.SetMemIdPrefix(0x8000));
  EXPECT_FALSE(core.SetMemIdPrefix(0x20000));
  zvxFrameResponse second{};
  ASSERT_EQ(Alloc(kInternalSystem, 2, response), ZVX_OK);
  ASSERT_EQ(Alloc(kInternalSystem, 1, second), ZVX_OK);
  const zvxMemoryId id = response.memoryIds[1];
  EXPECT_EQ(ToNumber(id), (3u << 15) + 2);
  EXPECT_EQ(core.LockFrame(id, &data), ZVX_OK);
  EXPECT_NE(data.y, nullptr);
  EXPECT_EQ(core.UnlockFrame(id, &data), ZVX_OK);

  zvxMemoryId mixedIds[] = {id, second.memoryIds[0]};
  zvxFrameResponse mixed{{}, mixedIds, 2, 0};
  EXPECT_EQ(core.FreeFrames(&mixed, kSearchJoinedCores), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(core.FreeFrames(nullptr, kSearchJoinedCores), ZVX_E_NULL_POINTER);
  EXPECT_EQ(core.FreeFrames(&response, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(core.FreeFrames(&response, kSearchJoinedCores), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(core.LockFrame(id, &data), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(core.LockFrame(nullptr, &data), ZVX_E_BAD_HANDLE);

  // The freed ids come round again, and the one in use is passed over.
  ASSERT_EQ(Alloc(kInternalSystem, 3, response), ZVX_OK);
  EXPECT_EQ(response.memoryIds[1], id);
  EXPECT_EQ(ToNumber(response.memoryIds[2]), (3u << 15) + 4);

  // The refused prefixes left the way open to the last one that fits.
  ASSERT_TRUE(core.SetMemIdPrefix(0x7FFF));
  zvxFrameResponse last{};
  ASSERT_EQ(Alloc(kInternalSystem, 1, last), ZVX_OK);
  EXPECT_EQ(ToNumber(last.memoryIds[0]), (0x7FFFu << 15) + 1);
}

TEST_F(Core, AsksTheHostsAllocatorFirst) {
  EXPECT_EQ(Alloc(kExternalVideo, 1, response), ZVX_E_OUT_OF_MEMORY);
  EXPECT_EQ(Alloc(kMemoryInternal | kMemoryVideo, 1, response), ZVX_E_UNSUPPORTED);
  InstallVideoMemory();
  zvxFrameAllocatorCallbacks another{};
  EXPECT_EQ(core.SetFrameAllocator(&another), ZVX_E_INCONSISTENT);
  EXPECT_EQ(session->callbacks.frameAllocator.context, &video);

  // What the host declines, the core serves itself unless it is for the host alone to serve.
  EXPECT_EQ(Alloc(kMemoryExternal | kMemorySystem, 1, response), ZVX_E_UNSUPPORTED);
  EXPECT_EQ(Alloc(kInternalSystem, 1, response), ZVX_OK);
  EXPECT_EQ(video.AllocationCount(), 0u);

  ASSERT_EQ(Alloc(kExternalVideo, 2, response), ZVX_OK);
  const zvxMemoryId hostId = core.GetAllocatorMemId(response.memoryIds[1]);
  zvxHandle byCoreId = nullptr, byHostId = nullptr;
  EXPECT_EQ(core.GetFrameHandle(response.memoryIds[1], &byCoreId, kThisCoreOnly), ZVX_OK);
  EXPECT_EQ(core.GetExternalFrameHandle(hostId, &byHostId, kThisCoreOnly), ZVX_OK);
  EXPECT_EQ(byCoreId, byHostId);
  EXPECT_EQ(core.FreeFrames(&response, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(video.AllocationCount(), 0u);
}

TEST_F(Core, FreesFramesForWhichItHasNoIds) {
  InstallVideoMemory();
  zvxFrameRequest request = Request(kExternalVideo, 0x8000, Format(2, 2));
  EXPECT_EQ(core.AllocFrames(&request, &response, kNeedsCopy), ZVX_E_INCONSISTENT);
  EXPECT_EQ(video.AllocationCount(), 0u);
  EXPECT_EQ(core.GetAllocatorMemId(ToMemoryId(1)), nullptr);
}

TEST_F(Core, TurnsAnAllocatorsExceptionsIntoStatuses) {
  zvxFrameAllocatorCallbacks callbacks = video.Callbacks();
  callbacks.Lock = [](void*, zvxMemoryId, zvxSurfaceData*) -> zvxStatusCode { throw 0; };
  callbacks.Free = [](void*, zvxFrameResponse*) -> zvxStatusCode { throw 0; };
  core.SetFrameAllocator(&callbacks);
  ASSERT_EQ(Alloc(kExternalVideo, 1, response), ZVX_OK);
  EXPECT_EQ(core.LockFrame(response.memoryIds[0], &data), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(core.LockExternalFrame(response.memoryIds[0], &data, kSearchJoinedCores), ZVX_E_LOCK_FAILED);
  EXPECT_EQ(core.FreeFrames(&response, kSearchJoinedCores), ZVX_E_INCONSISTENT);
}

TEST_F(Core, SharesAnOpaqueAllocationUntilItsLastUserGoes) {
  InstallVideoMemory();
  video.extraFrames = 2;  // more frames than there are surfaces to register
  zvxFrameResponse second{};
  ASSERT_EQ(AllocOpaque(core, kMemoryOpaque | kMemoryVideo, response), ZVX_OK);
  EXPECT_EQ(video.LastRequestType(), kMemoryInternal | kMemoryVideo);
  ASSERT_EQ(AllocOpaque(core, kMemoryOpaque | kMemoryVideo, second), ZVX_OK);
  EXPECT_EQ(video.AllocationCount(), 1u);

  zvxSurface* internal = core.GetInternalSurface(opaque.pointers[1], kThisCoreOnly);
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(internal->data.memoryId, response.memoryIds[1]);
  EXPECT_EQ(core.GetOpaqueSurface(internal, kThisCoreOnly), opaque.pointers[1]);

  EXPECT_EQ(core.FreeFrames(&response, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(video.AllocationCount(), 1u);
  EXPECT_EQ(core.FreeFrames(&second, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(video.AllocationCount(), 0u);
  EXPECT_EQ(core.GetInternalSurface(opaque.pointers[1], kSearchJoinedCores), nullptr);
}

TEST_F(Core, RefusesOpaqueRequestsThatDoNotAddUp) {
  EXPECT_EQ(AllocOpaque(core, kInternalSystem, response), ZVX_E_OUT_OF_MEMORY);
  zvxFrameRequest request = Request(kOpaqueSystem, 1);
  EXPECT_EQ(core.AllocOpaqueFrames(&request, &response, opaque.pointers.data(), 2), ZVX_E_OUT_OF_MEMORY);
  ASSERT_EQ(core.AllocOpaqueFrames(&request, &response, opaque.pointers.data(), 1), ZVX_OK);
  // Only the first of the three has its frame.
  EXPECT_EQ(AllocOpaque(core, kOpaqueSystem, response), ZVX_E_OUT_OF_MEMORY);
}

TEST_F(Core, ServesTheFramesOfAJoinedCore) {
  const SessionHandle child = OpenSession();
  Join(*session, *child);
  VideoCORE& other = *child->core.Get();
  zvxFrameResponse shared{};
  ASSERT_EQ(AllocOpaque(other, kOpaqueSystem, response), ZVX_OK);
  ASSERT_EQ(AllocOpaque(core, kOpaqueSystem, shared), ZVX_OK);
  EXPECT_TRUE(HaveSameIds(response, shared));
  EXPECT_EQ(ToNumber(shared.memoryIds[0]), (1u << 15) + 1);

  EXPECT_EQ(core.GetInternalSurface(opaque.pointers[0], kThisCoreOnly), nullptr);
  zvxSurface* internal = core.GetInternalSurface(opaque.pointers[0], kSearchJoinedCores);
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(core.GetOpaqueSurface(internal, kSearchJoinedCores), opaque.pointers[0]);
  EXPECT_EQ(core.LockExternalFrame(internal->data.memoryId, &data, kThisCoreOnly), ZVX_E_INCONSISTENT);
  EXPECT_EQ(core.LockExternalFrame(internal->data.memoryId, &data, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(core.UnlockExternalFrame(internal->data.memoryId, &data, kSearchJoinedCores), ZVX_OK);

  EXPECT_EQ(core.IncreaseFrameRef(&internal->data, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(internal->data.lockCount, 1);
  EXPECT_EQ(opaque.surfaces[0].data.lockCount, 1);
  EXPECT_EQ(core.DecreaseFrameRef(&internal->data, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(opaque.surfaces[0].data.lockCount, 0);

  EXPECT_EQ(other.FreeFrames(&response, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(core.FreeFrames(&shared, kSearchJoinedCores), ZVX_OK);
  EXPECT_EQ(other.GetInternalSurface(opaque.pointers[0], kSearchJoinedCores), nullptr);
}

TEST_F(Core, LockCountersStopAtTheirLimitsUnderContention) {
  constexpr int kRoom = 20000;
  const auto successes = [this](auto change) {
    std::atomic<int> count = 0;
    const auto hammer = [&] {
      for (int i = 0; i < kRoom; ++i) count += (core.*change)(&data, kSearchJoinedCores) == ZVX_OK;
    };
    { const std::jthread threads[] = {std::jthread(hammer), std::jthread(hammer), std::jthread(hammer)}; }
    return count.load();
  };
  data.lockCount = 0xFFFF - kRoom;
  EXPECT_EQ(successes(&VideoCORE::IncreaseFrameRef), kRoom);
  EXPECT_EQ(core.IncreaseRefCounter(&data.lockCount), ZVX_E_LOCK_FAILED);
  data.lockCount = kRoom;
  EXPECT_EQ(successes(&VideoCORE::DecreaseFrameRef), kRoom);
  EXPECT_EQ(core.DecreaseRefCounter(&data.lockCount), ZVX_E_LOCK_FAILED);
  EXPECT_EQ(core.IncreaseFrameRef(&data, kThisCoreOnly), ZVX_E_BAD_HANDLE);
}

TEST_F(Core, HoldsOneReferenceOnTheDevice) {
  struct Device final : zvxHostDevice {
    int32_t ZVX_SYSTEM_CALL QueryInterface(const void*, void**) override { return -1; }
    uint32_t ZVX_SYSTEM_CALL AddRef() override { return ++references; }
    uint32_t ZVX_SYSTEM_CALL Release() override { return --references; }
    uint32_t references = 0;
  } device;
  zvxHandle handle = nullptr;
  EXPECT_EQ(core.GetHandle(kHandleDevice, &handle), ZVX_E_NOT_FOUND);
  EXPECT_EQ(core.SetHandle(kHandleDevice, &device), ZVX_OK);
  EXPECT_EQ(core.SetHandle(kHandleDeviceAlias, &device), ZVX_E_INCONSISTENT);
  EXPECT_EQ(core.SetHandle(kHandleSecondDevice, &device), ZVX_E_INCONSISTENT);
  EXPECT_EQ(core.SetHandle(kHandleLastHint, &device), ZVX_OK);
  EXPECT_EQ(core.GetHandle(kHandleSecondDevice, &handle), ZVX_E_NOT_FOUND);
  EXPECT_EQ(core.GetHandle(7, &handle), ZVX_E_INCONSISTENT);
  EXPECT_EQ(session->callbacks.GetHandle(session.get(), kHandleDeviceAlias, &handle), ZVX_OK);
  EXPECT_EQ(handle, &device);
  EXPECT_EQ(device.references, 1u);
  session.reset();
  EXPECT_EQ(device.references, 0u);
}

// A host's core is called by slot number. A pointer to a virtual member holds its table offset plus one.
template <typename Operation>
size_t SlotOf(Operation operation) {
  return std::bit_cast<std::array<uintptr_t, 2>>(operation)[0] / sizeof(void*);
}

TEST(CoreInterface, KeepsItsSlotOrder) {
  const std::pair<size_t, size_t> slots[] = {
      {SlotOf(&VideoCORE::GetHandle), 1},
      {SlotOf(&VideoCORE::AllocOpaqueFrames), 11},
      {SlotOf(&VideoCORE::AllocFrames), 12},
      {SlotOf(&VideoCORE::LockFrame), 13},
      {SlotOf(&VideoCORE::UnlockFrame), 14},
      {SlotOf(&VideoCORE::FreeFrames), 15},
      {SlotOf(&VideoCORE::LockExternalFrame), 16},
      {SlotOf(&VideoCORE::UnlockExternalFrame), 18},
      {SlotOf(&VideoCORE::GetInternalSurface), 20},
      {SlotOf(&VideoCORE::IncreaseFrameRef), 22},
      {SlotOf(&VideoCORE::DecreaseFrameRef), 23},
      {SlotOf(&VideoCORE::IsHardwareCore), 31},
      {SlotOf(&VideoCORE::WakeOwnerTasks), 33},
      {SlotOf(&VideoCORE::CopyFrameByMemType), 36},
      {SlotOf(&VideoCORE::IsExternalFrameAllocator), 38},
      {SlotOf(&VideoCORE::GetPlatformKind), 41},
      {SlotOf(&VideoCORE::ReservedSlot52), 52},
      {SlotOf(&OperatorCORE::AddRef), 0},
      {SlotOf(&OperatorCORE::Release), 1},
  };
  for (const auto& [actual, expected] : slots) EXPECT_EQ(actual, expected);
}

}  // namespace
