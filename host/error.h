// How the stand-in host reports that one of its objects could not be made. Operations answer statuses instead.
#pragma once

#include <stdexcept>
#include <string>

#include "zvx/status.h"

namespace Host {

class Error : public std::runtime_error {
 public:
  Error(const std::string& action, zvxStatusCode status)
      : std::runtime_error("cannot " + action + (status == ZVX_E_OUT_OF_MEMORY ? ": not enough memory" : "") +
                           " (status " + std::to_string(status) + ")"),
        status_(status) {}

  zvxStatusCode Status() const { return status_; }

 private:
  zvxStatusCode status_;
};

inline void ThrowOnFailure(zvxStatusCode status, const char* action) {
  if (status < ZVX_OK) throw Error(action, status);
}

}  // namespace Host
