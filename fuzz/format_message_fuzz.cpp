// FormatMessageW on arbitrary message texts (the texts resource libraries give it), with every
// insert a valid string so that any format field may read it.
#include <cstdint>
#include <cstring>
#include <string>

#include "winsim/win32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  static const char16_t kInsert[] = u"insert";
  DWORD_PTR arguments[99];
  for (auto& argument : arguments) argument = reinterpret_cast<DWORD_PTR>(kInsert);
  static WCHAR buffer[65536];
  const DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | (size ? data[0] & 0xFF : 0);
  FormatMessageW(flags, text.c_str(), 0, 0, buffer, 65536, reinterpret_cast<va_list*>(arguments));
  return 0;
}
