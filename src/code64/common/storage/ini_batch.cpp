/*
 * Keeps INI files in memory while a batch on the calling thread holds them, so that many reads and
 * edits end in a single replacement of each changed file. Batches nest in a per-thread chain, and
 * a lookup walks it from the innermost outwards, reading a held file into a copy the first time it
 * is asked for. Each edit is applied to the parsed text and also logged. A commit writes the text
 * to a temporary file and moves it over the real one, replaying the log on a fresh read first when
 * the file changed meanwhile. Edits that are not committed vanish with their batch.
 */
#include "storage/ini_batch.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "storage/ini_text.h"
#include "storage/ini_view.h"

namespace zema {
namespace {

// Head of this thread's chain, linked through outer_. The constructor pushes and the destructor
// pops without checks, so batches must end on their own thread in reverse order of creation.
thread_local IniWriteBatch* innermost_batch = nullptr;

// Beside the file, so that the move over it stays on its volume.
constexpr char16_t kTemporarySuffix[] = u".~zw";
// WriteFile takes a 32-bit count, so larger contents go out in pieces of at most 1 GiB.
constexpr DWORD kMostBytesAWrite = 1u << 30;

// Compares without regard to case. Only the spelling counts: a relative and a full path to one
// file are two names here. The copy supplies the terminator that a view lacks.
bool SameName(std::u16string_view a, const char16_t* b) { return lstrcmpiW(std::u16string(a).c_str(), b) == 0; }

std::u16string_view FolderOf(std::u16string_view file) {
  const std::size_t slash = file.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? std::u16string_view() : file.substr(0, slash);
}

std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

std::u16string StripQuotes(std::u16string value) {
  // Only one matching pair goes: "a" in double quotes gives a, while a lone quote or a mixed pair
  // stays as it is.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Decimal digits after an optional sign, wrapping as a 32-bit number; anything after them ends it.
UINT ParseProfileInt(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Unsigned arithmetic makes the wrap well defined. "-12abc" collects 12 and answers 0 - 12 =
  // 4294967284; text without leading digits, such as "0x10" after its first 0, answers 0.
  UINT number = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) number = number * 10u + (text[i] - u'0');
  return negative ? 0u - number : number;
}

// A value: cut to size - 1 units, always terminated; answers the units copied.
DWORD CopyValue(char16_t* out, DWORD size, std::u16string_view value) {
  if (!out || size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(value.size(), size - 1);
  value.copy(out, count);
  out[count] = u'\0';
  return static_cast<DWORD>(count);
}

// A list: each item terminated and one more terminator at the end. When it does not fit, what fits
// of it in size - 2 units is kept, followed by both terminators, and the answer is that count.
DWORD CopyList(char16_t* out, DWORD size, const std::vector<std::u16string>& items) {
  if (!out || size == 0) return 0;
  std::size_t total = 0;
  for (const auto& item : items) total += item.size() + 1;
  // The items "ab" and "c" need 3 + 2 units and a last terminator, 6 in all. With size 6 the
  // answer is 5; with size 5 the room is 3, so "ab" and its terminator stay and the answer is 3.
  const bool fits = total + 1 <= size;
  const std::size_t room = fits ? total : (size >= 2 ? size - 2 : 0);
  std::size_t at = 0;
  for (const auto& item : items) {
    if (at + item.size() + 1 <= room) {
      at += item.copy(out + at, item.size());
      out[at++] = u'\0';
      continue;
    }
    // The item that no longer fits is cut to the room left, which may be nothing. Since at never
    // passes room, the subtraction cannot wrap.
    at += item.copy(out + at, room - at);
    break;
  }
  out[at] = u'\0';
  if (!fits && at + 1 < size) out[at + 1] = u'\0';
  // An empty list also gets both terminators, so that a caller stepping from string to string
  // stops at once.
  if (fits && total == 0 && size >= 2) out[1] = u'\0';
  return static_cast<DWORD>(at);
}

// The strings of a list that ends with an empty one.
std::vector<std::u16string> SplitValueLines(const char16_t* lines) {
  std::vector<std::u16string> entries;
  while (*lines) {
    entries.emplace_back(lines);
    lines += entries.back().size() + 1;
  }
  return entries;
}

}  // namespace

// One edit as a caller made it, kept to be made again on a file another writer changed.
struct IniEdit {
  // DeleteKey leaves value unused, DeleteSection uses the section alone, and only ReplaceSection
  // uses entries.
  enum class Kind { Set, DeleteKey, DeleteSection, ReplaceSection } kind;
  std::u16string section, key, value;
  std::vector<std::u16string> entries;

  // The answer is taken by Edit as whether the text changed, which decides if the edit is logged.
  bool Apply(IniText& text) const {
    switch (kind) {
      case Kind::Set:
        return text.SetValue(section, key, value);
      case Kind::DeleteKey:
        return text.DeleteKey(section, key);
      case Kind::DeleteSection:
        return text.DeleteSection(section);
      case Kind::ReplaceSection:
        return text.ReplaceSection(section, entries);
    }
    return false;
  }
};

struct IniBatchFile::State {
  // What tells one state of a file from another: there or not, its size and last-write time.
  struct Stamp {
    // The default stamp means a missing file, so a file still missing at the commit compares equal
    // and causes no second read.
    bool exists = false;
    DWORD size_high = 0, size_low = 0;
    FILETIME written{};
    bool operator==(const Stamp& other) const {
      return exists == other.exists && size_high == other.size_high && size_low == other.size_low &&
             written.dwLowDateTime == other.written.dwLowDateTime &&
             written.dwHighDateTime == other.written.dwHighDateTime;
    }
  };

  std::u16string path;
  IniText text;
  Stamp stamp;
  // Why the file cannot be written (its folder missing, a folder in its place, read-only), or 0.
  DWORD refusal = ERROR_SUCCESS;
  // Written anew: what the file held counts for nothing, so another writer's change to it does not.
  bool anew = false;
  bool changed = false;
  // Order matters: Commit replays these from first to last, so a later edit of a key still wins
  // over an earlier one.
  std::vector<IniEdit> edits;

  // Starts from nothing each time because Commit calls it again. Failures are not returned but
  // kept in refusal, which later makes Edit and Commit fail with that code.
  void Read() {
    text = IniText::Parse({});
    stamp = Stamp{};
    refusal = ERROR_SUCCESS;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
      const DWORD error = GetLastError();
      // Only a plain "file not found" can mean a file yet to be created; every other failure
      // refuses writing.
      if (error != ERROR_FILE_NOT_FOUND) {
        refusal = error;
        return;
      }
      const std::u16string folder(FolderOf(path));
      // The folder must exist for the temporary file to be created in it. A path without a
      // backslash yields no folder and is refused too.
      const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        refusal = ERROR_PATH_NOT_FOUND;
      return;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      refusal = ERROR_ACCESS_DENIED;
      return;
    }
    // No return here: a read-only file is still loaded, so reads are answered while edits are
    // refused.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) refusal = ERROR_ACCESS_DENIED;
    stamp = {true, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime};
    // The stamp is kept but the text stays empty, so the first edit builds the file from scratch.
    if (anew) return;
    // Sharing everything lets the read succeed while another process has the file open for
    // writing, provided that process shares reading.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      refusal = GetLastError();
      return;
    }
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    text = IniText::Parse(std::move(bytes));
  }

  Stamp StampNow() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
    return {true, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime};
  }

  BOOL Edit(IniEdit edit) {
    if (refusal) {
      SetLastError(refusal);
      return FALSE;
    }
    // An edit that alters nothing, such as deleting an absent key, still succeeds but does not by
    // itself cause the file to be rewritten.
    if (edit.Apply(text)) {
      changed = true;
      edits.push_back(std::move(edit));
    }
    return TRUE;
  }

  // The bytes written beside the file, flushed, and moved over it.
  DWORD Replace(const std::string& bytes) const {
    const std::u16string temporary = path + kTemporarySuffix;
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = ERROR_SUCCESS;
    for (std::size_t at = 0; at < bytes.size() && !error;) {
      const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, kMostBytesAWrite));
      DWORD written = 0;
      // A successful write of zero bytes counts as a failure, or the loop would never advance. The
      // fallback code keeps error from being 0 after a failure.
      if (!WriteFile(file, bytes.data() + at, count, &written, nullptr) || written == 0)
        error = GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_WRITE_FAULT);
      at += written;
    }
    // Flushed before the move, so that the real name does not come to stand for data not yet on
    // disk.
    if (!error && !FlushFileBuffers(file)) error = GetLastError();
    // The handle shares nothing, so it must be closed before the move can take the file.
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      error = GetLastError();
    // On failure the half-made file goes.
    if (error) DeleteFileW(temporary.c_str());
    return error;
  }
};

IniBatchFile::IniBatchFile(std::u16string path, bool anew) : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  state_->anew = anew;
  // What a writer killed while it replaced the file left beside it.
  DeleteFileW((state_->path + kTemporarySuffix).c_str());
  state_->Read();
}

// Defined here because State is complete only in this file, and unique_ptr needs the full type to
// delete it.
IniBatchFile::~IniBatchFile() = default;

const std::u16string& IniBatchFile::Path() const { return state_->path; }

BOOL IniBatchFile::WriteString(const char16_t* section, const char16_t* key, const char16_t* value) {
  if (!section) return FALSE;  // a flush: every change is in the copy already
  if (key && value && View(value).size() > IniText::kMaxValueChars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The key is tested before the value: a null key deletes the whole section whatever the value
  // is.
  if (!key) return state_->Edit({IniEdit::Kind::DeleteSection, section, {}, {}, {}});
  if (!value) return state_->Edit({IniEdit::Kind::DeleteKey, section, key, {}, {}});
  return state_->Edit({IniEdit::Kind::Set, section, key, value, {}});
}

BOOL IniBatchFile::WriteSection(const char16_t* section, const char16_t* lines) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Null lines delete the section, whereas an empty list replaces it with one that has no entries.
  if (!lines) return state_->Edit({IniEdit::Kind::DeleteSection, section, {}, {}, {}});
  std::vector<std::u16string> entries = SplitValueLines(lines);
  for (const auto& entry : entries) {
    // The limit is the value's, as for a key written alone: the line's "key=" does not count.
    const std::size_t equals = entry.find(u'=');
    // "key=abc" has 7 units with the sign at 3, so 7 - 3 - 1 = 3 count. A line without a sign
    // counts whole. All lines are checked before the edit, so one too long leaves the section
    // untouched.
    const std::size_t value_chars = equals == std::u16string::npos ? entry.size() : entry.size() - equals - 1;
    if (value_chars > IniText::kMaxValueChars) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  return state_->Edit({IniEdit::Kind::ReplaceSection, section, {}, {}, std::move(entries)});
}

DWORD IniBatchFile::ReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* out,
                               DWORD size) {
  // Only the error code is set; the answer still comes from the copy, which may already hold keys
  // set in this batch.
  if (!state_->stamp.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  if (!section || !key)
    return CopyList(out, size, section ? state_->text.KeyNames(section) : state_->text.SectionNames());
  bool too_long = false;
  // A value over the limit is answered with the default, and the error code is what tells it from
  // an absent key.
  if (const auto value = state_->text.Value(section, key, too_long)) return CopyValue(out, size, StripQuotes(*value));
  if (too_long) SetLastError(ERROR_INVALID_DATA);
  // Only spaces are cut from the end of a default.
  std::u16string_view answer = View(fallback);
  while (!answer.empty() && answer.back() == u' ') answer.remove_suffix(1);
  return CopyValue(out, size, answer);
}

UINT IniBatchFile::ReadInt(const char16_t* section, const char16_t* key, INT fallback) {
  if (!section || !key) return static_cast<UINT>(fallback);
  bool too_long = false;
  const auto value = state_->text.Value(section, key, too_long);
  if (too_long) SetLastError(ERROR_INVALID_DATA);
  // Tested before the quotes are stripped: "key=" answers the default, but a value of two quotes
  // alone is not empty here and parses to 0.
  if (!value || value->empty()) return static_cast<UINT>(fallback);
  return ParseProfileInt(StripQuotes(*value));
}

DWORD IniBatchFile::ReadSection(const char16_t* section, char16_t* out, DWORD size) {
  if (!section) return CopyList(out, size, {});
  return CopyList(out, size, state_->text.SectionEntries(section));
}

bool IniBatchFile::HasKey(const char16_t* section, const char16_t* key) {
  bool too_long = false;
  // A value too long to read counts as present. IniDeleteKeyAll deletes until this turns false and
  // would otherwise leave such a line behind.
  return section && key && (state_->text.Value(section, key, too_long) || too_long);
}

bool IniBatchFile::Commit() {
  State& file = *state_;
  // Without a change nothing is written and the file's time stays, even when the file could not
  // have been written.
  if (!file.changed) return true;
  if (file.refusal) {
    SetLastError(file.refusal);
    return false;
  }
  // Another writer changed the file since it was read: the edits are made again on the file as
  // it stands, so that writer's keys stay.
  if (!file.anew && !(file.StampNow() == file.stamp)) {
    const std::vector<IniEdit> edits = std::move(file.edits);
    file.Read();
    if (file.refusal) {
      SetLastError(file.refusal);
      return false;
    }
    // If another process added key B while this batch set A, the result holds both; if both set A,
    // this batch's value wins. An edit that no longer changes anything is not an error.
    for (const IniEdit& edit : edits) edit.Apply(file.text);
  }
  if (const DWORD error = file.Replace(file.text.Serialize())) {
    IniViewsChanged();
    SetLastError(error);
    return false;
  }
  file.changed = false;
  file.edits.clear();
  // Taken after the move, so that a further commit does not mistake this write for another
  // writer's.
  file.stamp = file.StampNow();
  IniViewsChanged();
  return true;
}

IniWriteBatch::IniWriteBatch() : outer_(innermost_batch) { innermost_batch = this; }

// Only unlinks the batch; it does not commit, so Commit must be called for edits to reach the
// disk.
IniWriteBatch::~IniWriteBatch() { innermost_batch = outer_; }

bool IniWriteBatch::HoldsAnew(const char16_t* file) const {
  for (const auto& held : new_files_)
    if (SameName(held, file)) return true;
  return false;
}

bool IniWriteBatch::Holds(const char16_t* file) const {
  if (HoldsAnew(file)) return true;
  for (const auto& held : files_)
    if (SameName(held, file)) return true;
  // Only files directly in a held folder match: "C:\a" covers "C:\a\x.ini" but not "C:\a\b\x.ini".
  // FolderOf drops the last backslash, so a folder must be held without one.
  const std::u16string_view folder = FolderOf(View(file));
  if (folder.empty()) return false;
  const std::u16string folder_text(folder);
  for (const auto& held : folders_)
    if (lstrcmpiW(held.c_str(), folder_text.c_str()) == 0) return true;
  return false;
}

void IniWriteBatch::Hold(const char16_t* file) {
  if (!file || !*file) return;
  // A file an outer batch holds is left to it. A second copy here would hide the outer batch's
  // pending edits, because Find stops at the innermost holder.
  for (IniWriteBatch* batch = outer_; batch; batch = batch->outer_)
    if (batch->Holds(file)) return;
  if (!Holds(file)) files_.emplace_back(file);
}

void IniWriteBatch::HoldAnew(const char16_t* file) {
  if (!file || !*file) return;
  for (IniWriteBatch* batch = outer_; batch; batch = batch->outer_)
    if (batch->Holds(file)) return;
  // A file this batch holds already, by name or by folder, keeps its way of being held and is not
  // turned into one written anew.
  if (!Holds(file)) new_files_.emplace_back(file);
}

void IniWriteBatch::HoldFolder(const char16_t* folder) {
  if (folder && *folder) folders_.emplace_back(folder);
}

IniBatchFile* IniWriteBatch::Find(const char16_t* file) {
  if (!file || !*file) return nullptr;
  for (IniWriteBatch* batch = innermost_batch; batch; batch = batch->outer_) {
    if (!batch->Holds(file)) continue;
    for (const auto& copy : batch->copies_)
      if (SameName(copy->Path(), file)) return copy.get();
    // The file is read here, at its first use and not when it was held. The copies are held by
    // pointer, so an answer stays valid as the list grows, until the batch commits or ends.
    batch->copies_.push_back(std::make_unique<IniBatchFile>(file, batch->HoldsAnew(file)));
    return batch->copies_.back().get();
  }
  return nullptr;
}

bool IniWriteBatch::Commit() {
  bool ok = true;
  for (const auto& copy : copies_) {
    // Files are put in place one by one, in order of first use. The first failure ends the loop:
    // files already replaced stay so, and the edits of the rest are dropped.
    ok = copy->Commit();
    if (!ok) break;
  }
  // Saved before the copies are destroyed, since freeing them may change the thread's error code.
  // Afterwards the batch holds nothing, whether or not the commit succeeded.
  const DWORD error = GetLastError();
  copies_.clear();
  files_.clear();
  new_files_.clear();
  folders_.clear();
  if (!ok) SetLastError(error);
  return ok;
}

}  // namespace zema
