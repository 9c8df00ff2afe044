// A view of one printer's driver data taken with a single enumeration, for the passes that read
// many stored values in a row (the load of a context's stored settings asks for well over a
// hundred, most of them absent). While a view of a printer handle lives on a thread, the reads
// of that handle through PrnDataQuery are answered from it exactly as GetPrinterDataW would answer
// them: the value's type and size, ERROR_MORE_DATA for a buffer too small, ERROR_FILE_NOT_FOUND for
// a value that is not there. Every write or delete through the core drops the views, so a value
// written during the pass is read back as written; a view that cannot be taken leaves the reads
// to the spooler. A view made while another of the same handle is in force leaves the reads to
// that one. A read costs one pass over the name and a probe of a hash index built with the view
// (storage/folded_names.h).
// A view told the printer's name answers from the enumeration an earlier view of that printer
// took, as long as the spooler's change identifier has not moved since (every printer-data write,
// by any process, moves it) and the core has written no printer data meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/folded_names.h"
#include "winsim/win32.h"

namespace zema {

class PrinterDataView {
 public:
  // `printer_name`, when given, names the printer `printer` is a handle of, as the handle itself
  // reports it; the enumeration is then kept for the next view of that printer.
  explicit PrinterDataView(HANDLE printer, const char16_t* printer_name = nullptr);
  ~PrinterDataView();
  PrinterDataView(const PrinterDataView&) = delete;
  PrinterDataView& operator=(const PrinterDataView&) = delete;

  // The view in force for `printer` on this thread (taken on first use), or null.
  static PrinterDataView* Of(HANDLE printer);
  // A GetPrinterDataW answer from the view; false when the view has nothing to answer from.
  bool Query(const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed, DWORD* error);
  // The value of the key's name as the view holds it, or null when the printer holds none; with
  // `answered` false when the view has nothing to answer from. Valid until the next call on the
  // view or a printer-data write of the core.
  const PRINTER_ENUM_VALUESW* Find(const FoldedName& key, bool* answered);
  // Names fixed for the life of the process (a load plan's printer values), in an order of their
  // owner's: each enumeration looks the whole list up once, at its first read through it, and
  // answers every later read of the list's names by position.
  struct NameList {
    std::vector<FoldedName> names;  // views of text the list's owner keeps as long as the list
  };
  // Find for the `index`th name of `list`.
  const PRINTER_ENUM_VALUESW* FindListed(const NameList& list, std::size_t index, bool* answered);
  // GetPrinterDataW's answer from a value the view holds.
  static DWORD Answer(const PRINTER_ENUM_VALUESW& value, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed);

  // What a view answers from: one enumeration of the printer's driver data, indexed.
  struct Enumeration;

 private:
  bool Take();
  // Whether the view answers reads, taken again first when a write came since it was taken.
  bool Usable();

  HANDLE printer_;
  char16_t printer_name_[MAX_PATH] = {};  // empty when the enumeration is not to be kept
  PrinterDataView* outer_;
  std::uint64_t generation_ = 0;  // the write generation the view was taken at
  bool in_force_ = false;  // false for a view made while another of the handle was in force
  bool taken_ = false;
  std::shared_ptr<const Enumeration> enumeration_;  // null while the view has nothing to answer from
  // The positions in `enumeration_` of the names of `listed_list_`, when FindListed took them.
  const Enumeration* listed_of_ = nullptr;
  const NameList* listed_list_ = nullptr;
  std::shared_ptr<const std::vector<std::int32_t>> listed_;
};

// GetPrinterDataW through the view in force for the printer, if any.
DWORD PrnDataQuery(HANDLE printer, const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed);
// Called by every printer-data write and delete of the core: the views are taken again on their
// next read.
void PrnDataViewsChanged();

}  // namespace zema
