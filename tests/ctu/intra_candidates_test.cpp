#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "h265/src/ctu/intra/intra_mode_ranking.h"
#include "h265/src/ctu/rd_cost.h"

namespace H265Enc {
namespace {

// The selection the ranking promises: each place in turn takes the first of the cheapest entries behind it, by
// exchange, so ties fall as the exchanges leave them.
std::vector<IntraCandidate> SelectByExchanges(std::vector<IntraCandidate> entries, int keep) {
  const int count = std::min<int>(keep, static_cast<int>(entries.size()));
  for (int place = 0; place < count; ++place) {
    int cheapest = place;
    for (int i = place + 1; i < static_cast<int>(entries.size()); ++i) {
      if (entries[i].cost < entries[cheapest].cost) cheapest = i;
    }
    std::swap(entries[place], entries[cheapest]);
  }
  entries.resize(count);
  return entries;
}

// Few distinct costs, so that most lists have ties, some of them between entries that were never measured.
TEST(IntraCandidateList, KeepBestSelectsAsExchangesDo) {
  std::mt19937 random(7);
  const double costs[] = {0.0, 1.0, 2.5, 1e9, kNoCandidate};
  for (int trial = 0; trial < 4000; ++trial) {
    IntraCandidateList list;
    list.count = std::uniform_int_distribution(1, kIntraModeCount)(random);
    std::vector<IntraCandidate> entries;
    for (int i = 0; i < list.count; ++i) {
      const double cost = costs[std::uniform_int_distribution(0, 4)(random)];
      list.entries[i] = {cost, i, i};
      entries.push_back(list.entries[i]);
    }
    const int keep = std::uniform_int_distribution(1, kIntraModeCount)(random);
    const std::vector<IntraCandidate> expected = SelectByExchanges(entries, keep);

    list.KeepBest(keep);
    ASSERT_EQ(list.count, static_cast<int>(expected.size()));
    for (int i = 0; i < list.count; ++i) {
      ASSERT_EQ(list.entries[i].mode, expected[i].mode) << "trial " << trial << ", place " << i;
      ASSERT_EQ(list.entries[i].cost, expected[i].cost);
    }
  }
}

}  // namespace
}  // namespace H265Enc
