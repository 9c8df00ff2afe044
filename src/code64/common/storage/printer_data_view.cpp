#include "storage/printer_data_view.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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

// The name upper-cased as the spooler compares value names, character by character, and its
// hash. The spooler folds the plain Latin letters of the first 128 units and nothing else there,
// so a name of those units alone is folded here; any other name goes through CharUpperBuffW.
std::uint32_t UpperName(const char16_t* name, std::size_t length, char16_t* out) {
  char16_t wide = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = name[i];
    wide |= c;
    out[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
  }
  if (wide >= 0x80 && length) CharUpperBuffW(out, static_cast<DWORD>(length));
  // Four units at a time; the high half of the product, where every unit counts, folded into the
  // low bits the index probes with.
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = length * kMix;
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t units;
    std::memcpy(&units, out + i, sizeof(units));
    hash = (hash ^ units) * kMix;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, out + i, (length - i) * sizeof(char16_t));
  hash = (hash ^ rest) * kMix;
  return static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash);
}

}  // namespace

// One enumeration of a printer's driver data with its index; never changed once made, so views
// on several threads may answer from it at once.
struct PrinterDataView::Enumeration {
  struct Entry {
    std::uint32_t key_at, key_length;  // the upper-cased name in `keys`
    std::uint32_t hash;                // of the upper-cased name
    const PRINTER_ENUM_VALUESW* value;
  };
  // For a kept enumeration: the printer's name and the change identifier read before it was taken.
  std::u16string printer;
  DWORD change_id = 0;
  std::vector<std::uint64_t> block;  // the enumeration, kept 8-byte aligned
  std::u16string keys;
  std::vector<Entry> entries;  // one per name: the first value of the enumeration with it
  std::vector<std::uint32_t> slots;  // open-addressed index of `entries` (position + 1; 0 empty)

  // The entry of an upper-cased name, or null.
  const Entry* Find(std::u16string_view key, std::uint32_t hash) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hash & mask; slots[slot]; slot = (slot + 1) & mask) {
      const Entry& entry = entries[slots[slot] - 1];
      if (entry.hash == hash && entry.key_length == key.size() &&
          std::char_traits<char16_t>::compare(keys.data() + entry.key_at, key.data(), key.size()) == 0)
        return &entry;
    }
    return nullptr;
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
    std::size_t slot_count = 16;
    while (slot_count < 2 * static_cast<std::size_t>(count)) slot_count *= 2;
    slots.assign(slot_count, 0);
    entries.reserve(count);
    std::size_t key_units = 0;
    for (DWORD i = 0; i < count; ++i) key_units += values[i].cbValueName / sizeof(char16_t);
    keys.reserve(key_units);
    for (DWORD i = 0; i < count; ++i) {
      const PRINTER_ENUM_VALUESW& value = values[i];
      if (!value.pValueName || value.cbValueName < sizeof(char16_t)) return false;
      const std::size_t length = value.cbValueName / sizeof(char16_t) - 1;
      const auto at = static_cast<std::uint32_t>(keys.size());
      keys.resize(at + length);
      const std::uint32_t hash = UpperName(value.pValueName, length, keys.data() + at);
      // The spooler answers the first value of a name: a later one of the same name is left out.
      if (Find(std::u16string_view(keys).substr(at, length), hash)) {
        keys.resize(at);
        continue;
      }
      entries.push_back({at, static_cast<std::uint32_t>(length), hash, &value});
      std::size_t slot = hash & (slot_count - 1);
      while (slots[slot]) slot = (slot + 1) & (slot_count - 1);
      slots[slot] = static_cast<std::uint32_t>(entries.size());
    }
    return true;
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
    : printer_(printer), outer_(innermost_view) {
  // A view of the same handle already in force answers for this one too.
  if (!printer || Of(printer)) return;
  innermost_view = this;
  in_force_ = true;
  if (printer_name && std::char_traits<char16_t>::length(printer_name) < MAX_PATH)
    std::char_traits<char16_t>::copy(printer_name_, printer_name, std::char_traits<char16_t>::length(printer_name));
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
  enumeration_.reset();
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

bool PrinterDataView::Lacks(const PrinterValueKey& key) { return Usable() && !enumeration_->Find(key.upper, key.hash); }

bool PrinterDataView::Query(const char16_t* name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed, DWORD* error) {
  if (!Usable() || !needed) return false;
  const std::size_t length = name ? std::char_traits<char16_t>::length(name) : 0;
  char16_t room[kKeyChars];
  std::u16string spill;
  char16_t* upper = room;
  if (length > kKeyChars) {
    spill.resize(length);
    upper = spill.data();
  }
  const std::uint32_t hash = UpperName(name, length, upper);
  const Enumeration::Entry* found = enumeration_->Find(std::u16string_view(upper, length), hash);
  if (!found) {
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

std::uint32_t PrnDataValueKeyInto(const char16_t* name, std::u16string& keys) {
  const std::size_t length = std::char_traits<char16_t>::length(name);
  const std::size_t at = keys.size();
  keys.resize(at + length);
  return UpperName(name, length, keys.data() + at);
}

void PrnDataViewsChanged() { Kept().Drop(write_generation.fetch_add(1) + 1); }

}  // namespace zema
