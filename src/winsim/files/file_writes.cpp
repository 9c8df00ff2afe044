/*
 * Tallies file writes by path while a test has counting switched on. A path is made full and
 * upper-cased before it becomes a key, so spellings that differ in case share one count; one that
 * cannot be made full is counted as given. Switching counting on or off also empties the tally.
 */
#include "internal/file_writes.h"

#include <atomic>
#include <mutex>

#include "internal/paths.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/testing_files.h"

namespace winsim::internal {
namespace {

std::atomic<bool> counting{false};

struct Counts {
  std::mutex lock;
  std::map<std::u16string, int> by_path;
};

Counts& TheCounts() {
  // Allocated once and not freed, so it stays usable while static objects are destroyed at exit.
  static auto* counts = new Counts;
  return *counts;
}

}  // namespace

bool CountingFileWrites() { return counting.load(std::memory_order_relaxed); }

void NoteFileWritten(std::u16string_view path) {
  if (!CountingFileWrites()) return;
  std::u16string full;
  if (FullWindowsPath(path, full) != ERROR_SUCCESS) full = path;
  for (char16_t& c : full) c = UpperChar(c);
  Counts& counts = TheCounts();
  std::lock_guard guard(counts.lock);
  ++counts.by_path[full];
}

}  // namespace winsim::internal

namespace winsim::testing {

void CountFileWrites(bool on) {
  internal::Counts& counts = internal::TheCounts();
  std::lock_guard guard(counts.lock);
  counts.by_path.clear();
  internal::counting.store(on);
}

std::map<std::u16string, int> FileWriteCounts() {
  internal::Counts& counts = internal::TheCounts();
  std::lock_guard guard(counts.lock);
  return counts.by_path;
}

}  // namespace winsim::testing
