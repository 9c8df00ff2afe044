// The call log every stand-in library keeps for tests and tools: one line per call, read through
// the library's own export in the two-call way (a null or short buffer gets the size needed).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "winsim/win32.h"

namespace standin {

class CallLog {
 public:
  void Note(const std::string& line) {
    std::lock_guard guard(lock_);
    text_ += line + "\n";
  }
  // The size the log needs with its terminator; the log itself when `buffer` holds it.
  DWORD Copy(char* buffer, DWORD size) {
    std::lock_guard guard(lock_);
    const DWORD needed = static_cast<DWORD>(text_.size() + 1);
    if (buffer && size >= needed) std::snprintf(buffer, size, "%s", text_.c_str());
    return needed;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    text_.clear();
  }

 private:
  std::mutex lock_;
  std::string text_;
};

}  // namespace standin
