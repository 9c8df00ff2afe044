// A view of one printer's driver data taken with a single enumeration, for the passes that read
// many stored values in a row (the load of a context's stored settings asks for well over a
// hundred, most of them absent). While a view of a printer handle lives on a thread, the reads
// of that handle through PrnDataQuery are answered from it exactly as GetPrinterDataW would answer
// them: the value's type and size, ERROR_MORE_DATA for a buffer too small, ERROR_FILE_NOT_FOUND for
// a value that is not there. Every write or delete through the core drops the views, so a value
// written during the pass is read back as written; a view that cannot be taken leaves the reads
// to the spooler. A view made while another of the same handle is in force leaves the reads to
// that one. A read costs one pass over the name and a probe of a hash index built with the view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/win32.h"

namespace zema {

// A value name as the views look it up: upper-cased as the spooler compares names, and hashed.
// A pass that asks for the same names over and over works them out once.
struct PrinterValueKey {
  std::u16string_view upper;
  std::uint32_t hash = 0;
};
// Appends the upper-cased `name` (not null) to `keys` and answers its hash: with the appended
// part of `keys`, the name's key.
std::uint32_t PrnDataValueKeyInto(const char16_t* name, std::u16string& keys);

class PrinterDataView {
 public:
  explicit PrinterDataView(HANDLE printer);
  ~PrinterDataView();
  PrinterDataView(const PrinterDataView&) = delete;
  PrinterDataView& operator=(const PrinterDataView&) = delete;

  // The view in force for `printer` on this thread (taken on first use), or null.
  static PrinterDataView* Of(HANDLE printer);
  // A GetPrinterDataW answer from the view; false when the view has nothing to answer from.
  bool Query(const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed, DWORD* error);
  // True when the view answers that the printer holds no value of the key's name, so a read of
  // it through PrnDataQuery would answer ERROR_FILE_NOT_FOUND; false when it holds one, or when
  // the view has nothing to answer from.
  bool Lacks(const PrinterValueKey& key);

 private:
  struct Entry {
    std::uint32_t key_at, key_length;  // the upper-cased name in `keys_`
    std::uint32_t hash;                // of the upper-cased name
    const PRINTER_ENUM_VALUESW* value;
  };
  bool Take();
  // Whether the view answers reads, taken again first when a write came since it was taken.
  bool Usable();
  // The entry of an upper-cased name, or null.
  const Entry* Find(std::u16string_view key, std::uint32_t hash) const;

  HANDLE printer_;
  PrinterDataView* outer_;
  std::uint64_t generation_ = 0;  // the write generation the view was taken at
  bool in_force_ = false;  // false for a view made while another of the handle was in force
  bool taken_ = false;
  bool usable_ = false;
  std::vector<std::uint64_t> block_;  // the enumeration, kept 8-byte aligned
  std::u16string keys_;
  std::vector<Entry> entries_;  // one per name: the first value of the enumeration with it
  std::vector<std::uint32_t> slots_;  // open-addressed index of `entries_` (position + 1; 0 empty)
};

// GetPrinterDataW through the view in force for the printer, if any.
DWORD PrnDataQuery(HANDLE printer, const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed);
// Called by every printer-data write and delete of the core: the views are taken again on their
// next read.
void PrnDataViewsChanged();

}  // namespace zema
