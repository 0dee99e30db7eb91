// Reference picture sets and lists: chosen cases, and every GOP structure against a model of the decoder's buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "tests/picture/gop_run.h"

namespace H265Enc {
namespace {

using Pocs = std::vector<int>;

TEST(References, Lists) {
  constexpr int kOwn = H265Slice::kOwnRps;
  const GopSettings pyramid{.distance = 8, .references = 4, .pyramid = true};
  const struct {
    GopSettings gop;
    int displayIndex;
    int spsSet;
    Pocs list0, list1;
  } cases[] = {
      {{.references = 3}, 1, kOwn, {0}, {}},
      {{.references = 2}, 3, 3, {2, 0}, {}},
      {{.references = 2}, 1, kOwn, {0}, {}},
      {{.references = 3}, 6, 2, {5, 4, 0}, {}},
      // Of 4, 3 and 0 the set keeps the frames that start a cycle, and the nearest other one.
      {{.references = 3}, 5, kOwn, {4, 3, 0}, {}},
      {{.references = 2, .pFramesAsB = true}, 5, 1, {4, 0}, {4, 0}},
      {{.distance = 3}, 4, 1, {3}, {6}},
      {{.distance = 3}, 6, 0, {3, 0}, {}},
      {pyramid, 16, 0, {8, 6, 4, 0}, {}},
      {pyramid, 12, 4, {8, 6}, {16, 8}},
      {pyramid, 9, 1, {8, 10}, {10, 12}},
      {{.size = 4, .distance = 4, .flags = 2}, 3, kOwn, {0}, {0}},  // a leading picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gop << ", frame " << c.displayIndex);
    const GopRun run(c.gop, 17);
    const CodedPicture& picture = run.At(c.displayIndex);
    EXPECT_EQ(picture.slice.spsRpsIndex, c.spsSet);
    EXPECT_EQ(picture.listPocs[0], c.list0);
    EXPECT_EQ(picture.listPocs[1], c.list1);
  }
}

// The decoder's side: H.265 8.3.1, 8.3.2, 8.3.4 and the bumping process of C.5.2.
class DecoderModel {
 public:
  explicit DecoderModel(const H265SPS& sps) : sps_(sps), maxLsb_(1 << sps.log2_max_pic_order_cnt_lsb) {}

  void Decode(const CodedPicture& picture) {
    const int poc = DerivePoc(picture.slice);
    ASSERT_EQ(poc, picture.frame.poc);
    ASSERT_TRUE(picture.slice.idr || started_);
    started_ = true;
    if (picture.slice.idr) {
      Flush();
      trailingSeen_ = false;
    }
    ASSERT_FALSE(poc < 0 && trailingSeen_) << "a leading picture follows a trailing one";
    trailingSeen_ |= poc > 0;

    ApplyRps(picture, poc);
    const auto capacity = static_cast<size_t>(sps_.ordering.max_dec_pic_buffering_minus1) + 1;
    while (dpb_.size() >= capacity) ASSERT_TRUE(Bump()) << "the DPB overflows";
    dpb_[poc] = {picture.frame.DisplayIndex()};
    while (WaitingCount() > sps_.ordering.max_num_reorder_pics) Bump();
  }

  void Flush() {
    while (Bump()) continue;
    dpb_.clear();
  }

  std::vector<int64_t> output;

 private:
  struct Stored {
    int64_t displayIndex;
    bool waiting = true;
    bool reference = true;
  };

  int DerivePoc(const H265Slice& slice) {
    if (slice.idr) return previousPoc_ = 0;
    EXPECT_TRUE(slice.pocLsb >= 0 && slice.pocLsb < maxLsb_);
    const int previousLsb = previousPoc_ & (maxLsb_ - 1);
    int poc = previousPoc_ - previousLsb + slice.pocLsb;
    if (previousLsb - slice.pocLsb >= maxLsb_ / 2) poc += maxLsb_;
    if (slice.pocLsb - previousLsb > maxLsb_ / 2) poc -= maxLsb_;
    if (poc >= 0) previousPoc_ = poc;
    return poc;
  }

  void ApplyRps(const CodedPicture& picture, int poc) {
    const H265Slice& slice = picture.slice;
    const bool own = slice.idr || slice.spsRpsIndex == H265Slice::kOwnRps;
    const H265ShortTermRps& rps = own ? slice.rps : sps_.short_term_ref_pic_sets.at(slice.spsRpsIndex);
    EXPECT_LE(rps.Size(), sps_.ordering.max_dec_pic_buffering_minus1);

    Pocs named, before, after;
    for (int i = 0; i < rps.Size(); ++i) {
      const int reference = poc + rps.PocOffset(i);
      ASSERT_TRUE(dpb_.contains(reference) && dpb_[reference].reference) << "POC " << reference << " is missing";
      EXPECT_LT(std::abs(reference - poc), maxLsb_ / 2);
      EXPECT_FALSE(poc > 0 && reference < 0) << "a trailing picture names a leading one";
      named.push_back(reference);
      if (rps.used_by_curr_pic_flag[i]) (reference < poc ? before : after).push_back(reference);
    }
    for (auto& [storedPoc, stored] : dpb_) stored.reference = std::ranges::count(named, storedPoc) != 0;
    RemoveUnused();
    CheckList(picture, 0, before, after, slice.type != SliceType::kI);
    CheckList(picture, 1, after, before, slice.type == SliceType::kB);
  }

  static void CheckList(const CodedPicture& picture, int list, Pocs initial, const Pocs& rest, bool exists) {
    const Pocs& built = picture.listPocs[list];
    ASSERT_EQ(!built.empty(), exists);
    initial.insert(initial.end(), rest.begin(), rest.end());
    ASSERT_LE(built.size(), initial.size());
    for (size_t i = 0; i < built.size(); ++i) {
      EXPECT_EQ(built[i], initial[i]);
      EXPECT_EQ(picture.lists.list[list].pocDelta[i], picture.frame.poc - built[i]);
      if (built[i] > picture.frame.poc) {
        EXPECT_FALSE(picture.lists.noBackwardRefs);
      }
      if (list == 0) continue;
      const Pocs& list0 = picture.listPocs[0];
      const auto same = std::ranges::find(list0, built[i]);
      EXPECT_EQ(picture.lists.list1ToList0[i], same == list0.end() ? -1 : same - list0.begin());
    }
  }

  int WaitingCount() const {
    return static_cast<int>(std::ranges::count_if(dpb_, [](const auto& entry) { return entry.second.waiting; }));
  }

  bool Bump() {
    const auto first = std::ranges::find_if(dpb_, [](const auto& entry) { return entry.second.waiting; });
    if (first == dpb_.end()) return false;
    output.push_back(first->second.displayIndex);
    first->second.waiting = false;
    RemoveUnused();
    return true;
  }

  void RemoveUnused() {
    std::erase_if(dpb_, [](const auto& entry) { return !entry.second.waiting && !entry.second.reference; });
  }

  const H265SPS& sps_;
  const int maxLsb_;
  std::map<int, Stored> dpb_;
  int previousPoc_ = 0;
  bool started_ = false;
  bool trailingSeen_ = false;
};

void ExpectConformance(const GopSettings& gop, int frames, const GopRun::Fails& fails) {
  SCOPED_TRACE(testing::Message() << gop << ", " << frames << " frames");
  const GopRun run(gop, frames, fails);
  DecoderModel decoder(run.sps);
  for (const CodedPicture& picture : run.coded) {
    ASSERT_NO_FATAL_FAILURE(decoder.Decode(picture)) << "frame " << picture.frame.DisplayIndex();
  }
  decoder.Flush();
  EXPECT_EQ(static_cast<int>(decoder.output.size()), frames - run.failures);
  EXPECT_TRUE(std::ranges::is_sorted(decoder.output));
}

GopSettings RandomGop(std::mt19937& random) {
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  GopSettings gop;
  gop.pyramid = below(2);
  gop.distance = gop.pyramid ? 4 << below(2) : below(3) ? 1 + below(8) : 1;
  gop.size = gop.pyramid ? gop.distance * (1 + below(5)) : gop.distance + below(below(2) ? 8 : 60);
  gop.references = 1 + below(4);
  gop.flags = below(4);
  gop.idrInterval = below(3);
  gop.pFramesAsB = below(2);
  gop.lookAhead = below(2);
  return gop;
}

TEST(References, EveryGopStructureConformsAndOutputsAllFramesInOrder) {
  std::mt19937 random(1);
  for (int i = 0; i < 2000 && !HasFailure(); ++i) {
    const GopSettings gop = RandomGop(random);
    ExpectConformance(gop, 1 + static_cast<int>(random() % 70), nullptr);
  }
}

TEST(References, TheStreamStillConformsWhenFramesFail) {
  std::mt19937 random(2);
  for (int i = 0; i < 3000 && !HasFailure(); ++i) {
    const GopSettings gop = RandomGop(random);
    const unsigned percent = std::array{3u, 30u, 90u}[i % 3];
    ExpectConformance(gop, 1 + static_cast<int>(random() % 120), [&](int) { return random() % 100 < percent; });
  }
}

}  // namespace
}  // namespace H265Enc
