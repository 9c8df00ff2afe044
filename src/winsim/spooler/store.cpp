#include "spooler/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "internal/change_watch.h"
#include "internal/host_files.h"
#include "internal/kept_state.h"
#include "internal/store_changes.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

constexpr std::string_view kMagic = "zemaspool 3";
// A store of the form before, without a committed length: every byte of it is committed.
constexpr std::string_view kUncommittedMagic = "zemaspool 2";
// The last line of the whole state: "E", then the checksum of every byte before it. A store cut
// anywhere, or changed on the way, is refused whole rather than read as fewer printers.
constexpr std::string_view kEndTag = "E\t";
// The line after it: "C", the length of the store that is committed (16 hex digits) and the
// checksum of those digits. A writer appends a record and then writes this line again in place;
// what lies past the committed length is an append a killed writer did not finish, which no reader
// takes and the next writer cuts off.
constexpr std::string_view kCommitTag = "C\t";
constexpr size_t kCommitLineSize = kCommitTag.size() + 16 + 1 + 16 + 1;

std::string Checksum(std::string_view bytes) {
  ULONGLONG hash = 14695981039346656037ULL;  // FNV-1a: stable across processes and builds
  for (char c : bytes) hash = (hash ^ static_cast<BYTE>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The end line that vouches for `text`.
std::string EndLine(std::string_view text) { return std::string(kEndTag) + Checksum(text) + "\n"; }

std::string CommitLine(size_t committed) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(committed));
  return std::string(kCommitTag) + digits + "\t" + Checksum(digits) + "\n";
}

// The committed length a commit line names, or none for a line that is not one.
std::optional<size_t> ReadCommitLine(std::string_view line) {
  if (line.size() != kCommitLineSize || !line.starts_with(kCommitTag)) return std::nullopt;
  unsigned long long committed = 0;
  for (char c : line.substr(kCommitTag.size(), 16)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    committed = committed << 4 | static_cast<unsigned>(digit);
  }
  if (committed > SIZE_MAX || CommitLine(static_cast<size_t>(committed)) != line) return std::nullopt;
  return static_cast<size_t>(committed);
}

bool ParseWhole(std::string_view text, State& state);

// The record of a printer-data value set: "S", the printer's id, the key, the value's name, its
// type and its bytes.
constexpr std::string_view kSetValueTag = "S";
// The record of a job added: "J" and the fields of the job's line in the whole state; the next
// job id moves past it. The record of a job's progress: "G", the job's id, status, size and pages.
constexpr std::string_view kJobTag = "J";
constexpr std::string_view kJobProgressTag = "G";

// Beyond this share of the whole state (and a floor) the records are folded into a new whole
// store, so the file stays within about twice the state and a change costs, spread over the
// changes, about what it writes.
constexpr size_t kMinRecords = 16 * 1024;

// The records' own ids are unique, and the next ids are past every id in use, so nothing added
// later can take over an existing printer's handles or a job's data.
bool IdsConsistent(const State& state) {
  std::set<DWORD> printers, jobs;
  for (const auto& p : state.printers)
    if (p.id == 0 || p.id >= state.next_printer_id || !printers.insert(p.id).second) return false;
  for (const auto& j : state.jobs)
    if (j.id == 0 || j.id >= state.next_job_id || !jobs.insert(j.id).second) return false;
  return true;
}

// Fields are tab-separated; text is UTF-8 with backslash escapes for the separators.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : internal::Utf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

bool Unescape(std::string_view field, std::u16string& out) {
  std::string raw;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      raw.push_back(field[i]);
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': raw.push_back('\\'); break;
      case 't': raw.push_back('\t'); break;
      case 'n': raw.push_back('\n'); break;
      case 'r': raw.push_back('\r'); break;
      default: return false;
    }
  }
  out = internal::Utf8ToUtf16(raw);
  return true;
}

std::string Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (BYTE b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unhex(std::string_view field, std::vector<BYTE>& out) {
  if (field.size() % 2) return false;
  out.clear();
  out.reserve(field.size() / 2);
  for (size_t i = 0; i < field.size(); i += 2) {
    int hi = HexDigit(field[i]), lo = HexDigit(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi << 4 | lo));
  }
  return true;
}

template <class T>
bool Number(std::string_view field, T& out) {
  if (field.empty() || field.size() > 20) return false;
  unsigned long long v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  out = static_cast<T>(v);
  return static_cast<unsigned long long>(out) == v;
}

bool SignedNumber(std::string_view field, LONG& out) {
  bool negative = !field.empty() && field[0] == '-';
  DWORD magnitude = 0;
  if (!Number(negative ? field.substr(1) : field, magnitude) || magnitude > 0x80000000u) return false;
  out = negative ? static_cast<LONG>(0u - magnitude) : static_cast<LONG>(magnitude);
  return negative || magnitude <= 0x7FFFFFFFu;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

// Reads a line's fields into typed destinations in order; false on any mismatch.
class FieldReader {
 public:
  explicit FieldReader(const std::vector<std::string_view>& fields) : fields_(fields) {}
  FieldReader& Text(std::u16string& out) { ok_ = ok_ && next() && Unescape(*cur_, out); return *this; }
  FieldReader& Bytes(std::vector<BYTE>& out) { ok_ = ok_ && next() && Unhex(*cur_, out); return *this; }
  template <class T>
  FieldReader& Num(T& out) { ok_ = ok_ && next() && Number(*cur_, out); return *this; }
  FieldReader& Signed(LONG& out) { ok_ = ok_ && next() && SignedNumber(*cur_, out); return *this; }
  bool Done() const { return ok_ && index_ == fields_.size(); }

 private:
  bool next() {
    if (index_ >= fields_.size()) return false;
    cur_ = &fields_[index_++];
    return true;
  }
  const std::vector<std::string_view>& fields_;
  const std::string_view* cur_ = nullptr;
  size_t index_ = 1;  // field 0 is the line's tag
  bool ok_ = true;
};

// A job's line, as the whole state and the record of a job added hold it.
void WriteJob(std::ostream& out, const JobRecord& j) {
  out << kJobTag << '\t' << j.id << '\t' << j.printer_id << '\t' << Escape(j.printer) << '\t' << Escape(j.machine)
      << '\t' << Escape(j.user) << '\t' << Escape(j.document) << '\t' << Escape(j.datatype) << '\t'
      << Escape(j.output_file) << '\t' << Escape(j.driver) << '\t' << j.status << '\t' << j.size << '\t' << j.pages
      << '\t' << j.submitted << '\t' << Hex(j.devmode) << '\n';
}

bool ReadJob(FieldReader& r, JobRecord& j) {
  return r.Num(j.id).Num(j.printer_id).Text(j.printer).Text(j.machine).Text(j.user).Text(j.document).Text(j.datatype)
      .Text(j.output_file).Text(j.driver).Num(j.status).Num(j.size).Num(j.pages).Num(j.submitted).Bytes(j.devmode)
      .Done();
}

// The files of the machine's spooler, made once for each machine this process runs on rather
// than on every call.
struct StoreFiles {
  std::filesystem::path jobs, store, lock;
};

// The last state of the store this process read or wrote, with the identity of the file it came
// from: a read whose stat finds the file as it was shares it, with neither lock nor read nor copy.
// Every writer here moves the file's modification time past the state it replaces, so a changed
// store never looks unchanged; a store changed by hand or by another process shows a new identity too.
class KeptStore {
 public:
  // The files of the current machine; null when the process has none. The machine's profile is
  // loaded anew, at an address of its own, whenever the machine changes, so its address tells
  // whether the files made for it still hold.
  std::shared_ptr<const StoreFiles> Files() {
    const MachineProfile* machine = &CurrentProfile();
    std::lock_guard guard(lock_);
    if (machine != machine_) {
      const std::filesystem::path root = MachineRoot();
      const std::filesystem::path folder = root / "spooler";
      files_ = root.empty() ? nullptr
                            : std::make_shared<const StoreFiles>(
                                  StoreFiles{folder / "jobs", folder / "spooler.db", folder / "spooler.lock"});
      machine_ = machine;
    }
    return files_;
  }
  // The state kept for `files` when the store file is still as it was kept.
  StateSnapshot Find(const StoreFiles& files, const internal::FileIdentity& identity) {
    std::lock_guard guard(lock_);
    return Holds(files, identity) ? state_.Share() : nullptr;
  }
  // The state kept for `files`, and the identity of the store file it was kept for, while the
  // watch put on the file after it was last confirmed notes no change: no stat needed.
  StateSnapshot FindWatched(const StoreFiles& files, internal::FileIdentity* identity = nullptr) {
    std::lock_guard guard(lock_);
    if (!mark_ || kept_files_.get() != &files || !internal::UnchangedSince(*mark_)) {
      mark_.reset();
      return nullptr;
    }
    if (identity) *identity = identity_;
    return state_.Share();
  }
  // The store file, under watch since `mark`, was confirmed as `identity` after the watch was
  // put on it.
  void Watched(const StoreFiles& files, const internal::FileIdentity& identity, std::uint64_t mark) {
    std::lock_guard guard(lock_);
    if (Holds(files, identity)) mark_ = mark;
  }
  // For a writer, which changes what it takes: nothing stays kept meanwhile. The state is the
  // kept one itself unless a reader still holds it.
  std::unique_ptr<State> Take(const StoreFiles& files, const internal::FileIdentity& identity, StoreLayout& layout) {
    internal::KeptState<State> state;
    {
      std::lock_guard guard(lock_);
      if (!Holds(files, identity)) return nullptr;
      state = std::move(state_);
      layout = std::move(layout_);
      kept_files_ = nullptr;
      mark_.reset();
    }
    return state.Take();
  }
  // Keeps the state and hands a share of it back.
  StateSnapshot Keep(std::shared_ptr<const StoreFiles> files, const internal::FileIdentity& identity,
                     std::unique_ptr<State> state, StoreLayout layout) {
    internal::KeptState<State> replaced;
    std::lock_guard guard(lock_);
    kept_files_ = identity.absent ? nullptr : std::move(files);
    identity_ = identity;
    mark_.reset();
    replaced = std::exchange(state_, internal::KeptState<State>(std::move(state)));
    layout_ = std::move(layout);
    return state_.Share();
  }

 private:
  bool Holds(const StoreFiles& files, const internal::FileIdentity& identity) const {
    return kept_files_.get() == &files && !identity.absent && identity == identity_;
  }

  std::mutex lock_;
  const MachineProfile* machine_ = nullptr;
  std::shared_ptr<const StoreFiles> files_;
  std::shared_ptr<const StoreFiles> kept_files_;  // null: nothing kept
  internal::FileIdentity identity_;
  internal::KeptState<State> state_;
  StoreLayout layout_;
  std::optional<std::uint64_t> mark_;  // the watch the kept state was confirmed under
};

KeptStore& Kept() {
  static auto* kept = new KeptStore;
  return *kept;
}

// A store that is there but cannot be read, or does not read whole, answers an error: taking it
// for an empty spooler would let the next change write over every printer in it.
DWORD ReadUnlocked(const StoreFiles& files, State& state, StoreLayout& layout) {
  state = State{};
  layout = StoreLayout{};
  std::vector<BYTE> bytes;
  DWORD error = internal::ReadHostFile(files.store, bytes);
  if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // a machine without a store has an empty spooler
  if (error) return error;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return ParseState(text, state, &layout) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// Appends a record with its end line to the store of `layout` and `identity`, and then the
// committed length that takes it in; false when it did not go on whole, with the committed store
// as it was. An append a killed writer left is cut off first.
bool AppendRecord(const std::string& file, const std::string& record, StoreLayout& layout,
                  internal::FileIdentity& identity) {
  const std::string end = EndLine(layout.last_end + record);
  const std::string bytes = record + end;
  const std::string commit = CommitLine(layout.size + bytes.size());
  int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const off_t at = static_cast<off_t>(layout.size);
  struct stat info {};
  const bool committed = (identity.size == at || ftruncate(fd, at) == 0) &&
                         internal::WriteAllAt(fd, bytes.data(), bytes.size(), at) &&
                         internal::WriteAllAt(fd, commit.data(), commit.size(), static_cast<off_t>(layout.commit_line));
  bool written = committed;
  if (written) {
    internal::StampAfter(fd, identity);
    written = fstat(fd, &info) == 0;
  }
  if (!committed) [[maybe_unused]] int taken_back = ftruncate(fd, at);
  close(fd);
  if (!written) return false;
  identity = internal::FileIdentity::Of(info);
  layout.size += bytes.size();
  layout.last_end = end;
  return true;
}

// The state written whole with its end line and commit line, and where its parts end.
std::string SerializeWhole(const State& state, StoreLayout* layout);

}  // namespace

std::string SerializeState(const State& state) { return SerializeWhole(state, nullptr); }

namespace {

std::string SerializeWhole(const State& state, StoreLayout* layout) {
  std::ostringstream out;
  out << kMagic << "\nN\t" << state.next_printer_id << '\t' << state.next_job_id << '\n';
  for (const auto& p : state.printers) {
    out << "P\t" << p.id << '\t' << Escape(p.server) << '\t' << Escape(p.name) << '\t' << Escape(p.share) << '\t'
        << Escape(p.port) << '\t' << Escape(p.driver) << '\t' << Escape(p.comment) << '\t' << Escape(p.location)
        << '\t' << Escape(p.sep_file) << '\t' << Escape(p.processor) << '\t' << Escape(p.datatype) << '\t'
        << Escape(p.parameters) << '\t' << Hex(p.devmode) << '\t' << Hex(p.security) << '\t' << p.attributes
        << '\t' << p.priority << '\t' << p.default_priority << '\t' << p.start_time << '\t' << p.until_time << '\t'
        << p.status << '\t' << Escape(p.object_guid) << '\t' << p.ds_action << '\n';
    for (const auto& key : p.keys) {
      out << "K\t" << Escape(key.name) << '\n';
      for (const auto& [name, value] : key.values)
        out << "V\t" << Escape(name) << '\t' << value.type << '\t' << Hex(value.data) << '\n';
    }
  }
  for (const auto& d : state.drivers) {
    out << "D\t" << d.version << '\t' << Escape(d.name) << '\t' << Escape(d.environment) << '\t'
        << Escape(d.driver_path) << '\t' << Escape(d.data_file) << '\t' << Escape(d.config_file) << '\t'
        << Escape(d.help_file) << '\t' << Escape(d.monitor) << '\t' << Escape(d.default_datatype) << '\n';
    for (const auto& file : d.dependent_files) out << "F\t" << Escape(file) << '\n';
  }
  for (const auto& f : state.user_forms)
    out << "M\t" << Escape(f.name) << '\t' << f.flags << '\t' << f.cx << '\t' << f.cy << '\t' << f.left << '\t'
        << f.top << '\t' << f.right << '\t' << f.bottom << '\n';
  for (const auto& j : state.jobs) WriteJob(out, j);
  std::string text = out.str();
  const std::string end = EndLine(text);
  const size_t commit_line = text.size() + end.size();
  text += end;
  text += CommitLine(commit_line + kCommitLineSize);
  if (layout != nullptr) *layout = StoreLayout{text.size(), text.size(), end, commit_line};
  return text;
}

}  // namespace

void SetDataValue(PrinterRecord& printer, std::u16string_view key_name, std::u16string_view name, DWORD type,
                  std::vector<BYTE> data) {
  DataKey* key = nullptr;
  for (auto& k : printer.keys)
    if (!key && EqualNoCase(k.name, key_name)) key = &k;
  if (!key) key = &printer.keys.emplace_back(DataKey{std::u16string(key_name), {}});
  for (auto& [n, v] : key->values) {
    if (EqualNoCase(n, name)) {
      v = {type, std::move(data)};
      return;
    }
  }
  key->values.emplace_back(std::u16string(name), Value{type, std::move(data)});
}

std::string SetValueRecord(DWORD printer_id, std::u16string_view key, std::u16string_view name, DWORD type,
                           const std::vector<BYTE>& data) {
  std::ostringstream out;
  out << kSetValueTag << '\t' << printer_id << '\t' << Escape(key) << '\t' << Escape(name) << '\t' << type << '\t'
      << Hex(data) << '\n';
  return out.str();
}

std::string AddJobRecord(const JobRecord& job) {
  std::ostringstream out;
  WriteJob(out, job);
  return out.str();
}

std::string JobProgressRecord(const JobRecord& job) {
  std::ostringstream out;
  out << kJobProgressTag << '\t' << job.id << '\t' << job.status << '\t' << job.size << '\t' << job.pages << '\n';
  return out.str();
}

bool ApplyRecord(std::string_view line, State& state) {
  auto fields = SplitFields(line);
  FieldReader r(fields);
  if (fields[0] == kJobTag) {
    // A job added takes an id no job had, and the ids after it stay free.
    JobRecord job;
    if (!ReadJob(r, job) || job.id == 0 || job.id < state.next_job_id || job.id == std::numeric_limits<DWORD>::max()) return false;
    state.next_job_id = job.id + 1;
    state.jobs.push_back(std::move(job));
    return true;
  }
  if (fields[0] == kJobProgressTag) {
    DWORD id = 0, status = 0, size = 0, pages = 0;
    if (!r.Num(id).Num(status).Num(size).Num(pages).Done()) return false;
    JobRecord* job = state.FindJob(id);
    if (job == nullptr) return false;
    job->status = status;
    job->size = size;
    job->pages = pages;
    return true;
  }
  DWORD id = 0, type = 0;
  std::u16string key, name;
  std::vector<BYTE> data;
  if (fields[0] != kSetValueTag || !r.Num(id).Text(key).Text(name).Num(type).Bytes(data).Done()) return false;
  PrinterRecord* printer = state.FindPrinter(id);
  if (printer == nullptr || key.empty()) return false;
  SetDataValue(*printer, key, name, type, std::move(data));
  return true;
}

bool ParseState(std::string_view text, State& state, StoreLayout* layout) {
  state = State{};
  // The first end line closes the whole state and vouches for everything before it; each record
  // after it is closed by an end line that vouches for the end line before and the record.
  size_t end_line = text.starts_with(kEndTag) ? 0 : text.find(std::string("\n") + std::string(kEndTag));
  if (end_line == std::string_view::npos) return false;
  if (end_line != 0) ++end_line;
  const size_t base_end = text.find('\n', end_line);
  if (base_end == std::string_view::npos) return false;
  std::string_view closing = text.substr(end_line, base_end + 1 - end_line);
  if (closing != EndLine(text.substr(0, end_line))) return false;
  if (!ParseWhole(text.substr(0, end_line), state)) return false;
  size_t pos = base_end + 1;
  // Only the committed part of the store is read; a store of the form before is committed whole.
  size_t commit_line = 0;
  std::string_view log = text;
  if (!text.starts_with(kUncommittedMagic)) {
    const auto committed = ReadCommitLine(text.substr(pos, kCommitLineSize));
    if (!committed || *committed < pos + kCommitLineSize || *committed > text.size()) return false;
    commit_line = pos;
    pos += kCommitLineSize;
    log = text.substr(0, *committed);
  }
  const size_t whole = pos;
  while (pos < log.size()) {
    const size_t record_end = log.find('\n', pos);
    const size_t next_end = record_end == std::string_view::npos ? record_end : log.find('\n', record_end + 1);
    if (next_end == std::string_view::npos) return false;
    std::string_view record = log.substr(pos, record_end + 1 - pos);
    std::string chained(closing);
    chained += record;
    std::string_view next = log.substr(record_end + 1, next_end - record_end);
    if (next != EndLine(chained) || !ApplyRecord(record.substr(0, record.size() - 1), state)) return false;
    closing = next;
    pos = next_end + 1;
  }
  if (layout != nullptr) *layout = StoreLayout{whole, log.size(), std::string(closing), commit_line};
  state.IndexPrinters();
  return true;
}

namespace {

// The state written whole, without its end line.
bool ParseWhole(std::string_view text, State& state) {
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kMagic && line != kUncommittedMagic) return false;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    auto fields = SplitFields(line);
    FieldReader r(fields);
    std::string_view tag = fields[0];
    if (tag == "N") {
      if (!r.Num(state.next_printer_id).Num(state.next_job_id).Done()) return false;
    } else if (tag == "P") {
      PrinterRecord p;
      r.Num(p.id).Text(p.server).Text(p.name).Text(p.share).Text(p.port).Text(p.driver).Text(p.comment)
          .Text(p.location).Text(p.sep_file).Text(p.processor).Text(p.datatype).Text(p.parameters)
          .Bytes(p.devmode).Bytes(p.security).Num(p.attributes).Num(p.priority).Num(p.default_priority)
          .Num(p.start_time).Num(p.until_time).Num(p.status).Text(p.object_guid).Num(p.ds_action);
      if (!r.Done()) return false;
      state.printers.push_back(std::move(p));
    } else if (tag == "K") {
      DataKey key;
      if (state.printers.empty() || !r.Text(key.name).Done()) return false;
      state.printers.back().keys.push_back(std::move(key));
    } else if (tag == "V") {
      std::u16string name;
      Value value;
      if (state.printers.empty() || state.printers.back().keys.empty() ||
          !r.Text(name).Num(value.type).Bytes(value.data).Done())
        return false;
      state.printers.back().keys.back().values.emplace_back(std::move(name), std::move(value));
    } else if (tag == "D") {
      DriverRecord d;
      r.Num(d.version).Text(d.name).Text(d.environment).Text(d.driver_path).Text(d.data_file).Text(d.config_file)
          .Text(d.help_file).Text(d.monitor).Text(d.default_datatype);
      if (!r.Done()) return false;
      state.drivers.push_back(std::move(d));
    } else if (tag == "F") {
      std::u16string file;
      if (state.drivers.empty() || !r.Text(file).Done()) return false;
      state.drivers.back().dependent_files.push_back(std::move(file));
    } else if (tag == "M") {
      FormRecord f;
      r.Text(f.name).Num(f.flags).Signed(f.cx).Signed(f.cy).Signed(f.left).Signed(f.top).Signed(f.right).Signed(f.bottom);
      if (!r.Done()) return false;
      state.user_forms.push_back(std::move(f));
    } else if (tag == kJobTag) {
      JobRecord j;
      if (!ReadJob(r, j)) return false;
      state.jobs.push_back(std::move(j));
    } else {
      return false;
    }
  }
  return !first && IdsConsistent(state);
}

}  // namespace

namespace {

// Puts the store file under watch and confirms, with the watch in place, that it is still as
// `identity` says: the kept state then serves without a stat until the watch notes a change.
void WatchStore(const StoreFiles& files, const internal::FileIdentity& identity) {
  const auto mark = internal::ArmChangeWatch(MachineRoot().native(), files.store.native());
  if (!mark) return;
  if (internal::IdentifyFile(files.store) == identity) Kept().Watched(files, identity, *mark);
}

}  // namespace

DWORD ReadState(StateSnapshot& state) {
  state = nullptr;
  const auto files = Kept().Files();
  if (!files) return ERROR_PATH_NOT_FOUND;
  if ((state = Kept().FindWatched(*files))) return ERROR_SUCCESS;
  if (auto identity = internal::IdentifyFile(files->store); identity && (state = Kept().Find(*files, *identity))) {
    WatchStore(*files, *identity);
    return ERROR_SUCCESS;
  }
  internal::HostFileLock lock(files->lock, false);
  if (DWORD error = lock.error()) return error;
  // Under the lock no writer of this machine changes the file between the stat and the read.
  auto identity = internal::IdentifyFile(files->store);
  auto loaded = std::make_unique<State>();
  StoreLayout layout;
  if (DWORD error = ReadUnlocked(*files, *loaded, layout)) return error;
  state = identity ? Kept().Keep(files, *identity, std::move(loaded), std::move(layout)) : StateSnapshot(std::move(loaded));
  return ERROR_SUCCESS;
}

DWORD ReadChangeId(DWORD& id) {
  const auto files = Kept().Files();
  if (!files) return ERROR_PATH_NOT_FOUND;
  internal::FileIdentity watched;
  const auto identity = Kept().FindWatched(*files, &watched) ? watched : internal::IdentifyFile(files->store);
  if (!identity) return ERROR_INVALID_DATA;
  // Every change moves the modification time strictly on (or replaces the file), so the folded
  // identity changes with it; the fold only has to spread those fields over 32 bits.
  std::uint64_t mix = 0xcbf29ce484222325ull;
  for (std::uint64_t field : {static_cast<std::uint64_t>(identity->absent), static_cast<std::uint64_t>(identity->device),
                              static_cast<std::uint64_t>(identity->inode), static_cast<std::uint64_t>(identity->size),
                              static_cast<std::uint64_t>(identity->modified.tv_sec),
                              static_cast<std::uint64_t>(identity->modified.tv_nsec),
                              static_cast<std::uint64_t>(identity->changed.tv_sec),
                              static_cast<std::uint64_t>(identity->changed.tv_nsec)}) {
    mix = (mix ^ field) * 0x100000001b3ull;
    mix ^= mix >> 29;
  }
  id = static_cast<DWORD>(mix ^ (mix >> 32));
  return ERROR_SUCCESS;
}

DWORD UpdateStateWith(DWORD (*change)(State&, void*), void* context, const std::string* record, StoreCount count) {
  const auto files = Kept().Files();
  if (!files) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  std::filesystem::create_directories(files->jobs, ec);
  std::optional<internal::StoreWrite> noted;
  if (count == StoreCount::kMoved) noted.emplace();
  internal::HostFileLock lock(files->lock, true);
  if (DWORD error = lock.error()) return error;
  internal::RemoveLockedTemporaryFile(files->store);
  auto identity = internal::IdentifyFile(files->store);
  StoreLayout layout;
  std::unique_ptr<State> state = identity ? Kept().Take(*files, *identity, layout) : nullptr;
  if (!state) {
    state = std::make_unique<State>();
    if (DWORD error = ReadUnlocked(*files, *state, layout)) return error;
  }
  if (DWORD error = change(*state, context)) return error;
  internal::FileIdentity written = identity.value_or(internal::FileIdentity{});
  // A record adds, removes or renames no printer; the store as the file holds it takes it when
  // the records stay small and the store has a committed length to take it in.
  const bool appends = record != nullptr && !record->empty() && identity && !identity->absent &&
                       layout.commit_line > 0 &&
                       layout.size - layout.whole + record->size() <= std::max(layout.whole, kMinRecords);
  if (!appends || !AppendRecord(files->store.native(), *record, layout, written)) {
    // A change that would leave two records with one id is a fault of the change, not data.
    if (!IdsConsistent(*state)) return ERROR_INVALID_DATA;
    std::string whole = SerializeWhole(*state, &layout);
    if (DWORD error = internal::ReplaceHostFile(files->store, whole, {&written, true})) return error;
    state->IndexPrinters();
  }
  Kept().Keep(files, written, std::move(state), std::move(layout));
  return ERROR_SUCCESS;
}

std::string JobDataPath(DWORD job_id) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.spl", job_id);
  return (MachineRoot() / "spooler" / "jobs" / name).string();
}

}  // namespace winsim::spooler
