#include "pjl/pjl_text_buffer.h"

#include <cstring>

#include "system/memory.h"

namespace zema {
namespace {
constexpr int64_t kStep = 4096;
// Far above any text of 34 commands or of a watermark list; keeps every size inside 32 bits.
constexpr int64_t kMaxCapacity = int64_t{1} << 30;
}  // namespace

PjlTextBuffer::~PjlTextBuffer() { Free(); }

int PjlTextBuffer::Start() {
  Free();
  bytes = static_cast<char*>(MemAllocZero(kStep));
  if (bytes == nullptr) return -1;
  capacity = static_cast<int32_t>(kStep);
  return 0;
}

int PjlTextBuffer::Reserve(int64_t n) {
  if (n < 0) return -1;
  const int64_t needed = int64_t{length} + n;
  if (bytes != nullptr && needed <= capacity) return 0;
  if (needed > kMaxCapacity) return -1;
  int64_t grown = capacity;
  while (grown < needed) grown += kStep;
  auto* block = static_cast<char*>(MemAllocZero(static_cast<size_t>(grown)));
  if (block == nullptr) return -1;
  if (bytes != nullptr) std::memcpy(block, bytes, static_cast<size_t>(length));
  MemFree(bytes);
  bytes = block;
  capacity = static_cast<int32_t>(grown);
  return 0;
}

int PjlTextBuffer::Append(std::string_view text) {
  if (Reserve(static_cast<int64_t>(text.size()) + 1) != 0) return -1;
  std::memcpy(bytes + length, text.data(), text.size());
  length += static_cast<int32_t>(text.size());
  bytes[length] = '\0';
  return 0;
}

int PjlTextBuffer::AppendByte(char byte) {
  // One more byte keeps room for the NUL that always follows the text.
  if (Reserve(2) != 0) return -1;
  bytes[length++] = byte;
  bytes[length] = '\0';
  return 0;
}

int PjlTextBuffer::AppendEntry(std::string_view text) {
  // Room for the counted NUL and the one that always follows the text.
  if (Reserve(static_cast<int64_t>(text.size()) + 2) != 0 || Append(text) != 0) return -1;
  ++length;  // the NUL Append left behind the text
  return 0;
}

void PjlTextBuffer::Truncate(int32_t at) {
  if (bytes == nullptr || at < 0 || at > length) return;
  std::memset(bytes + at, 0, static_cast<size_t>(length - at));
  length = at;
}

void PjlTextBuffer::Free() {
  MemFree(bytes);
  bytes = nullptr;
  capacity = 0;
  length = 0;
}

}  // namespace zema
