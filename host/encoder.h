// Drives one plug-in as an application would: it owns the surfaces and output buffers, keeps up to the configured
// async depth of submissions in flight, and collects the coded frames. One thread at a time uses an encoder; several
// encoders may share a session.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/plugin.h"
#include "host/session.h"
#include "host/surface_pool.h"

namespace Host {

// One coded frame, or one that the encoder dropped because it fit neither the output nor the decoder's buffer: that
// has no bytes, and its other fields are 0.
struct Packet {
  std::vector<uint8_t> bytes;
  uint64_t timeStamp = 0;
  int64_t decodeTimeStamp = 0;
  uint16_t frameType = 0;
};

// The two memory types that an encoder accepts for opaque input. The second needs a frame allocator in the session.
inline constexpr uint16_t kOpaqueSystemMemory = kMemoryOpaque | kMemorySystem | kMemoryForEncoder;
inline constexpr uint16_t kOpaqueVideoMemory = kMemoryOpaque | kMemoryVideo;

// How much room the output buffers have: what the encoder demands and some more, or exactly what it demands.
enum class OutputRoom { kAmple, kDemanded };

class Encoder {
 public:
  // Throws Error.
  explicit Encoder(Session& session, uint16_t opaqueMemoryType = kOpaqueSystemMemory,
                   OutputRoom room = OutputRoom::kAmple);
  ~Encoder() { Close(); }

  // Both make the surfaces that the I/O pattern asks for, and attach the "OPQS" buffer themselves; they throw Error
  // when there is no memory for them. Reset drops the frames that the encoder holds back, so drain it first.
  zvxStatusCode Init(const zvxVideoConfig& config);
  zvxStatusCode Reset(const zvxVideoConfig& config);
  zvxStatusCode Close();

  // Has `write` fill a free surface, and submits it. A failure may be that of an earlier frame. A frame that the
  // encoder drops is none: it comes out as a packet without bytes, and coding goes on.
  zvxStatusCode Encode(uint64_t timeStamp, const FrameWriter& write);

  // Codes the frames that the encoder holds back, and waits for all output.
  zvxStatusCode Drain();

  // The frames finished since the last call, in coding order, the dropped ones among them.
  std::vector<Packet> TakePackets();

  // The settings in force, without extended buffers.
  const zvxVideoConfig& Params() const { return params_; }

  // For Query and GetVideoParams, and for calls that an application would not make.
  Plugin& Raw() { return plugin_; }

 private:
  using Configuration = zvxStatusCode (Plugin::*)(zvxVideoConfig*);

  // An output buffer, and the task that is writing it.
  struct Submission {
    std::unique_ptr<uint8_t[]> bytes;
    zvxBitstreamBuffer bitstream;
    zvxSyncHandle task;
  };

  zvxStatusCode Configure(Configuration configure, zvxVideoConfig config);
  std::unique_ptr<SurfacePool> MakePool(zvxVideoConfig config);
  zvxStatusCode WaitForFreeSurface(zvxSurface*& surface);
  std::unique_ptr<Submission> TakeSubmission();
  zvxStatusCode Submit(zvxSurface* surface);
  zvxStatusCode FinishOldest();
  zvxStatusCode FinishAll();

  Session& session_;
  const uint16_t opaqueMemoryType_;
  const OutputRoom room_;
  zvxVideoConfig params_{};
  std::unique_ptr<SurfacePool> pool_;
  std::deque<std::unique_ptr<Submission>> inFlight_;
  std::vector<std::unique_ptr<Submission>> spare_;
  std::vector<Packet> packets_;
  Plugin plugin_;
};

}  // namespace Host
