#include "storage/ini_view.h"

#include <atomic>
#include <string_view>

namespace zema {
namespace {

thread_local IniFilesView* innermost_view = nullptr;
std::atomic<std::uint64_t> change_generation{0};

// What a read leaves in the last error when it found no file or no folder for it.
bool MeansMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A name that stands for the same file whatever the current folder: a drive and its root.
bool IsFullName(const char16_t* file) { return file && file[0] && file[1] == u':' && file[2] == u'\\'; }

}  // namespace

IniFilesView::IniFilesView() : outer_(innermost_view) {
  if (outer_) return;
  innermost_view = this;
  in_force_ = true;
  generation_ = change_generation.load();
}

IniFilesView::~IniFilesView() {
  if (in_force_) innermost_view = outer_;
}

IniFilesView* IniFilesView::Current() { return innermost_view; }

std::uint64_t IniFilesView::Generation() { return change_generation.load(); }

const IniFilesView::File* IniFilesView::Find(const char16_t* file) {
  if (!file) return nullptr;
  if (const std::uint64_t now = change_generation.load(); now != generation_) {
    files_.clear();
    generation_ = now;
  }
  const std::u16string_view wanted(file);
  for (const File& known : files_)
    if (known.path == wanted) return &known;
  return nullptr;
}

bool IniFilesView::KnownMissing(const char16_t* file) {
  const File* known = Find(file);
  if (!known || !known->missing) return false;
  SetLastError(known->error);
  return true;
}

void IniFilesView::Note(const char16_t* file, DWORD error_before, std::uint64_t started) {
  const DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) SetLastError(error_before);
  // A change made while the read ran may have come too late for it.
  if (!IsFullName(file) || started != change_generation.load() || Find(file)) return;
  files_.push_back({file, MeansMissing(error), error});
}

void IniViewsChanged() { change_generation.fetch_add(1); }

}  // namespace zema
