/*
 * Exercises the system memory allocators at two levels: plain buffers kept in a `SysBufferList`,
 * and frames that are laid out inside such buffers through its callbacks. The tests allocate,
 * lock, unlock and free in that order, and look into the list itself to see how large the blocks
 * are and which are still held. The frame tests also make a lock fail partway, to check that an
 * allocation gives back all it took.
 */
#include <algorithm>

#include "shared/src/memory_ids.h"
#include "shared/src/sys_buffer_allocator.h"
#include "shared/src/sys_frame_allocator.h"
#include "tests/framework/support.h"

namespace {

// A freed block is empty, so this counts the buffers still held.
size_t LiveBuffers(const SysBufferList& list) {
  return std::ranges::count_if(list, [](const auto& block) { return !block.empty(); });
}

TEST(SysBuffers, AreZeroedAndTheirIdsDieWithThem) {
  SysBufferList list;
  zvxMemoryId first = nullptr, second = nullptr;
  uint8_t* bytes = nullptr;
  // Locking comes after allocation because only a lock gives the address of the bytes.
  ASSERT_EQ(SysBufferAlloc(&list, 100, 0, &first), ZVX_OK);
  ASSERT_EQ(SysBufferLock(&list, first, &bytes), ZVX_OK);
  EXPECT_EQ(std::count(bytes, bytes + 100, 0), 100);
  EXPECT_EQ(SysBufferUnlock(&list, first), ZVX_OK);
  EXPECT_EQ(SysBufferFree(&list, first), ZVX_OK);

  ASSERT_EQ(SysBufferAlloc(&list, 1, 0, &second), ZVX_OK);
  // The ids here are 1 and 2. So 0 was never given, the first was freed and not handed out again,
  // and 3 is yet to come.
  for (zvxMemoryId id : {ToMemoryId(0), first, ToMemoryId(3)}) {
    EXPECT_EQ(SysBufferLock(&list, id, &bytes), ZVX_E_BAD_HANDLE);
    EXPECT_EQ(SysBufferUnlock(&list, id), ZVX_E_BAD_HANDLE);
    EXPECT_EQ(SysBufferFree(&list, id), ZVX_E_BAD_HANDLE);
  }
  // Adding 16 or more to this size wraps in 32 bits, so it must be refused and not turned into a
  // small block.
  EXPECT_EQ(SysBufferAlloc(&list, 0xFFFFFFF0, 0, &first), ZVX_E_OUT_OF_MEMORY);

  // The frame allocator shares the buffer list. A plain buffer has a valid id there, yet it must
  // not pass for a frame.
  zvxWideSWFrameAllocator frames(kInternalSystem, SysBufferCallbacks(&list));
  zvxSurfaceData data{};
  ASSERT_EQ(SysBufferAlloc(&list, 4, 0, &second), ZVX_OK);
  EXPECT_EQ(SysFrameLock(frames.callbacks.context, second, &data), ZVX_E_BAD_HANDLE);
}

TEST(SysFrames, LayOutEachFormat) {
  constexpr int kNone = -1;
  // What a block holds in front of the first sample, so offsets are measured from there.
  constexpr size_t kHeaders = 128;
  const struct {
    zvxFrameFormat format;
    // Heights round up to 32 lines, while the pitch depends on the format: 40 samples of P010 fill
    // 80 bytes and get 96, but 40 pixels of RGB3 fill 120 and get 192.
    uint32_t pitch;
    size_t bytes;
    // Offsets in the order y, uv, v, a. In YV12 the V plane lies first, at 64 * 32 = 2048, and U
    // follows 512 bytes later.
    int planes[4];
  } cases[] = {
      {Format(1920, 1080), 1920, 3133440, {0, 1920 * 1088, 1920 * 1088 + 1, kNone}},
      {Format(40, 20, kFourCCP8), 64, 2048, {0, kNone, kNone, kNone}},
      {Format(40, 20, kFourCCYv12), 64, 3072, {0, 2560, 2048, kNone}},
      {Format(3000, 20, kFourCCYuy2), 6016, 6016 * 32, {0, 1, 3, kNone}},
      {Format(40, 20, kFourCCP010), 96, 4608, {0, 3072, 3074, kNone}},
      {Format(40000, 2, kFourCCP010), 80000, 80000 * 48, {0, 80000 * 32, 80000 * 32 + 2, kNone}},
      {Format(40, 20, kFourCCRgb3), 192, 6144, {2, 1, 0, kNone}},
      {Format(20000, 2, kFourCCRgb4), 80000, 80000 * 32, {2, 1, 0, 3}},
      {Format(40, 20, kFourCCRg10), 256, 8192, {2, 1, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    SysBufferList list;
    zvxFrameRequest request = Request(kInternalSystem | kMemoryForEncoder | kMemoryForThirdUser, 1, c.format);
    zvxWideSWFrameAllocator allocator(request.type, SysBufferCallbacks(&list));
    zvxFrameResponse response{};
    zvxSurfaceData data{};
    ASSERT_EQ(SysFrameAlloc(allocator.callbacks.context, &request, &response), ZVX_OK);
    ASSERT_EQ(SysFrameLock(allocator.callbacks.context, response.memoryIds[0], &data), ZVX_OK);

    EXPECT_EQ(list[0].size(), kHeaders + c.bytes);
    // Some cases have a pitch of 80000, which 16 bits cannot hold.
    EXPECT_EQ(data.Pitch(), c.pitch);
    const uint8_t* planes[] = {data.y, data.uv, data.v, data.a};
    // The header size is made an int so that the difference stays signed and can be compared with
    // -1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(planes[i] ? planes[i] - list[0].data() - int{kHeaders} : kNone, c.planes[i]);

    EXPECT_EQ(SysFrameUnlock(allocator.callbacks.context, response.memoryIds[0], &data), ZVX_OK);
    // Unlocking clears the pointers and the pitch, so a caller cannot go on using them.
    EXPECT_TRUE(!data.y && !data.uv && !data.v && !data.a && data.Pitch() == 0);
    EXPECT_EQ(SysFrameFree(allocator.callbacks.context, &response), ZVX_OK);
    EXPECT_EQ(LiveBuffers(list), 0u);
  }
}

TEST(SysFrames, LeaveNothingBehindWhenTheyFail) {
  // The fourth buffer can be had, but not locked.
  const auto lockFirstThree = [](void* context, zvxMemoryId id, uint8_t** bytes) {
    return ToNumber(id) <= 3 ? SysBufferLock(context, id, bytes) : ZVX_E_LOCK_FAILED;
  };
  const struct {
    zvxFrameFormat format;
    // Eight frames are asked for and three can be locked. A minimum of 3 is content with those; a
    // minimum of 4 fails, and then the three good frames must go as well.
    uint16_t minimumCount;
    zvxStatusCode status;
    // Checked against both the response and the list, which shows a buffer that was allocated but
    // never reported.
    size_t framesLeft;
  } cases[] = {
      {Format(), 3, ZVX_OK, 3},
      {Format(), 4, ZVX_E_OUT_OF_MEMORY, 0},
      {Format(32768, 32768, kFourCCRgb4), 1, ZVX_E_OUT_OF_MEMORY, 0},  // 2^32 bytes
      {Format(64, 32, kFourCCP8), 1, ZVX_E_UNSUPPORTED, 0},
      {Format(64, 32, kFourCCRgb3), 1, ZVX_E_UNSUPPORTED, 0},
      {Format(64, 32, kFourCCFourPlane), 1, ZVX_E_UNSUPPORTED, 0},
  };
  for (const auto& c : cases) {
    SysBufferList list;
    zvxBufferAllocatorCallbacks buffers = SysBufferCallbacks(&list);
    // Only the lock is replaced, so allocating and freeing still work on the real list.
    buffers.Lock = lockFirstThree;
    zvxWideSWFrameAllocator allocator(kInternalSystem, buffers);
    zvxFrameRequest request = Request(kInternalSystem, 8, c.format);
    request.minimumCount = c.minimumCount;
    zvxFrameResponse response{};
    EXPECT_EQ(SysFrameAlloc(allocator.callbacks.context, &request, &response), c.status) << &c - cases;
    EXPECT_EQ(response.frameCount, c.framesLeft);
    EXPECT_EQ(LiveBuffers(list), c.framesLeft);
  }
}

}  // namespace
