// How the judges of a stream say what is wrong with it.
#pragma once

#include <sstream>
#include <stdexcept>

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The parts of the message are anything that a stream prints.
[[noreturn]] void ThrowFault(const auto&... message) {
  std::ostringstream text;
  (text << ... << message);
  throw Fault(text.str());
}

void Require(bool condition, const auto&... message) {
  if (!condition) ThrowFault(message...);
}
