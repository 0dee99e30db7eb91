// A submission's way through the codec object: its check on the host's thread, then its task on the scheduler's.

#include <climits>
#include <new>
#include <utility>

#include "h265/src/encoder/codec.h"
#include "h265/src/encoder/scope_exit.h"
#include "h265/src/params/config_fields.h"
#include "scheduler/src/task_record.h"

namespace H265Enc {
namespace {

zvxStatusCode CheckBitstream(const zvxBitstreamBuffer* bitstream, const zvxCodecConfig& codec) {
  if (!bitstream || (!bitstream->data && bitstream->capacity != 0)) return ZVX_E_NULL_POINTER;
  const uint64_t used = uint64_t{bitstream->dataOffset} + bitstream->dataLength;
  if (used > bitstream->capacity) return ZVX_E_INCONSISTENT;
  return bitstream->capacity - used < BufferBytes(codec) ? ZVX_E_BUFFER_TOO_SMALL : ZVX_OK;
}

// A surface without planes is locked when its task runs.
zvxStatusCode CheckSurface(const zvxSurface& surface, const zvxFrameFormat& format) {
  const zvxFrameFormat& given = surface.format;
  if (given.chromaFormat != format.chromaFormat || given.width != format.width || given.height != format.height) {
    return ZVX_E_INVALID_CONFIG;
  }
  const zvxSurfaceData& data = surface.data;
  const bool consistent =
      data.y ? data.uv && data.Pitch() >= format.width && data.Pitch() <= kMaxSurfacePitch : !data.uv;
  return consistent ? ZVX_OK : ZVX_E_INCONSISTENT;
}

// A request for an IDR frame is accepted, and has no effect.
bool IsAcceptedControl(const zvxEncodeControl& control) {
  return control.frameType == 0 || (control.frameType & 0xFF) == (kFrameTypeI | kFrameTypeReference | kFrameTypeIdr);
}

bool IsAccepted(zvxStatusCode status) { return status == ZVX_OK || status == ZVX_E_NEED_MORE_INPUT_SUBMITTED; }

}  // namespace

// The state of a task lies here and not in the codec object, because a refused task is completed while another runs.
struct ZVXVideoENCODEH265::EncodeTask {
  zvxEncodeControl* control = nullptr;
  zvxSurface* surface = nullptr;            // null for a drain
  zvxBitstreamBuffer* bitstream = nullptr;  // null for a held frame
  std::atomic<bool> owned = false;
  std::atomic<bool> frameDone = false;

  // By how much the task should change the number of waiting frames.
  int Forecast() const { return (surface != nullptr) - (bitstream != nullptr); }
};

zvxStatusCode ZVXVideoENCODEH265::CheckFrame(zvxEncodeControl* control, zvxSurface* surface,
                                             zvxBitstreamBuffer* bitstream, zvxSurface** reordered,
                                             zvxEncodeInternalParams*) {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  const zvxCodecConfig& codec = stream_->settings.config.codec;
  if (const zvxStatusCode status = CheckBitstream(bitstream, codec)) return status;
  if (const zvxStatusCode status = surface ? CheckSurface(*surface, codec.format) : ZVX_OK) return status;
  *reordered = surface;
  if (control && !IsAcceptedControl(*control)) return ZVX_E_INVALID_CONFIG;
  return surface ? stream_->holding->SubmitFrame() : stream_->holding->SubmitDrain();
}

zvxStatusCode ZVXVideoENCODEH265::CheckFrameTask(zvxEncodeControl* control, zvxSurface* surface,
                                                 zvxBitstreamBuffer* bitstream, zvxSurface** reordered,
                                                 zvxEncodeInternalParams* internal, ZVX_TASK_ENTRY* entry) {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  zvxSurface* const coded = surface ? stream_->input.Resolve(*surface) : nullptr;
  if (surface && !coded) return ZVX_E_INCONSISTENT;

  auto task = std::make_unique<EncodeTask>();
  const zvxStatusCode status = CheckFrame(control, surface, bitstream, reordered, internal);
  if (!IsAccepted(status)) return status;
  task->control = control;
  task->surface = surface;
  task->bitstream = status == ZVX_OK ? bitstream : nullptr;
  if (const zvxStatusCode failure = coded ? core_.IncreaseFrameRef(&coded->data, kSearchJoinedCores) : ZVX_OK) {
    CancelSubmission(*task);
    return failure;
  }

  entry->routineState = this;
  entry->routineParam = task.release();
  entry->routine = RunEncodeTask;
  entry->completionRoutine = CompleteEncodeTask;
  entry->requiredThreads = stream_->settings.config.codec.threadCount;
  entry->routineName = "EncodeHEVC";
  return status;
}

// The first thread to come codes the frame; the others help it while it holds the region open.
zvxStatusCode ZVXVideoENCODEH265::RunEncodeTask(void* state, void* param, uint32_t, uint32_t) {
  if (!state || !param) return ZVX_E_NULL_POINTER;
  auto& codec = *static_cast<ZVXVideoENCODEH265*>(state);
  auto& task = *static_cast<EncodeTask*>(param);
  if (task.frameDone) return ZVX_ROUTINE_COMPLETE;
  if (task.owned.exchange(true)) return codec.stream_->region.Join() ? ZVX_ROUTINE_CONTINUE : ZVX_ROUTINE_IDLE;

  const zvxStatusCode status = codec.RunAsOwner(task);
  task.frameDone = true;
  return status;
}

zvxStatusCode ZVXVideoENCODEH265::CompleteEncodeTask(void* state, void* param, zvxStatusCode status) {
  if (!state || !param) return ZVX_E_NULL_POINTER;
  auto& codec = *static_cast<ZVXVideoENCODEH265*>(state);
  const std::unique_ptr<EncodeTask> task(static_cast<EncodeTask*>(param));
  if (task->owned) return ZVX_OK;

  // The task never ran. The host has seen a refusal, but nothing tells it that a scheduler gave up a held frame, which
  // whatever failed before it may have done: a task of this stream, or one of any stream whose output record lay where
  // the frame's surface record does now.
  if (status == ZVX_E_ABORTED && !task->bitstream) codec.stream_->holding->DeferFailure(ZVX_E_ABORTED);
  if (task->surface) codec.ReleaseSurface(*task->surface);
  codec.CancelSubmission(*task);
  return ZVX_OK;
}

zvxStatusCode ZVXVideoENCODEH265::RunAsOwner(EncodeTask& task) {
  FrameHolding& holding = *stream_->holding;
  const int waitingBefore = stream_->encoder->WaitingCount();

  // A task that reports an earlier failure writes nothing, since the host would discard it. Its frame is taken in.
  const zvxStatusCode deferred = task.bitstream ? holding.TakeFailure() : ZVX_OK;
  zvxStatusCode status = EncodeFrame(task.control, nullptr, task.surface, deferred ? nullptr : task.bitstream);
  if (deferred) status = deferred;
  if (!task.bitstream) holding.DeferFailure(std::exchange(status, ZVX_OK));

  holding.CorrectBuffered(stream_->encoder->WaitingCount() - waitingBefore - task.Forecast());
  return status;
}

zvxStatusCode ZVXVideoENCODEH265::EncodeFrame(zvxEncodeControl*, zvxEncodeInternalParams*, zvxSurface* surface,
                                              zvxBitstreamBuffer* bitstream) try {
  if (!stream_) return ZVX_E_NOT_INITIALIZED;
  if (!surface) {
    stream_->encoder->Drain();
  } else if (const zvxStatusCode status = TakeIn(*surface)) {
    return status;
  }
  return bitstream ? WriteNextFrame(*bitstream) : ZVX_OK;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  // The scheduler is the host's, and no exception may reach it.
  return ZVX_E_FAILED;
}

zvxStatusCode ZVXVideoENCODEH265::TakeIn(zvxSurface& surface) {
  const ScopeExit release([&] { ReleaseSurface(surface); });
  return stream_->input.Read(surface, [this](const zvxSurfaceData& planes) { stream_->encoder->TakeIn(planes); });
}

zvxStatusCode ZVXVideoENCODEH265::WriteNextFrame(zvxBitstreamBuffer& bitstream) {
  const uint32_t lengthBefore = bitstream.dataLength;
  const zvxStatusCode status = stream_->encoder->EncodeFrame(bitstream);
  if (status != ZVX_OK) return status == ZVX_E_NEED_MORE_INPUT ? ZVX_OK : status;
  ++framesOutput_;
  bitsWritten_ += (bitstream.dataLength - lengthBefore) * CHAR_BIT;
  return ZVX_OK;
}

void ZVXVideoENCODEH265::ReleaseSurface(zvxSurface& surface) {
  if (zvxSurface* const coded = stream_->input.Resolve(surface)) {
    core_.DecreaseFrameRef(&coded->data, kSearchJoinedCores);
  }
}

void ZVXVideoENCODEH265::CancelSubmission(const EncodeTask& task) {
  stream_->holding->WithdrawSubmission();
  stream_->holding->CorrectBuffered(-task.Forecast());
}

}  // namespace H265Enc
