/*
 * Keeps a stack of memos for each thread, linked from the innermost open outwards, which Of walks
 * to find the one for a context. The driver record in a memo is good for one printer handle and
 * one machine generation. That generation is a counter shared by all threads, so a raise makes
 * every memo ask again at its next use.
 */
#include "context/open_memo.h"

#include <atomic>
#include <string_view>

#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// The innermost open in progress on this thread.
thread_local ContextOpenMemo* innermost_open = nullptr;
std::atomic<std::uint64_t> machine_generation{0};

}  // namespace

ContextOpenMemo::ContextOpenMemo(const DriverContext* context) : context_(context), outer_(innermost_open) {
  innermost_open = this;
}

ContextOpenMemo::~ContextOpenMemo() {
  innermost_open = outer_;
  MemFree(driver_record_);
}

ContextOpenMemo* ContextOpenMemo::Of(const DriverContext* context) {
  if (!context) return nullptr;
  for (ContextOpenMemo* memo = innermost_open; memo; memo = memo->outer_)
    if (memo->context_ == context) return memo;
  return nullptr;
}

const DRIVER_INFO_3W* ContextOpenMemo::DriverRecord(HANDLE printer) {
  // The memo's generation starts at all ones and the counter at 0, so the first call fetches. A
  // null answer is kept like any other.
  if (driver_generation_ != MachineGeneration() || driver_printer_ != printer) {
    MemFree(driver_record_);
    driver_record_ = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(printer, 3));
    driver_printer_ = printer;
    driver_generation_ = MachineGeneration();
  }
  return driver_record_;
}

void ContextOpenMemo::MachineValuesChanged() { machine_generation.fetch_add(1); }

void ContextOpenMemo::ItemStorageChanged(const DriverContext* context) {
  if (ContextOpenMemo* memo = Of(context)) memo->items_as_copied = nullptr;
}

std::uint64_t ContextOpenMemo::MachineGeneration() { return machine_generation.load(); }

bool ContextOpenMemo::LibraryMissed(int which, const char16_t* path) const {
  return (which == 0 || which == 1) && path && missed_[which][0] && std::u16string_view(missed_[which]) == path;
}

void ContextOpenMemo::NoteLibraryMissed(int which, const char16_t* path) {
  // A path too long for the slot is not noted, since its cut copy could match a different path.
  if ((which != 0 && which != 1) || !path || lstrlenW(path) >= MAX_PATH) return;
  lstrcpynW(missed_[which], path, MAX_PATH);
}

}  // namespace zema
