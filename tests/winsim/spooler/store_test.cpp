// The spooler's store is all the machine's printers: one that is cut, damaged, inconsistent or
// unreadable is refused, every call answers an error, and nothing is written over it.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
  const std::string sound = Bytes();
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string damaged = damage.make(*this);
    Write(damaged);
    ExpectRefused(*this, ERROR_INVALID_DATA, damaged);
    Write(sound);
  }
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

TEST_F(SpoolerStore, ASoundStoreReadsBackWhole) {
  winsim::spooler::State state;
  ASSERT_TRUE(winsim::spooler::ParseState(Bytes(), state));
  ASSERT_EQ(state.printers.size(), 1u);
  EXPECT_EQ(winsim::spooler::SerializeState(state), Bytes());
  EXPECT_FALSE(StrayFiles());
}

}  // namespace
