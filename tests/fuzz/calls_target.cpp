#include "shared/os/library.h"
#include "tests/fuzz/hostile_host.h"
#include "tests/fuzz/targets.h"
#include "tests/support/one_processor.h"

namespace {

using Step = void (HostileHost::*)();

constexpr Step kChanges[] = {&HostileHost::ChangeParameter, &HostileHost::ChangeOption};

// A step that stands here several times is taken more often.
constexpr Step kSteps[] = {
    &HostileHost::SubmitFrame,     &HostileHost::SubmitFrame,
    &HostileHost::SubmitFrame,     &HostileHost::SubmitFrame,
    &HostileHost::SubmitFrame,     &HostileHost::SubmitFlawedFrame,
    &HostileHost::SubmitDrain,     &HostileHost::ExecuteOldest,
    &HostileHost::ExecuteOldest,   &HostileHost::ExecuteOldest,
    &HostileHost::ChangeParameter, &HostileHost::ChangeOption,
    &HostileHost::Query,           &HostileHost::Init,
    &HostileHost::Reset,           &HostileHost::Close,
};

constexpr size_t kMaxFirstChanges = 8;
constexpr int kMaxSteps = 64;

}  // namespace

// Each input has a session of its own, so that a finding does not depend on the inputs before it.
int FuzzCalls(std::span<const uint8_t> input) {
  // libFuzzer keeps pointers to the counters of the plug-in library and of the GPU runtime.
  static const Kelp::Library stayLoaded[] = {Kelp::Library::Load(Host::LibraryBesideProgram()),
                                             Kelp::Library::Load(Host::LibraryBesideProgram("gpkrrt32"))};

  const OneProcessor sameThreadCountsOnEveryMachine;
  Choices choices(input);
  HostileHost host(choices);
  for (size_t left = choices.Below(kMaxFirstChanges); left > 0; --left) (host.*choices.OneOf(kChanges))();
  if (!choices.Rarely()) host.Init();
  for (int step = 0; step < kMaxSteps && choices.AnyLeft(); ++step) (host.*choices.OneOf(kSteps))();
  return host.Finish();
}
