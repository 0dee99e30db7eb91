// The library's two exports, and what it does when it is loaded.
#include <memory>
#include <new>
#include <type_traits>

#include "plugin/hevc_encoder_plugin.h"
#include "primitives/cpu.h"
#include "shared/os/export.h"

#ifdef _WIN32
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) opxInit();
  return TRUE;
}
#else
[[gnu::constructor]] static void OnLoad() { opxInit(); }
#endif

ZVX_EXPORT zvxStatusCode CreatePlugin(zvxPluginId id, zvxPluginTable* out) try {
  if (id != kHevcEncoderPluginId) return ZVX_E_NOT_FOUND;
  if (!out) return ZVX_E_NULL_POINTER;
  auto plugin = std::make_unique<ZVXHEVCEncoderPlugin>();
  *out = plugin->MakeTables();
  plugin.release();  // the table's ClosePlugin deletes it
  return ZVX_OK;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  return ZVX_E_FAILED;
}

// Null where memory runs out, for the object or for the room that it keeps for its answers.
ZVX_EXPORT ZVXPlugin* zvxCreateEncoderPlugin() try {
  auto plugin = std::make_unique<ZVXHEVCEncoderPlugin>();
  return plugin.release();  // the host's Release deletes it
} catch (...) {
  return nullptr;
}

static_assert(std::is_same_v<decltype(CreatePlugin), zvxCreatePluginFunction>);
static_assert(std::is_same_v<decltype(zvxCreateEncoderPlugin), zvxCreateEncoderPluginFunction>);
