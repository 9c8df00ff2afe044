// A check a fuzz target makes on what the code under test answered: a failed one names itself and
// stops the run as a crash would, so the fuzzer keeps the input.
#pragma once

#include <cstdio>

namespace zema::fuzzing {

inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  __builtin_trap();
}

}  // namespace zema::fuzzing
