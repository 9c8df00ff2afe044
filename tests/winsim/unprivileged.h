// Runs a check in a child process that file modes bind: as root the child becomes the
// unprivileged user "nobody", as anyone else it stays who it is. The child's exit code is the
// check's answer (0 when it passed; a number saying which step failed otherwise).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace winsim_tests {

inline constexpr uid_t kNobody = 65534;

inline int RunUnprivileged(const std::function<int()>& check) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace winsim_tests
