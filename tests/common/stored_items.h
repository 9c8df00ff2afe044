// What another caller's save of the sample printer's settings does: items set and stored through
// a printer handle and a context of its own, in this process or in another one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "../child_process.h"
#include "context/context_open.h"
#include "driver_machine.h"
#include "items/item_access.h"
#include "storage/item_persistence.h"

namespace zema::testing {

// Sets each (item, value) and stores it; false when the printer, its context or a store failed.
inline bool StoreItemsElsewhere(bool other_process, std::initializer_list<std::pair<int, std::int32_t>> values) {
  auto write = [values] {
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer)) return false;
    DriverContext* other = ContextOpen(printer, printer, kClassDriverApi);
    bool written = other != nullptr;
    for (auto [id, value] : values) {
      ModelItem* item = written ? ItemFind(other, id) : nullptr;
      written = item && (ItemSetValue(other, id, value), PrnDataSaveItem(printer, other, item, nullptr) == 1);
    }
    if (other) ContextRelease(other, kReleaseDestroy);
    ClosePrinter(printer);
    return written;
  };
  return other_process ? zema_test::InAnotherProcess(write) : write();
}

}  // namespace zema::testing
