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
#include <string>
#include <vector>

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

}  // namespace zema
