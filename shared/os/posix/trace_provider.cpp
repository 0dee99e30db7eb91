// The trace provider on POSIX: every event is one line of text, appended to the file that the setting names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <new>

#include "shared/os/clock.h"
#include "shared/os/native_trace.h"
#include "shared/os/posix/utf8.h"

namespace Kelp::Native {
namespace {

// The handle is the descriptor plus one, which leaves 0 for "none".
int FileOf(uint64_t provider) { return static_cast<int>(provider - 1); }

std::string FormatLine(const TraceEvent& event, const char* label, std::span<const char> payload) {
  char head[128];
  std::snprintf(head, sizeof(head), "%" PRIu32 "\t%d\t%u\t%u\t%u\t%u\t%" PRIx64 "\t", Milliseconds(), gettid(),
                event.task, event.id, event.level, static_cast<unsigned>(event.opcode), event.keyword);
  std::string line = std::string(head) + label + '\t';
  if (event.opcode == TraceOpcode::kText) return line + payload.data() + '\n';
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (const unsigned char byte : payload) line += {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
  return line + '\n';
}

}  // namespace

uint64_t RegisterProvider(const std::u16string& setting) {
  const auto path = ToUtf8(setting);
  return path ? open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR) + 1 : 0;
}

void UnregisterProvider(uint64_t provider) { close(FileOf(provider)); }

bool IsEventEnabled(uint64_t, const TraceEvent&) { return true; }

bool WriteEvent(uint64_t provider, const TraceEvent& event, const char* label, std::span<const char> payload) try {
  // One appending write for the whole line keeps the threads' lines apart.
  const std::string line = FormatLine(event, label, payload);
  return write(FileOf(provider), line.data(), line.size()) == std::ssize(line);
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace Kelp::Native
