// The custom media-type table in printer data: "CustomMediaDataNum" (2 bytes, the slots in use)
// and "CustomMediaData", one fixed record per slot of wdmCustomMediaMaxNum. A count read from
// data is held to the records read and to the slots of the table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "tables/fixed_tables.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/admin_locks.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr int kPlainMedia = 1;

// One record: base media type, character set, name (narrow, zero-terminated, zero-padded).
constexpr std::uint32_t kRecordBytes = 268;
constexpr std::uint32_t kBaseOffset = 0, kCharsetOffset = 4, kNameOffset = 8, kMediaNameBytes = 260;

int TableSlots() {
  int slots = 0;
  for (const CustomMediaRow* row = ModelGetCustomMediaTable(); row->slot != 0; ++row) ++slots;
  return slots;
}

std::uint32_t MaxRecords(DriverContext* context) {
  return static_cast<std::uint16_t>(ItemGetValue(context, item::wdmCustomMediaMaxNum, nullptr));
}

}  // namespace

void ItemResetCustomMedia(DriverContext* context) {
  if (!context) return;
  ItemSetUiValue(context, item::wdmCustomMediaDataNum, static_cast<std::int32_t>(MaxRecords(context)));
  for (const CustomMediaRow* row = ModelGetCustomMediaTable(); row->slot != 0; ++row) {
    ItemSetUiValue(context, row->base_item, kPlainMedia);
    ItemSetValue(context, row->name_item, 0);
    ItemSetUiValue(context, row->charset_item, 0);
  }
}

int PrnDataWriteCustomMedia(HANDLE printer, DriverContext* context) {
  if (!context) return 0;
  const std::uint32_t records = MaxRecords(context);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(records) * kRecordBytes);
  const std::uint32_t filled = std::min<std::uint32_t>(records, static_cast<std::uint32_t>(TableSlots()));
  const CustomMediaRow* row = ModelGetCustomMediaTable();
  for (std::uint32_t i = 0; i < filled; ++i, ++row) {
    std::uint8_t* record = data.data() + i * kRecordBytes;
    WriteField(record, kBaseOffset, static_cast<std::uint32_t>(ItemGetValue(context, row->base_item, nullptr)));
    WriteField(record, kCharsetOffset, static_cast<std::uint32_t>(ItemGetValue(context, row->charset_item, nullptr)));
    ModelItem* name = ItemFind(context, row->name_item);
    if (const std::uint8_t* text = ItemDescGetValuePtr(context, name))
      std::memcpy(record + kNameOffset, text, std::min<std::uint32_t>(ItemSize(*name), kMediaNameBytes - 1));
  }
  std::uint8_t count[2] = {};
  WriteField(count, 0, static_cast<std::uint16_t>(ItemGetValue(context, item::wdmCustomMediaDataNum, nullptr)));
  const bool count_written = PrnDataWriteBinary(printer, count, sizeof(count), u"CustomMediaDataNum");
  const bool data_written = PrnDataWriteBinary(printer, data.data(), static_cast<DWORD>(data.size()), u"CustomMediaData");
  return count_written && data_written ? 1 : 0;
}

int PrnDataReadCustomMedia(HANDLE printer, DriverContext* context) {
  if (!context) return 0;
  ItemResetCustomMedia(context);
  std::uint8_t count_bytes[2] = {};
  DWORD read = 0;
  if (!PrnDataReadValue(printer, count_bytes, sizeof(count_bytes), u"CustomMediaDataNum", &read) ||
      read != sizeof(count_bytes))
    return 0;
  const std::uint16_t stored = ReadField<std::uint16_t>(count_bytes, 0);
  if (stored == 0) return 0;
  const std::uint32_t records = MaxRecords(context);
  if (records == 0) return 0;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(records) * kRecordBytes);
  if (!PrnDataReadValue(printer, data.data(), static_cast<DWORD>(data.size()), u"CustomMediaData", &read)) return 0;
  const std::uint32_t count = std::min({static_cast<std::uint32_t>(stored), static_cast<std::uint32_t>(read) / kRecordBytes,
                                        static_cast<std::uint32_t>(TableSlots())});
  // Slots claimed without a whole record are no slot in use, as a stored count of zero is.
  if (count == 0) return 0;
  ItemSetUiValue(context, item::wdmCustomMediaDataNum, static_cast<std::int32_t>(count));
  const CustomMediaRow* row = ModelGetCustomMediaTable();
  for (std::uint32_t i = 0; i < count; ++i, ++row) {
    const std::uint8_t* record = data.data() + i * kRecordBytes;
    ItemSetUiValue(context, row->base_item, ReadField<std::int32_t>(record, kBaseOffset));
    ItemSetUiValue(context, row->charset_item, ReadField<std::int32_t>(record, kCharsetOffset));
    // The name item is shorter than the record's field: it takes a terminated prefix, and what
    // follows the stored name's own end is no part of it (a devmode must not carry stale bytes).
    ModelItem* name = ItemFind(context, row->name_item);
    if (!name || ItemSize(*name) == 0) continue;
    std::vector<std::uint8_t> text(ItemSize(*name), 0);
    const std::uint8_t* stored_name = record + kNameOffset;
    const std::size_t room = std::min<std::size_t>(ItemSize(*name) - 1, kMediaNameBytes);
    for (std::size_t c = 0; c < room && stored_name[c] != 0; ++c) text[c] = stored_name[c];
    ItemDescSetValue(context, name, reinterpret_cast<ItemValue>(text.data()));
  }
  return 1;
}

}  // namespace zema
