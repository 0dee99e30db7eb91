// The process around the command: its arguments and its standard streams on either system.
#include <unistd.h>

#include <iostream>

#include "host/cli/command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#else
#include <csignal>
#endif

namespace {

int Run(const std::vector<std::string>& words) {
  // Only then do the streams report a read error as such, and not as the end of the input.
  std::ios::sync_with_stdio(false);
  return Host::RunCommand(words, {std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) != 0});
}

}  // namespace

#ifdef _WIN32

int wmain(int count, wchar_t** wideWords) try {
  _setmode(STDIN_FILENO, _O_BINARY);
  _setmode(STDOUT_FILENO, _O_BINARY);
  // A path's narrow form is UTF-8, whatever the code page.
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(std::filesystem::path(wideWords[i]).string());
  return Run(words);
} catch (const std::filesystem::filesystem_error&) {
  std::cerr << "zvxenc: an argument is not valid Unicode\n";
  return Host::kExitRefused;
}

#else

int main(int count, char** words) {
  // A closed pipe and a file at its size limit then fail the write, instead of ending the process without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return Run({words + 1, words + count});
}

#endif
