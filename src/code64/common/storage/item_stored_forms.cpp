// The stored forms of one item: its value as text in an INI file and as bytes in printer data,
// read into the working devmode and written from it.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "clients/module_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/ini_memory.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "storage/printer_data_view.h"

namespace zema {
namespace {

constexpr int kNumberChars = 16;  // a number is read from at most 15 characters
constexpr int kStoredTextChars = 1100;  // every text item of the catalogue fits
constexpr std::size_t kReadRoom = 512;  // bytes of a printer-data read kept on the stack

bool IsStoredTextKind(std::uint32_t kind) { return kind >= kKindAnsiPassword && kind <= kKindWideRegistry2; }

// A text the machine's ANSI code page holds without replacement characters.
bool FitsCodePage(const char16_t* text) {
  if (!text || !*text) return true;
  BOOL replaced = FALSE;
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, &replaced);
  return needed > 0 && !replaced;
}

// Decimal text as the INI files hold it: leading blanks, a sign, digits; anything else ends it.
}  // namespace

std::int64_t ParseStoredNumber(const char16_t* text) {
  const char16_t* c = text;
  while (*c == u' ' || *c == u'\t') ++c;
  bool negative = false;
  if (*c == u'-' || *c == u'+') negative = *c++ == u'-';
  std::int64_t number = 0;
  for (int digits = 0; *c >= u'0' && *c <= u'9' && digits < kNumberChars; ++c, ++digits)
    number = number * 10 + (*c - u'0');
  return negative ? -number : number;
}

namespace {

// The value read for a numeric kind, cut as the stored form says.
ItemValue CutNumber(const ModelItem& item, std::int64_t number) {
  switch (ItemKind(item)) {
    case kKindInt8: return static_cast<std::int8_t>(number);
    case kKindInt16: return static_cast<std::int16_t>(number);
    case kKindInt32: return static_cast<std::int32_t>(number);
    case kKindUInt8: return static_cast<std::uint8_t>(number);
    case kKindUInt16: return static_cast<std::uint16_t>(number);
    case kKindUInt32: return static_cast<std::uint32_t>(number);
    default: break;
  }
  switch (ItemSize(item)) {
    case 1: return static_cast<std::uint8_t>(number);
    case 2: return static_cast<std::uint16_t>(number);
    case 4: return static_cast<std::int32_t>(number);
    default: return 0;
  }
}

// Reads the key's text: from the in-memory body when there is one, else through the INI layer.
void ReadText(DriverContext* context, const ModelItem* item, const char16_t* ini, const std::uint8_t* body,
              std::uint32_t* position, const char16_t* fallback, char16_t* out, int size) {
  if (body) {
    IniMemReadString(item->value_name, fallback, out, size, body, position);
    return;
  }
  const char16_t* section = item->section ? item->section : ContextGetPrinterName(context);
  IniReadString(section, item->value_name, fallback, out, static_cast<DWORD>(size), ini);
}

// Bytes of the printer-data form: numbers in 1, 2 or 4 bytes, a bit as a 4-byte 0 or 1, texts
// and blocks as the item's bytes.
DWORD StoredBytes(const ModelItem& item) {
  const std::uint32_t kind = ItemKind(item);
  if (ItemIsBitKind(kind)) return 4;
  switch (kind) {
    case kKindInt8:
    case kKindUInt8: return 1;
    case kKindInt16:
    case kKindUInt16: return 2;
    default: break;
  }
  if (IsStoredTextKind(kind)) return ItemSize(item);
  return 4;
}

int ReadPrinterValue(HANDLE printer, const ModelItem* item, const char16_t* name, std::uint32_t flags,
                     void* sync_record, std::uint8_t* buffer, DWORD size) {
  if (flags & kLoadServerSync) {
    DWORD type = 0, read = 0;
    const DWORD write_type = item->id == item::zdmLogging ? REG_DWORD : REG_BINARY;
    return ServerSyncCopyPrinterData(printer, name, &type, buffer, size, &read, write_type, sync_record) == 1;
  }
  return PrnDataReadValue(printer, buffer, size, name) ? 1 : 0;
}

// Loads the item from its printer-data form as `read(buffer, size)` gives it, which answers true
// only for a value read whole into the buffer.
template <class Read>
int LoadWith(DriverContext* context, ModelItem* item, Read read) {
  const std::uint32_t kind = ItemKind(*item);
  if (ItemIsBitKind(kind)) {
    std::uint8_t bytes[4] = {};
    if (!read(bytes, sizeof(bytes))) return 0;
    ItemDescSetValue(context, item, ReadField<std::uint32_t>(bytes, 0));
    return 1;
  }
  const DWORD size = ItemSize(*item);
  std::uint8_t* target = ItemDescGetValuePtr(context, item);
  if (size == 0 || !target) return 0;
  // A zero-filled buffer: a stored value shorter than the item leaves zeros after it, never
  // bytes of an earlier read, and a failed read leaves the item as it was. Every item but the
  // longest texts fits the one on the stack.
  std::uint8_t room[kReadRoom];
  std::vector<std::uint8_t> spill;
  std::uint8_t* buffer = room;
  if (size > sizeof(room)) {
    spill.resize(size);
    buffer = spill.data();
  }
  std::memset(buffer, 0, size);
  if (!read(buffer, size)) return 0;
  std::memcpy(target, buffer, size);
  return 1;
}

int LoadUnder(HANDLE printer, DriverContext* context, ModelItem* item, const char16_t* name, std::uint32_t flags,
              void* sync_record) {
  if (!name) return 1;
  return LoadWith(context, item, [&](std::uint8_t* buffer, DWORD size) {
    return ReadPrinterValue(printer, item, name, flags, sync_record, buffer, size) != 0;
  });
}

int WriteUnder(HANDLE printer, DriverContext* context, const ModelItem* item, const char16_t* name) {
  if (!name || ItemIsSecret(item->id)) return 1;
  const std::uint32_t kind = ItemKind(*item);
  const DWORD type = item->id == item::zdmLogging ? REG_DWORD : REG_BINARY;
  if (IsStoredTextKind(kind)) {
    const std::uint8_t* bytes = ItemDescGetValuePtr(context, item);
    if (!bytes) return 0;
    const DWORD text_type = kind >= kKindWideRegistry ? REG_SZ : type;
    return PrnDataWriteValue(printer, bytes, ItemSize(*item), text_type, name) ? 1 : 0;
  }
  ItemValue value = ItemDescGetValue(context, item);
  if (ItemIsBitKind(kind)) value = value ? 1 : 0;
  std::uint8_t bytes[4] = {};
  WriteField(bytes, 0, static_cast<std::uint32_t>(value));
  return PrnDataWriteValue(printer, bytes, StoredBytes(*item), type, name) ? 1 : 0;
}

}  // namespace

ItemStoredAs::ItemStoredAs(ModelItem* item, const char16_t* section, const char16_t* name)
    : item_(item), section_(item->section), name_(item->value_name), type_(item->type) {
  item->section = section;
  item->value_name = name;
}

ItemStoredAs::ItemStoredAs(ModelItem* item, const char16_t* name, std::uint32_t kind)
    : item_(item), section_(item->section), name_(item->value_name), type_(item->type) {
  item->value_name = name;
  item->type = (item->type & ~(0x3Fu << 24)) | ((kind & 0x3F) << 24);
}

ItemStoredAs::~ItemStoredAs() {
  item_->section = section_;
  item_->value_name = name_;
  item_->type = type_;
}

bool SectionText::Append(const char16_t* key, const char16_t* value) {
  if (!key || !value) return false;
  if (!*key) return true;
  const std::size_t key_length = std::char_traits<char16_t>::length(key);
  const std::size_t value_length = std::char_traits<char16_t>::length(value);
  const std::size_t line = key_length + 1 + value_length + 1;
  if (line > limit || text.size() > limit - line) return false;
  text.append(key, key_length).push_back(u'=');
  text.append(value, value_length).push_back(u'\0');
  return true;
}

bool ItemFormatStoredText(DriverContext* context, const ModelItem* item, char16_t* out, int size) {
  if (!item || !out || size < kNumberChars) return false;
  const std::uint32_t kind = ItemKind(*item);
  if (IsStoredTextKind(kind)) {
    ItemDescGetString(context, item, out, size);
    return FitsCodePage(out);
  }
  const ItemValue value = ItemDescGetValue(context, item);
  char text[kNumberChars + 8] = {};
  switch (kind) {
    case kKindUInt8:
    case kKindUInt16:
    case kKindUInt32: std::snprintf(text, sizeof(text), "%u", static_cast<std::uint32_t>(value)); break;
    default: std::snprintf(text, sizeof(text), "%d", static_cast<std::int32_t>(value)); break;
  }
  int n = 0;
  for (; text[n] && n < size - 1; ++n) out[n] = static_cast<char16_t>(text[n]);
  out[n] = u'\0';
  return true;
}

StoredItemValue IniReadItemValue(DriverContext* context, const ModelItem* item, const char16_t* ini,
                                 const std::uint8_t* body, std::uint32_t* position) {
  StoredItemValue read;
  const std::uint32_t kind = ItemKind(*item);
  if (IsStoredTextKind(kind)) {
    const int size = static_cast<int>(ItemSize(*item));
    std::vector<char16_t> text(static_cast<std::size_t>(std::min(size + 10, kStoredTextChars)), u'\0');
    if (ItemUsesSentinelDefault(item->id)) {
      // Read with a default no stored value can be, so an empty value (which clears the item)
      // is told from a missing key (which leaves it).
      const std::u16string sentinel(static_cast<std::size_t>(size + 9), u'*');
      ReadText(context, item, ini, body, position, sentinel.c_str(), text.data(), static_cast<int>(text.size()));
      if (std::u16string_view(text.data()) == std::u16string_view(sentinel).substr(0, text.size() - 1)) return read;
    } else {
      ReadText(context, item, ini, body, position, u"", text.data(), std::max(size, 1));
      if (!text[0]) return read;
    }
    text[static_cast<std::size_t>(std::max(size - 1, 0))] = u'\0';
    read.stored = read.text = true;
    read.chars = text.data();
    return read;
  }
  char16_t text[kNumberChars] = {};
  ReadText(context, item, ini, body, position, u"", text, kNumberChars);
  if (!text[0]) return read;
  read.stored = true;
  read.number = CutNumber(*item, ParseStoredNumber(text));
  return read;
}

void ItemApplyStoredValue(DriverContext* context, ModelItem* item, const StoredItemValue& read) {
  if (!read.stored) return;
  if (read.text) {
    ItemDescSetString(context, item, read.chars.c_str());
  } else {
    ItemDescSetValue(context, item, read.number);
  }
}

int IniReadItem(DriverContext* context, ModelItem* item, const char16_t* ini, const std::uint8_t* body,
                std::uint32_t* position) {
  if (!context || !item || !item->value_name || !ini || !ini[0] || ini[1] != u':') return 1;
  const StoredItemValue read = IniReadItemValue(context, item, ini, body, position);
  ItemApplyStoredValue(context, item, read);
  return read.stored ? 1 : 0;
}

bool IniWriteItem(HANDLE, DriverContext* context, const ModelItem* item, const char16_t* ini, SectionText* section) {
  if (!context || !item || !item->value_name || !ini || !ini[0] || ini[1] != u':') return false;
  if (ItemIsSecret(item->id)) return true;  // nothing to write, which is not a failure
  std::vector<char16_t> text(kStoredTextChars, u'\0');
  // A text the INI file's code page cannot hold is not written as a mangled copy: the item's
  // write fails, which its caller reports, and the file keeps what it held.
  if (!ItemFormatStoredText(context, item, text.data(), kStoredTextChars)) return false;
  if (section) return section->Append(item->value_name, text.data());
  const char16_t* name = item->section ? item->section : ContextGetPrinterName(context);
  return IniWriteString(name, item->value_name, text.data(), ini) != FALSE;
}

int PrnDataLoadItem(HANDLE printer, DriverContext* context, ModelItem* item, std::uint32_t flags, void* sync_record) {
  if (!context || !item) return 0;
  return LoadUnder(printer, context, item, item->value_name, flags, sync_record);
}

int PrnDataLoadItemFrom(DriverContext* context, ModelItem* item, const PRINTER_ENUM_VALUESW& value) {
  if (!context || !item) return 0;
  return LoadWith(context, item, [&](std::uint8_t* buffer, DWORD size) {
    DWORD type = 0, needed = 0;
    return PrinterDataView::Answer(value, &type, buffer, size, &needed) == ERROR_SUCCESS;
  });
}

int PrnDataLoadItemAlt(DriverContext* context, int id) {
  ModelItem* item = ItemFind(context, id);
  const char16_t* name = ItemGetName(context, id);
  if (!context || !item || !name || !*name) return 0;
  return LoadUnder(context->printer, context, item, name, 0, nullptr);
}

int PrnDataWriteItem(HANDLE printer, DriverContext* context, const ModelItem* item) {
  if (!context || !item) return 0;
  return WriteUnder(printer, context, item, item->value_name);
}

int PrnDataWriteItemAlt(HANDLE printer, DriverContext* context, const ModelItem* item) {
  if (!context || !item) return 0;
  const char16_t* name = ItemGetName(context, item->id);
  if (!name || !*name) return 0;
  return WriteUnder(printer, context, item, name);
}

}  // namespace zema
