#include "storage/printer_data_view.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

namespace zema {
namespace {

constexpr char16_t kDriverDataKey[] = u"PrinterDriverData";
constexpr int kTakeTries = 3;  // a write between the size query and the read makes the block grow
constexpr int kKeyChars = 260;

// The innermost view on this thread, and the size the last enumeration on it needed (a view first
// asks with a block of that size, so that it usually takes one call); the write generation of the
// process.
thread_local PrinterDataView* innermost_view = nullptr;
thread_local DWORD enumeration_size_hint = 0;
std::atomic<std::uint64_t> write_generation{0};

// The name upper-cased as the spooler compares value names: character by character.
std::u16string_view UpperName(const char16_t* name, std::size_t length, char16_t* room, std::u16string* spill) {
  char16_t* out = room;
  if (length > kKeyChars) {
    spill->assign(name, length);
    out = spill->data();
  } else {
    std::memcpy(room, name, length * sizeof(char16_t));
  }
  if (length) CharUpperBuffW(out, static_cast<DWORD>(length));
  return {out, length};
}

}  // namespace

PrinterDataView::PrinterDataView(HANDLE printer) : printer_(printer), outer_(innermost_view) {
  // A view of the same handle already in force answers for this one too.
  if (!printer || Of(printer)) return;
  innermost_view = this;
  in_force_ = true;
}

PrinterDataView::~PrinterDataView() {
  if (in_force_) innermost_view = outer_;
}

PrinterDataView* PrinterDataView::Of(HANDLE printer) {
  for (PrinterDataView* view = innermost_view; view; view = view->outer_)
    if (view->printer_ == printer) return view;
  return nullptr;
}

bool PrinterDataView::Take() {
  taken_ = true;
  usable_ = false;
  generation_ = write_generation.load();
  entries_.clear();
  keys_.clear();
  DWORD count = 0;
  DWORD error = ERROR_MORE_DATA;
  if (block_.empty()) block_.resize((enumeration_size_hint + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  for (int round = 0; round < kTakeTries && error == ERROR_MORE_DATA; ++round) {
    DWORD needed = 0;
    const DWORD room = static_cast<DWORD>(block_.size() * sizeof(std::uint64_t));
    error = EnumPrinterDataExW(printer_, kDriverDataKey, reinterpret_cast<BYTE*>(block_.data()), room, &needed, &count);
    if (error == ERROR_MORE_DATA) block_.resize((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  }
  // A printer without driver data answers every value as missing; any other failure is left to
  // the reads themselves.
  if (error == ERROR_FILE_NOT_FOUND) count = 0;
  else if (error != ERROR_SUCCESS) return false;
  enumeration_size_hint = static_cast<DWORD>(block_.size() * sizeof(std::uint64_t));
  const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(block_.data());
  entries_.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_ENUM_VALUESW& value = values[i];
    if (!value.pValueName || value.cbValueName < sizeof(char16_t)) return false;
    const std::size_t length = value.cbValueName / sizeof(char16_t) - 1;
    const auto at = static_cast<std::uint32_t>(keys_.size());
    keys_.append(value.pValueName, length);
    if (length) CharUpperBuffW(keys_.data() + at, static_cast<DWORD>(length));
    entries_.push_back({at, static_cast<std::uint32_t>(length), &value});
  }
  // The spooler answers the first value of a name; a stable sort keeps the first one first.
  auto key = [&](const Entry& e) { return std::u16string_view(keys_).substr(e.key_at, e.key_length); };
  std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
  usable_ = true;
  return true;
}

bool PrinterDataView::Query(const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed, DWORD* error) {
  if (!taken_ || generation_ != write_generation.load()) Take();
  if (!usable_ || !needed) return false;
  char16_t room[kKeyChars];
  std::u16string spill;
  const std::u16string_view wanted =
      UpperName(name, name ? std::char_traits<char16_t>::length(name) : 0, room, &spill);
  const std::u16string_view keys(keys_);
  auto found = std::lower_bound(entries_.begin(), entries_.end(), wanted, [&](const Entry& e, std::u16string_view w) {
    return keys.substr(e.key_at, e.key_length) < w;
  });
  if (found == entries_.end() || keys.substr(found->key_at, found->key_length) != wanted) {
    *error = ERROR_FILE_NOT_FOUND;
    return true;
  }
  const PRINTER_ENUM_VALUESW& value = *found->value;
  if (type) *type = value.dwType;
  *needed = value.cbData;
  if (value.cbData > size || (!buffer && value.cbData != 0)) {
    *error = ERROR_MORE_DATA;
    return true;
  }
  if (value.cbData) std::memcpy(buffer, value.pData, value.cbData);
  *error = ERROR_SUCCESS;
  return true;
}

DWORD PrnDataQuery(HANDLE printer, const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed) {
  DWORD error = ERROR_SUCCESS;
  if (PrinterDataView* view = PrinterDataView::Of(printer); view && view->Query(name, type, buffer, size, needed, &error))
    return error;
  return GetPrinterDataW(printer, const_cast<LPWSTR>(name), type, buffer, size, needed);
}

void PrnDataViewsChanged() { write_generation.fetch_add(1); }

}  // namespace zema
