#include "primitives/float_control.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class FloatControl : public testing::Test {
 protected:
  ~FloatControl() override {
    opxGetAndClearX87Status();
    opxSetX87Control(x87_);
    opxSetMxcsr(mxcsr_);
  }

 private:
  const uint16_t x87_ = opxGetX87Control();
  const uint32_t mxcsr_ = opxGetMxcsr();
};

TEST_F(FloatControl, MxcsrUpdatesTouchOnlyTheirBits) {
  opxSetMxcsr(0x9F80);
  EXPECT_EQ(opxUpdateMxcsrRounding(0x4001), 0x9F80u);
  EXPECT_EQ(opxUpdateMxcsr(0x2000, 0xA000), 0xDF80u);
  EXPECT_EQ(opxResetMxcsr(), 0x7F80u);
  EXPECT_EQ(opxGetMxcsr(), 0x1F80u);
  // Every processor that can run 64-bit code has it, and so every machine that runs these tests.
  EXPECT_TRUE(opxSupportsDenormalsAreZero());
}

TEST_F(FloatControl, X87UpdatesTouchOnlyTheirBits) {
  opxSetX87Control(0x037F);
  EXPECT_EQ(opxUpdateX87Control(0x0400, 0x0C00), 0x037F);
  EXPECT_EQ(opxUpdateX87ControlIfChanged(0x0200, 0x0300), 0x077F);
  EXPECT_EQ(opxUpdateX87ControlIfChanged(0x0200, 0x0300), 0x067F);
  EXPECT_EQ(opxGetX87Control(), 0x067F);
}

TEST_F(FloatControl, PortableControlWordsConvertBothWays) {
  constexpr uint16_t kReserved = 0x40;
  const std::pair<uint32_t, uint16_t> cases[] = {{0x8001F, 0x033F}, {0x9011F, 0x063F}, {0xE021F, 0x183F},
                                                 {0x8031E, 0x0F1F}, {0x8001D, 0x032F}, {0x8001B, 0x0337},
                                                 {0x80017, 0x033B}, {0x0001F, 0x033D}};
  opxGetAndClearX87Status();
  for (const auto& [portable, x87] : cases) {
    EXPECT_EQ(opxUpdatePortableX87Control(portable, UINT32_MAX), portable);
    EXPECT_EQ(opxGetX87Control() & ~kReserved, x87);
    EXPECT_EQ(opxUpdatePortableX87Control(0, 0), portable);
  }
}

TEST_F(FloatControl, StatusShowsADivisionByZeroUntilCleared) {
  opxGetAndClearX87Status();
  volatile long double value = 0;
  value = 1 / value;
  EXPECT_EQ(opxGetPortableX87Status(), OPX_FP_ZERO_DIVIDE);
  EXPECT_EQ(opxGetAndClearPortableX87Status(), OPX_FP_ZERO_DIVIDE);
  EXPECT_EQ(opxGetPortableX87Status(), 0u);
}

TEST_F(FloatControl, ClassifiesDoubles) {
  using Limits = std::numeric_limits<double>;
  for (const double finite : {-0.0, Limits::denorm_min(), Limits::lowest()}) {
    EXPECT_TRUE(opxIsFinite(finite) && !opxIsNan(finite));
  }
  EXPECT_TRUE(!opxIsFinite(-Limits::infinity()) && !opxIsNan(-Limits::infinity()));
  EXPECT_TRUE(!opxIsFinite(Limits::quiet_NaN()) && opxIsNan(-Limits::quiet_NaN()));
}

}  // namespace
