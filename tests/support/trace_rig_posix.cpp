/*
 * Keeps the trace settings as name=value lines in a scratch file that ZVX_TRACE_SETTINGS points to
 * while the object lives.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/trace_rig.h"

TraceRig::TraceRig() { setenv("ZVX_TRACE_SETTINGS", (folder_ / "settings").c_str(), 1); }

TraceRig::~TraceRig() { unsetenv("ZVX_TRACE_SETTINGS"); }

void TraceRig::SetNumber(const std::string& name, uint32_t value) { SetText(name, std::to_string(value)); }

// The first line with a name counts, so the new one goes in front.
void TraceRig::SetText(const std::string& name, const std::string& value) {
  std::ostringstream earlier;
  // Has to be read before the next line, which truncates the file. On the first call there is no
  // file, and the text stays empty.
  earlier << std::ifstream(folder_ / "settings").rdbuf();
  std::ofstream(folder_ / "settings") << name << '=' << value << '\n' << earlier.str();
}

void TraceRig::SetList(const std::string& name, const std::vector<std::string>& values) {
  std::string list;
  // The last item gets its comma too: a and b give "a,b,".
  for (const std::string& value : values) list += value + ',';
  SetText(name, list);
}
