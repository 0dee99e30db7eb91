// Reference picture sets and lists: chosen cases, and every GOP structure against a model of the decoder's buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/picture/gop_run.h"
#include "tests/support/picture_buffer_model.h"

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
      // A B frame of the pyramid takes half the references, rounded down.
      {{.distance = 8, .references = 3, .pyramid = true}, 12, 4, {8}, {16}},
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

void CheckList(const CodedPicture& picture, int list, Pocs initial, const Pocs& rest, bool exists) {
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

// The lists that a decoder builds from the set (H.265 8.3.4).
void CheckLists(const CodedPicture& picture, const std::vector<RpsEntry>& rps) {
  Pocs before, after;
  for (const RpsEntry& entry : rps) {
    if (entry.usedByCurrent) (entry.pocOffset < 0 ? before : after).push_back(picture.frame.poc + entry.pocOffset);
  }
  CheckList(picture, 0, before, after, picture.slice.type != SliceType::kI);
  CheckList(picture, 1, after, before, picture.slice.type == SliceType::kB);
}

std::vector<RpsEntry> SignalledRps(const H265SPS& sps, const H265Slice& slice) {
  const bool own = slice.idr || slice.spsRpsIndex == H265Slice::kOwnRps;
  const H265ShortTermRps& rps = own ? slice.rps : sps.short_term_ref_pic_sets.at(slice.spsRpsIndex);
  std::vector<RpsEntry> entries;
  for (int i = 0; i < rps.Size(); ++i) entries.push_back({rps.PocOffset(i), rps.used_by_curr_pic_flag[i]});
  return entries;
}

void ExpectConformance(const GopSettings& gop, int frames, const GopRun::Fails& fails) {
  SCOPED_TRACE(testing::Message() << gop << ", " << frames << " frames");
  const GopRun run(gop, frames, fails);
  EXPECT_EQ(std::ssize(run.coded), frames - run.failures);
  const H265OrderingInfo& ordering = run.sps.ordering;
  PictureBufferModel buffer(
      {run.sps.log2_max_pic_order_cnt_lsb, ordering.max_dec_pic_buffering_minus1 + 1, ordering.max_num_reorder_pics});
  for (const CodedPicture& picture : run.coded) {
    const PictureBufferModel::Picture header{picture.slice.idr, picture.slice.pocLsb,
                                             SignalledRps(run.sps, picture.slice)};
    ASSERT_NO_THROW(EXPECT_EQ(buffer.Decode(header, picture.frame.DisplayIndex()), picture.frame.poc));
    CheckLists(picture, header.rps);
  }
  EXPECT_NO_THROW(buffer.Flush());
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
