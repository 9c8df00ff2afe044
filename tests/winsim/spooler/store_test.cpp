// The spooler's store is all the machine's printers: one that is cut, damaged, inconsistent or
// unreadable is refused, every call answers an error, and nothing is written over it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "../unprivileged.h"
#include "spooler/store.h"
#include "spooler_fixture.h"

namespace {

using winsim_tests::Spooler;

// "C", a tab, 16 hex digits of the committed length, a tab, 16 hex digits of their checksum.
constexpr size_t kCommitLineSize = 36;

// The store's checksum (FNV-1a, 64 bits, in hex), to make a store of the form before by hand.
std::string Checksum(std::string_view bytes) {
  unsigned long long hash = 14695981039346656037ULL;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", hash);
  return text;
}

// A record line without its newline, as ApplyRecord takes it.
std::string TrimmedRecord(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

class SpoolerStore : public Spooler {
 public:
  using Spooler::AddPrinter;

  std::filesystem::path Store() const { return machine_.root() / "spooler/spooler.db"; }

  std::string Bytes() const {
    std::ifstream in(Store(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Write(const std::string& bytes) const { std::ofstream(Store(), std::ios::binary | std::ios::trunc) << bytes; }

  // The store as it is now, changed by `edit` and written out with a valid end line.
  std::string Edited(void (*edit)(winsim::spooler::State&)) const {
    winsim::spooler::State state;
    EXPECT_TRUE(winsim::spooler::ParseState(Bytes(), state));
    edit(state);
    return winsim::spooler::SerializeState(state);
  }

  // Whether anything but the store and its lock is in the spooler's folder (a temporary file).
  bool StrayFiles() const {
    for (const auto& entry : std::filesystem::directory_iterator(machine_.root() / "spooler")) {
      auto name = entry.path().filename().string();
      if (name != "spooler.db" && name != "spooler.lock" && name != "jobs") return true;
    }
    return false;
  }
};

// Every call that reads the store fails with `error`, and one that would change it leaves the
// bytes as they were.
void ExpectRefused(const SpoolerStore& test, DWORD error, const std::string& before) {
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), error);
  EXPECT_EQ(SpoolerStore::AddPrinter(nullptr, u"Second"), nullptr);
  EXPECT_EQ(GetLastError(), error);
  EXPECT_EQ(test.Bytes(), before);
  EXPECT_FALSE(test.StrayFiles());
}

struct Damage {
  const char* what;
  std::string (*make)(const SpoolerStore&);
};

// Each damage in turn, made from the store as it is, is refused; the sound store comes back after.
template <size_t N>
void ExpectEachRefused(const SpoolerStore& test, const Damage (&damages)[N]) {
  const std::string sound = test.Bytes();
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string damaged = damage.make(test);
    test.Write(damaged);
    ExpectRefused(test, ERROR_INVALID_DATA, damaged);
    test.Write(sound);
  }
}

TEST_F(SpoolerStore, ADamagedStoreIsRefusedAndKept) {
  const Damage damages[] = {
      {"cut before the end line",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         return bytes.substr(0, bytes.rfind('\n', bytes.size() - 2) + 1);
       }},
      {"cut inside the end line", [](const SpoolerStore& t) { return t.Bytes().substr(0, t.Bytes().size() - 5); }},
      {"a printer line dropped",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         size_t printer = bytes.find("\nP\t");
         return bytes.erase(printer + 1, bytes.find('\n', printer + 1) - printer);
       }},
      {"a byte changed",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         bytes[bytes.find("second floor")] = 'S';
         return bytes;
       }},
      {"the committed length changed",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         bytes[bytes.find("\nC\t") + 18] ^= 1;
         return bytes;
       }},
      {"two printers with one id",
       [](const SpoolerStore& t) {
         return t.Edited([](winsim::spooler::State& s) {
           s.printers.push_back(s.printers.front());
           s.printers.back().name = u"Twin";
         });
       }},
      {"the next printer id in use",
       [](const SpoolerStore& t) {
         return t.Edited([](winsim::spooler::State& s) { s.next_printer_id = s.printers.front().id; });
       }},
      {"two jobs with one id",
       [](const SpoolerStore& t) {
         return t.Edited([](winsim::spooler::State& s) {
           s.jobs.resize(2);
           s.jobs[0].id = s.jobs[1].id = 1;
           s.next_job_id = 2;
         });
       }},
      {"the next job id in use",
       [](const SpoolerStore& t) {
         return t.Edited([](winsim::spooler::State& s) {
           s.jobs.resize(1);
           s.jobs[0].id = 3;
           s.next_job_id = 3;
         });
       }},
  };
  ExpectEachRefused(*this, damages);
}

TEST_F(SpoolerStore, AStoreThatCannotBeReadIsRefusedAndKept) {
  const std::string sound = Bytes();
  std::filesystem::rename(Store(), machine_.root() / "elsewhere");
  std::filesystem::create_directory(Store());  // something that is there and is no store
  ExpectRefused(*this, ERROR_ACCESS_DENIED, "");
  std::filesystem::remove(Store());
  std::filesystem::rename(machine_.root() / "elsewhere", Store());

  // A store nobody may read, in a folder the caller may write: an empty spooler written over it
  // would lose every printer.
  for (const char* path : {"", "spooler", "spooler/jobs"})
    std::filesystem::permissions(machine_.root() / path, std::filesystem::perms::all);
  std::filesystem::permissions(machine_.root() / "spooler/spooler.lock", std::filesystem::perms::all);
  chmod(Store().c_str(), 0);
  int answer = winsim_tests::RunUnprivileged([&] {
    DWORD needed = 0, count = 0;
    if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count)) return 1;
    if (GetLastError() != ERROR_ACCESS_DENIED) return 2;
    if (AddPrinter(nullptr, u"Second")) return 3;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 4;
  });
  chmod(Store().c_str(), 0644);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Bytes(), sound);
  EXPECT_FALSE(StrayFiles());
}

// A printer-data value set goes on the end of the store as one record with an end line that
// vouches for it and for the end line before; the file reads back as the writer left it, and a
// record cut or changed makes the store refused like any other damage.
TEST_F(SpoolerStore, ValuesSetAreAppendedAsRecordsThatAreVouchedFor) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  const std::string whole = Bytes();
  const DWORD first = 1, second = 2;
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Probe", REG_DWORD, (LPBYTE)&first, sizeof first), 0u);
  ASSERT_EQ(SetPrinterDataExW(h, u"printerdriverdata", u"PROBE", REG_DWORD, (LPBYTE)&second, sizeof second), 0u);
  ClosePrinter(h);
  const std::string logged = Bytes();
  // The whole state stays as it was up to its commit line, which now takes the records in.
  const size_t commit_line = whole.find("\nC\t") + 1;
  ASSERT_EQ(commit_line + kCommitLineSize, whole.size());
  ASSERT_EQ(logged.substr(0, commit_line), whole.substr(0, commit_line));
  EXPECT_EQ(std::count(logged.begin() + whole.size(), logged.end(), '\n'), 4);  // two records, two end lines
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(logged, state));
  int probes = 0;
  for (const auto& key : state.printers.front().keys) {
    for (const auto& [name, value] : key.values) {
      if (name != u"Probe") continue;
      ++probes;
      EXPECT_EQ(key.name, u"PrinterDriverData");
      EXPECT_EQ(value.data, std::vector<BYTE>({2, 0, 0, 0}));
    }
  }
  EXPECT_EQ(probes, 1);

  const Damage damages[] = {
      {"the last end line cut", [](const SpoolerStore& t) { return t.Bytes().substr(0, t.Bytes().size() - 4); }},
      {"a record's byte changed",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         bytes[bytes.rfind("\nS\t") + 3] ^= 1;
         return bytes;
       }},
      {"the records swapped",
       [](const SpoolerStore& t) {
         std::string bytes = t.Bytes();
         const size_t one = bytes.find("\nS\t") + 1, two = bytes.rfind("\nS\t") + 1;
         std::string first_pair = bytes.substr(one, two - one);
         return bytes.substr(0, one) + bytes.substr(two) + first_pair;
       }},
  };
  ExpectEachRefused(*this, damages);
}

// A document's calls append records to the store and never write it whole: the job added and its
// progress read back from the file as the calls left them, for this process and any other.
TEST_F(SpoolerStore, AJobAndItsProgressAreAppendedAsRecords) {
  HANDLE h = Open(u"Office");
  ASSERT_NE(h, nullptr);
  const std::string whole = Bytes();
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  char bytes[] = "page";
  DWORD written = 0;
  ASSERT_TRUE(StartPagePrinter(h));
  ASSERT_TRUE(WritePrinter(h, bytes, 4, &written));
  ASSERT_TRUE(EndPagePrinter(h));
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  const std::string logged = Bytes();
  const size_t commit_line = whole.find("\nC\t") + 1;
  ASSERT_EQ(logged.substr(0, commit_line), whole.substr(0, commit_line));
  EXPECT_EQ(std::count(logged.begin() + whole.size(), logged.end(), '\n'), 10);  // five records, five end lines
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(logged, state));
  ASSERT_EQ(state.jobs.size(), 1u);
  const winsim::spooler::JobRecord& stored = state.jobs.front();
  EXPECT_EQ(stored.id, job);
  EXPECT_EQ(state.next_job_id, job + 1);
  EXPECT_EQ(stored.document, u"Report");
  EXPECT_EQ(stored.status, static_cast<DWORD>(JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE));
  EXPECT_EQ(stored.size, 4u);
  EXPECT_EQ(stored.pages, 1u);
  // Written whole again, the state holds the same job.
  winsim::spooler::State again;
  ASSERT_TRUE(winsim::spooler::ParseState(winsim::spooler::SerializeState(state), again));
  ASSERT_EQ(again.jobs.size(), 1u);
  EXPECT_EQ(again.jobs.front().status, stored.status);
  EXPECT_EQ(again.next_job_id, state.next_job_id);
}

// A job record that would give two jobs one id, take an id the next job id has passed, or move a
// job the state does not have is refused, and the state is left as it was.
TEST_F(SpoolerStore, JobRecordsThatDoNotFitTheStateAreRefused) {
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state));
  winsim::spooler::JobRecord job;
  job.id = state.next_job_id;
  job.printer_id = state.printers.front().id;
  job.document = u"Kept";
  ASSERT_TRUE(winsim::spooler::ApplyRecord(TrimmedRecord(winsim::spooler::AddJobRecord(job)), state));
  ASSERT_EQ(state.next_job_id, job.id + 1);
  auto with_id = [&](DWORD id) {
    winsim::spooler::JobRecord other = job;
    other.id = id;
    return TrimmedRecord(winsim::spooler::AddJobRecord(other));
  };
  winsim::spooler::JobRecord unknown = job;
  unknown.id = job.id + 5;
  const struct {
    const char* what;
    std::string line;
  } refused[] = {
      {"the same id again", with_id(job.id)},
      {"id 0", with_id(0)},
      {"the last id, which leaves no next one", with_id(0xFFFFFFFFu)},
      {"progress of a job not there", TrimmedRecord(winsim::spooler::JobProgressRecord(unknown))},
      {"progress without its pages", "G\t" + std::to_string(job.id) + "\t1\t2"},
      {"a job line cut short", "J\t" + std::to_string(job.id + 1) + "\t1"},
  };
  const std::string before = winsim::spooler::SerializeState(state);
  for (const auto& record : refused) {
    SCOPED_TRACE(record.what);
    EXPECT_FALSE(winsim::spooler::ApplyRecord(record.line, state));
    EXPECT_EQ(winsim::spooler::SerializeState(state), before);
  }
  job.status = 7;
  job.size = 9;
  job.pages = 2;
  ASSERT_TRUE(winsim::spooler::ApplyRecord(TrimmedRecord(winsim::spooler::JobProgressRecord(job)), state));
  EXPECT_EQ(state.jobs.back().status, 7u);
  EXPECT_EQ(state.jobs.back().size, 9u);
  EXPECT_EQ(state.jobs.back().pages, 2u);
  EXPECT_EQ(state.jobs.back().document, u"Kept");
}

DWORD SetValue(HANDLE printer, LPCWSTR name, const std::vector<BYTE>& data) {
  return SetPrinterDataExW(printer, u"PrinterDriverData", name, REG_BINARY, const_cast<BYTE*>(data.data()),
                           static_cast<DWORD>(data.size()));
}

std::vector<BYTE> GetValue(HANDLE printer, LPCWSTR name, DWORD* error) {
  std::vector<BYTE> data(8192);
  DWORD type = 0, needed = 0;
  *error = GetPrinterDataExW(printer, u"PrinterDriverData", name, &type, data.data(), static_cast<DWORD>(data.size()),
                             &needed);
  data.resize(*error ? 0 : needed);
  return data;
}

// A record killed on its way to the store is cut anywhere, or whole without the commit line that
// takes it in: the store reads as it was before that change, and the next change cuts the bytes
// off and goes through.
class InterruptedRecord : public SpoolerStore, public ::testing::WithParamInterface<size_t> {};

TEST_P(InterruptedRecord, CostsOnlyThatChange) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  const std::vector<BYTE> kept(16, 1), lost(3000, 2), later(16, 3);
  ASSERT_EQ(SetValue(h, u"Kept", kept), 0u);
  const std::string before = Bytes();
  ASSERT_EQ(SetValue(h, u"Lost", lost), 0u);
  std::string interrupted = Bytes();
  ASSERT_GT(interrupted.size(), before.size() + GetParam());
  const size_t commit_line = before.find("\nC\t") + 1;
  interrupted.replace(commit_line, kCommitLineSize, before.substr(commit_line, kCommitLineSize));
  interrupted.resize(interrupted.size() - GetParam());
  Write(interrupted);

  DWORD error = 0;
  EXPECT_EQ(GetValue(h, u"Kept", &error), kept);
  GetValue(h, u"Lost", &error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(SetValue(h, u"Later", later), 0u);
  winsim::spooler::State state;
  winsim::spooler::StoreLayout layout;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state, &layout));
  EXPECT_EQ(layout.size, Bytes().size());
  EXPECT_EQ(GetValue(h, u"Kept", &error), kept);
  EXPECT_EQ(GetValue(h, u"Later", &error), later);
  GetValue(h, u"Lost", &error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
}

// Bytes cut off the end of the record and its end line: none (only the commit line missing), one,
// the end line, all but the record's first few.
INSTANTIATE_TEST_SUITE_P(Cuts, InterruptedRecord, ::testing::Values(0u, 1u, 18u, 6000u));

// A store of the form before (no commit line, every byte committed) still reads, and the next
// change writes it whole in the form with one.
TEST_F(SpoolerStore, AStoreWithoutACommitLineReadsAndIsWrittenAnew) {
  std::string old = Bytes();
  const size_t end_line = old.find("\nE\t") + 1;
  old = old.substr(0, end_line);
  ASSERT_EQ(old.compare(0, 12, "zemaspool 3\n"), 0);
  old[10] = '2';
  old += "E\t" + Checksum(old) + "\n";
  Write(old);
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> block(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, block.data(), needed, &needed, &count));
  EXPECT_EQ(count, 1u);
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(SetValue(h, u"Later", std::vector<BYTE>(4, 3)), 0u);
  ClosePrinter(h);
  EXPECT_EQ(Bytes().compare(0, 12, "zemaspool 3\n"), 0);
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state));
}

// A writer killed while it wrote the store whole leaves its temporary file: the next writer
// removes it, whether it writes the store whole or appends to it.
TEST_F(SpoolerStore, TheNextWriterRemovesAKilledWritersTemporaryFile) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(u"Left Behind");
  form.Size = {100000, 100000};
  form.ImageableArea = {0, 0, 100000, 100000};
  const std::function<bool()> writers[] = {
      [&] { return AddFormW(h, 1, reinterpret_cast<LPBYTE>(&form)) != FALSE; },
      [&] { return SetValue(h, u"Appended", std::vector<BYTE>(4, 1)) == 0; },
  };
  for (const auto& write : writers) {
    std::ofstream(machine_.root() / "spooler/.spooler.db.new") << "half a store";
    ASSERT_TRUE(StrayFiles());
    EXPECT_TRUE(write());
    EXPECT_FALSE(StrayFiles());
  }
  ClosePrinter(h);
}

TEST_F(SpoolerStore, ASoundStoreReadsBackWhole) {
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state));
  ASSERT_EQ(state.printers.size(), 1u);
  EXPECT_EQ(winsim::spooler::SerializeState(state), Bytes());
  EXPECT_FALSE(StrayFiles());
}

}  // namespace
