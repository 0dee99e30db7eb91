// One HEVC encoder plug-in attached to the host's session, with its operations just as the C tables offer them.
#pragma once

#include "host/error.h"
#include "host/session.h"
#include "zvx/plugin.h"

namespace Host {

class Plugin {
 public:
  // Throws Error.
  explicit Plugin(const Session& session) {
    ThrowOnFailure(session.CreatePlugin(kHevcEncoderPluginId, &table_), "create the plug-in");
    if (zvxStatusCode status = table_.InitPlugin(table_.plugin, session.Callbacks())) {
      table_.ClosePlugin(table_.plugin);
      throw Error("attach the plug-in", status);
    }
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  // Waits for the plug-in's tasks.
  ~Plugin() { table_.ClosePlugin(table_.plugin); }

  zvxStatusCode Query(zvxVideoConfig* in, zvxVideoConfig* out) { return table_.codec->Query(table_.plugin, in, out); }
  zvxStatusCode QueryIOSurf(zvxVideoConfig* config, zvxFrameRequest* request) {
    return table_.codec->QueryIOSurf(table_.plugin, config, request, nullptr);
  }
  zvxStatusCode Init(zvxVideoConfig* config) { return table_.codec->Init(table_.plugin, config); }
  zvxStatusCode Reset(zvxVideoConfig* config) { return table_.codec->Reset(table_.plugin, config); }
  zvxStatusCode GetVideoParams(zvxVideoConfig* config) { return table_.codec->GetVideoParams(table_.plugin, config); }
  zvxStatusCode Close() { return table_.codec->Close(table_.plugin); }

  zvxStatusCode SubmitFrame(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                            zvxSyncHandle* task) {
    return table_.codec->SubmitFrame(table_.plugin, control, surface, bitstream, task);
  }

  // Waits for the task, frees it, and answers its status.
  zvxStatusCode ExecuteTask(zvxSyncHandle task) {
    const zvxStatusCode status = table_.ExecuteTask(table_.plugin, task, 0, 0);
    table_.FreeTaskResources(table_.plugin, task, status);
    return status;
  }

 private:
  zvxPluginTable table_{};
};

}  // namespace Host
