// zvxenc: the stand-in host as a command that encodes one file with the plug-in beside it.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace Host {

// A stream with dropped frames is whole and decodes; the frames that did not fit the buffer are missing from it.
enum ExitStatus { kExitSuccess = 0, kExitFailure = 1, kExitRefused = 2, kExitFramesDropped = 3 };

// The standard streams, in binary mode. One that is bad from the start stands for one that the process has not got.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& log;
  bool logIsTerminal;
};

// `words` are the arguments without the program's name. With `kExitRefused` no file has been touched.
ExitStatus RunCommand(const std::vector<std::string>& words, const Console& console);

}  // namespace Host
