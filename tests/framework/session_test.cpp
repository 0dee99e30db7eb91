/*
 * Checks how a session is opened, how it shares its scheduler, core and list of joined cores with
 * another session, and what its callback table does. Attaching replaces a session's own parts with
 * the host's, and detaching or closing must give them back, which the tests follow through
 * reference counts. Because these parts can be exchanged or missing, several tests take one away
 * and check that calls reach whatever the session has now, or fail cleanly. Counts are compared
 * exactly, so an added or dropped reference anywhere on these paths changes the expected numbers.
 */
#include "shared/os/thread.h"
#include "shared/src/session_object.h"
#include "tests/framework/support.h"

namespace {

TEST(Session, OpensOnlyInSoftwareAndForKnownVersions) {
  // Versions are written with the minor number first: {10, 1} is 1.10 and {0, 1} is 1.0, which
  // both open, while 1.11 and 2.0 do not.
  const struct {
    uint32_t implementation;
    zvxApiVersion version;
    bool opens;
  } cases[] = {
      {1, {10, 1}, true},  {0x100, {0, 1}, true},   {0x8003, {10, 1}, true}, {2, {10, 1}, false},
      {1, {11, 1}, false}, {0x200, {10, 1}, false}, {1, {0, 2}, false},
  };
  for (const auto& c : cases) {
    _zvxSession* opened = nullptr;
    EXPECT_EQ(ZVXInit(c.implementation, &c.version, &opened), c.opens ? ZVX_OK : ZVX_E_UNSUPPORTED) << &c - cases;
    // Taking ownership before the ASSERT closes the session even when that check fails. For the
    // refused cases the handle just holds null.
    const SessionHandle session(opened);
    ASSERT_EQ(session != nullptr, c.opens);
    if (!session) continue;

    zvxCoreInfo info{};
    EXPECT_EQ(session->callbacks.GetCoreInfo(session->callbacks.context, &info), ZVX_OK);
    EXPECT_EQ(info.implementation, kImplementationSoftware);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.workingThreadCount, kelp_get_cpu_count());
  }
  EXPECT_EQ(ZVXInit(1, nullptr, nullptr), ZVX_E_NULL_POINTER);
  EXPECT_EQ(ZVXClose(nullptr), ZVX_E_BAD_HANDLE);
}

TEST(Session, LiesOnePointerIntoItsCountedObject) {
  // Ownership leaves the handle here, so the two Release calls at the end are what destroys the
  // session.
  _zvxSession* session = OpenSession().release();
  // The session is a part of the counted object and starts one pointer after its beginning, so
  // stepping back by that much finds the interface.
  auto* object = reinterpret_cast<ZVXISession_1_10*>(reinterpret_cast<char*>(session) - sizeof(void*));
  EXPECT_EQ(object->QueryInterface(&kSchedulerInterfaceId), nullptr);
  // A successful query adds a reference, hence the count of 2 below; the failed one before it
  // added none.
  EXPECT_EQ(object->QueryInterface(&kSessionInterfaceId), object);
  EXPECT_EQ(object->GetRefCount(), 2u);

  // AddReference raises the scheduler's count to 2, and the slot takes over that second reference.
  // The object's first Release leaves it alive and the scheduler at 2; the last one destroys it
  // and brings the scheduler back to 1.
  const Reference<ZVXIScheduler> owned(CreateSchedulerCore());
  *object->GetOwnedObjectSlot() = AddReference(owned.get()).release();
  object->Release();
  EXPECT_EQ(owned->GetRefCount(), 2u);
  object->Release();
  EXPECT_EQ(owned->GetRefCount(), 1u);
}

TEST(Session, BorrowsFromItsHostAndGivesEverythingBack) {
  const SessionHandle host = OpenSession();
  // One round detaches explicitly and the other leaves it to the closing of the session. Both must
  // leave the host with the same counts.
  for (const bool detachFirst : {true, false}) {
    SessionHandle session = OpenSession();
    EXPECT_EQ(DetachFromHostSession(session.get()), ZVX_E_INCONSISTENT);
    ASSERT_EQ(AttachToHostSession(host.get(), session.get()), ZVX_OK);
    // Attaching shares the very same objects and makes no copies, and the joined list gains a
    // reference, from 1 to 2.
    EXPECT_EQ(session->core.Get(), host->core.Get());
    EXPECT_EQ(session->scheduler, host->scheduler);
    EXPECT_EQ(session->joinedCores, host->joinedCores);
    EXPECT_EQ(host->joinedCores->GetRefCount(), 2u);
    // The session's own table reaches the core that it has now, not the one that it gave up.
    const zvxFrameAllocatorCallbacks& allocator = session->callbacks.frameAllocator;
    ASSERT_EQ(allocator.context, host->core.Get());
    zvxFrameRequest request = Request(kInternalSystem, 1);
    zvxFrameResponse response{};
    ASSERT_EQ(allocator.Alloc(allocator.context, &request, &response), ZVX_OK);
    EXPECT_EQ(allocator.Free(allocator.context, &response), ZVX_OK);

    if (detachFirst) {
      EXPECT_EQ(DetachFromHostSession(session.get()), ZVX_OK);
      // The session is left with a scheduler object that has not been initialised, not with the
      // one it had before attaching.
      EXPECT_EQ(session->scheduler->GetInitState(), ZVX_E_NOT_INITIALIZED);
      EXPECT_EQ(DetachFromHostSession(session.get()), ZVX_E_INCONSISTENT);
    }
    session.reset();
    // These are the counts of a host with nobody attached.
    EXPECT_EQ(host->scheduler->GetRefCount(), 2u);
    EXPECT_EQ(host->joinedCores->GetRefCount(), 1u);
    // Only a list that still holds the host's core has anyone to refuse this request.
    zvxFrameRequest notOpaque = Request(kInternalSystem, 1);
    EXPECT_FALSE(host->joinedCores->IsOpaqueRequestValidOnAll(&notOpaque, nullptr, 0));
  }
}

TEST(Session, StaysWholeWhenTheHostLacksAPart) {
  const SessionHandle session = OpenSession();
  // One removal for each part that attaching needs: the scheduler, the core and the list of joined
  // cores. A fresh host per round keeps the removals apart.
  void (*const removals[])(_zvxSession&) = {
      [](_zvxSession& host) { host.ReleaseScheduler(); },
      [](_zvxSession& host) { host.core.Reset(nullptr, zvx_core_ptr::kOwned); },
      [](_zvxSession& host) { host.joinedCores.reset(); },
  };
  for (const auto remove : removals) {
    _zvxSession host;
    ASSERT_EQ(host.Init(0, nullptr), ZVX_OK);
    remove(host);
    EXPECT_EQ(AttachToHostSession(&host, session.get()), ZVX_E_NOT_INITIALIZED);
    // The session must not be left with half of a host's parts: it keeps its own core and a
    // running scheduler. It is also reused in the next round, so damage would carry over.
    EXPECT_TRUE(session->core.IsOwned());
    EXPECT_EQ(session->scheduler->GetInitState(), ZVX_OK);
  }
  EXPECT_EQ(AttachToHostSession(nullptr, session.get()), ZVX_E_BAD_HANDLE);
}

TEST(Session, ItsCoreWakesTasksThroughWhicheverSchedulerItHas) {
  _zvxSession session;
  ASSERT_EQ(session.Init(0, nullptr), ZVX_OK);
  session.ReleaseScheduler();
  // With no scheduler there is nobody to wake, which counts as success. The test object's address
  // merely stands for an owner.
  EXPECT_EQ(session.core.Get()->WakeOwnerTasks(this), ZVX_OK);
  ASSERT_EQ(session.RecreateScheduler(), ZVX_OK);
  // The new scheduler has been created but not initialised, and its error comes through. That
  // shows the core looks up the present scheduler and does not remember the one it started with.
  EXPECT_EQ(session.core.Get()->WakeOwnerTasks(this), ZVX_E_NOT_INITIALIZED);
}

TEST(Session, HasNoCoreInformationOnceItsSchedulerIsGivenUp) {
  _zvxSession session;
  ASSERT_EQ(session.Init(0, nullptr), ZVX_OK);
  session.ReleaseScheduler();
  zvxCoreInfo info{};
  // A marker value: it must still be 7 after the failed call, so nothing is written on failure.
  info.workingThreadCount = 7;
  EXPECT_EQ(session.callbacks.GetCoreInfo(session.callbacks.context, &info), ZVX_E_NOT_INITIALIZED);
  // The missing scheduler is reported ahead of the null pointer, so the order of these checks
  // matters to callers.
  EXPECT_EQ(session.callbacks.GetCoreInfo(session.callbacks.context, nullptr), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(info.workingThreadCount, 7u);
  EXPECT_EQ(session.callbacks.GetCoreInfo(nullptr, &info), ZVX_E_BAD_HANDLE);
}

TEST(Session, OutlivesTheSessionsJoinedToIt) {
  const SessionHandle parent = OpenSession();
  SessionHandle child = OpenSession();
  Join(*parent, *child);
  // The refusal leaves the parent open, so its handle still owns it and the lines below may go on
  // using it. Closing works once the child is gone.
  EXPECT_EQ(ZVXClose(parent.get()), ZVX_E_INCONSISTENT);
  child.reset();
  EXPECT_EQ(parent->joinedCores->GetRefCount(), 1u);
  // A search would run into the child's deleted core if that were still listed.
  zvxSurface unknown{};
  EXPECT_EQ(parent->core.Get()->GetInternalSurface(&unknown, kSearchJoinedCores), nullptr);
}

class CallbackTable : public testing::Test {
 protected:
  // The session must be declared before the table, which is a reference into it and is bound in
  // the order of declaration.
  SessionHandle session = OpenSession();
  const zvxCoreCallbackTable& table = session->callbacks;
};

TEST_F(CallbackTable, AllocatesLocksAndCopiesFrames) {
  const zvxFrameAllocatorCallbacks& allocator = table.frameAllocator;
  zvxFrameRequest request = Request(kInternalSystem, 2);
  zvxFrameResponse response{};
  EXPECT_EQ(allocator.Alloc(nullptr, &request, &response), ZVX_E_NULL_POINTER);
  ASSERT_EQ(allocator.Alloc(allocator.context, &request, &response), ZVX_OK);

  // Zeroing matters: the lock counts start from 0, and the plane pointers stay null until Lock
  // fills them in.
  zvxSurface surfaces[2] = {};
  for (int i = 0; i < 2; ++i) {
    surfaces[i].format = request.format;
    ASSERT_EQ(allocator.Lock(allocator.context, response.memoryIds[i], &surfaces[i].data), ZVX_OK);
  }
  // The marker sits in the chroma plane, so a copy that handled luma alone would fail.
  surfaces[0].data.uv[5] = 77;
  EXPECT_EQ(table.CopySurface(table.context, &surfaces[1], &surfaces[0]), ZVX_OK);
  EXPECT_EQ(surfaces[1].data.uv[5], 77);
  EXPECT_EQ(table.IncreaseFrameRef(table.context, &surfaces[0].data), ZVX_OK);
  EXPECT_EQ(surfaces[0].data.lockCount, 1);
  EXPECT_EQ(table.DecreaseFrameRef(table.context, &surfaces[0].data), ZVX_OK);
  // The count went from 0 to 1 and back to 0, so one more decrease is refused and does not wrap
  // below zero.
  EXPECT_EQ(table.DecreaseFrameRef(table.context, &surfaces[0].data), ZVX_E_LOCK_FAILED);
  EXPECT_EQ(table.DecreaseFrameRef(nullptr, &surfaces[0].data), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(table.ReservedOp(table.context, nullptr, 0, nullptr), ZVX_E_FAILED);

  zvxHandle handle = nullptr;
  EXPECT_EQ(allocator.GetHandle(allocator.context, response.memoryIds[0], &handle), ZVX_OK);
  EXPECT_EQ(allocator.Unlock(allocator.context, response.memoryIds[0], &surfaces[0].data), ZVX_OK);
  // Unlock clears the pointers, so a surface must be locked again before its samples are read.
  EXPECT_EQ(surfaces[0].data.y, nullptr);
  EXPECT_EQ(allocator.Free(allocator.context, &response), ZVX_OK);
}

TEST_F(CallbackTable, MapsOpaqueSurfacesAndUnmapsThemInTheSameOrder) {
  OpaqueSurfaces opaque;
  constexpr uint32_t kCount = OpaqueSurfaces::kCount;
  // A missing list of surfaces is reported as ZVX_E_OUT_OF_MEMORY, unlike the null pointer checks
  // elsewhere in the table.
  EXPECT_EQ(table.MapOpaqueSurfaces(table.context, kCount, kOpaqueSystem, nullptr), ZVX_E_OUT_OF_MEMORY);
  ASSERT_EQ(table.MapOpaqueSurfaces(table.context, kCount, kOpaqueSystem, opaque.pointers.data()), ZVX_OK);

  // The same three surfaces with the first two exchanged. The refused call must leave the mapping
  // whole, as the lookups that follow depend on it.
  zvxSurface* swapped[] = {opaque.pointers[1], opaque.pointers[0], opaque.pointers[2]};
  EXPECT_EQ(table.UnmapOpaqueSurfaces(table.context, kCount, kOpaqueSystem, swapped), ZVX_E_BAD_HANDLE);

  zvxSurface *internal = nullptr, *back = nullptr;
  EXPECT_EQ(table.GetInternalSurface(table.context, opaque.pointers[2], nullptr), ZVX_E_NULL_POINTER);
  EXPECT_EQ(table.GetInternalSurface(table.context, opaque.pointers[2], &internal), ZVX_OK);
  // The lookup is run in both directions, and the round trip must end at the surface it began
  // with.
  EXPECT_EQ(table.GetOpaqueSurface(table.context, internal, &back), ZVX_OK);
  EXPECT_EQ(back, opaque.pointers[2]);

  EXPECT_EQ(table.UnmapOpaqueSurfaces(table.context, kCount, kOpaqueSystem, opaque.pointers.data()), ZVX_OK);
  EXPECT_EQ(table.GetInternalSurface(table.context, opaque.pointers[2], &internal), ZVX_E_BAD_HANDLE);
}

}  // namespace
