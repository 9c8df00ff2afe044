// Loading and enabling rendering libraries, and the DDI call log.
#include "gdi/driver.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "ddi/object_table.h"
#include "winsim/errors.h"
#include "winsim/modules.h"
#include "winsim/testing_gdi.h"

namespace winsim::gdi {
namespace {

// The libraries now open, by module handle. The weak pointers let a library go with its last user,
// and the lock guards the map.
struct Libraries {
  std::mutex lock;
  std::map<HMODULE, std::weak_ptr<DriverLibrary>> open;
};
// Allocated once and never deleted, so a DriverLibrary destroyed late in process exit still finds
// the lock and the map.
Libraries& Loaded() {
  static auto* libraries = new Libraries;
  return *libraries;
}

struct CallLog {
  std::atomic<bool> kept{false};  // set once a test asked for the log
  std::mutex lock;
  std::vector<testing::DdiCall> calls;
};
CallLog& Log() {
  static auto* log = new CallLog;
  return *log;
}

}  // namespace

// The lock is held from the lookup until the new library is stored, so two threads opening the
// same module cannot both enable it. Lookup goes by module handle, hence two paths that load the
// same module share one library.
std::shared_ptr<DriverLibrary> DriverLibrary::Open(const std::u16string& path) {
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  auto& loaded = Loaded();
  std::lock_guard guard(loaded.lock);
  if (auto existing = loaded.open[module].lock()) {
    FreeLibrary(module);  // the library holds its own reference
    return existing;
  }
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DrvEnableDriver")));
  DRVENABLEDATA data{};
  LogDdiCall("DrvEnableDriver");
  if (!enable || !enable(ENGINE_VERSION, sizeof data, &data) || !data.pdrvfn || data.c > 1024) {
    FreeLibrary(module);
    // An error already set is kept; ERROR_BAD_EXE_FORMAT is used when the last error is
    // ERROR_SUCCESS.
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::shared_ptr<DriverLibrary> library(new DriverLibrary);
  library->module_ = module;
  // Indexes above INDEX_LAST are skipped to stay inside table_. A repeated index keeps its last
  // function, and one the driver does not list stays null.
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc <= INDEX_LAST) library->table_[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  loaded.open[module] = library;
  return library;
}

// The driver's code must still be loaded while its disable function runs, so FreeLibrary comes
// last.
DriverLibrary::~DriverLibrary() {
  // The driver's table entry, or else its export of the name.
  auto disable = Get<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver);
  if (!disable)
    disable = reinterpret_cast<PFN_DrvDisableDriver>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "DrvDisableDriver")));
  if (disable) {
    LogDdiCall("DrvDisableDriver");
    disable();
  }
  {
    auto& loaded = Loaded();
    std::lock_guard guard(loaded.lock);
    loaded.open.erase(module_);
  }
  FreeLibrary(module_);
}

// Relaxed order is enough: the flag only says whether to log, and the entries themselves are
// guarded by the lock.
bool DdiCallLogOn() { return Log().kept.load(std::memory_order_relaxed); }

void KeepDdiCall(std::string name, std::string detail) {
  std::lock_guard guard(Log().lock);
  Log().calls.push_back(testing::DdiCall{std::move(name), std::move(detail)});
}

std::string DescribeClip(CLIPOBJ* co) {
  if (!co) return "clip=none";
  switch (co->iDComplexity) {
    case DC_TRIVIAL: return "clip=trivial";
    case DC_RECT: return "clip=rect";
    default: return "clip=complex";
  }
}

std::string DescribeBrush(BRUSHOBJ* bo) {
  if (!bo) return "brush=none";
  // 0xFFFFFFFF marks a brush without a single colour. A solid 0xFF is written as
  // "brush=solid:0000FF".
  if (bo->iSolidColor != 0xFFFFFFFF) {
    char text[32];
    std::snprintf(text, sizeof text, "brush=solid:%06X", bo->iSolidColor);
    return text;
  }
  return "brush=pattern";
}

}  // namespace winsim::gdi

namespace winsim::testing {

// Returns a copy, which later calls cannot change under the reader.
std::vector<DdiCall> DdiCallLog() {
  std::lock_guard guard(gdi::Log().lock);
  return gdi::Log().calls;
}

// Also switches logging on, so a test calls this before the drawing it wants to read about.
void ClearDdiCallLog() {
  std::lock_guard guard(gdi::Log().lock);
  gdi::Log().calls.clear();
  gdi::Log().kept.store(true, std::memory_order_relaxed);
}

}  // namespace winsim::testing
