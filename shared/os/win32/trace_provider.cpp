// The trace provider on Windows: Event Tracing for Windows.
#include <windows.h>
// Needs <windows.h> first.
#include <evntprov.h>

#include <cstring>

#include "shared/os/native_trace.h"

namespace Kelp::Native {
namespace {

constexpr GUID kProviderId = {0x7b3f52c4, 0x9e16, 0x4a8d, {0xb0, 0x5b, 0x61, 0xd2, 0x8c, 0x47, 0xf3, 0x19}};

EVENT_DESCRIPTOR Describe(const TraceEvent& event) {
  EVENT_DESCRIPTOR descriptor = {};
  descriptor.Id = event.id;
  descriptor.Level = event.level;
  descriptor.Opcode = static_cast<UCHAR>(event.opcode);
  descriptor.Task = event.task;
  descriptor.Keyword = event.keyword;
  return descriptor;
}

}  // namespace

uint64_t RegisterProvider(const std::u16string&) {
  REGHANDLE provider = 0;
  return EventRegister(&kProviderId, nullptr, nullptr, &provider) == ERROR_SUCCESS ? provider : 0;
}

void UnregisterProvider(uint64_t provider) { EventUnregister(provider); }

bool IsEventEnabled(uint64_t provider, const TraceEvent& event) {
  const EVENT_DESCRIPTOR descriptor = Describe(event);
  return EventEnabled(provider, &descriptor);
}

bool WriteEvent(uint64_t provider, const TraceEvent& event, const char* label, std::span<const char> payload) {
  const EVENT_DESCRIPTOR descriptor = Describe(event);
  EVENT_DATA_DESCRIPTOR items[2];
  EventDataDescCreate(&items[0], label, static_cast<ULONG>(std::strlen(label) + 1));
  EventDataDescCreate(&items[1], payload.data(), static_cast<ULONG>(payload.size()));
  const bool hasPayload = event.opcode == TraceOpcode::kText || event.opcode == TraceOpcode::kBlock;
  return EventWrite(provider, &descriptor, hasPayload ? 2 : 1, items) == ERROR_SUCCESS;
}

}  // namespace Kelp::Native
