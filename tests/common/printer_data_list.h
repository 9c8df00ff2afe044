// Every value of a printer's data as the spooler enumerates it, by name, with its type and bytes:
// for the tests and fuzz targets that tell what a call left in a printer's data.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "winsim/spooler.h"
#include "winsim/win32.h"

namespace zema::testing {

using PrinterDataValues = std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>>;

inline PrinterDataValues ListPrinterData(HANDLE printer) {
  PrinterDataValues values;
  for (DWORD index = 0;; ++index) {
    char16_t name[512] = {};
    std::vector<BYTE> data(0x10000);
    DWORD name_size = 0, type = 0, data_size = 0;
    if (EnumPrinterDataW(printer, index, name, 512, &name_size, &type, data.data(), static_cast<DWORD>(data.size()),
                         &data_size) != ERROR_SUCCESS)
      break;
    data.resize(data_size);
    values[name] = {type, std::move(data)};
  }
  return values;
}

}  // namespace zema::testing
