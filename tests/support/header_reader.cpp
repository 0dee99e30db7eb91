/*
 * Walks the NAL units of an access unit in order, keeps the latest parameter sets from one call to
 * the next, and reads each slice against those in force at that point. The fields have no markers,
 * so every reader must consume exactly the bits of the syntax, in its order; one field too many or
 * too few shifts all that follow. Flags that would bring in further syntax are therefore required
 * to be 0. Reading stops once the needed values are known.
 */
#include "tests/support/header_reader.h"

#include <algorithm>
#include <bit>

#include "tests/support/nal_reader.h"

namespace {

enum UnitType { kTrailR = 1, kRadlN = 6, kRadlR = 7, kIdrWRadl = 19, kVps = 32, kSps = 33, kPps = 34 };
enum SliceKind { kSliceB, kSliceP, kSliceI };

// One byte of id, sub-layer count and nesting flag, then 88 bits of profile and tier.
constexpr int kBitsFromSpsStartToLevel = 96;
constexpr int kMaxQp = 51;

// The fewest bits that hold every index below `count`: 3 for 5 entries, and none for a single one.
int IndexBits(size_t count) { return std::bit_width(count - 1); }

// Distances are coded as steps from the neighbouring entry, first backwards from the current
// picture, then from 0 again forwards. With two earlier and one later picture, the codes 0, 1 and
// 0 give the offsets -1, -3 and 1. The prediction flag is absent from the first set.
std::vector<RpsEntry> ReadRps(NalReader& in, bool firstSet) {
  if (!firstSet) in.RequireZero("inter_ref_pic_set_prediction_flag");
  const int earlier = in.Ue(), later = in.Ue();
  std::vector<RpsEntry> rps;
  for (int i = 0; i < earlier + later; ++i) {
    const int from = i == 0 || i == earlier ? 0 : rps.back().pocOffset;
    const int step = in.Ue() + 1;
    rps.push_back({i < earlier ? from - step : from + step, in.Flag()});
  }
  return rps;
}

// Answers log2 of the CTU size.
int ReadBlockSizes(NalReader& in, int width, int height) {
  const int minCu = 3 + in.Ue(), ctu = minCu + in.Ue();
  const int minTu = 2 + in.Ue(), maxTu = minTu + in.Ue();
  const int interDepth = in.Ue(), intraDepth = in.Ue();
  // All sizes are log2, so CTUs run from 16 to 64 samples and transforms go up to 32.
  Require(ctu >= 4 && ctu <= 6 && minTu < minCu && maxTu <= std::min(ctu, 5), "the block sizes are out of range");
  Require(std::max(interDepth, intraDepth) <= ctu - minTu, "the transform trees are too deep");
  // The OR has a low bit set if either size has, so one remainder tests both.
  Require((width | height) % (1 << minCu) == 0, "the smallest CU does not divide the picture");
  return ctu;
}

SequenceHeader ReadSps(NalReader& in) {
  SequenceHeader sps{};
  in.Skip(kBitsFromSpsStartToLevel);
  sps.levelIdc = in.Bits(8);
  in.SkipUe(2);  // the id and the chroma format
  const int width = sps.croppedWidth = in.Ue(), height = sps.croppedHeight = in.Ue();
  if (in.Flag()) {
    // The offsets come as left, right, top and bottom, in units of two luma samples: 1088 rows
    // with a bottom offset of 4 crop to 1080. The uncropped size stays in `width` and `height` for
    // counting CTUs.
    for (int* size : {&sps.croppedWidth, &sps.croppedWidth, &sps.croppedHeight, &sps.croppedHeight})
      *size -= 2 * in.Ue();
  }
  in.SkipUe(2);  // the bit depths
  sps.limits.pocLsbBits = 4 + in.Ue();
  in.Skip(1);  // sps_sub_layer_ordering_info_present_flag
  sps.limits.capacity = 1 + in.Ue();
  sps.limits.maxReordered = in.Ue();
  Require(sps.limits.maxReordered < sps.limits.capacity, "more pictures are reordered than stored");
  in.SkipUe();  // sps_max_latency_increase_plus1

  const int ctuSize = 1 << ReadBlockSizes(in, width, height);
  // Partial CTUs at the edges count: 1920x1088 with CTUs of 64 has 30 columns and 17 rows, so 510.
  sps.ctuColumns = (width + ctuSize - 1) / ctuSize;
  sps.ctuCount = sps.ctuColumns * ((height + ctuSize - 1) / ctuSize);
  in.RequireZero("scaling_list_enabled_flag");
  in.Skip(1);  // amp_enabled_flag
  sps.sao = in.Flag();
  in.RequireZero("pcm_enabled_flag");
  for (int sets = in.Ue(); sets > 0; --sets) sps.rpsSets.push_back(ReadRps(in, sps.rpsSets.empty()));
  in.RequireZero("long_term_ref_pics_present_flag");
  sps.temporalMvp = in.Flag();
  return sps;
}

PictureSetHeader ReadPps(NalReader& in) {
  in.SkipUe(2);  // the ids
  in.RequireZero("a PPS field that adds to the slice header", 5);
  in.Skip(1);  // sign_data_hiding_enabled_flag
  in.RequireZero("cabac_init_present_flag");
  in.SkipUe(2);  // the default list sizes
  const int initialQp = 26 + in.Se();
  Require(initialQp >= 0 && initialQp <= kMaxQp, "the PPS has QP ", initialQp);
  in.Skip(2);                  // constrained_intra_pred_flag, transform_skip_enabled_flag
  if (in.Flag()) in.SkipUe();  // diff_cu_qp_delta_depth
  in.SkipUe(2);                // the chroma QP offsets
  in.RequireZero("a PPS flag for slice QP offsets, weights, bypass or tiles", 5);
  // The flag read last is entropy_coding_sync_enabled_flag.
  return {initialQp, in.Flag()};
}

std::vector<RpsEntry> ReadSliceRps(NalReader& in, const SequenceHeader& sps) {
  // A set written in the slice itself is coded as the one after the SPS's sets, so it counts as
  // first only when there are none.
  if (!in.Flag()) return ReadRps(in, sps.rpsSets.empty());
  const size_t index = in.Bits(IndexBits(sps.rpsSets.size()));
  Require(index < sps.rpsSets.size(), "a slice names RPS ", index);
  return sps.rpsSets[index];
}

void SkipInterFields(NalReader& in, bool isB, bool temporalMvp) {
  // ReadPps drops the default list sizes, so the slice has to state its own.
  Require(in.Flag(), "num_ref_idx_active_override_flag is 0");
  const int lastIndex[] = {in.Ue(), isB ? in.Ue() : 0};
  in.Skip(isB);  // mvd_l1_zero_flag
  if (temporalMvp) {
    // Only a B slice has the flag that chooses the list; 1 means list 0, which a P slice uses
    // without asking.
    const int last = lastIndex[isB && !in.Flag()];
    // The index is in the stream only when the list has more than one entry, so the short circuit
    // also decides whether bits are consumed.
    Require(last == 0 || in.Ue() <= last, "the collocated picture is not in its list");
  }
  in.SkipUe();  // five_minus_max_num_merge_cand
}

SliceHeader ReadSlice(NalReader& in, int unitType, const SequenceHeader& sps, const PictureSetHeader& pps) {
  SliceHeader slice{};
  slice.leading = unitType == kRadlN || unitType == kRadlR;
  PictureBufferModel::Picture& picture = slice.picture;
  picture.idr = unitType == kIdrWRadl;
  Require(slice.leading || picture.idr || unitType == kTrailR, "NAL unit type ", unitType);

  const bool first = in.Flag();
  if (picture.idr) in.RequireZero("no_output_of_prior_pics_flag");
  in.SkipUe();  // the PPS id
  // The first slice carries no address, and its firstCtu stays 0.
  if (!first) slice.firstCtu = in.Bits(IndexBits(sps.ctuCount));
  const int kind = in.Ue();
  bool temporalMvp = false;
  if (!picture.idr) {
    picture.pocLsb = in.Bits(sps.limits.pocLsbBits);
    picture.rps = ReadSliceRps(in, sps);
    temporalMvp = sps.temporalMvp && in.Flag();
  }
  if (sps.sao) in.Skip(2);
  if (kind != kSliceI) {
    // An IDR picture has no RPS, so this also rejects inter slices in one.
    Require(std::ranges::any_of(picture.rps, &RpsEntry::usedByCurrent), "an inter slice has no reference");
    SkipInterFields(in, kind == kSliceB, temporalMvp);
  }
  const int qp = pps.initialQp + in.Se();
  Require(qp >= 0 && qp <= kMaxQp, "a slice has QP ", qp);
  return slice;
}

}  // namespace

std::vector<SliceHeader> HeaderReader::ReadAccessUnit(std::span<const uint8_t> bytes) {
  std::vector<SliceHeader> slices;
  for (const std::span<const uint8_t> unit : SplitNalUnits(bytes)) {
    NalReader in(unit);
    in.RequireZero("forbidden_zero_bit");
    const int type = in.Bits(6);
    // Six bits of layer id and three of temporal id plus 1: the value 1 means that both ids are 0.
    Require(in.Bits(9) == 1, "a NAL unit is not in the lowest layer");
    if (type == kVps) {
      hasVps_ = true;
    } else if (type == kSps) {
      sequence_ = ReadSps(in);
    } else if (type == kPps) {
      pictureSet_ = ReadPps(in);
    } else {
      // Any other unit type ends up here as well, and ReadSlice throws for those it does not know.
      Require(hasVps_ && sequence_ && pictureSet_, "a slice comes before its parameter sets");
      slices.push_back(ReadSlice(in, type, *sequence_, *pictureSet_));
    }
  }
  Require(!slices.empty(), "an access unit has no slice");
  return slices;
}
