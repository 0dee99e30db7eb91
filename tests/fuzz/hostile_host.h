// A host that calls one plug-in in any order and with any records, and holds it to its promises all the same: what it
// writes decodes to its reconstruction, no frame vanishes without a status, and no surface stays locked.
#pragma once

#include <deque>
#include <list>
#include <memory>

#include "tests/fuzz/hostile_settings.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/video_memory.h"

class HostileHost {
 public:
  explicit HostileHost(Choices& choices);

  void ChangeParameter() { settings_.ChangeParameter(); }
  void ChangeOption() { settings_.ChangeOption(); }

  void Query();
  void Init() { Configure(&Host::Plugin::Init); }
  void Reset() { Configure(&Host::Plugin::Reset); }
  void Close();

  void SubmitFrame();
  void SubmitFlawedFrame();
  void SubmitDrain() { Submit(nullptr, nullptr); }
  void ExecuteOldest();

  // Drains and closes the encoder. Answers the number of frames that were decoded in all.
  int Finish();

 private:
  struct Submission {
    Bytes bytes;
    zvxBitstreamBuffer bitstream{};
    uint32_t lengthBefore = 0;
    zvxSyncHandle task = 0;
  };

  // From a successful Init or Reset to the next.
  struct Stream {
    std::unique_ptr<Host::SurfacePool> pool;
    std::span<zvxSurface*> surfaces;
    std::list<zvxSurface> flawedSurfaces;
    Bytes bytes;
    int framesIn = 0;
    int framesOut = 0;
    bool failed = false;
  };

  std::unique_ptr<Host::SurfacePool> MakePool(const zvxFrameFormat& format, uint16_t type);
  CallRecords MakeRecords(Host::SurfacePool& opaquePool);
  void Configure(zvxStatusCode (Host::Plugin::*configure)(zvxVideoConfig*));
  void StartStream(std::unique_ptr<Host::SurfacePool> opaquePool);
  void EndStream();
  zvxSurface& ChooseSurface();
  zvxStatusCode Submit(zvxEncodeControl* control, zvxSurface* surface, bool flawedBuffer = false);
  void ExecuteAll();

  Choices& choices_;
  const ScratchFolder folder_;
  const std::filesystem::path dumpFile_ = folder_ / "dump.yuv";
  HostileSettings settings_;
  VideoMemory video_;
  Host::Session session_;
  Stream stream_;
  std::deque<Submission> inFlight_;
  std::list<zvxEncodeControl> controls_;
  zvxSurface strangeSurface_{};  // for submissions outside a stream
  int framesDecoded_ = 0;
  Host::Plugin plugin_;  // last, so that its tasks end before what they use
};
