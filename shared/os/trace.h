// Run-time tracing: tasks (a begin and an end event) and named values, from any thread. It is off unless configured
// (docs/tracing.md), and while it is off the macros at the end of this file cost one test of one word.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr uint32_t kTraceLevelApi = 1;     // entry points
inline constexpr uint32_t kTraceLevelDetail = 2;  // thread names, scheduler events, workers
inline constexpr uint32_t kTraceLevelWait = 16;   // waits in the scheduler

// What is fixed about a trace call.
struct TraceCallSite {
  const char* function;
  uint32_t line;
  uint32_t level;
  const char16_t* category = nullptr;
};

// What a task's end event repeats from its begin event.
struct TraceScopeRecord {
  const char* eventName = nullptr;
  uint16_t line = 0;
};

// Written by TraceInit alone; it is here so that the test for it can be inlined.
inline std::atomic<uint32_t> traceOutputMask = 0;

inline bool TraceIsOn() { return traceOutputMask.load(std::memory_order_relaxed) != 0; }

// Reads the settings and starts the writer if they ask for it. Returns 0 when the writer runs, else 1.
uint32_t TraceInit();

// Advances the process-wide id counter and returns its new value, 1 the first time. It counts with tracing off too.
uint32_t TraceNextTaskId();

// The next three return 0 when the event was written or filtered out, and 1 when the writer did not take it.

// `format` is null (no value), "%d" or "%x" (32-bit integer), "%f" or "%g" (double), "%p", "%s", "%p[%d]" (a block:
// pointer and 32-bit byte count), or any other printf format. A label that begins with "^ModuleHandle^" takes a module
// handle and writes the module's file name.
uint32_t TraceValue(const TraceCallSite& site, const char* label, const char* format, ...);

// `name` outlives the task; null names it after the function. `taskId` may be null.
uint32_t TraceBeginTask(const TraceCallSite& site, const char* name, TraceScopeRecord* record, const uint32_t* taskId);
uint32_t TraceEndTask(const TraceCallSite& site, TraceScopeRecord* record);

// A task that lasts until End or the end of the block. `site` outlives it.
class TraceTaskScope {
 public:
  TraceTaskScope(const TraceCallSite& site, const char* name, bool newId = false)
      : id_(newId ? TraceNextTaskId() : 0), site_(site) {
    if (TraceIsOn()) [[unlikely]] {
      began_ = TraceBeginTask(site, name, &record_, newId ? &id_ : nullptr) == 0;
    }
  }
  TraceTaskScope(const TraceTaskScope&) = delete;
  TraceTaskScope& operator=(const TraceTaskScope&) = delete;
  ~TraceTaskScope() { End(); }

  void End() {
    if (began_) [[unlikely]] {
      TraceEndTask(site_, &record_);
    }
    began_ = false;
  }

  // 0 unless the scope took a new id.
  uint32_t Id() const { return id_; }

 private:
  bool began_ = false;
  uint32_t id_;
  const TraceCallSite& site_;
  TraceScopeRecord record_;
};

#define ZVX_TRACE_JOIN_TOKENS(a, b) a##b
#define ZVX_TRACE_JOIN(a, b) ZVX_TRACE_JOIN_TOKENS(a, b)

// Declares the TraceTaskScope `variable`; after the level come the task's name and, optionally, the new-id flag.
#define ZVX_TRACE_NAMED_SCOPE(variable, level, ...)                                         \
  static constexpr TraceCallSite ZVX_TRACE_JOIN(variable, Site){__func__, __LINE__, level}; \
  TraceTaskScope variable(ZVX_TRACE_JOIN(variable, Site), __VA_ARGS__)

// Traces the rest of the block as a task.
#define ZVX_TRACE_SCOPE(level, name) ZVX_TRACE_NAMED_SCOPE(ZVX_TRACE_JOIN(traceScope, __LINE__), level, name)

// Traces a task that ends at once.
#define ZVX_TRACE_INSTANT(level, name) \
  do {                                 \
    ZVX_TRACE_SCOPE(level, name);      \
  } while (false)

// After the level come TraceValue's label, format and values. They are evaluated only while tracing is on.
#define ZVX_TRACE_VALUE(level, ...)                                      \
  do {                                                                   \
    if (TraceIsOn()) [[unlikely]]                                        \
      TraceValue(TraceCallSite{__func__, __LINE__, level}, __VA_ARGS__); \
  } while (false)

// Traces the bytes of `*pointer`, unless the pointer is null.
#define ZVX_TRACE_RECORD(level, label, pointer)                                                            \
  do {                                                                                                     \
    if (const auto* traced = (pointer))                                                                    \
      ZVX_TRACE_VALUE(level, label, "%p[%d]", static_cast<const void*>(traced), int32_t{sizeof(*traced)}); \
  } while (false)
