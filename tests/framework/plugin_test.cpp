// The library file itself, loaded at run time and driven through both of its factories.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/plugin.h"
#include "host/surface_pool.h"
#include "tests/framework/echo_codec.h"
#include "tests/framework/support.h"

#ifdef _WIN32
#include <windows.h>
// This one needs the former.
#include <tlhelp32.h>
#endif

namespace {

// Both branches count the threads of this process, the calling one included.
ptrdiff_t CountThreads() {
#ifdef _WIN32
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  // Thread32First fails unless the caller has filled in the size of the structure.
  entry.dwSize = sizeof entry;
  ptrdiff_t count = 0;
  for (BOOL found = Thread32First(snapshot, &entry); found; found = Thread32Next(snapshot, &entry)) {
    // The snapshot covers the whole system, so threads of other processes add 0 here.
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
#else
  // Linux keeps one directory per thread here, and the default-constructed iterator marks the end,
  // so the distance is the number of threads.
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
#endif
}

// The system may go on listing a thread for a moment after it has been joined.
bool ThreadCountFallsTo(ptrdiff_t count) {
  // The sleeps add up to about five seconds at most (1000 times 5 ms). The count is taken once
  // more afterwards, so a thread that goes during the last sleep is still noticed.
  for (int attempt = 0; attempt < 1000 && CountThreads() > count; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return CountThreads() <= count;
}

class PluginLibrary : public testing::Test {
 protected:
  // The session comes before the object, so the object is released first, while the session that
  // created it still exists.
  Host::Session host{Host::LibraryBesideProgram("zvxecho")};
  Reference<ZVXEncoderPlugin> object{static_cast<ZVXEncoderPlugin*>(host.CreateEncoderPlugin())};
  zvxVideoConfig config = Config();
};

TEST_F(PluginLibrary, CreatesThePluginOfItsOwnIdentifierOnly) {
  zvxPluginTable table;
  // Filling the table with ones first means that the null entries checked below must have been
  // written by CreatePlugin, not left over.
  std::memset(&table, 0xFF, sizeof table);
  for (size_t byte = 0; byte < sizeof(zvxPluginId); ++byte) {
    zvxPluginId id = kHevcEncoderPluginId;
    // One bit is flipped in one byte at a time, which shows that no byte of the identifier is left
    // out of the comparison.
    id.bytes[byte] ^= 1;
    EXPECT_EQ(host.CreatePlugin(id, &table), ZVX_E_NOT_FOUND);
  }
  EXPECT_EQ(host.CreatePlugin(kHevcEncoderPluginId, nullptr), ZVX_E_NULL_POINTER);
  ASSERT_EQ(host.CreatePlugin(kHevcEncoderPluginId, &table), ZVX_OK);
  EXPECT_EQ(table.reserved0, nullptr);
  EXPECT_EQ(std::ranges::count(table.reserved1, nullptr), 8);
  EXPECT_EQ(std::ranges::count(table.codec->reserved, nullptr), 17);

  zvxPluginDescriptor descriptor;
  std::memset(&descriptor, 0xFF, sizeof descriptor);
  EXPECT_EQ(table.GetDescriptor(table.plugin, nullptr), ZVX_E_NULL_POINTER);
  EXPECT_EQ(table.GetDescriptor(table.plugin, &descriptor), ZVX_OK);
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop. The 26 zeros and 38 bytes make 64, and comparing the raw memory also
  // covers reserved fields, which were filled with ones above.
  const std::string expected =
      std::string(26, '\0') + std::string(
                                  "\x01\0\x0A\0\x01\0"
                                  "\x7c\x1e\x04\xd2\xa9\xb3\x45\x8f\x8e\x60\xd5\xf1\xb2\xc4\xa9\x7e"
                                  "\x02\0\0\0HEVC\0\0\0\0\x01\0\0\0",
                                  38);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&descriptor), sizeof descriptor), expected);

  EXPECT_EQ(table.ExecuteTask(table.plugin, 1, 0, 0), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(table.ClosePlugin(table.plugin), ZVX_OK);
}

TEST_F(PluginLibrary, CodesAFrameThroughTheObjectsVirtualOperations) {
  EXPECT_EQ(object->GetPluginKind(), kPluginKindEncoder);
  EXPECT_EQ(object->SetAuxiliaryData(&config, sizeof config), ZVX_E_FAILED);
  // The object takes one attachment at a time, so the second call is refused and the first stays
  // in force, as the rest of the test relies on.
  ASSERT_EQ(object->InitPlugin(host.Callbacks()), ZVX_OK);
  EXPECT_EQ(object->InitPlugin(host.Callbacks()), ZVX_E_INCONSISTENT);

  zvxFrameRequest request{}, untouched{};
  ASSERT_EQ(object->QueryIOSurf(&config, &request, &untouched), ZVX_OK);
  // The encoder describes its input in the first request and leaves the second as it was.
  EXPECT_EQ(untouched.type, 0);
  Host::SurfacePool pool(host.Core(), request);
  zvxSurface* surface = pool.FindFree();
  // A marker in the second luma sample, which the echo codec must bring out as the second byte of
  // the bitstream.
  surface->data.y[1] = 42;
  uint8_t bytes[64 * 48];
  zvxBitstreamBuffer bitstream{};
  bitstream.data = bytes;
  zvxSyncHandle task = 0;

  ASSERT_EQ(object->Init(&config), ZVX_OK);
  // The test plays the host's scheduler itself: a task is submitted, executed and then freed, all
  // on this thread. The surface and the bitstream must last until the task is freed.
  ASSERT_EQ(object->SubmitFrame(nullptr, surface, &bitstream, &task), ZVX_OK);
  EXPECT_EQ(object->ExecuteTask(task, 0, 0), ZVX_OK);
  EXPECT_EQ(object->FreeTaskResources(task, ZVX_OK), ZVX_OK);
  EXPECT_EQ(bitstream.dataLength, sizeof bytes);
  EXPECT_EQ(bytes[1], 42);

  // A task that failed answers so until the host has freed it.
  surface->data.timeStamp = kEchoFailingTimeStamp;
  ASSERT_EQ(object->SubmitFrame(nullptr, surface, &bitstream, &task), ZVX_OK);
  for (int call = 0; call < 3; ++call) EXPECT_EQ(object->ExecuteTask(task, 0, 0), ZVX_E_BUFFER_TOO_SMALL);
  // The host passes in the status that the task ended with, and freeing still succeeds. From then
  // on the handle is no longer known.
  EXPECT_EQ(object->FreeTaskResources(task, ZVX_E_BUFFER_TOO_SMALL), ZVX_OK);
  EXPECT_EQ(object->ExecuteTask(task, 0, 0), ZVX_E_BAD_HANDLE);

  // Closing waits for a task that the host never executed.
  ASSERT_EQ(object->SubmitFrame(nullptr, surface, &bitstream, &task), ZVX_OK);
  // The lock count of 0 afterwards shows that closing gave the surface back even though
  // FreeTaskResources was never called. The object itself remains, but Init now refuses it.
  EXPECT_EQ(object->ClosePlugin(), ZVX_OK);
  EXPECT_EQ(surface->data.lockCount, 0);
  EXPECT_EQ(object->Init(&config), ZVX_E_BAD_HANDLE);
}

TEST_F(PluginLibrary, HasNoThreadOnceAttached) {
  // The fixture's own object already exists, so whatever threads it has are part of this count,
  // and the check below concerns the second plug-in alone.
  const ptrdiff_t hostThreads = CountThreads();
  Host::Plugin plugin(host);
  ASSERT_EQ(plugin.Init(&config), ZVX_OK);
  EXPECT_TRUE(ThreadCountFallsTo(hostThreads));
}

TEST_F(PluginLibrary, PassesOnWhatIsWrongWithTheHostsTable) {
  // A copy, so that replacing GetCoreInfo leaves the host's own table intact for the final
  // attachment.
  zvxCoreCallbackTable table = *host.Callbacks();
  EXPECT_EQ(object->InitPlugin(nullptr), ZVX_E_NULL_POINTER);
  table.GetCoreInfo = nullptr;
  EXPECT_EQ(object->InitPlugin(&table), ZVX_E_NULL_POINTER);
  table.GetCoreInfo = [](void*, zvxCoreInfo*) { return ZVX_E_NOT_FOUND; };
  EXPECT_EQ(object->InitPlugin(&table), ZVX_E_NOT_FOUND);
  // The comma expression fills in the version and then yields the status. Version 1.11 is refused
  // although the call itself succeeds.
  table.GetCoreInfo = [](void*, zvxCoreInfo* info) { return info->version = {.minor = 11, .major = 1}, ZVX_OK; };
  EXPECT_EQ(object->InitPlugin(&table), ZVX_E_UNSUPPORTED);

  // None of that has spoilt the object, and Release alone closes it.
  EXPECT_EQ(object->InitPlugin(host.Callbacks()), ZVX_OK);
  object.reset();
  // The one reference left is the host's own; a plug-in still attached would make it two.
  EXPECT_EQ(host.Core().GetSession()->joinedCores->GetRefCount(), 1u);
}

// A warning is a success, and the host hears it; what the host calls its implementation does not matter.
TEST_F(PluginLibrary, AttachesWhateverTheHostsCoreInformationWarnsOf) {
  using CoreInfo = zvxStatusCode (*)(void*, zvxCoreInfo*);
  // The lambdas capture nothing, so they convert to the plain function pointer that the table
  // wants. The implementation values 2 and UINT32_MAX must pass here, although ZVXInit refuses to
  // open a session for 2.
  const std::pair<CoreInfo, zvxStatusCode> cases[] = {
      {[](void*, zvxCoreInfo* info) { return info->version = kApiVersion, ZVX_W_SOFTWARE_FALLBACK; },
       ZVX_W_SOFTWARE_FALLBACK},
      {[](void*, zvxCoreInfo* info) { return info->version = kApiVersion, ZVX_W_CONFIG_CORRECTED; },
       ZVX_W_CONFIG_CORRECTED},
      {[](void*, zvxCoreInfo* info) { return info->version = kApiVersion, info->implementation = 2, ZVX_OK; }, ZVX_OK},
      {[](void*, zvxCoreInfo* info) { return info->version = kApiVersion, info->implementation = UINT32_MAX, ZVX_OK; },
       ZVX_OK},
  };
  OperatorCORE& hostCores = *host.Core().GetSession()->joinedCores;
  for (const auto& [coreInfo, expected] : cases) {
    SCOPED_TRACE(expected);
    zvxCoreCallbackTable table = *host.Callbacks();
    table.GetCoreInfo = coreInfo;
    Reference<ZVXEncoderPlugin> plugin{static_cast<ZVXEncoderPlugin*>(host.CreateEncoderPlugin())};
    EXPECT_EQ(plugin->InitPlugin(&table), expected);
    EXPECT_EQ(hostCores.GetRefCount(), 2u) << "the plug-in holds the host's cores";

    zvxVideoConfig answer = config;
    EXPECT_EQ(plugin->Query(&config, &answer), ZVX_OK);
    ASSERT_EQ(plugin->Init(&config), ZVX_OK);
    zvxBitstreamBuffer bitstream{};
    zvxSyncHandle task = 0;
    // Without a surface this asks for buffered frames. Nothing has been submitted, so there is
    // none to give and the plug-in wants more input.
    EXPECT_EQ(plugin->SubmitFrame(nullptr, nullptr, &bitstream, &task), ZVX_E_NEED_MORE_INPUT);
    EXPECT_EQ(plugin->ClosePlugin(), ZVX_OK);
    EXPECT_EQ(hostCores.GetRefCount(), 1u);
  }
}

TEST_F(PluginLibrary, KeepsItsOwnSessionAfterAFailedAttachment) {
  const ptrdiff_t hostThreads = CountThreads();
  // This session is never initialised and has no parts to lend. GetCoreInfo answers properly, so
  // InitPlugin gets past that check and fails only at attaching.
  _zvxSession emptyHost;
  zvxCoreCallbackTable table{};
  table.context = &emptyHost;
  table.GetCoreInfo = [](void*, zvxCoreInfo* info) { return info->version = kApiVersion, ZVX_OK; };
  EXPECT_EQ(object->InitPlugin(&table), ZVX_E_NOT_INITIALIZED);
  // The codec still starts, on the session that the plug-in has of its own.
  EXPECT_EQ(object->Init(&config), ZVX_OK);

  // There is nothing to detach from, which is reported; the session and its threads end all the same.
  EXPECT_EQ(object->ClosePlugin(), ZVX_E_INCONSISTENT);
  // Of two failures, the first tells: here the codec's.
  EXPECT_EQ(object->InitPlugin(&table), ZVX_E_NOT_INITIALIZED);
  config.codec.targetKbps = kEchoUnclosableKbps;
  EXPECT_EQ(object->Init(&config), ZVX_OK);
  // The codec refuses to close and there is again nothing to detach from. The codec's status is
  // returned, where the close above, with a willing codec, gave ZVX_E_INCONSISTENT.
  EXPECT_EQ(object->ClosePlugin(), ZVX_E_LOCK_FAILED);

  // A plug-in from CreatePlugin has no Release, so it goes even then; the leak check would see it stay.
  zvxPluginTable created;
  ASSERT_EQ(host.CreatePlugin(kHevcEncoderPluginId, &created), ZVX_OK);
  EXPECT_EQ(created.InitPlugin(created.plugin, &table), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(created.ClosePlugin(created.plugin), ZVX_E_INCONSISTENT);
  EXPECT_TRUE(ThreadCountFallsTo(hostThreads));
}

}  // namespace
