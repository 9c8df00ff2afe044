// What one context open works out once and reuses for the rest of that open: the printer's record
// it fetched, the printer's driver folder and the resource libraries that could not be loaded. The first devmode's item defaults
// load a text for each string item, and each would otherwise ask the spooler for the driver
// folder and try the missing library again. Nothing is kept past the open: a later open, or a
// later call on the opened context, asks again, so a library installed meanwhile is found.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Lives on the stack of the open; opens on one thread nest (an open may open another context).
class ContextOpenMemo {
 public:
  explicit ContextOpenMemo(const DriverContext* context);
  ~ContextOpenMemo();
  ContextOpenMemo(const ContextOpenMemo&) = delete;
  ContextOpenMemo& operator=(const ContextOpenMemo&) = delete;

  // The memo of an open of `context` in progress on this thread, or null.
  static ContextOpenMemo* Of(const DriverContext* context);

  // The printer's record the open fetched at its start (level 2), which the first devmode takes
  // the stored default from; null when none was fetched. The open owns it.
  const PRINTER_INFO_2W* printer_record = nullptr;

  // The printer's driver folder (with its trailing backslash), worked out by `find` on first use;
  // false when none was found.
  template <class Find>
  bool DriverFolder(char16_t* buffer, int size, Find find) {
    if (!folder_known_) {
      folder_found_ = find(folder_, MAX_PATH);
      if (!folder_found_) folder_[0] = u'\0';
      folder_known_ = true;
    }
    if (!folder_found_ || lstrlenW(folder_) >= size) return false;
    lstrcpynW(buffer, folder_, size);
    return true;
  }

  // The resource libraries: 0 the language library, 1 the common library. A path that failed to
  // load is not tried again in this open.
  bool LibraryMissed(int which, const char16_t* path) const;
  void NoteLibraryMissed(int which, const char16_t* path);

 private:
  const DriverContext* context_;
  ContextOpenMemo* outer_;
  bool folder_known_ = false;
  bool folder_found_ = false;
  char16_t folder_[MAX_PATH] = {};
  char16_t missed_[2][MAX_PATH] = {};
};

}  // namespace zema
