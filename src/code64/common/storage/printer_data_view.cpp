#include "storage/printer_data_view.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zema {
namespace {

constexpr char16_t kDriverDataKey[] = u"PrinterDriverData";
constexpr int kTakeTries = 3;  // a write between the size query and the read makes the block grow

// The innermost view on this thread, and the size the last enumeration on it needed (a view first
// asks with a block of that size, so that it usually takes one call); the write generation of the
// process.
thread_local PrinterDataView* innermost_data_view = nullptr;
thread_local DWORD enumeration_size_hint = 0;
std::atomic<std::uint64_t> write_generation{0};

}  // namespace

// One enumeration of a printer's driver data with its index; never changed once made, so views
// on several threads may answer from it at once.
struct PrinterDataView::Enumeration {
  // For a kept enumeration: the printer's name and the change identifier read before it was taken.
  std::u16string printer;
  DWORD change_id = 0;
  std::vector<std::uint64_t> block;  // the enumeration, kept 8-byte aligned
  FoldedNameIndex names;  // each name's first value in the enumeration, by its position
  // The name lists looked up in this enumeration: each name's position, -1 for one it lacks.
  mutable std::mutex listed_lock;
  mutable std::vector<std::pair<const NameList*, std::shared_ptr<const std::vector<std::int32_t>>>> listed;

  const PRINTER_ENUM_VALUESW* Value(std::uint32_t position) const {
    return reinterpret_cast<const PRINTER_ENUM_VALUESW*>(block.data()) + position;
  }

  // Enumerates the printer's driver data and indexes it; false when the spooler would not.
  bool Make(HANDLE handle) {
    DWORD count = 0;
    DWORD error = ERROR_MORE_DATA;
    block.resize((enumeration_size_hint + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    for (int round = 0; round < kTakeTries && error == ERROR_MORE_DATA; ++round) {
      DWORD needed = 0;
      const DWORD room = static_cast<DWORD>(block.size() * sizeof(std::uint64_t));
      error = EnumPrinterDataExW(handle, kDriverDataKey, reinterpret_cast<BYTE*>(block.data()), room, &needed, &count);
      if (error == ERROR_MORE_DATA) block.resize((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    }
    // A printer without driver data answers every value as missing; any other failure is left to
    // the reads themselves.
    if (error == ERROR_FILE_NOT_FOUND) count = 0;
    else if (error != ERROR_SUCCESS) return false;
    enumeration_size_hint = static_cast<DWORD>(block.size() * sizeof(std::uint64_t));
    const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(block.data());
    names = FoldedNameIndex(count);
    for (DWORD i = 0; i < count; ++i) {
      const PRINTER_ENUM_VALUESW& value = values[i];
      if (!value.pValueName || value.cbValueName < sizeof(char16_t)) return false;
      // The spooler answers the first value of a name: a later one of the same name is left out.
      names.Add(std::u16string_view(value.pValueName, value.cbValueName / sizeof(char16_t) - 1), i);
    }
    return true;
  }

  std::shared_ptr<const std::vector<std::int32_t>> Listed(const NameList& list) const {
    std::lock_guard hold(listed_lock);
    for (const auto& [of, positions] : listed)
      if (of == &list) return positions;
    auto positions = std::make_shared<std::vector<std::int32_t>>(list.names.size(), -1);
    for (std::size_t i = 0; i < list.names.size(); ++i)
      if (const std::uint32_t* found = names.Find(list.names[i])) (*positions)[i] = static_cast<std::int32_t>(*found);
    listed.emplace_back(&list, positions);
    return positions;
  }
};

namespace {

// The enumerations kept for the next views of their printers, one a printer, the latest first.
// Any printer-data write of the core drops them all: such a write moves the change identifier
// too, but dropping them does not lean on that.
class KeptEnumerations {
 public:
  using Kept = std::shared_ptr<const PrinterDataView::Enumeration>;
  Kept Find(std::u16string_view printer, DWORD change_id, std::uint64_t generation) {
    std::lock_guard hold(lock_);
    if (generation != generation_) return nullptr;
    for (const Kept& kept : kept_)
      if (kept->change_id == change_id && kept->printer == printer) return kept;
    return nullptr;
  }
  void Keep(Kept enumeration, std::uint64_t generation) {
    std::lock_guard hold(lock_);
    if (generation != generation_) return;  // a write came while it was taken
    std::erase_if(kept_, [&](const Kept& kept) { return kept->printer == enumeration->printer; });
    if (kept_.size() >= kKeptPrinters) kept_.pop_back();
    kept_.insert(kept_.begin(), std::move(enumeration));
  }
  void Drop(std::uint64_t generation) {
    std::lock_guard hold(lock_);
    generation_ = std::max(generation_, generation);
    kept_.clear();
  }

 private:
  static constexpr std::size_t kKeptPrinters = 4;
  std::mutex lock_;
  std::uint64_t generation_ = 0;
  std::vector<Kept> kept_;
};

KeptEnumerations& Kept() {
  static KeptEnumerations kept;
  return kept;
}

}  // namespace

PrinterDataView::PrinterDataView(HANDLE printer, const char16_t* printer_name)
    : printer_(printer), outer_(innermost_data_view) {
  // A view of the same handle already in force answers for this one too.
  if (!printer || Of(printer)) return;
  innermost_data_view = this;
  in_force_ = true;
  if (printer_name && std::char_traits<char16_t>::length(printer_name) < MAX_PATH)
    std::char_traits<char16_t>::copy(printer_name_, printer_name, std::char_traits<char16_t>::length(printer_name));
}

PrinterDataView::~PrinterDataView() {
  if (in_force_) innermost_data_view = outer_;
}

PrinterDataView* PrinterDataView::Of(HANDLE printer) {
  for (PrinterDataView* view = innermost_data_view; view; view = view->outer_)
    if (view->printer_ == printer) return view;
  return nullptr;
}

bool PrinterDataView::Take() {
  taken_ = true;
  enumeration_.reset();
  listed_of_ = nullptr;  // a new enumeration may take the old one's address
  generation_ = write_generation.load();
  // The change identifier is read before the enumeration, so a write between the two leaves the
  // enumeration newer than its identifier, never older.
  DWORD change_id = 0, type = 0, needed = 0;
  const bool keep = printer_name_[0] &&
                    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"ChangeID"), &type,
                                    reinterpret_cast<BYTE*>(&change_id), sizeof change_id, &needed) == ERROR_SUCCESS &&
                    type == REG_DWORD && needed == sizeof change_id;
  if (keep && (enumeration_ = Kept().Find(printer_name_, change_id, generation_))) return true;
  try {
    auto made = std::make_shared<Enumeration>();
    if (!made->Make(printer_)) return false;
    if (keep) {
      made->printer = printer_name_;
      made->change_id = change_id;
      Kept().Keep(made, generation_);
    }
    enumeration_ = std::move(made);
  } catch (const std::bad_alloc&) {
    return false;  // the reads go to the spooler
  }
  return true;
}

bool PrinterDataView::Usable() {
  if (!taken_ || generation_ != write_generation.load()) Take();
  return enumeration_ != nullptr;
}

const PRINTER_ENUM_VALUESW* PrinterDataView::Find(const FoldedName& key, bool* answered) {
  *answered = Usable();
  const std::uint32_t* found = *answered ? enumeration_->names.Find(key) : nullptr;
  return found ? enumeration_->Value(*found) : nullptr;
}

const PRINTER_ENUM_VALUESW* PrinterDataView::FindListed(const NameList& list, std::size_t index, bool* answered) {
  *answered = Usable() && index < list.names.size();
  if (!*answered) return nullptr;
  if (listed_of_ != enumeration_.get() || listed_list_ != &list) {
    try {
      listed_ = enumeration_->Listed(list);
    } catch (const std::bad_alloc&) {
      listed_.reset();
      listed_of_ = nullptr;
      return Find(list.names[index], answered);
    }
    listed_of_ = enumeration_.get();
    listed_list_ = &list;
  }
  const std::int32_t position = (*listed_)[index];
  return position >= 0 ? enumeration_->Value(static_cast<std::uint32_t>(position)) : nullptr;
}

DWORD PrinterDataView::Answer(const PRINTER_ENUM_VALUESW& value, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed) {
  if (type) *type = value.dwType;
  *needed = value.cbData;
  if (value.cbData > size || (!buffer && value.cbData != 0)) return ERROR_MORE_DATA;
  if (value.cbData) std::memcpy(buffer, value.pData, value.cbData);
  return ERROR_SUCCESS;
}

bool PrinterDataView::Query(const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed, DWORD* error) {
  if (!Usable() || !needed) return false;
  const std::uint32_t* found =
      enumeration_->names.FindName(name ? std::u16string_view(name) : std::u16string_view());
  *error = found ? Answer(*enumeration_->Value(*found), type, buffer, size, needed) : ERROR_FILE_NOT_FOUND;
  return true;
}

DWORD PrnDataQuery(HANDLE printer, const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed) {
  DWORD error = ERROR_SUCCESS;
  if (PrinterDataView* view = PrinterDataView::Of(printer); view && view->Query(name, type, buffer, size, needed, &error))
    return error;
  return GetPrinterDataW(printer, const_cast<LPWSTR>(name), type, buffer, size, needed);
}

void PrnDataViewsChanged() { Kept().Drop(write_generation.fetch_add(1) + 1); }

}  // namespace zema
