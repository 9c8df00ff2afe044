// The spooler's persistent state: every printer, driver, user form and job of the machine, kept in
// <root>/spooler/spooler.db under a file lock, so that every process of the machine sees one
// spooler. The file holds the state written whole, closed by an end line with the checksum of
// everything before it and a commit line with the length of the store that is committed, then any
// number of records of single changes (a printer-data value set, a job added, a job's progress),
// each closed by an end line whose checksum covers the end line before and the record. A record
// is committed once the commit line takes it in: bytes past the committed length are an append a
// killed writer did not finish, and are dropped; a store shorter than its committed length, or
// changed anywhere within it, is refused whole. A change is written as a record while the records
// stay small beside the whole state, else the state is written whole again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "winsim/types.h"

namespace winsim::spooler {

struct Value {
  DWORD type = 0;
  std::vector<BYTE> data;
};

// One key of printer data ("PrinterDriverData", "DsSpooler" …); names keep their case and are
// found without regard to it, values keep the order they were first written in.
struct DataKey {
  std::u16string name;
  std::vector<std::pair<std::u16string, Value>> values;
};

struct PrinterRecord {
  DWORD id = 0;  // stays with the printer through renames; handles refer to it
  std::u16string server;  // non-empty for a connection ("\\SERVER")
  std::u16string name;
  std::u16string share, port, driver, comment, location, sep_file;
  std::u16string processor = u"winprint";
  std::u16string datatype = u"RAW";
  std::u16string parameters;
  std::vector<BYTE> devmode;   // the printer's default devmode, public and private part
  std::vector<BYTE> security;  // self-relative security descriptor, recorded only
  DWORD attributes = 0;
  DWORD priority = 1;
  DWORD default_priority = 1;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;
  std::u16string object_guid;
  DWORD ds_action = 0;  // the last directory action asked through level 7
  std::vector<DataKey> keys;

  // The name clients open it by: "\\SERVER\name" for a connection.
  std::u16string FullName() const { return server.empty() ? name : server + u"\\" + name; }
  // Whether `full_name` is that name, without regard to case.
  bool Named(std::u16string_view full_name) const;
};

struct DriverRecord {
  DWORD version = 3;
  std::u16string name, environment, driver_path, data_file, config_file, help_file, monitor, default_datatype;
  std::vector<std::u16string> dependent_files;
};

struct FormRecord {
  std::u16string name;
  DWORD flags = 0;
  LONG cx = 0, cy = 0;  // thousandths of a millimetre
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct JobRecord {
  DWORD id = 0;
  DWORD printer_id = 0;
  std::u16string printer, machine, user, document, datatype, output_file, driver;
  DWORD status = 0;
  DWORD size = 0;
  DWORD pages = 0;
  ULONGLONG submitted = 0;  // FILETIME scale, UTC
  std::vector<BYTE> devmode;
};

struct State {
  std::vector<PrinterRecord> printers;
  std::vector<DriverRecord> drivers;
  std::vector<FormRecord> user_forms;
  std::vector<JobRecord> jobs;
  DWORD next_printer_id = 1;
  DWORD next_job_id = 1;

  // A printer is found through the index below; the others by a scan of their few records.
  const PrinterRecord* FindPrinter(DWORD id) const;
  const PrinterRecord* FindPrinterByName(std::u16string_view full_name) const;
  const DriverRecord* FindDriver(std::u16string_view name, std::u16string_view environment) const;
  const JobRecord* FindJob(DWORD id) const;
  PrinterRecord* FindPrinter(DWORD id) { return const_cast<PrinterRecord*>(std::as_const(*this).FindPrinter(id)); }
  PrinterRecord* FindPrinterByName(std::u16string_view full_name) {
    return const_cast<PrinterRecord*>(std::as_const(*this).FindPrinterByName(full_name));
  }
  DriverRecord* FindDriver(std::u16string_view name, std::u16string_view environment) {
    return const_cast<DriverRecord*>(std::as_const(*this).FindDriver(name, environment));
  }
  JobRecord* FindJob(DWORD id) { return const_cast<JobRecord*>(std::as_const(*this).FindJob(id)); }

  // Indexes the printers by id and by name, so that finding one costs the same however many the
  // machine has: after the store is read and after a change that may add, remove or rename one.
  // A lookup checks the record it is pointed to and scans when that is not the one, so an index
  // left behind by a change costs time, never a wrong answer.
  void IndexPrinters();

 private:
  std::unordered_map<DWORD, size_t> printer_by_id_;
  std::unordered_map<std::u16string, size_t> printer_by_name_;  // full names in upper case
};

// The state as the store held it when last read or written: shared by the calls that read it,
// never changed; a change makes a new one.
using StateSnapshot = std::shared_ptr<const State>;

// Where the parts of a store file end: the state written whole, then records of single changes.
struct StoreLayout {
  size_t whole = 0;       // bytes of the whole state with its end line and commit line
  size_t size = 0;        // bytes of the store that are committed
  std::string last_end;   // the last end line, which the next record's end line vouches for
  size_t commit_line = 0; // where the commit line stands; 0 in a store of the form without one
};

// A printer-data value set on a printer, as SetPrinterDataEx sets it: the value of that name
// (without regard to case) under the key is replaced, else added after the key's others.
void SetDataValue(PrinterRecord& printer, std::u16string_view key, std::u16string_view name, DWORD type,
                  std::vector<BYTE> data);
// The record line that replays that change, and the replay of a record line on a state (which
// the tests reach, as they reach the serialisation below).
std::string SetValueRecord(DWORD printer_id, std::u16string_view key, std::u16string_view name, DWORD type,
                           const std::vector<BYTE>& data);
WINSIM_API bool ApplyRecord(std::string_view line, State& state);
// The record lines of a job added (with the next job id moved past it) and of a job's status,
// size and pages as they stand.
WINSIM_API std::string AddJobRecord(const JobRecord& job);
WINSIM_API std::string JobProgressRecord(const JobRecord& job);

// The state of the store now: the one kept when the store file is as this process last saw it
// (one stat), else read under a shared lock. Returns 0 or the Windows error (no machine, a
// damaged store: ERROR_INVALID_DATA).
DWORD ReadState(StateSnapshot& state);

// A number that differs for every state the store passes through (the store file's identity
// folded to 32 bits), so a client can tell with one stat whether anything it read may be stale.
// 0 or the Windows error.
DWORD ReadChangeId(DWORD& id);

// Whether a change moves the machine's store change count (winsim/store_changes.h). The count is
// of the stores a driver keeps readings of between calls; a job's own records (its making and its
// progress through a document) are none: a driver asks the spooler for them when it needs them,
// and a document's calls moving the count would send every kept reading of the process back to
// its store at each job. What the spooler keeps of the store itself follows the store file's
// watch, which notes every change.
enum class StoreCount { kMoved, kLeft };

// Reads, lets `change` edit, and writes the state back atomically under an exclusive lock, so
// concurrent writers in other processes never lose each other's changes. `change` returns 0 to
// store the result, or an error to leave the store as it was.
template <class F>
DWORD UpdateState(F&& change, const std::string* record = nullptr, StoreCount count = StoreCount::kMoved);

// The untemplated core of UpdateState. A change that fills `record` with the record line that
// replays it (on the state as it was) is appended to the store with its end line rather than
// the store being written whole, while the records stay small beside the whole state.
DWORD UpdateStateWith(DWORD (*change)(State&, void*), void* context, const std::string* record = nullptr,
                      StoreCount count = StoreCount::kMoved);

template <class F>
DWORD UpdateState(F&& change, const std::string* record, StoreCount count) {
  using Fn = std::remove_reference_t<F>;
  return UpdateStateWith([](State& state, void* ctx) -> DWORD { return (*static_cast<Fn*>(ctx))(state); },
                         const_cast<void*>(static_cast<const void*>(&change)), record, count);
}

// The host folder that holds the spooled data of jobs.
WINSIM_API std::string JobDataPath(DWORD job_id);

// Serialisation, apart so the fuzz target and the tests reach it.
WINSIM_API std::string SerializeState(const State& state);
WINSIM_API bool ParseState(std::string_view text, State& state, StoreLayout* layout = nullptr);

}  // namespace winsim::spooler
