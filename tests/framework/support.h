// Records and sessions that several of the framework's tests start from.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "shared/src/libzvxsw.h"
#include "shared/src/session.h"
#include "zvx/video_config.h"

inline constexpr uint16_t kInternalSystem = kMemoryInternal | kMemorySystem;
inline constexpr uint16_t kExternalVideo = kMemoryExternal | kMemoryVideo;
inline constexpr uint16_t kOpaqueSystem = kMemoryOpaque | kMemorySystem;

// The braces clear the record first, so that the fields not set here hold no stray values.
inline zvxFrameFormat Format(uint16_t width = 64, uint16_t height = 32, uint32_t fourCC = kFourCCNv12) {
  zvxFrameFormat format{};
  format.fourCC = fourCC;
  format.width = width;
  format.height = height;
  format.chromaFormat = kChromaFormat420;
  return format;
}

// `count` fills both of the adjacent count fields, so a request made here leaves no range between
// them.
inline zvxFrameRequest Request(uint16_t type, uint16_t count, const zvxFrameFormat& format = Format()) {
  return {{}, format, type, count, count, 0};
}

inline zvxVideoConfig Config(uint16_t ioPattern = kIoSystemMemoryInput) {
  zvxVideoConfig config{};
  config.codec.codecId = kCodecHevc;
  config.codec.format = Format();
  config.codec.gopRefDistance = 1;
  config.ioPattern = ioPattern;
  return config;
}

// Three surfaces without memory, and the array that names them.
struct OpaqueSurfaces {
  static constexpr uint16_t kCount = 3;

  OpaqueSurfaces() {
    for (zvxSurface& surface : surfaces) surface.format = Format();
  }

  std::array<zvxSurface, kCount> surfaces{};
  // These point into this very object. A copy would still name the surfaces of the original, so
  // the object has to stay where it was made.
  std::array<zvxSurface*, kCount> pointers{&surfaces[0], &surfaces[1], &surfaces[2]};
};

struct SessionCloser {
  // unique_ptr skips its deleter for a null pointer, so a session that failed to open is not
  // closed as well.
  void operator()(_zvxSession* session) const { EXPECT_EQ(ZVXClose(session), ZVX_OK); }
};
using SessionHandle = std::unique_ptr<_zvxSession, SessionCloser>;

inline SessionHandle OpenSession() {
  _zvxSession* session = nullptr;
  // ASSERT_EQ cannot stand in a function that returns a value, so after a failure the test goes on
  // with whatever handle ZVXInit left.
  EXPECT_EQ(ZVXInit(kImplementationSoftware, nullptr, &session), ZVX_OK);
  return SessionHandle(session);
}

// What a host does to make two of its sessions work together.
inline void Join(_zvxSession& parent, _zvxSession& child) {
  // The child gives up its own scheduler first, because the next line overwrites the pointer to
  // it.
  child.ReleaseScheduler();
  // release() leaves the added reference with the plain pointer. Without it the temporary would
  // drop that reference at the end of the line.
  child.scheduler = AddReference(parent.scheduler).release();
  child.joinedCores = AddReference(parent.joinedCores.get());
  parent.joinedCores->AddCore(child.core.Get());
}
