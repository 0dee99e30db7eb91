/*
 * Takes the tracer through one process: off, writing, then filtered by level and by category.
 * `TraceRig` holds the settings, and they take effect with the next `TraceInit`, which answers 0
 * when tracing is on and 1 when it is not. The helpers depend on this order, since the writer
 * stays on once it has started. The filter steps use null labels and records, which get an answer
 * from the filter but write no event.
 */
#include "shared/os/trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "shared/os/library.h"
#include "tests/support/trace_rig.h"

namespace {

using Lines = std::vector<std::string>;

// The writer refuses a null label and a null record, and the filter answers 0: that tells which of them a call reached.
bool Passes(uint32_t level, const char16_t* category = nullptr) {
  const TraceCallSite site{"function", 1, level, category};
  const bool value = TraceValue(site, nullptr, nullptr) != 0;
  // The beginning of a task must pass or fail exactly as a value from the same place does.
  EXPECT_EQ(TraceBeginTask(site, "task", nullptr, nullptr) != 0, value);
  return value;
}

bool EndsPass() { return TraceEndTask({"function", 1, kTraceLevelApi}, nullptr) != 0; }

void ExpectOffUntilConfigured(TraceRig& rig) {
  EXPECT_EQ(TraceInit(), 1u);
  EXPECT_FALSE(TraceIsOn());
  // The comma expression fails the test as soon as it is evaluated, so this checks that the macro
  // leaves its arguments alone while tracing is off.
  ZVX_TRACE_VALUE(kTraceLevelApi, "label", "%d", (ADD_FAILURE() << "evaluated", 0));
  ZVX_TRACE_NAMED_SCOPE(scope, kTraceLevelApi, "task", /*newId=*/true);
  // Ids are handed out even while tracing is off; this one takes 1, which is why the scope written
  // later has 2.
  EXPECT_EQ(scope.Id(), 1u);

  rig.SetNumber("Output", 4);
  // A path of 260 characters is too long, and tracing stays off.
  rig.SetText("ETW", std::string(260, 'x'));
  EXPECT_EQ(TraceInit(), 1u);
  EXPECT_FALSE(Passes(kTraceLevelApi));
}

void WriteOneOfEachEvent() {
  const uint8_t block[] = {0x00, 0xAB, 0x10};
  ZVX_TRACE_NAMED_SCOPE(scope, kTraceLevelApi, "named", /*newId=*/true);
  // An instant gives two lines, a beginning and an end, and without a name they carry that of the
  // function.
  ZVX_TRACE_INSTANT(kTraceLevelWait, nullptr);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "bare", nullptr);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "int", "%d", -2);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "double", "%g", 1.0);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "pointer", "%p", reinterpret_cast<void*>(intptr_t{-16}));
  ZVX_TRACE_VALUE(kTraceLevelDetail, "text", "%s", "some");
  // The text is cut at 1023 characters: "7:a" and 1020 spaces are left.
  ZVX_TRACE_VALUE(kTraceLevelDetail, "long", "%d:%-2000s", 7, "a");
  ZVX_TRACE_RECORD(kTraceLevelDetail, "block", &block);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "^ModuleHandle^", "%p", Kelp::ThisModule());
  // Ends the task here; the destructor must not write a second end, and the expected list has one.
  scope.End();
}

// Only POSIX has events that a test can read back.
void ExpectOneOfEachEvent([[maybe_unused]] const TraceRig& rig) {
#ifndef _WIN32
  Lines events;
  std::ifstream file(rig.OutputFile());
  // Drops the time, the thread and the line, which vary, and keeps the rest with its closing tab.
  for (std::string time, thread, line, rest; file >> time >> thread >> line && std::getline(file >> std::ws, rest);) {
    events.push_back(rest);
  }
  EXPECT_EQ(events, (Lines{
                        "1\t1\t1\t2\tnamed\t",
                        "0\t16\t1\t0\tWriteOneOfEachEvent\t",
                        "0\t16\t2\t0\tWriteOneOfEachEvent\t",
                        "0\t2\t3\t0\tbare\t",
                        "0\t2\t16\tfffffffffffffffe\tint\t",
                        "0\t2\t17\t3ff0000000000000\tdouble\t",
                        "0\t2\t18\tfffffffffffffff0\tpointer\t",
                        "0\t2\t19\t0\ttext\tsome",
                        "0\t2\t19\t0\tlong\t7:a" + std::string(1020, ' '),
                        "0\t2\t20\t0\tblock\t00ab10",
                        "0\t2\t19\t0\t^ModuleHandle^\t" + Kelp::ModuleFileOf(Kelp::ThisModule()).string(),
                        "0\t1\t2\t0\tnamed\t",
                    }));
#endif
}

void ExpectLevelFilter(TraceRig& rig) {
  // A level that is not a number does not restrict anything.
  rig.SetText("Level", "one");
  TraceInit();
  EXPECT_TRUE(Passes(255));
  EXPECT_TRUE(EndsPass());

  rig.SetNumber("Level", 2);
  TraceInit();
  EXPECT_TRUE(Passes(2));
  EXPECT_FALSE(Passes(3));
  EXPECT_FALSE(EndsPass());
}

void ExpectCategoryFilter(TraceRig& rig) {
  // Opens the level fully, so that the categories alone decide. "rate" has no limit of its own,
  // "gpu" stops at 5, and the overlong name does not match even itself. Once categories are
  // listed, a call without one is turned away.
  rig.SetNumber("Level", 255);
  rig.SetList("Categories", {"rate", std::string(260, 'x'), "gpu"});
  rig.SetNumber("Categories/gpu", 5);
  {
    // Sessions may open while other threads trace.
    const std::jthread reader([](std::stop_token stop) {
      while (!stop.stop_requested()) TraceValue({"function", 1, kTraceLevelApi, u"gpu"}, nullptr, nullptr);
    });
    // Destroyed before `reader`, because it is declared later, so the reader traces until both
    // sessions have opened. Its own destructor then asks it to stop and joins it.
    const std::jthread otherSession(TraceInit);
    TraceInit();
  }
  EXPECT_TRUE(Passes(255, u"rate"));
  EXPECT_TRUE(Passes(5, u"gpu"));
  EXPECT_FALSE(Passes(6, u"gpu"));
  EXPECT_FALSE(Passes(1, std::u16string(260, u'x').c_str()));
  EXPECT_FALSE(Passes(1));
  EXPECT_FALSE(EndsPass());
}

// One test, because a process cannot go back: nothing stops the writer or removes a category.
TEST(Trace, FollowsItsSettingsThroughTheLifeOfAProcess) {
  TraceRig rig;
  ExpectOffUntilConfigured(rig);
  rig.SetText("ETW", rig.OutputFile());
  ASSERT_EQ(TraceInit(), 0u);
  WriteOneOfEachEvent();
  // Compares the whole file, so it must run before anything else writes an event.
  ExpectOneOfEachEvent(rig);
  ExpectLevelFilter(rig);
  ExpectCategoryFilter(rig);
}

}  // namespace
