// The calls that hand names and data out, written once for both character forms: the wide form
// passes names and strings as stored, the ANSI form converts them to the machine's code page.
#pragma once

#include "registry/keys.h"
#include "winsim/errors.h"

namespace winsim::internal {

// Names and data as the form with characters of type Char sees them.
inline std::u16string_view ExternalName(const std::u16string& name, WCHAR) { return name; }
inline const std::vector<BYTE>& ExternalData(DWORD, const std::vector<BYTE>& data, WCHAR) { return data; }
std::string ExternalName(const std::u16string& name, CHAR);
std::vector<BYTE> ExternalData(DWORD type, const std::vector<BYTE>& data, CHAR);

template <class Char>
LONG QueryValueOut(HKEY key, std::u16string_view name, LPDWORD reserved, LPDWORD type_out, LPBYTE data_out,
                   LPDWORD size) {
  if (reserved || (data_out && !size)) return ERROR_INVALID_PARAMETER;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (LONG error = QueryValue(key, name, type, data)) return error;
  if (type_out) *type_out = type;
  return CopyData(ExternalData(type, data, Char{}), data_out, size);
}

template <class Char>
LONG EnumKeyOut(HKEY key, DWORD index, Char* name_out, LPDWORD chars, LPDWORD reserved, Char* class_out,
                LPDWORD class_chars, FILETIME* last_write_out) {
  if (reserved || !name_out || !chars || (class_out && !class_chars)) return ERROR_INVALID_PARAMETER;
  std::u16string name;
  ULONGLONG last_write = 0;
  if (LONG error = EnumKey(key, index, name, last_write)) return error;
  if (LONG error = CopyName(ExternalName(name, Char{}), name_out, chars)) return error;
  WriteFileTime(last_write, last_write_out);
  return CopyEmptyClass(class_out, class_chars, sizeof(Char));
}

template <class Char>
LONG EnumValueOut(HKEY key, DWORD index, Char* name_out, LPDWORD chars, LPDWORD reserved, LPDWORD type_out,
                  LPBYTE data_out, LPDWORD size) {
  if (reserved || !name_out || !chars || (data_out && !size)) return ERROR_INVALID_PARAMETER;
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (LONG error = EnumValue(key, index, name, type, data)) return error;
  if (LONG error = CopyName(ExternalName(name, Char{}), name_out, chars)) return error;
  if (type_out) *type_out = type;
  return CopyData(ExternalData(type, data, Char{}), data_out, size);
}

}  // namespace winsim::internal
