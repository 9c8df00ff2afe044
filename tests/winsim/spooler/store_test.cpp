// The spooler's store is all the machine's printers: one that is cut, damaged, inconsistent or
// unreadable is refused, every call answers an error, and nothing is written over it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../unprivileged.h"
#include "spooler/store.h"
#include "spooler_fixture.h"

namespace {

using winsim_tests::Spooler;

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
  ASSERT_EQ(logged.substr(0, whole.size()), whole);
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

TEST_F(SpoolerStore, ASoundStoreReadsBackWhole) {
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state));
  ASSERT_EQ(state.printers.size(), 1u);
  EXPECT_EQ(winsim::spooler::SerializeState(state), Bytes());
  EXPECT_FALSE(StrayFiles());
}

}  // namespace
