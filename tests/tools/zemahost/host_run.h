// What a zemahost command started through popen wrote, and how it ended, for the tests that run
// the tool as a person runs it.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace host_run {

struct HostRun {
  int status;
  std::string output;
};

// Reads the command's output to its end and closes it; a command that did not exit on its own
// (or a pipe that never opened) has status -1.
inline HostRun WaitFor(FILE* pipe) {
  HostRun run{-1, {}};
  if (!pipe) return run;
  std::array<char, 512> chunk;
  while (fgets(chunk.data(), chunk.size(), pipe)) run.output += chunk.data();
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace host_run
