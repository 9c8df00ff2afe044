// A zero-filled block for values of the job-code store, which include passwords: it is wiped
// before it is freed, so no value stays behind in freed memory.
#pragma once

#include <cstdint>

#include "system/memory.h"
#include "winsim/win32.h"

namespace zema {

class WipedBuffer {
 public:
  explicit WipedBuffer(DWORD bytes)
      : bytes_(bytes), block_(bytes ? static_cast<std::uint8_t*>(MemAllocZero(bytes)) : nullptr) {}
  ~WipedBuffer() {
    if (!block_) return;
    volatile std::uint8_t* wipe = block_;
    for (DWORD i = 0; i < bytes_; ++i) wipe[i] = 0;
    MemFree(block_);
  }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;

  bool ok() const { return block_ != nullptr; }
  std::uint8_t* bytes() { return block_; }
  DWORD size() const { return bytes_; }
  DWORD chars() const { return bytes_ / 2; }
  char16_t* text() { return reinterpret_cast<char16_t*>(block_); }
  char* ansi() { return reinterpret_cast<char*>(block_); }
  // Ends the text at the buffer's last character, so no reader runs past it.
  void Terminate() {
    if (chars()) text()[chars() - 1] = u'\0';
  }

 private:
  DWORD bytes_;
  std::uint8_t* block_;
};

}  // namespace zema
