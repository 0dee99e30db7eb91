// The writer behind the trace calls: it turns the calls that pass the filter into events of the system's provider.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "shared/os/trace.h"

// Every operation answers 0 for success and 1 for failure. Calls of `init` must not overlap.
struct TraceWriter {
  uint32_t mask;  // the writer's bit in the output mask
  uint32_t (*init)(bool ignoreSettings, uint32_t outputMask);
  uint32_t (*noOp)();
  uint32_t (*traceValue)(const TraceCallSite& site, const char* label, const char* format, ...);
  uint32_t (*traceValueV)(const TraceCallSite& site, const char* label, const char* format, va_list values);
  uint32_t (*beginTask)(const TraceCallSite& site, const char* name, TraceScopeRecord* record, const uint32_t* taskId);
  uint32_t (*endTask)(const TraceCallSite& site, TraceScopeRecord* record);
  uint32_t (*close)();
};

extern const TraceWriter kEtwWriter;
