// Runs part of a test in a process of its own: a second running copy of the program,
// or the program as a user for whom file permissions count (root's writes ignore them).
#pragma once

#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process (with its own copy of every descriptor, lock and
// global) and gives its exit code; 100 when it did not exit.
inline int InChild(const std::function<int()> &body) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The same as the user nobody when the tests run as root (99 when that fails).
inline int AsNobody(const std::function<int()> &body) {
  return InChild([&] { return ::geteuid() == 0 && ::setuid(65534) != 0 ? 99 : body(); });
}
