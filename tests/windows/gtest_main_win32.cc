// The entry of the unit test programs of the Windows builds.
//
// GoogleTest keeps values per thread, and on Windows it starts a thread that
// watches each thread using them, so that their values go when it ends. A
// process that ends while such a watcher is still starting can crash wine
// (32-bit wine 8 dies of SIGSEGV in its own signal handler), after every
// test has passed. So the tests run on a thread of their own, and the
// process ends only once the threads started meanwhile have ended: each
// watcher ends as soon as the thread it watches has.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <set>

namespace {

struct Run {
  int argc;
  char** argv;
  int result = 1;
};

DWORD WINAPI runTests(void* data) {
  Run& run = *static_cast<Run*>(data);
  testing::InitGoogleTest(&run.argc, run.argv);
  run.result = RUN_ALL_TESTS();
  return 0;
}

// The ids of the threads of this process that run now.
std::set<DWORD> threadsOfThisProcess() {
  std::set<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  CloseHandle(snapshot);
  return ids;
}

// Whether a thread that was not there at the start still runs.
bool newThreadsRun(const std::set<DWORD>& atStart) {
  for (const DWORD id : threadsOfThisProcess())
    if (atStart.count(id) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Run run{argc, argv};
  const std::set<DWORD> atStart = threadsOfThisProcess();
  // The stack of the main thread of a test program, 8 MB, is ample.
  const HANDLE tests = CreateThread(nullptr, 8u << 20, runTests, &run, 0, nullptr);
  if (tests == nullptr) {
    runTests(&run);
    return run.result;
  }
  WaitForSingleObject(tests, INFINITE);
  CloseHandle(tests);
  // Ten seconds at most: a thread that lives on is no watcher still
  // starting, and ending the process beside it is safe.
  for (int wait = 0; wait < 10000 && newThreadsRun(atStart); ++wait) Sleep(1);
  return run.result;
}
