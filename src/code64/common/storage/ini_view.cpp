#include "storage/ini_view.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string_view>

#include "storage/ini_access.h"

namespace zema {
namespace {

thread_local IniFilesView* innermost_view = nullptr;
thread_local IniSectionReads* innermost_section_reads = nullptr;
// The list size the last whole section on this thread needed, which the next one first asks with.
thread_local DWORD section_chars_hint = 0;
std::atomic<std::uint64_t> change_generation{0};

constexpr DWORD kFirstSectionChars = 4096;
constexpr DWORD kMostSectionChars = 1u << 22;  // a longer section is read key by key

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

IniSectionReads::IniSectionReads(const char16_t* file, const char16_t* section)
    : outer_(innermost_section_reads) {
  innermost_section_reads = this;
  if (!file || !section || std::char_traits<char16_t>::length(section) >= kIniSectionChars) return;
  try {
    file_ = file;
    section_ = section;
    IniSanitizeSection(section_.data());
  } catch (const std::bad_alloc&) {
    section_.clear();
  }
}

IniSectionReads::~IniSectionReads() { innermost_section_reads = outer_; }

IniSectionReads* IniSectionReads::Of(const char16_t* file, const char16_t* section) {
  if (!file || !section) return nullptr;
  for (IniSectionReads* reads = innermost_section_reads; reads; reads = reads->outer_)
    if (!reads->section_.empty() && reads->section_ == section && reads->file_ == file) return reads;
  return nullptr;
}

// The list as the system writes it: each entry "key=value" (a line without '=' as it stands)
// ended by a NUL, the list by a second one. The system's read of the section goes through the
// view in force, which learns a missing file from it as from any read.
void IniSectionReads::Take() {
  taken_ = true;
  usable_ = false;
  generation_ = change_generation.load();
  values_.clear();
  const DWORD before = GetLastError();
  IniFilesView* view = IniFilesView::Current();
  if (view && view->KnownMissing(file_.c_str())) {
    SetLastError(before);
    return;
  }
  try {
    DWORD size = std::max(section_chars_hint, kFirstSectionChars);
    DWORD read = 0;
    for (;;) {
      lines_ = std::make_unique_for_overwrite<char16_t[]>(size);
      auto list = [&] { return GetPrivateProfileSectionW(section_.c_str(), lines_.get(), size, file_.c_str()); };
      SetLastError(ERROR_SUCCESS);
      read = view ? view->Learn(file_.c_str(), list) : list();
      // A list that does not fit comes back cut, two units short of the room.
      if (read + 2 < size) break;
      if (size >= kMostSectionChars) {
        SetLastError(before);
        return;
      }
      size *= 4;
    }
    const DWORD error = GetLastError();
    SetLastError(before);
    if (error != ERROR_SUCCESS) return;
    section_chars_hint = size;
    std::size_t count = 0;
    for (DWORD at = 0; at < read; ++at) count += lines_[at] == u'\0';
    keys_ = FoldedNameIndex(count);
    values_.reserve(count);
    for (DWORD at = 0; at < read && lines_[at];) {
      const std::u16string_view entry(lines_.get() + at);
      const std::size_t equals = entry.find(u'=');
      if (equals != std::u16string_view::npos) {
        const auto value_at = static_cast<std::uint32_t>(at + equals + 1);
        values_.push_back({value_at, static_cast<std::uint32_t>(entry.size() - equals - 1)});
        if (!keys_.Add(entry.substr(0, equals), static_cast<std::uint32_t>(values_.size() - 1))) values_.pop_back();
      }
      at += static_cast<DWORD>(entry.size()) + 1;
    }
    usable_ = true;
  } catch (const std::bad_alloc&) {
    SetLastError(before);
    usable_ = false;
  }
}

std::optional<DWORD> IniSectionReads::Read(const char16_t* key, const char16_t* fallback, char16_t* out, DWORD size) {
  if (section_.empty()) return std::nullopt;
  if (!taken_ || generation_ != change_generation.load()) Take();
  if (!usable_) return std::nullopt;
  // The system drops the spaces around the key it is asked for, and the quotes around a value.
  std::u16string_view name(key);
  while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  std::u16string_view answer;
  if (const std::uint32_t* found = keys_.FindName(name)) {
    answer = std::u16string_view(lines_.get() + values_[*found].at, values_[*found].length);
    if (answer.size() >= 2 && (answer.front() == u'"' || answer.front() == u'\'') && answer.back() == answer.front())
      answer = answer.substr(1, answer.size() - 2);
  } else {
    answer = fallback ? fallback : u"";
    while (!answer.empty() && answer.back() == u' ') answer.remove_suffix(1);
  }
  const std::size_t count = std::min<std::size_t>(answer.size(), size - 1);
  answer.copy(out, count);
  out[count] = u'\0';
  return static_cast<DWORD>(count);
}

}  // namespace zema
