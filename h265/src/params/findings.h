// What a check of the host's settings has found so far. The check goes on after a finding, so that the host sees every
// field that was refused (zeroed) or corrected at once.
#pragma once

#include <type_traits>

#include "zvx/status.h"

namespace H265Enc {

class Findings {
 public:
  template <typename... Fields>
  void Refuse(Fields&... fields) {
    ((fields = 0), ...);
    refused_ = true;
  }

  template <typename Field>
  void Correct(Field& field, std::type_identity_t<Field> value) {
    corrected_ |= field != value;
    field = value;
  }

  // A change that no field shows by itself: a value moved by the steps of a multiplier that another value chose.
  void NoteCorrection() { corrected_ = true; }

  zvxStatusCode Status() const {
    if (refused_) return ZVX_E_UNSUPPORTED;
    return corrected_ ? ZVX_W_CONFIG_CORRECTED : ZVX_OK;
  }

 private:
  bool refused_ = false;
  bool corrected_ = false;
};

}  // namespace H265Enc
