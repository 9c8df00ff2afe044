#include "spooler/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

constexpr std::string_view kMagic = "zemaspool 1";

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

// An flock on the store's lock file, held for the life of the object.
class StoreLock {
 public:
  explicit StoreLock(bool exclusive) {
    auto root = MachineRoot();
    if (root.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(root / "spooler" / "jobs", ec);
    fd_ = open((root / "spooler" / "spooler.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// One printer with its keys and values, as the store holds it.
void SerializePrinter(std::ostream& out, const PrinterRecord& p) {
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

// The store as this process last read or wrote it, and where its whole part ends and the records
// appended since begin.
struct LoadedStore {
  internal::FileIdentity identity;
  size_t base = 0;
  State state;
};

struct StoreCache {
  std::mutex lock;
  std::filesystem::path file;
  std::optional<LoadedStore> kept;
};

StoreCache& TheStoreCache() {
  static auto* cache = new StoreCache;
  return *cache;
}

// Reads and parses the store under the caller's lock.
DWORD LoadStore(const std::filesystem::path& file, LoadedStore& loaded) {
  loaded = LoadedStore{};
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_INVALID_DATA;  // no store: an empty spooler
  struct stat info {};
  std::string text;
  bool read_whole = fstat(fd, &info) == 0;
  if (read_whole) {
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (read_whole && done < text.size()) {
      ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      read_whole = n > 0;
      if (n > 0) done += static_cast<size_t>(n);
    }
  }
  close(fd);
  if (!read_whole || !ParseState(text, loaded.state)) return ERROR_INVALID_DATA;
  loaded.identity = internal::FileIdentity::Of(info);
  // Records appended since the store was last written whole start with an X line.
  size_t record = text.find("\nX\t");
  loaded.base = record == std::string::npos ? text.size() : record + 1;
  return ERROR_SUCCESS;
}

// The whole store into a new file renamed over the old one, so a reader never sees half a store.
DWORD StoreWhole(const std::filesystem::path& file, LoadedStore& loaded) {
  const std::string text = SerializeState(loaded.state);
  auto temp = file;
  temp += ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ERROR_DISK_FULL;
  struct stat info {};
  bool written = internal::WriteAllAt(fd, text.data(), text.size(), 0);
  if (written) internal::StampAfter(fd, loaded.identity);
  written = written && fstat(fd, &info) == 0;
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    return ERROR_DISK_FULL;
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_WRITE_FAULT;
  }
  loaded.identity = internal::FileIdentity::Of(info);
  loaded.base = text.size();
  return ERROR_SUCCESS;
}

// One printer's record appended to the store; when the records outgrow the whole part the store
// is written whole instead, so a change costs, spread over the changes, about what it writes.
DWORD StorePrinter(const std::filesystem::path& file, LoadedStore& loaded, DWORD printer_id) {
  constexpr size_t kMinLog = 16 * 1024;
  const PrinterRecord* printer = loaded.state.FindPrinter(printer_id);
  if (!printer || loaded.identity.absent) return StoreWhole(file, loaded);
  std::ostringstream out;
  out << "X\t" << printer_id << '\n';
  SerializePrinter(out, *printer);
  const std::string record = out.str();
  const size_t end = static_cast<size_t>(loaded.identity.size);
  if (end - loaded.base + record.size() > std::max(loaded.base, kMinLog)) return StoreWhole(file, loaded);
  int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_WRITE_FAULT;
  struct stat info {};
  bool written = internal::WriteAllAt(fd, record.data(), record.size(), static_cast<off_t>(end));
  if (written) {
    internal::StampAfter(fd, loaded.identity);
    written = fstat(fd, &info) == 0;
  } else {
    // A record that does not go on whole (a full disk) is taken back, or the store would not read.
    [[maybe_unused]] int taken_back = ftruncate(fd, static_cast<off_t>(end));
  }
  close(fd);
  if (!written) return ERROR_DISK_FULL;
  loaded.identity = internal::FileIdentity::Of(info);
  return ERROR_SUCCESS;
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
  for (const auto& p : state.printers) SerializePrinter(out, p);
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
  return out.str();
}

bool ParseState(std::string_view text, State& state) {
  state = State{};
  size_t pos = 0;
  bool first = true;
  // The printer that K and V lines belong to: the last one read, or one a later record replaced.
  PrinterRecord* current = nullptr;
  PrinterRecord* replaced = nullptr;  // named by an X line, taken by the P line after it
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
    } else if (tag == "X") {
      // A printer's record written again after the rest: the P line that follows replaces it.
      DWORD id = 0;
      if (replaced || !r.Num(id).Done() || !(replaced = state.FindPrinter(id))) return false;
    } else if (tag == "P") {
      PrinterRecord p;
      r.Num(p.id).Text(p.server).Text(p.name).Text(p.share).Text(p.port).Text(p.driver).Text(p.comment)
          .Text(p.location).Text(p.sep_file).Text(p.processor).Text(p.datatype).Text(p.parameters)
          .Bytes(p.devmode).Bytes(p.security).Num(p.attributes).Num(p.priority).Num(p.default_priority)
          .Num(p.start_time).Num(p.until_time).Num(p.status).Text(p.object_guid).Num(p.ds_action);
      if (!r.Done() || (replaced && replaced->id != p.id)) return false;
      if (replaced) {
        *replaced = std::move(p);
        current = std::exchange(replaced, nullptr);
      } else {
        current = &state.printers.emplace_back(std::move(p));
      }
    } else if (tag == "K") {
      DataKey key;
      if (!current || replaced || !r.Text(key.name).Done()) return false;
      current->keys.push_back(std::move(key));
    } else if (tag == "V") {
      std::u16string name;
      Value value;
      if (!current || replaced || current->keys.empty() || !r.Text(name).Num(value.type).Bytes(value.data).Done())
        return false;
      current->keys.back().values.emplace_back(std::move(name), std::move(value));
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
  return !first && !replaced;
}

DWORD ReadState(State& state) {
  const auto file = StorePath();
  auto& cache = TheStoreCache();
  // The store as this process last saw it: one stat, no lock, no read.
  if (auto identity = internal::IdentifyFile(file); identity && !identity->absent) {
    std::lock_guard guard(cache.lock);
    if (cache.kept && cache.file == file && cache.kept->identity == *identity) {
      state = cache.kept->state;
      return ERROR_SUCCESS;
    }
  }
  StoreLock lock(false);
  if (!lock.held()) return ERROR_PATH_NOT_FOUND;
  LoadedStore loaded;
  if (DWORD error = LoadStore(file, loaded)) return error;
  state = loaded.state;
  if (!loaded.identity.absent) {
    std::lock_guard guard(cache.lock);
    cache.file = file;
    cache.kept = std::move(loaded);
  }
  return ERROR_SUCCESS;
}

DWORD UpdateStateWith(DWORD (*change)(State&, DWORD& printer, void*), void* context) {
  StoreLock lock(true);
  if (!lock.held()) return ERROR_PATH_NOT_FOUND;
  const auto file = StorePath();
  auto& cache = TheStoreCache();
  // The kept store when the file is as it was, taken out while it changes: a change that fails
  // half done leaves nothing behind.
  std::optional<LoadedStore> kept;
  {
    std::lock_guard guard(cache.lock);
    if (cache.kept && cache.file == file) kept = std::move(cache.kept);
    cache.kept.reset();
  }
  LoadedStore loaded;
  auto identity = internal::IdentifyFile(file);
  if (kept && identity && kept->identity == *identity) {
    loaded = std::move(*kept);
  } else if (DWORD error = LoadStore(file, loaded)) {
    return error;
  }
  DWORD printer = 0;
  if (DWORD error = change(loaded.state, printer, context)) return error;
  if (DWORD error = printer ? StorePrinter(file, loaded, printer) : StoreWhole(file, loaded)) return error;
  std::lock_guard guard(cache.lock);
  cache.file = file;
  cache.kept = std::move(loaded);
  return ERROR_SUCCESS;
}

std::string JobDataPath(DWORD job_id) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.spl", job_id);
  return (MachineRoot() / "spooler" / "jobs" / name).string();
}

}  // namespace winsim::spooler
