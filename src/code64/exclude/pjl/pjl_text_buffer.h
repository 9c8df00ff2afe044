// The growable, zero-filled text buffer the command texts and value lists are written into. It
// grows in whole 4,096-byte steps; the text written so far is always followed by a NUL.
#pragma once

#include <cstdint>
#include <string_view>

namespace zema {

struct PjlTextBuffer {
  int32_t capacity = 0;
  int32_t length = 0;  // a writer that counts a text's NUL adds it here itself
  char* bytes = nullptr;

  PjlTextBuffer() = default;
  PjlTextBuffer(const PjlTextBuffer&) = delete;
  PjlTextBuffer& operator=(const PjlTextBuffer&) = delete;
  ~PjlTextBuffer();

  // 4,096 zeroed bytes; -1 (capacity 0) when memory runs out.
  int Start();
  // Room for `n` more bytes; -1 with the old block kept when memory runs out or the text would
  // outgrow the buffer's 32-bit sizes.
  int Reserve(int64_t n);
  // The text and a NUL behind it, the NUL not counted.
  int Append(std::string_view text);
  int AppendByte(char byte);
  // A list entry: the text and its NUL, both counted.
  int AppendEntry(std::string_view text);
  // Takes back what was written from `length` on.
  void Truncate(int32_t at);
  void Free();

  std::string_view View() const { return {bytes != nullptr ? bytes : "", static_cast<size_t>(length)}; }
};

}  // namespace zema
