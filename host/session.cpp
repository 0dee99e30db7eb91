/*
 * Loads the plug-in library and opens the host's own session beside it, all within the
 * constructor, which throws as soon as a step fails. Once built, the object holds the library, its
 * two exports and the session's handle, and the remaining methods reach the core and the callback
 * table through that handle.
 */
#include "host/session.h"

#include "host/error.h"
#include "primitives/cpu.h"
#include "shared/src/libzvxsw.h"
#include "shared/src/session.h"

namespace Host {

// The default name "zvxhevc" gives zvxhevc.dll on Windows and libzvxhevc.so elsewhere.
std::filesystem::path LibraryBesideProgram(const std::string& name) {
#ifdef _WIN32
  const std::string file = name + ".dll";
#else
  const std::string file = "lib" + name + ".so";
#endif
  return Kelp::ModuleFolderOf(Kelp::ThisModule()) / file;
}

Session::Session(const std::filesystem::path& library, uint32_t threadCount)
    : library_(Kelp::Library::Load(library)),
      createPlugin_(library_.Symbol<zvxCreatePluginFunction*>("CreatePlugin")),
      createEncoderPlugin_(library_.Symbol<zvxCreateEncoderPluginFunction*>("zvxCreateEncoderPlugin")) {
  if (!createPlugin_ || !createEncoderPlugin_) throw Error("load the plug-in " + library.string(), ZVX_E_NOT_FOUND);

  // The host's core copies frames with the host's own copy of the primitives.
  opxInit();
  _zvxSession* session = nullptr;
  ThrowOnFailure(ZVXInit(kImplementationSoftware, &kApiVersion, &session), "open a session");
  // Owned from here on, so if starting the scheduler throws, the session is still closed through
  // Closer.
  session_.reset(session);

  // With 0, the scheduler stays as ZVXInit left it.
  if (threadCount != 0) {
    const zvxSchedulerInitParams params{.flags = 0, .numberOfThreads = threadCount, .core = &Core()};
    ThrowOnFailure(session->scheduler->Initialize(&params), "start the scheduler's threads");
  }
}

zvxStatusCode Session::SetFrameAllocator(zvxFrameAllocatorCallbacks allocator) {
  return Core().SetFrameAllocator(&allocator);
}

VideoCORE& Session::Core() const { return *session_->core.Get(); }

zvxCoreCallbackTable* Session::Callbacks() const { return &session_->callbacks; }

void Session::Closer::operator()(_zvxSession* session) const { ZVXClose(session); }

}  // namespace Host
