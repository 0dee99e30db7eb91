// The HEVC encoder plug-in. It opens a session, attaches it to the host's, and forwards the host's calls to that
// session's entry points, which turn every exception into a status.
#pragma once

#include <memory>

#include "plugin/answered_failures.h"
#include "plugin/plugin_table.h"
#include "zvx/plugin.h"

struct _zvxSession;

class ZVXHEVCEncoderPlugin final : public ZVXEncoderPlugin {
 public:
  ZVXHEVCEncoderPlugin() = default;
  ZVXHEVCEncoderPlugin(const ZVXHEVCEncoderPlugin&) = delete;
  ZVXHEVCEncoderPlugin& operator=(const ZVXHEVCEncoderPlugin&) = delete;
  ~ZVXHEVCEncoderPlugin() { CloseSession(); }

  // For a host that uses the C tables. They have no Release, so from now on ClosePlugin deletes the object.
  const zvxPluginTable& MakeTables();

  void Destroy(uint32_t flags) override;
  void Release() override;

  zvxStatusCode InitPlugin(zvxCoreCallbackTable* core) override;
  zvxStatusCode ClosePlugin() override;
  zvxStatusCode GetDescriptor(zvxPluginDescriptor* descriptor) override;
  uint32_t GetPluginKind() override { return kPluginKindEncoder; }
  zvxStatusCode SetAuxiliaryData(void*, uint32_t) override { return ZVX_E_FAILED; }

  zvxStatusCode Query(zvxVideoConfig* in, zvxVideoConfig* out) override;
  zvxStatusCode QueryIOSurf(zvxVideoConfig* config, zvxFrameRequest* in, zvxFrameRequest* out) override;
  zvxStatusCode Init(zvxVideoConfig* config) override;
  zvxStatusCode Reset(zvxVideoConfig* config) override;
  zvxStatusCode GetVideoParams(zvxVideoConfig* config) override;
  zvxStatusCode Close() override;

  zvxStatusCode SubmitFrame(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                            zvxSyncHandle* task) override;
  // Answers a failure as often as asked, until FreeTaskResources of that task.
  zvxStatusCode ExecuteTask(zvxSyncHandle task, uint32_t, uint32_t) override;
  // Answers ZVX_OK whatever it is given: there is nothing that the host could do about a failure here.
  zvxStatusCode FreeTaskResources(zvxSyncHandle task, zvxStatusCode status) override;

 private:
  zvxStatusCode CloseSession();

  _zvxSession* session_ = nullptr;
  std::unique_ptr<PluginTableBlock> tables_;
  AnsweredFailures answered_;
};
