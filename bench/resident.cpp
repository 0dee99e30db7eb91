// What the scheduler's record of handles keeps resident: many sessions each with an attached plug-in, or one scheduler
// through so many tasks that its job numbers come round. Prints the resident size in KiB, read from /proc (Linux).
//
//   resident sessions 64        64 sessions, each with a plug-in attached and no encoder yet
//   resident tasks 4200000      one scheduler of one thread, and that many tasks, a fifth of them failing
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin.h"
#include "host/session.h"
#include "scheduler/src/scheduler.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void Report(const char* what) { std::printf("%-40s %8ld KiB\n", what, ResidentKiB()); }

int OpenSessions(int count) {
  Report("before");
  std::vector<std::unique_ptr<Host::Session>> sessions;
  std::vector<std::unique_ptr<Host::Plugin>> plugins;
  for (int session = 0; session < count; ++session) {
    sessions.push_back(std::make_unique<Host::Session>());
    plugins.push_back(std::make_unique<Host::Plugin>(*sessions.back()));
  }
  Report("sessions open, each with a plug-in");
  return 0;
}

// The state counts the tasks; the scheduler has one thread.
zvxStatusCode EveryFifthFails(void* state, void*, uint32_t, uint32_t) {
  return ++*static_cast<uint32_t*>(state) % 5 == 0 ? ZVX_E_FAILED : ZVX_ROUTINE_COMPLETE;
}

std::string TasksLabel(uint32_t tasks) { return std::to_string(tasks) + " tasks"; }

// Submits and waits for each task, as a careful host does, and recycles after each failure, as the session does.
int RunTasks(uint32_t count) {
  constexpr uint32_t kFirstReport = 1024;
  Report("before");
  ZVXIScheduler* const scheduler = CreateSchedulerCore();
  const zvxSchedulerInitParams params{0, 1, nullptr};
  if (scheduler->Initialize(&params) != ZVX_OK) return 1;
  Report("scheduler open");
  uint32_t tasksRun = 0;
  ZVX_TASK_RECORD record = {};
  record.owner = scheduler;
  record.entry.routineState = &tasksRun;
  record.entry.routine = EveryFifthFails;
  record.entry.requiredThreads = 1;
  for (uint32_t task = 1; task <= count; ++task) {
    zvxSyncHandle handle = 0;
    if (scheduler->SubmitTask(&record, &handle) != ZVX_OK) return 1;
    if (scheduler->WaitSyncPoint(handle, UINT32_MAX) < ZVX_OK) scheduler->RecycleTasks();
    if (task == count || ((task & (task - 1)) == 0 && task >= kFirstReport)) Report(TasksLabel(task).c_str());
  }
  scheduler->Release();
  return 0;
}

}  // namespace

int main(int argc, char** argv) try {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "sessions") return OpenSessions(std::atoi(argv[2]));
  if (mode == "tasks") return RunTasks(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  std::fprintf(stderr, "usage: resident sessions COUNT | resident tasks COUNT\n");
  return 2;
} catch (const Host::Error& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
