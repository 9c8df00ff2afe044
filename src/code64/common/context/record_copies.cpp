/*
 * Copies printer and driver records in two steps: the structure is taken byte for byte, then each
 * pointer in it is either cleared or replaced by a duplicate. The matching Free function releases
 * those duplicates before the record itself, so a field newly duplicated in a Copy function needs
 * a MemFree in its partner. A null source gives null, and freeing null does nothing.
 */
#include "context/record_copies.h"

#include <algorithm>
#include <cstring>

#include "context/devmode_sizes.h"
#include "system/memory.h"

namespace zema {
namespace {

// The result still holds the source's pointers; the caller must replace each one before handing
// the copy on.
template <class Record>
Record* CopyPlain(const Record* source) {
  if (!source) return nullptr;
  auto* copy = MemNew<Record>();
  if (copy) std::memcpy(static_cast<void*>(copy), source, sizeof(Record));
  return copy;
}

DEVMODEW* CopyDevmode(const DEVMODEW* source) {
  if (!source) return nullptr;
  const std::size_t size = DevmodeGetSize();
  // At least a full DEVMODEW is allocated, so the public fields can be read even if the size is
  // smaller.
  auto* copy = static_cast<DEVMODEW*>(MemAllocZero(std::max<std::size_t>(size, sizeof(DEVMODEW))));
  if (!copy) return nullptr;
  // With a size of 2000, a source of 220 + 1000 bytes gives 1220 copied bytes and 780 zeros; a
  // source of 3000 is cut to 2000.
  const std::size_t taken = std::min<std::size_t>(size, std::size_t{source->dmSize} + source->dmDriverExtra);
  std::memcpy(copy, source, taken);
  return copy;
}

}  // namespace

DRIVER_INFO_2W* CopyDriverInfo2(const DRIVER_INFO_2W* source) {
  DRIVER_INFO_2W* copy = CopyPlain(source);
  if (!copy) return nullptr;
  copy->pName = copy->pEnvironment = copy->pDriverPath = copy->pConfigFile = nullptr;
  copy->pDataFile = MemDupText(source->pDataFile);
  return copy;
}

DRIVER_INFO_3W* CopyDriverInfo3(const DRIVER_INFO_3W* source) {
  DRIVER_INFO_3W* copy = CopyPlain(source);
  if (!copy) return nullptr;
  copy->pName = copy->pEnvironment = copy->pDataFile = copy->pConfigFile = nullptr;
  copy->pDependentFiles = copy->pMonitorName = copy->pDefaultDataType = nullptr;
  copy->pDriverPath = MemDupText(source->pDriverPath);
  copy->pHelpFile = MemDupText(source->pHelpFile);
  return copy;
}

PRINTER_INFO_2W* CopyPrinterInfo2(const PRINTER_INFO_2W* source) {
  PRINTER_INFO_2W* copy = CopyPlain(source);
  if (!copy) return nullptr;
  copy->pPortName = copy->pComment = copy->pLocation = copy->pSepFile = nullptr;
  copy->pPrintProcessor = copy->pDatatype = copy->pParameters = nullptr;
  copy->pSecurityDescriptor = nullptr;
  copy->pServerName = MemDupText(source->pServerName);
  copy->pPrinterName = MemDupText(source->pPrinterName);
  copy->pShareName = MemDupText(source->pShareName);
  copy->pDriverName = MemDupText(source->pDriverName);
  copy->pDevMode = CopyDevmode(source->pDevMode);
  return copy;
}

// Only for records made by CopyDriverInfo2: a spooler's record holds its strings in its own block.
void FreeDriverInfo2(DRIVER_INFO_2W* copy) {
  if (!copy) return;
  MemFree(copy->pDataFile);
  MemFree(copy);
}

void FreeDriverInfo3(DRIVER_INFO_3W* copy) {
  if (!copy) return;
  MemFree(copy->pDriverPath);
  MemFree(copy->pHelpFile);
  MemFree(copy);
}

void FreePrinterInfo2(PRINTER_INFO_2W* copy) {
  if (!copy) return;
  MemFree(copy->pServerName);
  MemFree(copy->pPrinterName);
  MemFree(copy->pShareName);
  MemFree(copy->pDriverName);
  MemFree(copy->pDevMode);
  MemFree(copy);
}

}  // namespace zema
