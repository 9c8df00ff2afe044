// The machine the driver fuzz targets run in: the driver installed and the sample printer added,
// made once for the process and kept to its end, when its folder is removed (a crash leaves it to
// the scratch folder scripts/fuzz removes). A target that cannot set it up stops at once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/common/driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "machine_cleanup.h"
#include "winsim/store_changes.h"

namespace zema::fuzzing {

// The machine, attached for `variant` by the first call; later calls answer the same machine.
inline testing::DriverMachine& PrinterMachine(CoreVariant variant = CoreVariant::Ui) {
  static testing::DriverMachine* machine = [variant] {
    auto* m = new testing::DriverMachine(variant);
    RemoveAtExit(m->root());
    if (!m->InstallDriver() || !m->AddPrinter()) std::abort();
    return m;
  }();
  return *machine;
}

// The host file of a Windows path on drive C: of the machine rooted at `root`; empty for any
// other path.
inline std::filesystem::path HostPathOnDriveC(const std::filesystem::path& root, const char16_t* windows) {
  if (!windows || (windows[0] != u'C' && windows[0] != u'c') || windows[1] != u':' || windows[2] != u'\\') return {};
  std::string relative;
  for (const char16_t* c = windows + 3; *c; ++c) relative.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
  return root / "drive/c" / relative;
}

// The host file behind a Windows path on drive C: of the shared printer machine, its folders made
// so a harness can write it; aborts for a path that is not on drive C:.
inline std::filesystem::path PrinterMachineFileOnDriveC(const char16_t* windows) {
  std::filesystem::path host = HostPathOnDriveC(PrinterMachine().root(), windows);
  if (host.empty()) std::abort();
  std::filesystem::create_directories(host.parent_path());
  return host;
}

// The machine's count of writes to its stores (registry, printer data, files written through the
// system): a call that stores nothing leaves it where it was.
inline ULONGLONG StoreChangeCount() {
  ULONGLONG count = 0;
  if (!GetStoreChangeCount(&count)) std::abort();
  return count;
}

// A sheets context of the sample printer with its working devmode, opened once.
inline DriverContext* SheetsContext() {
  static DriverContext* context = [] {
    HANDLE printer = PrinterMachine().OpenPrinter();
    DriverContext* c = printer ? ContextOpen(printer, printer, kClassSheets) : nullptr;
    if (!c || !c->working_devmode) std::abort();
    return c;
  }();
  return context;
}

}  // namespace zema::fuzzing
