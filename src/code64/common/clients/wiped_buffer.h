// A zero-filled block for values of the job-code store, which include passwords: it is wiped
// before it is freed, so no value stays behind in freed memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/memory.h"
#include "winsim/win32.h"

namespace zema {

// Zeroes `size` bytes through volatile writes, which the compiler cannot drop as dead stores.
inline void WipeBytes(void* bytes, std::size_t size) {
  volatile auto* wipe = static_cast<volatile unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) wipe[i] = 0;
}

class WipedBuffer {
 public:
  explicit WipedBuffer(DWORD bytes)
      : bytes_(bytes), block_(bytes ? static_cast<std::uint8_t*>(MemAllocZero(bytes)) : nullptr) {}
  ~WipedBuffer() {
    if (!block_) return;
    WipeBytes(block_, bytes_);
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
