// TranslateCharsetInfo: the fixed correspondence of font character sets, code pages and the
// code-page bits of a font signature.
#include <cstdint>

#include "winsim/errors.h"
#include "winsim/text.h"

namespace {

struct CharsetRow {
  UINT charset;
  UINT code_page;
  DWORD csb;  // the bit of FONTSIGNATURE.fsCsb[0]
};

constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0x00000001},      {EASTEUROPE_CHARSET, 1250, 0x00000002},
    {RUSSIAN_CHARSET, 1251, 0x00000004},   {GREEK_CHARSET, 1253, 0x00000008},
    {TURKISH_CHARSET, 1254, 0x00000010},   {HEBREW_CHARSET, 1255, 0x00000020},
    {ARABIC_CHARSET, 1256, 0x00000040},    {BALTIC_CHARSET, 1257, 0x00000080},
    {VIETNAMESE_CHARSET, 1258, 0x00000100}, {THAI_CHARSET, 874, 0x00010000},
    {SHIFTJIS_CHARSET, 932, 0x00020000},   {GB2312_CHARSET, 936, 0x00040000},
    {HANGUL_CHARSET, 949, 0x00080000},     {CHINESEBIG5_CHARSET, 950, 0x00100000},
    {JOHAB_CHARSET, 1361, 0x00200000},     {SYMBOL_CHARSET, CP_SYMBOL, 0x80000000},
};

}  // namespace

// For TCI_SRCCHARSET and TCI_SRCCODEPAGE the value itself travels in the pointer, as on Windows;
// for TCI_SRCFONTSIG the pointer addresses the two fsCsb words.
WINSIM_API BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags) {
  if (!lpCs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto value = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpSrc));
  for (const auto& row : kCharsets) {
    bool match = false;
    switch (dwFlags) {
      case TCI_SRCCHARSET: match = row.charset == value; break;
      case TCI_SRCCODEPAGE: match = row.code_page == value; break;
      case TCI_SRCFONTSIG: match = lpSrc && (lpSrc[0] & row.csb) != 0; break;
      default: SetLastError(ERROR_INVALID_FLAGS); return FALSE;
    }
    if (!match) continue;
    *lpCs = CHARSETINFO{};
    lpCs->ciCharset = row.charset;
    lpCs->ciACP = row.code_page;
    lpCs->fs.fsCsb[0] = row.csb;
    return TRUE;
  }
  return FALSE;
}
