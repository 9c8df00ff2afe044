/*
 * Judges names and paths given as text, some by their characters alone and some by trying the file
 * system. The character checks share ForEachSingle, which hands its visitor a position and stops
 * when the visitor answers false. DrvApiCheckFile and DrvApiPrepareWritablePath convert the path
 * to UTF-16 first and refuse one that does not fit 260 units with its terminator. Nothing is kept
 * between calls.
 */
#include "api/file_checks.h"

#include <cstring>

#include "system/services.h"
#include "winsim/files.h"
#include "winsim/text.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace file_checks {

constexpr char kRefused[] = "/:;,*?\"<>|";
constexpr int kPathChars = MAX_PATH;
constexpr std::uint32_t kBitmapInfoAt = 14, kBitmapInfoSize = 40;

bool IsLead(char byte) { return IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0; }

// Walks the single-byte characters of a text, stepping over double-byte ones whole.
template <class Visit>
void ForEachSingle(const char* text, Visit visit) {
  // In code page 932 the bytes 0x95 0x5C are one character whose second byte equals a backslash;
  // visitors never see it. A lead byte with nothing after it ends the walk, as stepping over it
  // would pass the terminator.
  for (const char* at = text; *at != '\0'; ++at) {
    if (IsLead(*at)) {
      if (at[1] == '\0') return;
      ++at;
      continue;
    }
    if (!visit(at)) return;
  }
}

bool ToWide(const char* path, char16_t* wide) {
  if (path == nullptr) return false;
  // Length -1 converts the terminator too, so at most 259 units of text fit; a longer path makes
  // the call return 0.
  const int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, reinterpret_cast<LPWSTR>(wide), kPathChars);
  return written > 0;
}

bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool ExtensionIsZpo(const char16_t* path) {
  const char16_t* dot = nullptr;
  for (const char16_t* at = path; *at != u'\0'; ++at) {
    // A dot in a folder name does not count: "C:\a.zpo\b" has no extension.
    if (*at == u'\\') dot = nullptr;
    if (*at == u'.') dot = at;
  }
  if (dot == nullptr) return false;
  const char16_t* extension = dot + 1;
  const char16_t lower[] = u"zpo";
  for (int i = 0; i < 3; ++i) {
    char16_t c = extension[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // A short extension fails here at its terminator, so the text is not read past its end.
    if (c != lower[i]) return false;
  }
  return extension[3] == u'\0';
}

bool IsBitmapFile(const char16_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::uint8_t head[kBitmapInfoAt + 4] = {};
  DWORD read = 0;
  // Needs 18 bytes: the info header starts at 14 and opens with its own size. A file cut off
  // earlier fails, as does one whose header has another size.
  const bool ok = ReadFile(file, head, sizeof head, &read, nullptr) && read == sizeof head;
  CloseHandle(file);
  std::uint32_t info = 0;
  std::memcpy(&info, head + kBitmapInfoAt, sizeof info);
  return ok && info == kBitmapInfoSize;
}

// Makes the file (never over an existing one) and removes it again.
bool CanCreate(const char16_t* path, DWORD* error) {
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  CloseHandle(file);
  DeleteFileW(path);
  return true;
}

}  // namespace file_checks

int DrvApiCheckNameChars(const char* text, int allow_backslash) {
  using namespace file_checks;
  if (text == nullptr) return 0;
  bool clean = true;
  ForEachSingle(text, [&](const char* at) {
    if (std::strchr(kRefused, *at) != nullptr || (*at == '\\' && allow_backslash == 0)) clean = false;
    return clean;
  });
  return clean ? 1 : 0;
}

int DrvApiIsValidPath(const char* text) {
  if (text == nullptr) return 0;
  const bool drive = text[0] != '\0' && text[1] == ':';
  // The colon of a drive prefix would be refused, so the check starts behind it: "C:\a" is judged
  // as "\a".
  return DrvApiCheckNameChars(drive ? text + 2 : text, 1);
}

int DrvApiIsValidFileName(const char* text) { return DrvApiCheckNameChars(text, 0); }

const char* DrvApiFileNamePart(const char* text) {
  using namespace file_checks;
  if (text == nullptr) return nullptr;
  const char* part = text;
  ForEachSingle(text, [&](const char* at) {
    if (*at == '\\') part = at + 1;
    return true;
  });
  return part;
}

const char* DrvApiExtensionPart(const char* text, int* length) {
  using namespace file_checks;
  if (length != nullptr) *length = 0;
  if (text == nullptr || *text == '\0') return text;
  const char* name = DrvApiFileNamePart(text);
  // Equal pointers mean that no backslash was found.
  if (name == text) return text;
  const char* dot = nullptr;
  ForEachSingle(name, [&](const char* at) {
    if (*at == '.') dot = at;
    return true;
  });
  if (dot == nullptr) return text;
  if (length != nullptr) *length = static_cast<int>(std::strlen(dot + 1));
  return dot + 1;
}

int DrvApiIsOptionFilePath(const char* text) {
  if (!DrvApiIsValidPath(text) || !DrvApiHasChar(text, '\\')) return 0;
  if (!DrvApiIsValidFileName(DrvApiFileNamePart(text))) return 0;
  int length = 0;
  const char* extension = DrvApiExtensionPart(text, &length);
  // The length is tested before the three characters are read; bit 0x20 turns A to Z into small
  // letters.
  return length == 3 && (extension[0] | 0x20) == 'z' && (extension[1] | 0x20) == 'p' && (extension[2] | 0x20) == 'o'
             ? 1
             : 0;
}

int DrvApiHasChar(const char* text, char character) {
  using namespace file_checks;
  if (text == nullptr) return 0;
  bool found = false;
  ForEachSingle(text, [&](const char* at) {
    found = *at == character;
    return !found;
  });
  return found ? 1 : 0;
}

int DrvApiPathIsAbsolute(const char16_t* path) {
  if (path == nullptr || path[0] == u'\0') return 0;
  if (path[1] == u':' && path[2] == u'\\') return 1;
  return path[0] == u'\\' && path[1] == u'\\' ? 1 : 0;
}

int DrvApiCheckFile(DriverContext*, int kind, const char* path) {
  using namespace file_checks;
  char16_t wide[kPathChars] = {};
  if ((kind != 2 && kind != 3) || !ToWide(path, wide) || !DrvApiPathIsAbsolute(wide)) return 0;
  if (kind == 2) return IsBitmapFile(wide) ? 1 : 0;
  return Exists(wide) && ExtensionIsZpo(wide) ? 1 : 0;
}

int DrvApiPrepareWritablePath(const char* path, char* full) {
  using namespace file_checks;
  char16_t wide[kPathChars] = {};
  if (!ToWide(path, wide)) return 0;
  if (!Exists(wide)) {
    DWORD error = 0;
    if (!CanCreate(wide, &error)) {
      // Only a missing path leads on to the folder trial; denied access, for example, ends with 0.
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return 0;
      char16_t folder[kPathChars] = {};
      std::memcpy(folder, wide, sizeof folder);
      char16_t* last = nullptr;
      for (char16_t* at = folder; *at != u'\0'; ++at) {
        if (*at == u'\\') last = at;
      }
      if (last == nullptr) return 0;
      *last = u'\0';
      // CreateDirectoryW makes only the last level: for "C:\a\b\c.txt" it can make b, but fails if
      // a is missing too.
      if (!CreateDirectoryW(folder, nullptr)) return 0;
      const bool made = CanCreate(wide, &error);
      // The test file is deleted by now, and a folder must be empty to be removed. This runs
      // before `made` is tested, so the folder goes after a failed trial too.
      RemoveDirectoryW(folder);
      if (!made) return 0;
    }
  }
  char16_t resolved[kPathChars] = {};
  const DWORD length = GetFullPathNameW(wide, kPathChars, resolved, nullptr);
  // If the full path cannot be built or does not fit, `full` stays as the caller had it and the
  // answer is still 1.
  if (length > 0 && length < static_cast<DWORD>(kPathChars) && full != nullptr) SysWideToAnsi(full, resolved, kPathChars);
  return 1;
}

}  // namespace zema
