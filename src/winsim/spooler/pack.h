// Self-contained result blocks: the records of a GetPrinter/EnumForms/GetJob answer at the start of
// the caller's buffer, followed by the strings and devmodes they point to. The same code runs once
// to measure and once to fill, so the size asked for is exactly the size used.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "winsim/errors.h"
#include "winsim/types.h"

namespace winsim::spooler {

class Packer {
 public:
  // `buffer` null measures only.
  Packer(BYTE* buffer, size_t record_bytes) : base_(buffer), used_(Align(record_bytes)) {}

  bool measuring() const { return base_ == nullptr; }
  size_t size() const { return used_; }

  // The address of record `index` of type T (null while measuring).
  template <class T>
  T* Record(size_t index) {
    return base_ ? reinterpret_cast<T*>(base_ + index * sizeof(T)) : nullptr;
  }

  // A copy of the text with its terminator; null for empty text when `null_if_empty`.
  LPWSTR String(std::u16string_view text, bool null_if_empty = false) {
    if (text.empty() && null_if_empty) return nullptr;
    auto* out = reinterpret_cast<LPWSTR>(Place((text.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
    if (out) {
      std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
      out[text.size()] = 0;
    }
    return out;
  }

  // A copy of a byte block (a devmode); null for an empty one.
  BYTE* Bytes(const std::vector<BYTE>& bytes, size_t alignment = 8) {
    if (bytes.empty()) return nullptr;
    auto* out = Place(bytes.size(), alignment);
    if (out) std::memcpy(out, bytes.data(), bytes.size());
    return out;
  }

 private:
  static size_t Align(size_t n, size_t a = 8) { return (n + a - 1) / a * a; }
  BYTE* Place(size_t bytes, size_t alignment) {
    used_ = Align(used_, alignment);
    BYTE* out = base_ ? base_ + used_ : nullptr;
    used_ += bytes;
    return out;
  }

  BYTE* base_;
  size_t used_;
};

// The two-call protocol of the spooler's Get and Enum calls: `fill` packs into a Packer; the first
// run measures, and when the caller's buffer is large enough the second run fills it.
template <class Fill>
BOOL PackAnswer(size_t record_bytes, LPBYTE buffer, DWORD cb_buffer, LPDWORD pcb_needed, Fill&& fill) {
  Packer measure(nullptr, record_bytes);
  fill(measure);
  if (measure.size() > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (pcb_needed) *pcb_needed = static_cast<DWORD>(measure.size());
  if (measure.size() == 0) return TRUE;  // nothing to answer: an empty enumeration
  if (!buffer || cb_buffer < measure.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(buffer, 0, measure.size());
  Packer write(buffer, record_bytes);
  fill(write);
  return TRUE;
}

}  // namespace winsim::spooler
