// What one context open works out once and reuses for the rest of that open: the printer's
// record it fetched, the driver's record, the printer's driver folder, its settings INI, the
// resource libraries that could not be loaded and the INI files found missing. The first
// devmode's item defaults load a text for each string item, and each would otherwise ask the
// spooler for the driver folder and try the missing library again; the load of the stored
// settings asks for the settings INI for each group of items and reads it a dozen times, and goes
// by its plan of the template's rows while the context's rows are still as copied. Nothing is
// kept past the open: a later open, or a later call on the opened context, asks again, so a
// library or file installed meanwhile is found. The open's reads of the stores are one batch of
// the system's (StoreReadBatchScope).
#pragma once

#include <cstdint>

#include "storage/ini_view.h"
#include "winsim/store_changes.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct ItemTable;

// The calling thread's reads of the stores while it lives, as one batch of the system's
// (BeginStoreReadBatch): the looks those reads take at whether the system's kept readings of the
// files are current cost one system call between them while nothing is written.
class StoreReadBatchScope {
 public:
  StoreReadBatchScope() { BeginStoreReadBatch(); }
  ~StoreReadBatchScope() { EndStoreReadBatch(); }
  StoreReadBatchScope(const StoreReadBatchScope&) = delete;
  StoreReadBatchScope& operator=(const StoreReadBatchScope&) = delete;
};

// Lives on the stack of the open (or of a stamp of the stored settings taken outside one, which
// asks for the settings folder for each of its files); opens on one thread nest (an open may open
// another context).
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

  // A path worked out by `find` (into a buffer of MAX_PATH characters) on first use, into
  // `buffer`; false when none was found or it does not fit. A write of a machine value through
  // the core has it worked out again: the settings folder is a machine value.
  class Path {
   public:
    template <class Find>
    bool Get(char16_t* buffer, int size, Find find) {
      if (generation_ != MachineGeneration()) {
        found_ = find(text_, MAX_PATH);
        if (!found_) text_[0] = u'\0';
        generation_ = MachineGeneration();
      }
      if (!found_ || lstrlenW(text_) >= size) return false;
      lstrcpynW(buffer, text_, size);
      return true;
    }

   private:
    std::uint64_t generation_ = ~std::uint64_t{0};
    bool found_ = false;
    char16_t text_[MAX_PATH] = {};
  };

  // The driver record (level 3) of `printer`, asked of the spooler on first use: the model image's
  // data file and the driver folder both come from it. Null when the spooler has none; the memo
  // owns it. A second printer handle, or a write of a machine value through the core, has it
  // asked again.
  const DRIVER_INFO_3W* DriverRecord(HANDLE printer);

  // The printer's driver folder, with its trailing backslash.
  Path driver_folder;
  // The context's settings INI, and the settings folder, in which the bidirectional INI lies too.
  Path settings_ini;
  Path settings_dir;

  // Called by every write of a machine value through the core.
  static void MachineValuesChanged();

  // The context's item table while its rows are still the template's as the open copied them
  // (their ids, areas, storage kinds and value names), so the load of the stored settings may go
  // by the plan it made of the template's rows; null once a pass has given rows other storage.
  const ItemTable* items_as_copied = nullptr;
  // Called by every pass that gives the context's rows storage of their own.
  static void ItemStorageChanged(const DriverContext* context);

  // The store watch's generation the open looked at before it read any store, when the watch gave
  // one: texts the opens of this process kept from a language library under the same generation
  // are still what its file holds (see ResTextMemo::UseKeptTexts).
  bool watch_counted = false;
  ULONGLONG watch_generation = 0;

  // The resource libraries: 0 the language library, 1 the common library. A path that failed to
  // load is not tried again in this open.
  bool LibraryMissed(int which, const char16_t* path) const;
  void NoteLibraryMissed(int which, const char16_t* path);

 private:
  static std::uint64_t MachineGeneration();

  StoreReadBatchScope reads_;
  const DriverContext* context_;
  ContextOpenMemo* outer_;
  std::uint64_t driver_generation_ = ~std::uint64_t{0};
  HANDLE driver_printer_ = nullptr;
  DRIVER_INFO_3W* driver_record_ = nullptr;
  char16_t missed_[2][MAX_PATH] = {};
  IniFilesView ini_files_;
};

}  // namespace zema
