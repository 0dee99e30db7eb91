#include "shared/os/trace_writer.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "shared/os/library.h"
#include "shared/os/native_trace.h"

namespace {

using namespace Kelp::Native;

constexpr uint32_t kEtwWriterBit = 4;
constexpr uint32_t kDone = 0;
constexpr uint32_t kNotDone = 1;
constexpr size_t kSettingCapacity = 260;
constexpr size_t kTextCapacity = 1024;

std::atomic<uint64_t> provider = 0;

TraceEvent EventAt(const TraceCallSite& site, TraceOpcode opcode, uint64_t keyword = 0) {
  return {0, static_cast<uint8_t>(site.level), opcode, static_cast<uint16_t>(site.line), keyword};
}

uint32_t Write(const TraceEvent& event, const char* label, std::span<const char> payload = {}) {
  const uint64_t handle = provider;
  return handle && WriteEvent(handle, event, label, payload) ? kDone : kNotDone;
}

uint32_t WriteText(const TraceCallSite& site, const char* label, const char* text) {
  if (!text) text = "";
  return Write(EventAt(site, TraceOpcode::kText), label, {text, std::strlen(text) + 1});
}

uint32_t WriteModuleName(const TraceCallSite& site, const char* label, const void* module) try {
  const std::u8string name = Kelp::ModuleFileOf(module).u8string().substr(0, kTextCapacity - 1);
  return WriteText(site, label, reinterpret_cast<const char*>(name.c_str()));
} catch (const std::exception&) {
  return kNotDone;
}

uint32_t WriteBlock(const TraceCallSite& site, const char* label, va_list values) {
  const auto* bytes = static_cast<const char*>(va_arg(values, const void*));
  const int32_t count = va_arg(values, int32_t);
  return Write(EventAt(site, TraceOpcode::kBlock), label, {bytes, bytes && count > 0 ? static_cast<size_t>(count) : 0});
}

uint32_t WriteFormatted(const TraceCallSite& site, const char* label, std::string_view format, va_list values) {
  if (format == "%d" || format == "%x") {
    return Write(EventAt(site, TraceOpcode::kInteger, int64_t{va_arg(values, int32_t)}), label);
  }
  if (format == "%f" || format == "%g") {
    return Write(EventAt(site, TraceOpcode::kDouble, std::bit_cast<uint64_t>(va_arg(values, double))), label);
  }
  if (format == "%p") {
    return Write(EventAt(site, TraceOpcode::kPointer, int64_t{reinterpret_cast<intptr_t>(va_arg(values, void*))}),
                 label);
  }
  if (format == "%s") return WriteText(site, label, va_arg(values, const char*));
  if (format == "%p[%d]") return WriteBlock(site, label, values);
  char text[kTextCapacity] = "";
  std::vsnprintf(text, sizeof(text), format.data(), values);
  return WriteText(site, label, text);
}

// Leaves `values` unread.
const void* ModuleArgument(std::string_view label, va_list values) {
  if (!label.starts_with("^ModuleHandle^")) return nullptr;
  va_list copy;
  va_copy(copy, values);
  const void* module = va_arg(copy, const void*);
  va_end(copy);
  return module;
}

std::u16string ReadEtwSetting() {
  const std::u16string setting = ReadTextSetting(SettingsKey::kUser, u"ETW", kSettingCapacity);
  return setting.empty() ? ReadTextSetting(SettingsKey::kMachine, u"ETW", kSettingCapacity) : setting;
}

uint32_t EtwWriterInit(bool ignoreSettings, uint32_t outputMask) try {
  if (provider) return kDone;
  if (!(outputMask & kEtwWriterBit)) return kNotDone;
  const std::u16string setting = ignoreSettings ? u"" : ReadEtwSetting();
  if (ignoreSettings || !setting.empty()) provider = RegisterProvider(setting);
  return provider ? kDone : kNotDone;
} catch (const std::bad_alloc&) {
  return kNotDone;
}

uint32_t EtwWriterNoOp() { return kNotDone; }

uint32_t EtwWriterTraceValueV(const TraceCallSite& site, const char* label, const char* format, va_list values) {
  const TraceEvent bare = EventAt(site, TraceOpcode::kLabel);
  const uint64_t handle = provider;
  if (!label || !handle || !IsEventEnabled(handle, bare)) return kNotDone;
  if (!format) return Write(bare, label);
  if (const void* module = ModuleArgument(label, values)) return WriteModuleName(site, label, module);
  return WriteFormatted(site, label, format, values);
}

uint32_t EtwWriterTraceValue(const TraceCallSite& site, const char* label, const char* format, ...) {
  va_list values;
  va_start(values, format);
  const uint32_t result = EtwWriterTraceValueV(site, label, format, values);
  va_end(values);
  return result;
}

uint32_t EtwWriterWriteTaskEvent(const TraceCallSite& site, const TraceScopeRecord& record, TraceOpcode opcode,
                                 const uint32_t* taskId) {
  if (!record.eventName) return kNotDone;
  TraceEvent event = EventAt(site, opcode, taskId ? *taskId : 0);
  event.id = taskId ? 1 : 0;
  event.task = record.line;
  return Write(event, record.eventName);
}

uint32_t EtwWriterBeginTask(const TraceCallSite& site, const char* name, TraceScopeRecord* record,
                            const uint32_t* taskId) {
  if (!record) return kNotDone;
  *record = {name ? name : site.function, static_cast<uint16_t>(site.line)};
  return EtwWriterWriteTaskEvent(site, *record, TraceOpcode::kBegin, taskId);
}

uint32_t EtwWriterEndTask(const TraceCallSite& site, TraceScopeRecord* record) {
  return record ? EtwWriterWriteTaskEvent(site, *record, TraceOpcode::kEnd, nullptr) : kNotDone;
}

uint32_t EtwWriterClose() {
  if (const uint64_t handle = provider.exchange(0)) UnregisterProvider(handle);
  return kDone;
}

// Runs when the process ends or the library is unloaded.
struct TraceUnregisterAtExit {
  ~TraceUnregisterAtExit() { EtwWriterClose(); }
} unregisterAtExit;

}  // namespace

const TraceWriter kEtwWriter = {kEtwWriterBit,        EtwWriterInit,      EtwWriterNoOp,    EtwWriterTraceValue,
                                EtwWriterTraceValueV, EtwWriterBeginTask, EtwWriterEndTask, EtwWriterClose};
