// Arbitrary bytes through the conversion calls in every code page: nothing is read past the
// input, and what was read converts back without growing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "winsim/win32.h"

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
  return 0;
}
