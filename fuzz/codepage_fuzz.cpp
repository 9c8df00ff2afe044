// Arbitrary bytes through the conversion calls in every code page: nothing is read past the
// input, and what was read converts back without growing. In a single-byte page every byte
// stands for one character and converts back to itself; UTF-8 converts back to valid UTF-8, and
// valid UTF-8 to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "winsim/win32.h"

namespace {

using zema::fuzzing::Check;

// Whether `bytes` is well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(const char* bytes, std::size_t size) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size;) {
    const unsigned c = b[i];
    std::size_t n;
    unsigned min, code;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; code = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; code = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; code = c & 0x07; }
    else return false;
    if (size - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (b[i + k] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  static const UINT kPages[] = {1252, 932, CP_UTF8, 437, 850};
  UINT cp = kPages[data[0] % (sizeof kPages / sizeof kPages[0])];
  std::vector<char> input(data + 1, data + size);  // its own allocation, so an over-read is caught
  if (input.empty()) return 0;
  int n = static_cast<int>(input.size());
  int wide_size = MultiByteToWideChar(cp, 0, input.data(), n, nullptr, 0);
  if (wide_size <= 0 || wide_size > n) std::abort();
  std::vector<WCHAR> wide(static_cast<size_t>(wide_size));
  if (MultiByteToWideChar(cp, 0, input.data(), n, wide.data(), wide_size) != wide_size) std::abort();
  if (wide_size > 1 && MultiByteToWideChar(cp, 0, input.data(), n, wide.data(), wide_size - 1) != 0) std::abort();
  int byte_size = WideCharToMultiByte(cp, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (byte_size <= 0 || byte_size > 3 * wide_size) std::abort();
  std::vector<char> bytes(static_cast<size_t>(byte_size));
  if (WideCharToMultiByte(cp, 0, wide.data(), wide_size, bytes.data(), byte_size, nullptr, nullptr) != byte_size)
    std::abort();
  if (cp == 1252 || cp == 437 || cp == 850) {
    Check(wide_size == n, "a single-byte page gives one character a byte");
    Check(byte_size == n && std::memcmp(bytes.data(), input.data(), input.size()) == 0,
          "a single-byte page converts back to the same bytes");
  }
  if (cp == CP_UTF8) {
    Check(ValidUtf8(bytes.data(), bytes.size()), "text converts to valid UTF-8");
    if (ValidUtf8(input.data(), input.size()))
      Check(byte_size == n && std::memcmp(bytes.data(), input.data(), input.size()) == 0,
            "valid UTF-8 converts back to the same bytes");
  }
  return 0;
}
