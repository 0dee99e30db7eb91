// What zvxenc throws when it will not start: bad arguments, unsupported input, or settings that the plug-in refuses.
// No file has been written by then.
#pragma once

#include <stdexcept>

namespace Host {

class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Host
