// The call log every stand-in library keeps for tests and tools: one line per call, read through
// the library's own export in the two-call way (a null or short buffer gets the size needed).
// The log holds the last kLines calls: a library that stays loaded for the life of a process
// (the spooler-side job library is kept between jobs) would otherwise grow it by every job the
// process prints.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "winsim/win32.h"

namespace standin {

class CallLog {
 public:
  static constexpr std::size_t kLines = 1024;

  void Note(const std::string& line) {
    std::lock_guard guard(lock_);
    if (lines_.size() == kLines) {
      size_ -= lines_.front().size() + 1;
      lines_.pop_front();
    }
    lines_.push_back(line);
    size_ += line.size() + 1;
  }
  // The size the log needs with its terminator; the log itself when `buffer` holds it.
  DWORD Copy(char* buffer, DWORD size) {
    std::lock_guard guard(lock_);
    const DWORD needed = static_cast<DWORD>(size_ + 1);
    if (!buffer || size < needed) return needed;
    char* at = buffer;
    for (const std::string& line : lines_) {
      line.copy(at, line.size());
      at += line.size();
      *at++ = '\n';
    }
    *at = '\0';
    return needed;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
    size_ = 0;
  }

 private:
  std::mutex lock_;
  std::deque<std::string> lines_;  // the oldest first
  std::size_t size_ = 0;           // the lines' bytes with a newline each
};

}  // namespace standin
