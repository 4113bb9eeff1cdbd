/*
 * Keeps two separate routes to the end of the process: a signal only raises a flag, which the
 * program has to poll through QuitSignalled, while std::terminate runs the registered save at once
 * and then the handler that was installed before.
 */
#include "platform/ending.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iterator>

namespace {
// The standard lets a signal handler write this type while the interrupted code may be reading it.
volatile std::sig_atomic_t Signalled = 0;
extern "C" void OnQuitSignal(int) {
  Signalled = 1;
}
constexpr int QuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction OldActions[std::size(QuitSignals)];
bool Installed = false;

std::terminate_handler PreviousTerminate = nullptr;
[[noreturn]] void OnTerminate() {
  RunSaveBeforeExit();
  if (PreviousTerminate) PreviousTerminate();
  std::abort();
}
} // namespace

NExitSave SaveBeforeExit = nullptr;

bool InstallQuitSignals() {
  if (Installed) return false;
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &action, &OldActions[i]);
  Installed = true;
  return true;
}

void RemoveQuitSignals() {
  if (!Installed) return;
  for (size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &OldActions[i], nullptr);
  Installed = false;
  Signalled = 0;
}

bool QuitSignalled() {
  return Signalled != 0;
}

void RunSaveBeforeExit() {
  if (NExitSave save = SaveBeforeExit) {
    SaveBeforeExit = nullptr;
    save();
  }
}

void InstallTerminateSave() {
  const std::terminate_handler previous = std::set_terminate(OnTerminate);
  // On a second call set_terminate returns OnTerminate itself; storing that would make the handler
  // call itself endlessly.
  if (previous != OnTerminate) PreviousTerminate = previous;
}
