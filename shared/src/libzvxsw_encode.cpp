#include "shared/src/libzvxsw_encode.h"

#include <memory>
#include <new>
#include <optional>

#include "shared/os/status.h"
#include "shared/os/trace.h"
#include "shared/src/frame_submission.h"
#include "shared/src/hevc_codec.h"
#include "shared/src/session.h"

#define TRACE_RESULT(status) ZVX_TRACE_VALUE(kTraceLevelApi, "zvxRes = ", "%d", status)

namespace {

// The answer of GetPlatformKind on which protected content cannot be coded.
constexpr uint32_t kPlatformWithoutProtection = 4;

std::unique_ptr<VideoENCODE> CreateVideoEncoder(uint32_t codecId, VideoCORE* core) {
  if (codecId != kCodecHevc) return nullptr;
  zvxStatusCode status = ZVX_E_FAILED;
  std::unique_ptr<VideoENCODE> encoder = NewHevcCodec(core, &status);
  return status == ZVX_OK ? std::move(encoder) : nullptr;
}

zvxStatusCode InitEncoder(_zvxSession& session, zvxVideoConfig& config) {
  const auto createEncoder = [&] {
    session.ReplaceEncoder(CreateVideoEncoder(config.codec.codecId, session.core.Get()));
    return session.encoder != nullptr;
  };
  if (!session.encoder && !createEncoder()) return ZVX_E_INVALID_CONFIG;
  const zvxStatusCode status = session.encoder->Init(&config);
  if (status != ZVX_W_SOFTWARE_FALLBACK) return status;
  // A codec object that falls back on software asks to be started afresh.
  return createEncoder() ? session.encoder->Init(&config) : ZVX_E_NULL_POINTER;
}

zvxStatusCode CheckEncoder(const _zvxSession* session) {
  if (!session) return ZVX_E_BAD_HANDLE;
  return session->encoder ? ZVX_OK : ZVX_E_NOT_INITIALIZED;
}

}  // namespace

zvxStatusCode ZVXVideoENCODE_Query(_zvxSession* session, zvxVideoConfig* in, zvxVideoConfig* out) try {
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!out) return ZVX_E_NULL_POINTER;
  VideoCORE* core = session->core.Get();
  if (in && core->GetPlatformKind() == kPlatformWithoutProtection && in->protection) return ZVX_E_UNSUPPORTED;

  ZVX_TRACE_SCOPE(kTraceLevelApi, nullptr);
  ZVX_TRACE_RECORD(kTraceLevelApi, "in", in);
  const zvxStatusCode status = out->codec.codecId == kCodecHevc ? QueryHevcCodec(core, in, out) : ZVX_E_UNSUPPORTED;
  ZVX_TRACE_RECORD(kTraceLevelApi, "out", out);
  TRACE_RESULT(status);
  return status;
} catch (...) {
  return ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoENCODE_QueryIOSurf(_zvxSession* session, zvxVideoConfig* config, zvxFrameRequest* request) try {
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!config || !request) return ZVX_E_NULL_POINTER;

  ZVX_TRACE_SCOPE(kTraceLevelApi, nullptr);
  ZVX_TRACE_RECORD(kTraceLevelApi, "par", config);
  const zvxStatusCode status = config->codec.codecId == kCodecHevc
                                   ? QueryHevcCodecIOSurf(session->core.Get(), config, request)
                                   : ZVX_E_UNSUPPORTED;
  ZVX_TRACE_RECORD(kTraceLevelApi, "request", request);
  TRACE_RESULT(status);
  return status;
} catch (...) {
  return ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoENCODE_Init(_zvxSession* session, zvxVideoConfig* config) try {
  ZVX_TRACE_SCOPE(kTraceLevelApi, nullptr);
  ZVX_TRACE_RECORD(kTraceLevelApi, "par", config);
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!config) return ZVX_E_NULL_POINTER;
  const zvxStatusCode status = InitEncoder(*session, *config);
  TRACE_RESULT(status);
  return status;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  return session->encoder ? ZVX_E_FAILED : ZVX_E_INVALID_CONFIG;
}

zvxStatusCode ZVXVideoENCODE_Reset(_zvxSession* session, zvxVideoConfig* config) try {
  if (zvxStatusCode status = CheckEncoder(session)) return status;
  session->WaitForEncoderTasks();
  return session->encoder->Reset(config);
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  return ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoENCODE_Close(_zvxSession* session) try {
  ZVX_TRACE_SCOPE(kTraceLevelApi, nullptr);
  if (zvxStatusCode status = CheckEncoder(session)) return status;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  session->WaitForEncoderTasks();
  const zvxStatusCode status = session->encoder->Close();
  session->ReplaceEncoder(nullptr);
  TRACE_RESULT(status);
  return status;
} catch (...) {
  return ZVX_E_FAILED;
}

zvxStatusCode ZVXVideoENCODE_GetVideoParams(_zvxSession* session, zvxVideoConfig* config) try {
  if (zvxStatusCode status = CheckEncoder(session)) return status;
  return session->encoder->GetVideoParams(config);
} catch (...) {
  return ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoENCODE_EncodeFrameAsync(_zvxSession* session, zvxEncodeControl* control, zvxSurface* surface,
                                              zvxBitstreamBuffer* bitstream, zvxSyncHandle* handle) try {
  ZVX_TRACE_NAMED_SCOPE(scope, kTraceLevelApi, "ZVX_EncodeFrameAsync", /*newId=*/true);
  ZVX_TRACE_RECORD(kTraceLevelApi, "ctrl", control);
  ZVX_TRACE_RECORD(kTraceLevelApi, "surface", surface);
  if (zvxStatusCode status = CheckEncoder(session)) return status;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  if (!handle) return ZVX_E_NULL_POINTER;

  // Once the task is submitted, the buffer's record is the task's to write.
  std::optional<zvxBitstreamBuffer> bitstreamBefore;
  if (bitstream && TraceIsOn()) bitstreamBefore = *bitstream;

  const zvxStatusCode status = SubmitFrameTasks(*session, {control, surface, bitstream, scope.Id()}, *handle);
  ZVX_TRACE_RECORD(kTraceLevelApi, "bs", bitstreamBefore ? &*bitstreamBefore : nullptr);
  if (status == ZVX_OK) ZVX_TRACE_VALUE(kTraceLevelApi, "*syncp = ", "%p", reinterpret_cast<void*>(uintptr_t{*handle}));
  TRACE_RESULT(status);
  return status;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  return ZVX_E_FAILED;
}

zvxStatusCode ZVXVideoCORE_SyncOperation(_zvxSession* session, zvxSyncHandle handle) try {
  ZVX_TRACE_SCOPE(kTraceLevelApi, "ZVX_SyncOperation");
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  ZVX_TRACE_VALUE(kTraceLevelApi, "wait = ", "%d", Kelp::kWaitForever);
  const zvxStatusCode status = session->scheduler->WaitSyncPoint(handle, Kelp::kWaitForever);
  // The host may now free the bitstream record, and a surface at its address must not pass for the failed output.
  if (status < ZVX_OK) session->scheduler->RecycleTasks();
  TRACE_RESULT(status);
  return status;
} catch (...) {
  return handle ? ZVX_E_ABORTED : ZVX_E_NULL_POINTER;
}

zvxStatusCode ZVXVideoCORE_RecycleTasks(_zvxSession* session) try {
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  return session->scheduler->RecycleTasks();
} catch (...) {
  return ZVX_E_FAILED;
}
