// Another process of the same machine for tests that need one: this test program run again with
// only the child test selected and its role in one environment variable. The child inherits the
// environment, so it finds the parent's machine root there.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace zema_test {

inline pid_t StartChild(const std::string& test_name, const std::string& variable, const std::string& role) {
  std::string filter = "--gtest_filter=" + test_name;
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  env_strings.push_back(variable + "=" + role);
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::string program = "/proc/self/exe";
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
  return pid;
}

inline bool ChildSucceeded(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `work` in a forked child of this process; true when it answered true there.
inline bool InAnotherProcess(const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(work() ? 0 : 1);
  return ChildSucceeded(child);
}

}  // namespace zema_test
