// The plug-in as a host sees it: its descriptor, and its operations both as tables of C functions (from CreatePlugin)
// and as a C++ object (from zvxCreateEncoderPlugin).
//
// A host calls InitPlugin once; then Query, QueryIOSurf and Init; SubmitFrame and ExecuteTask for each frame; Close;
// and finally ClosePlugin, followed by Release for an object from zvxCreateEncoderPlugin.
#pragma once

#include "zvx/core_callbacks.h"
#include "zvx/encode.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"
#include "zvx/video_config.h"

struct zvxPluginId {
  uint8_t bytes[16];

  bool operator==(const zvxPluginId&) const = default;
};

inline constexpr zvxPluginId kHevcEncoderPluginId{
    {0x7c, 0x1e, 0x04, 0xd2, 0xa9, 0xb3, 0x45, 0x8f, 0x8e, 0x60, 0xd5, 0xf1, 0xb2, 0xc4, 0xa9, 0x7e}};

inline constexpr uint32_t kPluginKindEncoder = 2;

struct zvxPluginDescriptor {
  uint8_t reserved[26];
  uint16_t pluginVersion;
  zvxApiVersion apiVersion;
  zvxPluginId id;
  uint32_t kind;
  uint32_t codecId;
  uint32_t hostWords[2];  // read by the host alone
};
ZVX_ASSERT_SIZE(zvxPluginDescriptor, 64);
ZVX_ASSERT_OFFSET(zvxPluginDescriptor, pluginVersion, 26);
ZVX_ASSERT_OFFSET(zvxPluginDescriptor, id, 32);
ZVX_ASSERT_OFFSET(zvxPluginDescriptor, hostWords, 56);

struct zvxCodecPluginTable {
  zvxStatusCode (*Query)(void* plugin, zvxVideoConfig* in, zvxVideoConfig* out);
  zvxStatusCode (*QueryIOSurf)(void* plugin, zvxVideoConfig* config, zvxFrameRequest* in, zvxFrameRequest* out);
  zvxStatusCode (*Init)(void* plugin, zvxVideoConfig* config);
  zvxStatusCode (*Reset)(void* plugin, zvxVideoConfig* config);
  zvxStatusCode (*Close)(void* plugin);
  zvxStatusCode (*GetVideoParams)(void* plugin, zvxVideoConfig* config);
  zvxStatusCode (*SubmitFrame)(void* plugin, zvxEncodeControl* control, zvxSurface* surface,
                               zvxBitstreamBuffer* bitstream, zvxSyncHandle* task);
  void* reserved[17];
};
ZVX_ASSERT_SIZE(zvxCodecPluginTable, 96);
ZVX_ASSERT_OFFSET(zvxCodecPluginTable, SubmitFrame, 24);

struct zvxPluginTable {
  void* plugin;  // the first argument of every entry, here and in `codec`
  zvxStatusCode (*InitPlugin)(void* plugin, zvxCoreCallbackTable* core);
  zvxStatusCode (*ClosePlugin)(void* plugin);  // deletes the plug-in, whatever it answers
  zvxStatusCode (*GetDescriptor)(void* plugin, zvxPluginDescriptor* descriptor);
  void* reserved0;
  zvxStatusCode (*ExecuteTask)(void* plugin, zvxSyncHandle task, uint32_t, uint32_t);
  zvxStatusCode (*FreeTaskResources)(void* plugin, zvxSyncHandle task, zvxStatusCode status);
  zvxCodecPluginTable* codec;  // lives as long as the plug-in
  void* reserved1[8];
};
ZVX_ASSERT_SIZE(zvxPluginTable, 64);
ZVX_ASSERT_OFFSET(zvxPluginTable, ExecuteTask, 20);
ZVX_ASSERT_OFFSET(zvxPluginTable, codec, 28);

// The order of the virtual operations in these three interfaces is a contract with the host.
class ZVXPlugin {
 public:
  // Stands where the host's compiler puts the deleting destructor: destroys the object and, with bit 0, frees it.
  virtual void Destroy(uint32_t flags) = 0;
  virtual zvxStatusCode Init(zvxVideoConfig* config) = 0;
  virtual zvxStatusCode InitPlugin(zvxCoreCallbackTable* core) = 0;
  virtual zvxStatusCode ClosePlugin() = 0;
  virtual zvxStatusCode GetDescriptor(zvxPluginDescriptor* descriptor) = 0;
  // Waits until the task has finished, and answers its status.
  virtual zvxStatusCode ExecuteTask(zvxSyncHandle task, uint32_t, uint32_t) = 0;
  virtual zvxStatusCode FreeTaskResources(zvxSyncHandle task, zvxStatusCode status) = 0;
  // An encoder has input surfaces only, so `out` is not touched.
  virtual zvxStatusCode QueryIOSurf(zvxVideoConfig* config, zvxFrameRequest* in, zvxFrameRequest* out) = 0;
  virtual void Release() = 0;
  virtual zvxStatusCode Close() = 0;
  virtual zvxStatusCode SetAuxiliaryData(void* data, uint32_t size) = 0;

 protected:
  ~ZVXPlugin() = default;
};

class ZVXCodecPlugin : public ZVXPlugin {
 public:
  virtual zvxStatusCode Query(zvxVideoConfig* in, zvxVideoConfig* out) = 0;
  virtual zvxStatusCode Reset(zvxVideoConfig* config) = 0;
  virtual zvxStatusCode GetVideoParams(zvxVideoConfig* config) = 0;

 protected:
  ~ZVXCodecPlugin() = default;
};

class ZVXEncoderPlugin : public ZVXCodecPlugin {
 public:
  // A null surface drains the encoder. ZVX_E_NEED_MORE_INPUT means that there is no task to execute.
  virtual zvxStatusCode SubmitFrame(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                    zvxSyncHandle* task) = 0;
  virtual uint32_t GetPluginKind() = 0;

 protected:
  ~ZVXEncoderPlugin() = default;
};

// The types of the library's two exports, "CreatePlugin" and "zvxCreateEncoderPlugin". Where memory runs short, the
// first answers ZVX_E_OUT_OF_MEMORY and the second null.
using zvxCreatePluginFunction = zvxStatusCode(zvxPluginId id, zvxPluginTable* out);
using zvxCreateEncoderPluginFunction = ZVXPlugin*();
