// LoadString: the string tables are kept in blocks of sixteen strings, block (id / 16) + 1,
// each string a length and its UTF-16 units without a terminator.
#include <algorithm>
#include <cstring>
#include <string>

#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/resource_table.h"
#include "winsim/errors.h"
#include "winsim/resources.h"

namespace {

struct StringView {
  const BYTE* units = nullptr;  // inside the library's table, two-byte aligned
  WORD length = 0;
};

// The string with the id, or an empty view with the last error set.
StringView FindString(HINSTANCE module, UINT id) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return {};
  }
  auto table = winsim::internal::ModuleResourceTable(module);
  if (!table) return {};
  winsim::internal::ResourceKey type{6, {}};
  winsim::internal::ResourceKey block{static_cast<WORD>((id >> 4) + 1), {}};
  const auto* entry = winsim::internal::FindModuleResource(*table, type, block, 0);
  if (!entry) return {};
  size_t offset = 0;
  for (UINT slot = 0;; ++slot) {
    if (entry->size - offset < 2) break;
    WORD length;
    std::memcpy(&length, entry->data + offset, 2);
    offset += 2;
    if ((entry->size - offset) / 2 < length) break;
    if (slot == (id & 15)) {
      if (length == 0) break;
      return {entry->data + offset, length};
    }
    offset += size_t{length} * 2;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return {};
}

}  // namespace

WINSIM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (winsim::internal::FailNow("LoadStringW")) return 0;
  StringView text = FindString(hInstance, uID);
  if (cchBufferMax == 0) {
    // The caller asked for a read-only pointer to the text itself, which is not terminated.
    LPCWSTR pointer = text.length ? reinterpret_cast<LPCWSTR>(text.units) : nullptr;
    std::memcpy(lpBuffer, &pointer, sizeof pointer);
    return text.length;
  }
  int copied = std::min<int>(text.length, cchBufferMax - 1);
  std::memcpy(lpBuffer, text.units ? text.units : reinterpret_cast<const BYTE*>(u""), size_t(copied) * 2);
  lpBuffer[copied] = u'\0';
  return copied;
}

WINSIM_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (winsim::internal::FailNow("LoadStringA")) return 0;
  StringView text = FindString(hInstance, uID);
  std::u16string wide(text.length, u'\0');
  if (text.length) std::memcpy(wide.data(), text.units, wide.size() * 2);
  std::string ansi = winsim::internal::WideToAnsi(wide);
  // Truncation keeps whole characters: a lead byte whose trail byte does not fit is dropped.
  UINT code_page = winsim::internal::ResolveCodePage(CP_ACP);
  size_t copied = 0;
  while (copied < ansi.size()) {
    size_t width = winsim::internal::IsLeadByte(code_page, static_cast<BYTE>(ansi[copied])) ? 2 : 1;
    if (copied + width > size_t(cchBufferMax) - 1 || copied + width > ansi.size()) break;
    copied += width;
  }
  std::memcpy(lpBuffer, ansi.data(), copied);
  lpBuffer[copied] = '\0';
  return static_cast<int>(copied);
}
