// Status records as the tests build and read them: a record of a size with its version and
// uint32 fields, its fields and texts, and the first TrueType family of the machine for the
// items that print a text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "winsim/gdi.h"
#include "winsim/window.h"

namespace zema::testing {

using Bytes = std::vector<std::uint8_t>;
using Bits = std::array<std::uint8_t, 64>;

inline void PutU32(Bytes& r, std::size_t offset, std::uint32_t value) { std::memcpy(r.data() + offset, &value, 4); }
inline std::uint32_t U32(const Bytes& r, std::size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, r.data() + offset, 4);
  return v;
}
inline void PutText(Bytes& r, std::size_t offset, const std::string& text) { std::memcpy(r.data() + offset, text.data(), text.size()); }
inline Bytes RecordOf(std::size_t size, std::uint32_t version, std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields) {
  Bytes r(size, 0);
  PutU32(r, 0, version);
  for (const auto& [offset, value] : fields) PutU32(r, offset, value);
  return r;
}

// The first TrueType family of the machine, or empty.
inline std::string FirstTrueTypeFamily() {
  std::u16string found;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(
      dc, nullptr,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
        if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@') return 1;
        *reinterpret_cast<std::u16string*>(data) = font->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found));
  ReleaseDC(nullptr, dc);
  return std::string(found.begin(), found.end());
}

}  // namespace zema::testing
