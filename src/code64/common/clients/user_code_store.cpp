// The sealed form of a user code in an INI value: the code's UTF-16 bytes sealed for the current
// user by the system's data protection, written as hexadecimal text. A value that does not open
// (another user's, or changed) reads as no code; a short value is a plain code of an older file
// and is taken as it stands, to be sealed at the next write.
#include <cstring>

#include "clients/user_code.h"
#include "storage/ini_access.h"
#include "clients/wiped_buffer.h"

namespace zema {
namespace {

// A sealed code is far longer than a plain one; this holds any sealed code of 8 characters.
constexpr DWORD kStoredChars = 256;
constexpr char16_t kHex[] = u"0123456789abcdef";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool UserCodeWriteStored(const char16_t* section, const char16_t* key, const char16_t* code, const char16_t* file) {
  char16_t plain[kUserCodeChars + 1] = {};
  std::size_t length = 0;
  while (code && length < kUserCodeChars && code[length]) {
    plain[length] = code[length];
    ++length;
  }
  if (length == 0) return IniWriteString(section, key, u"", file) != FALSE;
  DATA_BLOB in{static_cast<DWORD>(length * sizeof(char16_t)), reinterpret_cast<BYTE*>(plain)};
  DATA_BLOB sealed{};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed);
  WipeBytes(plain, sizeof plain);
  // Without the seal the stored value stays as it was: the code is never written as it is.
  if (!ok || !sealed.pbData || sealed.cbData * 2 + 1 > kStoredChars) {
    if (sealed.pbData) LocalFree(sealed.pbData);
    return false;
  }
  char16_t text[kStoredChars] = {};
  for (DWORD i = 0; i < sealed.cbData; ++i) {
    text[2 * i] = kHex[sealed.pbData[i] >> 4];
    text[2 * i + 1] = kHex[sealed.pbData[i] & 15];
  }
  LocalFree(sealed.pbData);
  return IniWriteString(section, key, text, file) != FALSE;
}

void UserCodeReadStored(const char16_t* section, const char16_t* key, char16_t code[kUserCodeChars + 1],
                        const char16_t* file) {
  std::memset(code, 0, (kUserCodeChars + 1) * sizeof(char16_t));
  char16_t text[kStoredChars] = {};
  const DWORD length = IniReadString(section, key, u"", text, kStoredChars, file);
  if (length <= kUserCodeChars) {
    std::memcpy(code, text, length * sizeof(char16_t));
    return;
  }
  if (length % 2) return;
  BYTE bytes[kStoredChars / 2] = {};
  for (DWORD i = 0; i < length / 2; ++i) {
    const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return;
    bytes[i] = static_cast<BYTE>(high << 4 | low);
  }
  DATA_BLOB in{length / 2, bytes};
  DATA_BLOB plain{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return;
  const DWORD chars = plain.cbData / sizeof(char16_t);
  if (plain.pbData && plain.cbData % 2 == 0 && chars <= kUserCodeChars) std::memcpy(code, plain.pbData, plain.cbData);
  if (plain.pbData) {
    WipeBytes(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
  }
  code[kUserCodeChars] = u'\0';
}

}  // namespace zema
