// The stand-in for the host media framework: a plug-in library loaded at run time, and a session with a core and
// scheduler threads of the host's own, to which any number of plug-ins attach.
//
//   Host::Session session;
//   Host::Encoder encoder(session);
//   encoder.Init(config);
//   for (...) encoder.Encode(timeStamp, [&](const zvxSurfaceData& planes) { ... });
//   encoder.Drain();
//   for (const Host::Packet& packet : encoder.TakePackets()) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "shared/os/library.h"
#include "shared/src/video_core.h"
#include "zvx/plugin.h"

namespace Host {

// The file of a plug-in library that lies beside the running program.
std::filesystem::path LibraryBesideProgram(const std::string& name = "zvxhevc");

// Outlives its plug-ins and surface pools.
class Session {
 public:
  // A thread count of 0 means one scheduler thread per processor. Throws Error.
  explicit Session(const std::filesystem::path& library = LibraryBesideProgram(), uint32_t threadCount = 0);

  // Needed for input in video memory; once, before any encoder is initialised. The allocator outlives the session.
  zvxStatusCode SetFrameAllocator(zvxFrameAllocatorCallbacks allocator);

  VideoCORE& Core() const;
  // What a plug-in's InitPlugin takes.
  zvxCoreCallbackTable* Callbacks() const;

  // The library's two exports.
  zvxStatusCode CreatePlugin(zvxPluginId id, zvxPluginTable* out) const { return createPlugin_(id, out); }
  ZVXPlugin* CreateEncoderPlugin() const { return createEncoderPlugin_(); }

 private:
  struct Closer {
    void operator()(_zvxSession* session) const;
  };

  Kelp::Library library_;  // first, so that it is unloaded only when no thread can be running its code
  zvxCreatePluginFunction* createPlugin_;
  zvxCreateEncoderPluginFunction* createEncoderPlugin_;
  std::unique_ptr<_zvxSession, Closer> session_;
};

}  // namespace Host
