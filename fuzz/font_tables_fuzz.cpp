// The font tables in printer data (the device fonts, the option fonts, the TrueType to device
// font substitution table and its default copy): printer data is shared by every process and
// user of the printer, so what one of them stored is outside input to the others. Whatever the
// values hold, a load keeps no more rows than the stored count names, and what it loaded reads
// back the same when it is written and loaded again.
//
// Input: byte 0 bits 0-1 the table (device fonts, option fonts, substitution table, default
// substitution table); bytes 1-2 the stored count (for a substitution table only its low four
// bits: each entry is two values of its own); the rest is the stored table, for a substitution
// table cut into 64-byte names (TrueType face, device font, and so on; a last short one is a
// short value). The machine and context are made once; every value is put back as it was and
// the tables freed after each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "features/font_subst/font_subst.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/font_tables.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr int kMostEntries = 15;
constexpr std::size_t kDeviceFontBytes = 68, kSubstBytes = 128, kNameBytes = 64;

struct Value {
  std::u16string name;
  std::optional<std::vector<BYTE>> data;
  DWORD type = 0;
};

std::optional<std::vector<BYTE>> Query(HANDLE printer, const std::u16string& name, DWORD* type) {
  DWORD needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), type, nullptr, 0, &needed);
  std::vector<BYTE> data(needed + 1);
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), type, data.data(), needed + 1, &needed) !=
      ERROR_SUCCESS)
    return std::nullopt;
  data.resize(needed);
  return data;
}

// The printer with every value a table lives in as it was before the first input; Restore puts
// each back (a value that was not there is deleted).
struct Fixture {
  fuzzing::FixedContext fixed;
  HANDLE printer = nullptr;
  std::vector<Value> values;
  Fixture() {
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &printer, &rights)) std::abort();
    std::vector<std::u16string> names = {u"DeviceFontNum", u"DeviceFont",      u"OptionFontNum",   u"OptionFont",
                                         u"FontTableNum",  u"DefFontTableNum", u"LastFontTableNum"};
    for (int i = 1; i <= kMostEntries; ++i)
      for (const char16_t* prefix : {u"TTFontTable", u"DevFontTable", u"TTFontDefTable", u"DevFontDefTable"}) {
        std::string digits = std::to_string(i);
        names.push_back(prefix + std::u16string(digits.begin(), digits.end()));
      }
    for (const std::u16string& name : names) {
      Value value{name, std::nullopt, 0};
      value.data = Query(printer, name, &value.type);
      values.push_back(std::move(value));
    }
  }
  void Restore() {
    for (const Value& value : values) {
      auto* name = const_cast<LPWSTR>(value.name.c_str());
      DWORD type = 0;
      const auto now = Query(printer, value.name, &type);
      if (value.data) {
        if (!now || *now != *value.data || type != value.type)
          SetPrinterDataW(printer, name, value.type, const_cast<BYTE*>(value.data->data()),
                          static_cast<DWORD>(value.data->size()));
      } else if (now) {
        DeletePrinterDataW(printer, name);
      }
    }
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

void SetBinary(HANDLE printer, const std::u16string& name, const std::uint8_t* data, std::size_t size) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY, const_cast<std::uint8_t*>(data),
                  static_cast<DWORD>(size));
}

struct Table {
  int count_item, pointer_item;
  const char16_t* count_value;
  const char16_t* table_value;  // null: a substitution table, one value per name
  const char16_t* names[2];
  std::size_t row_bytes;
  std::uint32_t flags;
};
constexpr Table kTables[] = {
    {10006, 10007, u"DeviceFontNum", u"DeviceFont", {}, kDeviceFontBytes, 0},
    {10008, 10009, u"OptionFontNum", u"OptionFont", {}, kDeviceFontBytes, 0},
    {item::zdmFontTableNum, item::zdmFontTable, u"FontTableNum", nullptr, {u"TTFontTable", u"DevFontTable"},
     kSubstBytes, 0},
    {item::zdmFontTableNum, item::zdmFontTable, u"DefFontTableNum", nullptr,
     {u"TTFontDefTable", u"DevFontDefTable"}, kSubstBytes, kFontsDefaultTable},
};

int Load(HANDLE printer, DriverContext* context, int which) {
  PrnDataFreeFontTables(context);
  switch (which) {
    case 0: return PrnDataLoadDeviceFonts(printer, context);
    case 1: return PrnDataLoadOptionFonts(printer, context);
    case 2: return PrnDataLoadFontSubstTable(printer, context);
    default: return PrnDataLoadDefaultFontTable(printer, context);
  }
}

int Write(HANDLE printer, DriverContext* context, int which) {
  switch (which) {
    case 0: return PrnDataWriteDeviceFonts(printer, context, 0);
    case 1: return PrnDataWriteOptionFonts(printer, context, 0);
    case 2: return PrnDataWriteFontSubstTable(printer, context, 0);
    default: return PrnDataWriteFontSubstTable(printer, context, kFontsDefaultTable);
  }
}

// The table the items hold: its rows' bytes.
std::vector<std::uint8_t> Held(DriverContext* context, const Table& table) {
  const ItemValue count = ItemGetValue(context, table.count_item, nullptr);
  const auto* rows = reinterpret_cast<const std::uint8_t*>(ItemGetValue(context, table.pointer_item, nullptr));
  if (!rows || count <= 0) return {};
  return {rows, rows + static_cast<std::size_t>(count) * table.row_bytes};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  HANDLE printer = fixture.printer;
  const int which = data[0] & 3;
  const Table& table = kTables[which];
  std::uint16_t count = static_cast<std::uint16_t>(data[1] | data[2] << 8);
  if (!table.table_value) count &= kMostEntries;
  const std::uint8_t counted[2] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  SetBinary(printer, table.count_value, counted, sizeof counted);
  const std::uint8_t* rest = data + 3;
  const std::size_t length = size - 3;
  if (table.table_value) {
    SetBinary(printer, table.table_value, rest, length);
  } else {
    for (std::size_t at = 0, n = 0; at < length; at += kNameBytes, ++n) {
      const std::string digits = std::to_string(n / 2 + 1);
      SetBinary(printer, table.names[n % 2] + std::u16string(digits.begin(), digits.end()), rest + at,
                std::min(kNameBytes, length - at));
    }
  }

  Load(printer, context, which);
  const std::vector<std::uint8_t> loaded = Held(context, table);
  Check(loaded.size() <= count * table.row_bytes, "a load keeps no more rows than the stored count");
  if (!loaded.empty()) {
    Write(printer, context, which);
    Load(printer, context, which);
    Check(Held(context, table) == loaded, "a loaded font table is written and loads back the same");
  }

  PrnDataFreeFontTables(context);
  fixture.Restore();
  fixture.fixed.Restore();
  return 0;
}
