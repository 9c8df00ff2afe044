#include "spooler/store.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>

#include "internal/host_files.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

constexpr std::string_view kMagic = "zemaspool 2";
// The last line: "E", then the checksum of every byte before it. A store cut anywhere, or changed
// on the way, is refused whole rather than read as fewer printers.
constexpr std::string_view kEndTag = "E\t";

std::string Checksum(std::string_view bytes) {
  ULONGLONG hash = 14695981039346656037ULL;  // FNV-1a: stable across processes and builds
  for (char c : bytes) hash = (hash ^ static_cast<BYTE>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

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

std::filesystem::path StorePath() { return MachineRoot() / "spooler" / "spooler.db"; }
std::filesystem::path LockPath() { return MachineRoot() / "spooler" / "spooler.lock"; }

// The last state of the store this process read or wrote, with the identity of the file it came
// from: a read whose stat finds the file as it was takes a copy of it, with neither lock nor read.
// Every writer here moves the file's modification time past the state it replaces, so a changed
// store never looks unchanged; a store changed by hand shows a new identity too.
class KeptStore {
 public:
  bool Copy(const std::string& file, const internal::FileIdentity& identity, State& state) {
    std::lock_guard guard(lock_);
    if (!Holds(file, identity)) return false;
    state = state_;
    return true;
  }
  // For a writer, which changes what it takes: nothing stays kept meanwhile.
  bool Take(const std::string& file, const internal::FileIdentity& identity, State& state) {
    std::lock_guard guard(lock_);
    if (!Holds(file, identity)) return false;
    state = std::move(state_);
    valid_ = false;
    return true;
  }
  void Keep(const std::string& file, const internal::FileIdentity& identity, const State& state) {
    std::lock_guard guard(lock_);
    file_ = file;
    identity_ = identity;
    state_ = state;
    valid_ = !identity.absent;
  }

 private:
  bool Holds(const std::string& file, const internal::FileIdentity& identity) const {
    return valid_ && !identity.absent && identity == identity_ && file == file_;
  }

  std::mutex lock_;
  std::string file_;
  internal::FileIdentity identity_;
  State state_;
  bool valid_ = false;
};

KeptStore& Kept() {
  static auto* kept = new KeptStore;
  return *kept;
}

// A store that is there but cannot be read, or does not read whole, answers an error: taking it
// for an empty spooler would let the next change write over every printer in it.
DWORD ReadUnlocked(State& state) {
  state = State{};
  std::vector<BYTE> bytes;
  DWORD error = internal::ReadHostFile(StorePath(), bytes);
  if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // a machine without a store has an empty spooler
  if (error) return error;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return ParseState(text, state) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

}  // namespace

PrinterRecord* State::FindPrinter(DWORD id) {
  for (auto& p : printers)
    if (p.id == id) return &p;
  return nullptr;
}

PrinterRecord* State::FindPrinterByName(std::u16string_view full_name) {
  for (auto& p : printers)
    if (EqualNoCase(p.FullName(), full_name)) return &p;
  return nullptr;
}

DriverRecord* State::FindDriver(std::u16string_view name, std::u16string_view environment) {
  for (auto& d : drivers)
    if (EqualNoCase(d.name, name) && (environment.empty() || EqualNoCase(d.environment, environment))) return &d;
  return nullptr;
}

JobRecord* State::FindJob(DWORD id) {
  for (auto& j : jobs)
    if (j.id == id) return &j;
  return nullptr;
}

std::string SerializeState(const State& state) {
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
  for (const auto& j : state.jobs)
    out << "J\t" << j.id << '\t' << j.printer_id << '\t' << Escape(j.printer) << '\t' << Escape(j.machine) << '\t'
        << Escape(j.user) << '\t' << Escape(j.document) << '\t' << Escape(j.datatype) << '\t'
        << Escape(j.output_file) << '\t' << Escape(j.driver) << '\t' << j.status << '\t' << j.size << '\t'
        << j.pages << '\t' << j.submitted << '\t' << Hex(j.devmode) << '\n';
  std::string text = out.str();
  return text + std::string(kEndTag) + Checksum(text) + "\n";
}

bool ParseState(std::string_view text, State& state) {
  state = State{};
  // The end line closes the text and vouches for everything before it.
  if (text.empty() || text.back() != '\n') return false;
  const size_t end_line = text.rfind('\n', text.size() - 2);
  if (end_line == std::string_view::npos) return false;
  std::string_view closing = text.substr(end_line + 1, text.size() - end_line - 2);
  text = text.substr(0, end_line + 1);
  if (closing != std::string(kEndTag) + Checksum(text)) return false;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kMagic) return false;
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
    } else if (tag == "J") {
      JobRecord j;
      r.Num(j.id).Num(j.printer_id).Text(j.printer).Text(j.machine).Text(j.user).Text(j.document).Text(j.datatype)
          .Text(j.output_file).Text(j.driver).Num(j.status).Num(j.size).Num(j.pages).Num(j.submitted).Bytes(j.devmode);
      if (!r.Done()) return false;
      state.jobs.push_back(std::move(j));
    } else {
      return false;
    }
  }
  return !first && IdsConsistent(state);
}

DWORD ReadState(State& state) {
  if (MachineRoot().empty()) return ERROR_PATH_NOT_FOUND;
  const std::string file = StorePath().native();
  if (auto identity = internal::IdentifyFile(file); identity && Kept().Copy(file, *identity, state)) return ERROR_SUCCESS;
  internal::HostFileLock lock(LockPath(), false);
  if (DWORD error = lock.error()) return error;
  // Under the lock no writer of this machine changes the file between the stat and the read.
  auto identity = internal::IdentifyFile(file);
  if (DWORD error = ReadUnlocked(state)) return error;
  if (identity) Kept().Keep(file, *identity, state);
  return ERROR_SUCCESS;
}

DWORD UpdateStateWith(DWORD (*change)(State&, void*), void* context) {
  if (MachineRoot().empty()) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  std::filesystem::create_directories(MachineRoot() / "spooler" / "jobs", ec);
  internal::HostFileLock lock(LockPath(), true);
  if (DWORD error = lock.error()) return error;
  const std::string file = StorePath().native();
  auto identity = internal::IdentifyFile(file);
  State state;
  if (!identity || !Kept().Take(file, *identity, state)) {
    if (DWORD error = ReadUnlocked(state)) return error;
  }
  if (DWORD error = change(state, context)) return error;
  // A change that would leave two records with one id is a fault of the change, not data.
  if (!IdsConsistent(state)) return ERROR_INVALID_DATA;
  internal::FileIdentity written = identity.value_or(internal::FileIdentity{});
  if (DWORD error = internal::ReplaceHostFile(file, SerializeState(state), &written)) return error;
  Kept().Keep(file, written, state);
  return ERROR_SUCCESS;
}

std::string JobDataPath(DWORD job_id) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.spl", job_id);
  return (MachineRoot() / "spooler" / "jobs" / name).string();
}

}  // namespace winsim::spooler
