#include "plugin/hevc_encoder_plugin.h"

#include <utility>

#include "scheduler/src/ownership.h"
#include "scheduler/src/sync_handle.h"
#include "shared/src/libzvxsw.h"
#include "shared/src/libzvxsw_encode.h"

namespace {

constexpr zvxPluginDescriptor kDescriptor = {.reserved = {},
                                             .pluginVersion = 1,
                                             .apiVersion = kApiVersion,
                                             .id = kHevcEncoderPluginId,
                                             .kind = kPluginKindEncoder,
                                             .codecId = kCodecHevc,
                                             .hostWords = {0, 1}};

}  // namespace

const zvxPluginTable& ZVXHEVCEncoderPlugin::MakeTables() {
  tables_ = std::make_unique<PluginTableBlock>();
  InitPluginTable(*tables_, this);
  return tables_->plugin;
}

void ZVXHEVCEncoderPlugin::Destroy(uint32_t flags) { DestroyObject(this, flags); }

void ZVXHEVCEncoderPlugin::Release() { Destroy(kDestroyAndFree); }

zvxStatusCode ZVXHEVCEncoderPlugin::InitPlugin(zvxCoreCallbackTable* core) {
  if (!core || !core->GetCoreInfo) return ZVX_E_NULL_POINTER;
  if (session_) return ZVX_E_INCONSISTENT;

  // A warning is a success: the work was done, and the host hears of it once the plug-in is attached.
  zvxCoreInfo info{};
  const zvxStatusCode hostStatus = core->GetCoreInfo(core->context, &info);
  if (hostStatus < ZVX_OK) return hostStatus;
  const zvxStatusCode opened = ZVXInit(kImplementationSoftware, &info.version, &session_);
  if (opened < ZVX_OK) return opened;
  // Should this fail, the session stays open on its own scheduler and core until ClosePlugin.
  if (zvxStatusCode status = AttachToHostSession(static_cast<_zvxSession*>(core->context), session_)) return status;
  return hostStatus != ZVX_OK ? hostStatus : opened;
}

zvxStatusCode ZVXHEVCEncoderPlugin::ClosePlugin() {
  const zvxStatusCode status = CloseSession();
  if (tables_) Release();
  return status;
}

// Every step runs; the first that fails, other than for having nothing to close, gives the result.
zvxStatusCode ZVXHEVCEncoderPlugin::CloseSession() {
  _zvxSession* const session = std::exchange(session_, nullptr);
  if (!session) return ZVX_OK;
  zvxStatusCode result = ZVX_OK;
  for (const auto step : {ZVXVideoENCODE_Close, DetachFromHostSession, ZVXClose}) {
    const zvxStatusCode status = step(session);
    if (result == ZVX_OK && status != ZVX_E_NOT_INITIALIZED) result = status;
  }
  return result;
}

zvxStatusCode ZVXHEVCEncoderPlugin::GetDescriptor(zvxPluginDescriptor* descriptor) {
  if (!descriptor) return ZVX_E_NULL_POINTER;
  *descriptor = kDescriptor;
  return ZVX_OK;
}

zvxStatusCode ZVXHEVCEncoderPlugin::Query(zvxVideoConfig* in, zvxVideoConfig* out) {
  return ZVXVideoENCODE_Query(session_, in, out);
}

zvxStatusCode ZVXHEVCEncoderPlugin::QueryIOSurf(zvxVideoConfig* config, zvxFrameRequest* in, zvxFrameRequest*) {
  return ZVXVideoENCODE_QueryIOSurf(session_, config, in);
}

zvxStatusCode ZVXHEVCEncoderPlugin::Init(zvxVideoConfig* config) { return ZVXVideoENCODE_Init(session_, config); }

zvxStatusCode ZVXHEVCEncoderPlugin::Reset(zvxVideoConfig* config) { return ZVXVideoENCODE_Reset(session_, config); }

zvxStatusCode ZVXHEVCEncoderPlugin::GetVideoParams(zvxVideoConfig* config) {
  return ZVXVideoENCODE_GetVideoParams(session_, config);
}

zvxStatusCode ZVXHEVCEncoderPlugin::Close() { return ZVXVideoENCODE_Close(session_); }

// A handle that is issued names a new task, whatever the answer that comes with it, and a refusal, a warning among
// them, writes none; so the handle is taken through a value that no handle has, its job number being 0.
zvxStatusCode ZVXHEVCEncoderPlugin::SubmitFrame(zvxEncodeControl* control, zvxSurface* surface,
                                                zvxBitstreamBuffer* bitstream, zvxSyncHandle* task) {
  constexpr zvxSyncHandle kUnwritten = MakeSyncHandle(0, 1);
  zvxSyncHandle written = kUnwritten;
  const zvxStatusCode status =
      ZVXVideoENCODE_EncodeFrameAsync(session_, control, surface, bitstream, task ? &written : nullptr);
  if (written == kUnwritten) return status;
  *task = written;
  answered_.StopAnswering(written);
  return status;
}

zvxStatusCode ZVXHEVCEncoderPlugin::ExecuteTask(zvxSyncHandle task, uint32_t, uint32_t) {
  return answered_.Answer(task, [&]() noexcept { return ZVXVideoCORE_SyncOperation(session_, task); });
}

// The scheduler cannot be told which task this is, so every failure that the host has had back and not waited for
// since is freed there; the plug-in stops answering this one.
zvxStatusCode ZVXHEVCEncoderPlugin::FreeTaskResources(zvxSyncHandle task, zvxStatusCode) {
  answered_.StopAnswering(task);
  ZVXVideoCORE_RecycleTasks(session_);
  return ZVX_OK;
}
