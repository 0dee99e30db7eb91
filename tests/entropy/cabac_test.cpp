// The arithmetic coder against the decoding process of H.265 9.3.4.3, the initial states, and the rate estimator.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "h265/src/entropy/rate_estimator.h"
#include "tests/entropy/bit_string.h"

namespace H265Enc {
namespace {

// Some rows of H.265 tables 9-52 and 9-53.
struct StateRow {
  int index;
  // One entry for each quarter of the range from 256 to 511, picked by bits 6 and 7 of the range.
  uint32_t lpsRange[4];
  int afterMps;
  int afterLps;
};
// The ends matter most: state 0 stays at 0 after an LPS, where the MPS flips instead, and state 62
// stays at 62 after an MPS.
constexpr StateRow kStateRows[] = {{0, {128, 176, 208, 240}, 1, 0}, {1, {128, 167, 197, 227}, 2, 0},
                                   {12, {77, 94, 111, 128}, 13, 9}, {31, {29, 35, 41, 48}, 32, 24},
                                   {47, {12, 15, 18, 21}, 48, 33},  {62, {6, 7, 8, 9}, 62, 38}};

// Decodes one bit at a time from text, sharing no code with the writer. Between bins offset_ stays
// below range_, and range_ is at least 256. Reading beyond the text throws from at(), so a stream
// that is too short fails the test.
class ArithmeticDecoder {
 public:
  explicit ArithmeticDecoder(std::string bits) : bits_(std::move(bits)) {
    for (int i = 0; i < 9; ++i) ShiftIn();
  }

  // The MPS has the lower part of the range, the LPS the upper. From a range of 510 in state 0,
  // the LPS takes 240 and leaves 270: an offset of 270 or more is an LPS, the range becomes 240,
  // and one shift makes it 480. The state is the caller's to move.
  int DecodeDecision(const StateRow& state, int mps) {
    const uint32_t lpsRange = state.lpsRange[(range_ >> 6) & 3];
    range_ -= lpsRange;
    const bool lps = TakeUpperPart();
    if (lps) range_ = lpsRange;
    Renormalise();
    return mps ^ lps;
  }

  // Doubles the offset instead of halving the range. The offset was below the range, so after one
  // subtraction at most it is so again, and no renormalisation is needed.
  int DecodeBypass() {
    ShiftIn();
    return TakeUpperPart();
  }

  // The top 2 values of the range mean the end: at 510, offsets 508 and 509. On a 1 no further bit
  // is shifted in, which FromLastBitRead relies on.
  int DecodeTerminate() {
    range_ -= 2;
    if (offset_ >= range_) return 1;
    Renormalise();
    return 0;
  }

  // After the terminate bin, the last bit that was read is the stop bit.
  std::string FromLastBitRead() const { return bits_.substr(position_ - 1); }

 private:
  void ShiftIn() { offset_ = offset_ << 1 | (bits_.at(position_++) - '0'); }
  // The caller must already have reduced range_ to the lower part.
  bool TakeUpperPart() {
    if (offset_ < range_) return false;
    offset_ -= range_;
    return true;
  }
  void Renormalise() {
    // The smallest LPS range, 6, takes six shifts to reach 384.
    for (; range_ < 256; range_ <<= 1) ShiftIn();
  }

  std::string bits_;
  size_t position_ = 0;
  uint32_t range_ = 510;
  uint32_t offset_ = 0;
};

// A decision uses state, mps and value; bypass bins use value and count; a terminate symbol uses
// none of them, as it is coded as 0.
struct Symbol {
  enum Kind { kDecision, kBypass, kTerminate } kind;
  const StateRow* state;
  int mps;
  uint32_t value;
  int count;
};

Symbol RandomSymbol(std::mt19937& random) {
  const auto kind = static_cast<Symbol::Kind>(random() % 3);
  const StateRow* state = &kStateRows[random() % std::size(kStateRows)];
  const auto bits = static_cast<uint32_t>(random());
  if (kind == Symbol::kDecision) return {kind, state, static_cast<int>(random() % 2), bits & 1, 1};
  // Counts run from 0, which must code nothing, to 32. One value in four is all ones, for runs
  // that random bits would rarely give.
  return {kind, state, 0, bits % 4 == 0 ? ~0u : bits, static_cast<int>(random() % 33)};
}

void Encode(H265Bitstream& writer, const Symbol& symbol) {
  if (symbol.kind == Symbol::kTerminate) return writer.EncodeBin(kCtxTerminate, 0);
  if (symbol.kind == Symbol::kBypass) return writer.EncodeBypassBins(symbol.value, symbol.count);
  const StateRow& state = *symbol.state;
  // Overwrites the context before each decision, so that the symbol's state holds whatever was
  // coded before. The MPS sits above the index in the packed state.
  writer.contexts[0] = ContextState(symbol.mps << kMpsShift | state.index);
  writer.EncodeBin(0, symbol.value);
  const bool lps = static_cast<int>(symbol.value) != symbol.mps;
  // The MPS flips only for an LPS in state 0: with MPS 0 there, coding a 1 leads to MPS 1, still
  // at index 0.
  const int nextMps = symbol.mps ^ (lps && state.index == 0);
  EXPECT_EQ(static_cast<int>(writer.contexts[0]), nextMps << kMpsShift | (lps ? state.afterLps : state.afterMps));
}

bool Decodes(ArithmeticDecoder& decoder, const Symbol& symbol) {
  if (symbol.kind == Symbol::kTerminate) return decoder.DecodeTerminate() == 0;
  if (symbol.kind == Symbol::kDecision) return decoder.DecodeDecision(*symbol.state, symbol.mps) == int(symbol.value);
  // Highest bit first, and bits of the value above count are left out: all ones with a count of 3
  // must decode as three ones.
  for (int bit = symbol.count - 1; bit >= 0; --bit) {
    if (decoder.DecodeBypass() != static_cast<int>(symbol.value >> bit & 1)) return false;
  }
  return true;
}

// Reset comes first so that a writer can serve many streams in turn.
void Start(H265Bitstream& writer) {
  writer.Reset();
  InitCabacContexts(writer.contexts, 1, 30);
  writer.StartCabac();
}

// The terminate bin of 1 has to precede the flush. The result is whole bytes, filled up with zeros
// after the stop bit.
std::string Finish(H265Bitstream& writer) {
  writer.EncodeBin(kCtxTerminate, 1);
  writer.FinishCabac();
  writer.ByteAlign();
  return BitsOf(writer);
}

TEST(Cabac, RandomSymbolsDecodeAndEndInTheStopBit) {
  std::mt19937 random(1);
  H265Bitstream writer;
  for (int length = 0; length < 400; ++length) {
    std::vector<Symbol> symbols;
    Start(writer);
    for (int i = 0; i < length; ++i) Encode(writer, symbols.emplace_back(RandomSymbol(random)));

    ArithmeticDecoder decoder(Finish(writer));
    for (const Symbol& symbol : symbols) ASSERT_TRUE(Decodes(decoder, symbol)) << length;
    ASSERT_EQ(decoder.DecodeTerminate(), 1);
    // What remains must be the stop bit and at most seven zeros, so a surplus byte fails as well
    // as a missing bit.
    ASSERT_TRUE(std::string("10000000").starts_with(decoder.FromLastBitRead())) << length;
  }
}

// The table was made from a probability that falls geometrically from 0.5 to 0.01875, times a mean of each quarter of
// the range. A decoder that computes it so catches a mistyped entry, which a stream may take long to meet.
TEST(Cabac, EveryStateCodesWithItsRange) {
  std::mt19937 random(3);
  H265Bitstream writer;
  // Stops at 62, since 63 is the state kept for the terminate bin.
  for (int index = 0; index < 63; ++index) {
    StateRow state{index, {}, 0, 0};
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double range = 64 / std::log((quarter + 5.0) / (quarter + 4.0));
      const long lpsRange = std::lround(range * 0.5 * std::pow(0.01875 / 0.5, index / 63.0));
      // For state 0 the first quarter gives about 143 and is cut to 128; the second gives 351 *
      // 0.5, rounded to 176, as in kStateRows.
      state.lpsRange[quarter] = static_cast<uint32_t>(std::clamp(lpsRange, 6L, quarter == 0 ? 128L : 255L));
    }
    std::vector<int> bins(2000);
    Start(writer);
    for (int& bin : bins) {
      // Coding a bin moves the state, so it is set back each time to keep all 2000 bins on one row
      // of the table.
      writer.contexts[0] = ContextState(index);
      writer.EncodeBin(0, bin = random() % 16 == 0);
    }
    ArithmeticDecoder decoder(Finish(writer));
    for (const int bin : bins) ASSERT_EQ(decoder.DecodeDecision(state, 0), bin) << "state " << index;
  }
}

// Whatever bits are decoded as bypass bins, coding those bins must give the same bits. The coder approaches a code that
// goes on in zeros from below, in bytes of 0xFF, until a carry runs through them all.
TEST(Cabac, ACarryRunsThroughManyBytes) {
  const std::string code = "01011011" + std::string(200, '0');
  // The one beyond the zeros keeps the coded value just above them, so the carry must come in the
  // end.
  ArithmeticDecoder decoder(code + "00000001" + std::string(40, '0'));
  H265Bitstream writer;
  Start(writer);
  bool sawOutstandingBytes = false;
  // The decoder reads nine bits at the start and one for each bin: 9 + 208 + 24 = 241 of the 256
  // given.
  for (size_t i = 0; i < code.size() + 24; ++i) {
    writer.EncodeBypass(decoder.DecodeBypass());
    // Seen before the carry, the first byte is one too low and 16 bytes of 0xFF follow it.
    sawOutstandingBytes |= BitsOf(writer).starts_with("01011010" + std::string(128, '1'));
  }
  EXPECT_TRUE(sawOutstandingBytes);
  EXPECT_EQ(Finish(writer).substr(0, code.size()), code);
}

TEST(Cabac, InitialStatesFollowTheSliceTypeAndTheQp) {
  const struct {
    // The numbers in the rows' remarks turn into states thus: up to 63 the MPS is 0 and the index
    // 63 less the number, so 47 gives 16; above that the MPS is 1 and the index the number less
    // 64, so 104 gives 40.
    int initType, qp, context, mps, index;
  } cases[] = {
      {0, 26, kCtxSkip, 1, 0},             // 154
      {0, 26, kCtxSplitCu, 0, 0},          // 139: (-5 * 26 >> 4) + 72 = 63
      {1, 26, kCtxSplitCu, 0, 16},         // 107: (-15 * 26 >> 4) + 72 = 47
      {2, 40, kCtxSplitTransform, 0, 17},  // 224: (25 * 40 >> 4) - 16 = 46
      {0, -9, kCtxIntraChroma, 1, 40},     // 63, at QP 0: 104
      {0, 99, kCtxIntraChroma, 0, 55},     // 63, at QP 51: (-30 * 51 >> 4) + 104 = 8
      {2, 0, kCtxSplitTransform, 0, 62},   // -16 is clipped to 1
      {1, 17, kCtxTerminate, 0, 63},
  };
  for (const auto& c : cases) {
    CabacContexts contexts;
    InitCabacContexts(contexts, c.initType, c.qp);
    EXPECT_EQ(static_cast<int>(contexts[c.context]), c.mps << kMpsShift | c.index) << c.context << " at " << c.qp;
  }
}

TEST(RateEstimator, TracksTheWritersSizeAndStates) {
  std::mt19937 random(2);
  for (const unsigned onesInHundred : {2u, 20u, 50u, 90u}) {
    H265Bitstream writer;
    Start(writer);
    H265RateEstimator estimator;
    // Both must start from the same states, or their adaptation would differ from the first bin
    // on.
    estimator.contexts = writer.contexts;
    const auto both = [&](auto code) { code(writer), code(estimator); };
    for (int i = 0; i < 50000; ++i) {
      // Drawn outside the lambda, so that writer and estimator get the same bin.
      const int context = kCtxSigCoeff + i % 8, bin = random() % 100 < onesInHundred;
      both([&](auto& sink) { sink.EncodeBin(context, bin); });
      if (i % 100 == 0) both([&](auto& sink) { sink.EncodeBypassBins(i, 3), sink.EncodeBypass(bin); });
    }
    EXPECT_TRUE(estimator.contexts == writer.contexts);
    const double estimate = static_cast<double>(estimator.TakeBits()) / kOneBit;
    // The writer's size also holds the end of the stream and the fill bits, a few bits that vanish
    // in the 2 percent.
    EXPECT_NEAR(estimate / static_cast<double>(Finish(writer).size()), 1, 0.02) << onesInHundred;
    // Taking the bits has emptied the count, so a second call finds nothing.
    EXPECT_EQ(estimator.TakeBits(), 0);
  }
}

}  // namespace
}  // namespace H265Enc
