// Printer-data values read back into items: printer data is shared by every process and user of
// the printer, so a value any of them stored is outside input to the others. Whatever a value
// holds (any type, any length), loading it into its item, or loading the whole area, stays
// inside the value and the working image, and leaves a working devmode of this driver. A load of
// the one item takes the stored bytes as the printer data holds them: a value that fits the item
// becomes its bytes (zeros after a shorter one; a switch the number of its four bytes), one that
// does not leaves the image as it was. What a load took reads back the same: the items written
// back to printer data and loaded again into the restored image give the image the first load
// gave, byte for byte.
//
// Input: bytes 0-1 pick the stored item (modulo their number), byte 2 the value's type (bits
// 0-2: REG_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD, REG_NONE, REG_EXPAND_SZ, a type
// no one writes) and with bit 7 a load of the whole area rather than of the one item; the rest
// is the value's data. The value is written back as it was after the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "driver_fixture.h"
#include "items/item_access.h"
#include "items/model_item.h"
#include "storage/item_persistence.h"

namespace {

using namespace zema;

// The printer with every stored item's value written as the driver writes it; after each input
// the value it changed is written back (a deletion would make the spooler write its whole store).
struct Fixture {
  struct Stored {
    ModelItem* item;
    DWORD type;
    std::vector<BYTE> data;
  };
  fuzzing::FixedContext fixed;
  std::vector<Stored> stored;
  HANDLE printer = nullptr;
  Fixture() {
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &printer, &rights)) std::abort();
    PrnDataSaveItems(printer, fixed.get(), 2, kSaveForced);
    for (ModelItem* item : fuzzing::StoredItems(fixed.get())) {
      Stored value{item, 0, std::vector<BYTE>(4096)};
      DWORD needed = 0;
      if (GetPrinterDataW(printer, const_cast<LPWSTR>(item->value_name), &value.type, value.data.data(), 4096,
                          &needed) != ERROR_SUCCESS)
        continue;
      value.data.resize(needed);
      stored.push_back(std::move(value));
    }
    if (stored.empty()) std::abort();
  }
  // Every stored value as it was before the first input.
  void PutBack() {
    for (Stored& value : stored)
      SetPrinterDataW(printer, const_cast<LPWSTR>(value.item->value_name), value.type, value.data.data(),
                      static_cast<DWORD>(value.data.size()));
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

// The value under `name` as the printer data holds it; empty when there is none.
std::vector<BYTE> StoredBytes(HANDLE printer, LPWSTR name) {
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  if (GetPrinterDataW(printer, name, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS) return {};
  bytes.resize(needed);
  return bytes;
}

// The one item loaded from `stored`: it holds the stored bytes when they fit it, else the image
// is as `before`.
void CheckLoadedAsStored(DriverContext* context, ModelItem* item, const std::vector<BYTE>& stored,
                         const std::vector<std::uint8_t>& before) {
  std::uint8_t* image = context->working_devmode;
  const std::uint32_t kind = ItemKind(*item);
  std::uint8_t* at = ItemDescGetValuePtr(context, item);
  if (ItemIsBitKind(kind)) {
    if (stored.size() > 4) {
      fuzzing::Check(std::memcmp(image, before.data(), before.size()) == 0, "a value too long for its switch changed it");
      return;
    }
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) number |= static_cast<std::uint32_t>(stored[i]) << (8 * i);
    // Through the item's own store, so the switch compares as the item holds it.
    const ItemValue loaded = ItemDescGetValue(context, item);
    ItemDescSetValue(context, item, number);
    fuzzing::Check(ItemDescGetValue(context, item) == loaded, "a switch loaded otherwise than it was stored");
    return;
  }
  const std::size_t size = ItemSize(*item);
  if (!at || size == 0 || stored.size() > size) {
    fuzzing::Check(std::memcmp(image, before.data(), before.size()) == 0, "a value too long for its item changed it");
    return;
  }
  std::vector<std::uint8_t> expected(size);
  std::copy(stored.begin(), stored.end(), expected.begin());
  fuzzing::Check(std::memcmp(at, expected.data(), size) == 0, "an item loaded otherwise than its stored bytes");
}

constexpr DWORD kTypes[] = {REG_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD, REG_NONE, REG_EXPAND_SZ, 77};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  Fixture::Stored& original = fixture.stored[(data[0] | data[1] << 8) % fixture.stored.size()];
  ModelItem* item = original.item;
  std::vector<BYTE> value(data + 3, data + size);
  auto* name = const_cast<LPWSTR>(item->value_name);
  if (SetPrinterDataW(fixture.printer, name, kTypes[data[2] & 7], value.data(), static_cast<DWORD>(value.size())) !=
      ERROR_SUCCESS)
    return 0;
  const bool whole = (data[2] & 0x80) != 0;
  const std::uint8_t* w = context->working_devmode;
  if (whole) {
    PrnDataLoadItems(fixture.printer, context, 2, 0, nullptr);
  } else {
    const std::vector<std::uint8_t> before(w, w + DevmodeGetWorkSize());
    PrnDataLoadItem(fixture.printer, context, item, 0, nullptr);
    CheckLoadedAsStored(context, item, StoredBytes(fixture.printer, name), before);
  }
  fuzzing::Check(DmSize(w) == DevmodeGetPublicSize() && DmDriverExtra(w) == DevmodeGetPrivateSize(),
                 "the working devmode keeps its sizes");
  fuzzing::Check(DevmodeIsPrivateValid(w, context), "the working devmode keeps a valid private part");
  // Load, save, load: what the first load made of the value is what its saved form loads as.
  const std::vector<std::uint8_t> loaded(w, w + DevmodeGetWorkSize());
  if (whole) {
    PrnDataSaveItems(fixture.printer, context, 2, kSaveForced);
    fixture.fixed.Restore();
    PrnDataLoadItems(fixture.printer, context, 2, 0, nullptr);
  } else {
    PrnDataWriteItem(fixture.printer, context, item);
    fixture.fixed.Restore();
    PrnDataLoadItem(fixture.printer, context, item, 0, nullptr);
  }
  fuzzing::Check(std::memcmp(context->working_devmode, loaded.data(), loaded.size()) == 0,
                 "an item saved and loaded again reads back as its first load gave it");
  if (whole) fixture.PutBack();
  SetPrinterDataW(fixture.printer, name, original.type, original.data.data(), static_cast<DWORD>(original.data.size()));
  fixture.fixed.Restore();
  return 0;
}
