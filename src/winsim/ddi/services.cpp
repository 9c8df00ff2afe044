// Engine services a rendering library uses beside drawing: memory, local time, code pages and
// text conversion in the machine's ANSI code page, modules and their resources, last error.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winsim/ddi.h"
#include "winsim/errors.h"
#include "winsim/modules.h"
#include "winsim/resources.h"
#include "winsim/text.h"
#include "winsim/time.h"

// Serves a rendering library's needs beside drawing by passing each call on to the C runtime or
// the Win32 API. Memory comes from the C heap, so a block goes back through the matching free
// function here. The two text conversions share one contract: they fill what fits, add no
// terminator and report the bytes written, 0 when nothing was converted. A resource is reached by
// loading a module, finding the resource in it and freeing the module last.
WINSIM_API PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG) {
  // A zero size gives null without touching the last error, so null alone does not mean that
  // memory ran out.
  if (MemSize == 0) return nullptr;
  void* p = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize) : std::malloc(MemSize);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

WINSIM_API void APIENTRY EngFreeMem(PVOID Mem) { std::free(Mem); }

// Unlike EngAllocMem, this clears the block whatever the caller asks; the second argument is
// ignored.
WINSIM_API PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG) {
  void* p = cj ? std::calloc(1, cj) : nullptr;
  if (cj && !p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

WINSIM_API void APIENTRY EngFreeUserMem(PVOID pv) { std::free(pv); }

WINSIM_API void APIENTRY EngQueryLocalTime(ENG_TIME_FIELDS* ptf) {
  if (!ptf) return;
  SYSTEMTIME st{};
  // SYSTEMTIME holds the day of the week third, but the target takes it last, so the fields are
  // passed one by one rather than copied as a block.
  GetLocalTime(&st);
  *ptf = ENG_TIME_FIELDS{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek};
}

// Either pointer may be null when the caller wants only one of the two. Code page identifiers, up
// to 65001 for UTF-8, fit in 16 bits.
WINSIM_API void APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage) *AnsiCodePage = static_cast<USHORT>(GetACP());
}

// Both conversions write at most the buffer's bytes and report the bytes written; a character
// cut by the end of the buffer is left out.
WINSIM_API void APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                ULONG* BytesInUnicodeString, PCHAR MultiByteString,
                                                ULONG BytesInMultiByteString) {
  ULONG written = 0;
  // One UTF-16 unit takes two bytes, so a smaller buffer can hold nothing.
  if (UnicodeString && MultiByteString && BytesInMultiByteString && MaxBytesInUnicodeString >= 2) {
    const int needed = MultiByteToWideChar(CP_ACP, 0, MultiByteString, static_cast<int>(BytesInMultiByteString), nullptr, 0);
    if (needed > 0) {
      // The whole text is converted aside first, because MultiByteToWideChar fails on a buffer
      // that is too short instead of filling it.
      std::u16string wide(static_cast<size_t>(needed), u'\0');
      MultiByteToWideChar(CP_ACP, 0, MultiByteString, static_cast<int>(BytesInMultiByteString), wide.data(), needed);
      // An odd last byte stays unused: 5 characters into 7 bytes gives 7 / 2 = 3 characters, 6
      // bytes written.
      const size_t chars = std::min<size_t>(wide.size(), MaxBytesInUnicodeString / 2);
      std::memcpy(UnicodeString, wide.data(), chars * 2);
      written = static_cast<ULONG>(chars * 2);
    }
  }
  if (BytesInUnicodeString) *BytesInUnicodeString = written;
}

WINSIM_API void APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                ULONG* BytesInMultiByteString, PWSTR UnicodeString,
                                                ULONG BytesInUnicodeString) {
  ULONG written = 0;
  if (MultiByteString && UnicodeString && BytesInUnicodeString >= 2 && MaxBytesInMultiByteString) {
    // Character by character, so a double-byte character never ends half inside the buffer; a
    // surrogate pair is one character.
    const ULONG units = BytesInUnicodeString / 2;
    for (ULONG i = 0; i < units;) {
      // The test of i + 1 keeps the look at the second half inside the input. A surrogate without
      // its partner is converted alone, as one unit.
      const bool pair = UnicodeString[i] >= 0xD800 && UnicodeString[i] <= 0xDBFF && i + 1 < units &&
                        UnicodeString[i + 1] >= 0xDC00 && UnicodeString[i + 1] <= 0xDFFF;
      const int width = pair ? 2 : 1;
      char bytes[8];
      const int n = WideCharToMultiByte(CP_ACP, 0, UnicodeString + i, width, bytes, sizeof bytes, nullptr, nullptr);
      // Stops at the first character that fails or does not fit, so the output is an unbroken
      // prefix: with 3 bytes of room and two double-byte characters, the second would need 4, and
      // 2 are written.
      if (n <= 0 || written + static_cast<ULONG>(n) > MaxBytesInMultiByteString) break;
      std::memcpy(MultiByteString + written, bytes, static_cast<size_t>(n));
      written += static_cast<ULONG>(n);
      i += static_cast<ULONG>(width);
    }
  }
  if (BytesInMultiByteString) *BytesInMultiByteString = written;
}

// Loaded as a data file, the module runs no code of its own; it serves for its resources.
WINSIM_API HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) { return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE); }

WINSIM_API void APIENTRY EngFreeModule(HANDLE h) { FreeLibrary(static_cast<HMODULE>(h)); }

// Name and type are integer identifiers. The result points at the module's own data and must not
// be freed by the caller.
WINSIM_API PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  auto module = static_cast<HMODULE>(h);
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  HGLOBAL data = info ? LoadResource(module, info) : nullptr;
  void* p = data ? LockResource(data) : nullptr;
  // A non-null p means info was found, so the size is asked only for a valid resource; any failed
  // step reports 0.
  if (pulSize) *pulSize = p ? SizeofResource(module, info) : 0;
  return p;
}

WINSIM_API ULONG APIENTRY EngGetLastError() { return GetLastError(); }

WINSIM_API void APIENTRY EngSetLastError(ULONG iError) { SetLastError(iError); }
