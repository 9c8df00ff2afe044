#include "storage/ini_access.h"

#include <optional>

#include "storage/ini_batch.h"
#include "storage/ini_view.h"

namespace zema {
namespace {

// The section name as the files hold it: a copy with the brackets replaced. A name too long
// for the copy is refused rather than cut, so that it can never alias a shorter section.
struct SectionName {
  explicit SectionName(const char16_t* section) {
    if (!section) return;
    if (lstrlenW(section) >= kIniSectionChars) {
      fits = false;
      return;
    }
    lstrcpynW(text, section, kIniSectionChars);
    IniSanitizeSection(text);
    given = true;
  }
  const char16_t* get() const { return given ? text : nullptr; }

  char16_t text[kIniSectionChars];  // filled only for a given section
  bool given = false;
  bool fits = true;
};

// A string read as the system answers it for a missing file: the default with the spaces at its
// end cut (tabs and other blanks stay), cut to the buffer; a list of names is empty.
DWORD MissingFileString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* out,
                        DWORD size) {
  out[0] = u'\0';
  if (!section || !key) {
    if (size >= 2) out[1] = u'\0';
    return 0;
  }
  DWORD length = static_cast<DWORD>(lstrlenW(fallback));
  while (length > 0 && fallback[length - 1] == u' ') --length;
  if (length > size - 1) length = size - 1;
  for (DWORD i = 0; i < length; ++i) out[i] = fallback[i];
  out[length] = u'\0';
  return length;
}

// A read of `file`: answered by `missing` when the view in force knows the file is missing, else
// by `read` through the system, which the view learns from.
template <class Read, class Missing>
auto ReadThroughView(const char16_t* file, Read read, Missing missing) {
  IniFilesView* view = IniFilesView::Current();
  if (!view) return read();
  if (view->KnownMissing(file)) return missing();
  return view->Learn(file, read);
}

HANDLE OpenForTime(const char16_t* file) {
  return CreateFileW(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

char16_t* IniSanitizeSection(char16_t* text) {
  if (!text) return text;
  for (char16_t* c = text; *c; ++c)
    if (*c == u'[' || *c == u']') *c = u',';
  return text;
}

UINT IniReadInt(const char16_t* section, const char16_t* key, INT fallback, const char16_t* file) {
  SectionName name(section);
  if (!name.fits) return static_cast<UINT>(fallback);
  // Without a section or key the system answers the default without looking for the file.
  if (!name.get() || !key) return GetPrivateProfileIntW(name.get(), key, fallback, file);
  if (IniBatchFile* held = IniWriteBatch::Find(file)) return held->ReadInt(name.get(), key, fallback);
  return ReadThroughView(
      file, [&] { return GetPrivateProfileIntW(name.get(), key, fallback, file); },
      [&] { return static_cast<UINT>(fallback); });
}

DWORD IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* out, DWORD size,
                    const char16_t* file) {
  if (!out || size == 0) return 0;
  SectionName name(section);
  if (!name.fits) {
    lstrcpynW(out, fallback ? fallback : u"", static_cast<int>(size));
    return static_cast<DWORD>(lstrlenW(out));
  }
  const char16_t* given = fallback ? fallback : u"";
  if (IniBatchFile* held = IniWriteBatch::Find(file)) return held->ReadString(name.get(), key, given, out, size);
  if (IniSectionReads* whole = key ? IniSectionReads::Of(file, name.get()) : nullptr)
    if (const std::optional<DWORD> answered = whole->Read(key, given, out, size)) return *answered;
  return ReadThroughView(
      file, [&] { return GetPrivateProfileStringW(name.get(), key, given, out, size, file); },
      [&] { return MissingFileString(name.get(), key, given, out, size); });
}

BOOL IniWriteString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file) {
  SectionName name(section);
  if (!name.fits) return FALSE;
  if (IniBatchFile* held = IniWriteBatch::Find(file)) {
    const BOOL written = held->WriteString(name.get(), key, value);
    IniViewsChanged();
    return written;
  }
  const BOOL written = WritePrivateProfileStringW(name.get(), key, value, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);  // flush the system's cached copy
  IniViewsChanged();
  return written;
}

DWORD IniReadSection(const char16_t* section, char16_t* out, DWORD size, const char16_t* file) {
  if (!out || size < 2) return 0;
  out[0] = out[1] = u'\0';
  SectionName name(section);
  if (!name.fits || !name.get()) return 0;
  IniBatchFile* held = IniWriteBatch::Find(file);
  const DWORD read = held ? held->ReadSection(name.get(), out, size)
                          : ReadThroughView(
                                file, [&] { return GetPrivateProfileSectionW(name.get(), out, size, file); },
                                [] { return DWORD{0}; });
  if (read >= size - 2) {
    out[0] = out[1] = u'\0';
    return 0;
  }
  return read;
}

BOOL IniWriteSection(const char16_t* section, const char16_t* lines, const char16_t* file) {
  SectionName name(section);
  if (!name.fits || !name.get()) return FALSE;
  if (IniBatchFile* held = IniWriteBatch::Find(file)) {
    const BOOL written = held->WriteSection(name.get(), lines);
    IniViewsChanged();
    return written;
  }
  const BOOL written = WritePrivateProfileSectionW(name.get(), lines, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  IniViewsChanged();
  return written;
}

BOOL IniWriteStringKeepTime(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file,
                            int mode) {
  // A held file is put in place whole at the commit, with a time of its own.
  if (IniWriteBatch::Find(file)) return IniWriteString(section, key, value, file);
  FILETIME last_write{};
  bool have_time = false;
  HANDLE handle = OpenForTime(file);
  if (handle != INVALID_HANDLE_VALUE) {
    have_time = GetFileTime(handle, nullptr, nullptr, &last_write) != FALSE;
    CloseHandle(handle);
  } else if (mode == 1) {
    return FALSE;
  }
  BOOL written = FALSE;
  if (mode == 0 || have_time) written = IniWriteString(section, key, value, file);
  if (have_time) {
    handle = OpenForTime(file);
    if (handle != INVALID_HANDLE_VALUE) {
      SetFileTime(handle, nullptr, nullptr, &last_write);
      CloseHandle(handle);
    }
  }
  return written;
}

bool IniDeleteKeyAll(const char16_t* section, const char16_t* key, const char16_t* file, int mode) {
  if (!section || !key) return false;
  // A value no person writes: a key read back as it is absent.
  constexpr char16_t kAbsent[] = u"\x01";
  const SectionName name(section);
  if (!name.fits) return false;
  // Each round removes one line; a file that will not lose the line ends the rounds. The probe
  // asks the system itself: a value too long to read answers the default, and only the system's
  // read says (ERROR_INVALID_DATA) that the line is there all the same.
  if (IniBatchFile* held = IniWriteBatch::Find(file)) {
    while (held->HasKey(name.get(), key))
      if (!held->WriteString(name.get(), key, nullptr)) return false;
    IniViewsChanged();
    return true;
  }
  for (int round = 0; round < 4096; ++round) {
    char16_t probe[2] = {};
    SetLastError(ERROR_SUCCESS);
    GetPrivateProfileStringW(name.get(), key, kAbsent, probe, 2, file);
    if (probe[0] == kAbsent[0] && GetLastError() != ERROR_INVALID_DATA) return true;
    const BOOL deleted = mode < 0 ? IniWriteString(section, key, nullptr, file)
                                  : IniWriteStringKeepTime(section, key, nullptr, file, mode);
    if (!deleted) return false;
  }
  return false;
}

}  // namespace zema
