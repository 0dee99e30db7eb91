// Rate-distortion costs: squared error plus lambda times bits.
//
// Many trials take a budget: the cost from which on their result no longer matters, because the alternative that they
// belong to has then lost. A trial may stop there. It returns some cost that reaches the budget, and leaves the
// samples and contexts that it works on in any state. Below its budget a result is exact, so budgets change no
// decision.
#pragma once

#include <limits>

namespace H265Enc {

inline constexpr double kNoCandidate = std::numeric_limits<double>::max();
inline constexpr double kUnlimited = kNoCandidate;

// The budget of the next term of a sum. The slack outweighs all rounding, so a term that reaches its budget takes the
// sum to the sum's.
constexpr double Remaining(double budget, double spent) {
  constexpr double kSlack = 1.0 / 64;
  return budget - spent + kSlack;
}

// A cost, and whether there are levels behind it.
struct RdResult {
  double cost = 0;
  bool coded = false;

  RdResult& operator+=(const RdResult& other) {
    cost += other.cost;
    coded |= other.coded;
    return *this;
  }
};

}  // namespace H265Enc
