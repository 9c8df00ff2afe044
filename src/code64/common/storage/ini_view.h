// What the INI reads of one pass learn of the files they read (a context open keeps a view for
// the whole open, which reads the settings INI a dozen times, mostly while it does not exist).
// The first read of a file goes to the system; when that read found no file, the later reads of
// the file in the pass are answered as the system answers them for a missing file, without
// looking for it again. Every INI write and every file copy or delete of the core drops what the
// views know, so a file made during the pass is read from then on; a file made by another
// process is seen by the next pass. A view made while another is in force leaves the reads to
// that one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/folded_names.h"
#include "winsim/win32.h"

namespace zema {

class IniFilesView {
 public:
  IniFilesView();
  ~IniFilesView();
  IniFilesView(const IniFilesView&) = delete;
  IniFilesView& operator=(const IniFilesView&) = delete;

  // The view in force on this thread, or null.
  static IniFilesView* Current();

  // Whether `file` is known to be missing; the last error is then set as the system's read of a
  // missing file sets it.
  bool KnownMissing(const char16_t* file);
  // Runs `read`, a read of `file` through the system's profile functions that looks for the file,
  // and learns from it whether the file is there. The last error is left as `read` leaves it.
  template <class Read>
  auto Learn(const char16_t* file, Read read) {
    const std::uint64_t started = Generation();
    const DWORD before = GetLastError();
    SetLastError(ERROR_SUCCESS);
    auto answer = read();
    Note(file, before, started);
    return answer;
  }

 private:
  struct File {
    std::u16string path;
    bool missing;
    DWORD error;  // the last error the read of the missing file left
  };
  static std::uint64_t Generation();
  const File* Find(const char16_t* file);
  void Note(const char16_t* file, DWORD error_before, std::uint64_t started);

  IniFilesView* outer_;
  bool in_force_ = false;
  std::uint64_t generation_ = 0;  // the change generation the files were learnt in
  std::vector<File> files_;
};

// Called by every INI write and file change of the core: the views learn their files again.
void IniViewsChanged();

// While one lives on a thread, the reads by key (IniReadString) of one section of one file are
// answered from a single read of the whole section (GetPrivateProfileSectionW), taken at the first
// of them, exactly as the system answers each: the first of the keys that match without regard to
// case, a value without the quotes around it, a missing key's default without the spaces at its
// end, each cut to the caller's buffer. The load of a context's stored settings reads well over a
// hundred keys of the printer's section, mostly absent. Every INI write and file change of the
// core makes the next read take the section again. A section the system does not list whole (its
// file missing or unreadable, or the list too long) leaves the reads to the system, as does a
// section name the INI layer refuses.
class IniSectionReads {
 public:
  // `section` as the INI layer's callers name it (IniSanitizeSection is applied here).
  IniSectionReads(const char16_t* file, const char16_t* section);
  ~IniSectionReads();
  IniSectionReads(const IniSectionReads&) = delete;
  IniSectionReads& operator=(const IniSectionReads&) = delete;

  // The reads in force on this thread for `file` and `section` (as the file names it), or null.
  static IniSectionReads* Of(const char16_t* file, const char16_t* section);
  // GetPrivateProfileStringW's answer for `key` (not null), or none when the read is left to the
  // system. `size` is at least 1.
  std::optional<DWORD> Read(const char16_t* key, const char16_t* fallback, char16_t* out, DWORD size);

 private:
  struct Value {
    std::uint32_t at, length;  // in `lines_`
  };
  void Take();

  std::u16string file_;
  std::u16string section_;  // empty when the name is refused: then it answers nothing
  IniSectionReads* outer_;
  std::uint64_t generation_ = 0;  // the change generation the section was taken at
  bool taken_ = false;
  bool usable_ = false;
  std::unique_ptr<char16_t[]> lines_;  // the section's list as the system wrote it
  std::vector<Value> values_;
  FoldedNameIndex keys_;  // each key's position in `values_`
};

}  // namespace zema
