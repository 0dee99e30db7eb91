// The process around the command: its arguments and its standard streams on either system.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "host/cli/command.h"

#ifdef _WIN32
#include <io.h>

#include <filesystem>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

#ifndef _WIN32
// A standard stream that the process was started without lends its number to the null device, so that no file that
// the command opens takes it, and is marked bad, which the command takes for closed.
void MarkIfClosed(int number, std::ios& stream) {
  if (fcntl(number, F_GETFD) != -1 || errno != EBADF) return;
  open("/dev/null", O_RDWR);  // the lowest free number
  stream.setstate(std::ios::badbit);
}
#endif

int Run(const std::vector<std::string>& words) {
  // Only then do the streams report a read error as such, and not as the end of the input. It clears their states,
  // which therefore are marked afterwards.
  std::ios::sync_with_stdio(false);
#ifndef _WIN32
  MarkIfClosed(STDIN_FILENO, std::cin);
  MarkIfClosed(STDOUT_FILENO, std::cout);
  MarkIfClosed(STDERR_FILENO, std::cerr);
#endif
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
