#include "shared/os/trace.h"

#include <cstdarg>
#include <memory>
#include <new>
#include <string>

#include "shared/os/mutex.h"
#include "shared/os/native_trace.h"
#include "shared/os/trace_writer.h"

namespace {

using Kelp::Native::ReadListSetting;
using Kelp::Native::ReadNumberSetting;
using Kelp::Native::SettingsKey;

constexpr uint32_t kHighestLevel = 255;
constexpr uint32_t kAllOutputs = 0xFF;
constexpr size_t kCategoryListCapacity = 1024;
constexpr size_t kLongestCategoryName = 259;

struct TraceCategory {
  std::u16string name;
  uint32_t level;
  std::unique_ptr<const TraceCategory> next;
};

// A list that only grows, at its head, and whose records never change: readers need no lock.
class CategoryList {
 public:
  ~CategoryList() { delete head_.exchange(nullptr); }

  const TraceCategory* Head() const { return head_; }

  // One thread at a time.
  void Add(const std::u16string& name, uint32_t level) {
    auto* category = new TraceCategory{name, level, nullptr};
    category->next.reset(head_);
    head_ = category;
  }

 private:
  std::atomic<const TraceCategory*> head_ = nullptr;
};

constinit CategoryList categories;
std::atomic<uint32_t> globalLevel = kHighestLevel;
std::atomic<uint32_t> activeWriterMask = 0;
std::atomic<uint32_t> idCounter = 0;

const TraceCategory* TraceFindCategory(const char16_t* name) {
  const TraceCategory* category = name ? categories.Head() : nullptr;
  while (category && category->name != name) category = category->next.get();
  return category;
}

void ReadCategories() {
  for (const std::u16string& name : ReadListSetting(SettingsKey::kUser, u"Categories", kCategoryListCapacity)) {
    if (name.size() > kLongestCategoryName || TraceFindCategory(name.c_str())) continue;
    categories.Add(name, ReadNumberSetting(SettingsKey::kUserCategories, name).value_or(globalLevel));
  }
}

// Returns the output mask without publishing it, so that a running writer never loses its bit in between.
uint32_t TraceReadConfiguration() {
  uint32_t outputMask = traceOutputMask;
  try {
    outputMask = ReadNumberSetting(SettingsKey::kUser, u"Output").value_or(outputMask);
    globalLevel = ReadNumberSetting(SettingsKey::kUser, u"Level").value_or(globalLevel);
    ReadCategories();
  } catch (const std::bad_alloc&) {
    // Tracing never fails its caller: what has been read so far stands.
  }
  return outputMask;
}

bool WriterIsSelected() { return (activeWriterMask & traceOutputMask) != 0; }

bool PassesFilter(const TraceCallSite& site) {
  if (!WriterIsSelected()) return false;
  if (const TraceCategory* category = TraceFindCategory(site.category)) return site.level <= category->level;
  return !categories.Head() && site.level <= globalLevel;
}

}  // namespace

uint32_t TraceInit() {
  static ZvxMutex setUpMutex;
  const ZvxAutoMutex lock(setUpMutex);
  uint32_t outputMask = TraceReadConfiguration();
  const uint32_t result = kEtwWriter.init(false, kAllOutputs);
  if (result == 0) {
    activeWriterMask = kEtwWriter.mask;
    outputMask |= kAllOutputs;
  }
  traceOutputMask = outputMask;
  return result;
}

uint32_t TraceNextTaskId() { return ++idCounter; }

uint32_t TraceValue(const TraceCallSite& site, const char* label, const char* format, ...) {
  if (!PassesFilter(site)) return 0;
  va_list values;
  va_start(values, format);
  const uint32_t result = kEtwWriter.traceValueV(site, label, format, values);
  va_end(values);
  return result;
}

uint32_t TraceBeginTask(const TraceCallSite& site, const char* name, TraceScopeRecord* record, const uint32_t* taskId) {
  return PassesFilter(site) ? kEtwWriter.beginTask(site, name, record, taskId) : 0;
}

uint32_t TraceEndTask(const TraceCallSite& site, TraceScopeRecord* record) {
  const bool unfiltered = !categories.Head() && globalLevel >= kHighestLevel;
  return unfiltered && WriterIsSelected() ? kEtwWriter.endTask(site, record) : 0;
}
