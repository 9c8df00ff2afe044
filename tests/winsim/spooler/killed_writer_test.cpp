// A process killed with SIGKILL while it changes the spooler's store costs at most the change it
// was making: printers and values written long before and every change that returned read back
// after each kill, later changes go through, and the next writer leaves no temporary file behind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../kill_loop.h"
#include "spooler/store.h"
#include "spooler_fixture.h"

namespace {

using winsim_tests::Spooler;

constexpr char kRoleVariable[] = "ZEMA_SPOOLER_KILLED_WRITER";

std::u16string NameOf(int round, int number) {
  const std::string name = "r" + std::to_string(round) + "-" + std::to_string(number);
  return std::u16string(name.begin(), name.end());
}

// Most changes set one printer-data value and go on the store as a record; most values are large
// enough that their record takes many pages, which a kill cuts at a page boundary (the store holds
// a large value from the start, so such records are appended rather than the store written
// whole). Every eighth change adds a form, which writes the store whole.
constexpr size_t kBallast = 1024 * 1024;
bool IsForm(int number) { return number % 8 == 7; }

std::vector<BYTE> DataOf(int round, int number) {
  std::vector<BYTE> data(number % 4 == 3 ? 16 : 64 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(round * 131 + number * 31 + i);
  return data;
}

HANDLE OpenOffice() {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &defaults) ? h : nullptr;
}

TEST(SpoolerKilledWriterChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  HANDLE h = OpenOffice();
  ASSERT_NE(h, nullptr);
  for (int number = 0; number < 100000; ++number) {
    const std::u16string name = NameOf(reporter.round(), number);
    if (IsForm(number)) {
      FORM_INFO_1W form{};
      form.pName = const_cast<LPWSTR>(name.c_str());
      form.Size = {100000 + number, 200000};
      form.ImageableArea = {0, 0, 100000 + number, 200000};
      ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&form))) << number << " error " << GetLastError();
    } else {
      auto data = DataOf(reporter.round(), number);
      ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", name.c_str(), REG_BINARY, data.data(),
                                  static_cast<DWORD>(data.size())),
                0u)
          << number;
    }
    ASSERT_TRUE(reporter.Report(number));
  }
}

class SpoolerKilledWriter : public Spooler {
 protected:
  std::filesystem::path Store() const { return machine_.root() / "spooler/spooler.db"; }

  // The store as the last writer left it: it reads, nothing lies past what it commits, and no
  // temporary file is left beside it.
  void ExpectCommittedWhole() const {
    std::ifstream in(Store(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    winsim::spooler::State state;
    winsim::spooler::StoreLayout layout;
    ASSERT_TRUE(winsim::spooler::ParseState(text.str(), state, &layout));
    EXPECT_EQ(layout.size, text.str().size());
    for (const auto& entry : std::filesystem::directory_iterator(Store().parent_path())) {
      const auto name = entry.path().filename().string();
      EXPECT_TRUE(name == "spooler.db" || name == "spooler.lock" || name == "jobs") << name;
    }
  }
};

TEST_F(SpoolerKilledWriter, AWriterKilledWhileItChangesTheStoreCostsAtMostThatChange) {
  HANDLE h = OpenOffice();
  ASSERT_NE(h, nullptr);
  const DWORD sentinel = 0x5E17;
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Sentinel", REG_DWORD, (LPBYTE)&sentinel, 4), 0u);
  std::vector<BYTE> ballast(kBallast, 1);
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Ballast", REG_BINARY, ballast.data(), kBallast), 0u);

  zema_test::RunKillLoop("SpoolerKilledWriterChild.Role", kRoleVariable, 20, [&](int round, const auto& committed) {
    DWORD type = 0, needed = 0, value = 0;
    EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData", u"Sentinel", &type, (LPBYTE)&value, 4, &needed), 0u);
    EXPECT_EQ(value, sentinel);
    for (const auto& [in_round, number] : committed) {
      const std::u16string name = NameOf(in_round, number);
      if (IsForm(number)) {
        std::vector<BYTE> block(1024);
        ASSERT_TRUE(GetFormW(h, const_cast<LPWSTR>(name.c_str()), 1, block.data(), 1024, &needed))
            << "round " << in_round << " form " << number << " error " << GetLastError();
        EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(block.data())->Size.cx, 100000 + number);
        continue;
      }
      std::vector<BYTE> data(64 * 1024);
      const DWORD error = GetPrinterDataExW(h, u"PrinterDriverData", name.c_str(), &type, data.data(),
                                            static_cast<DWORD>(data.size()), &needed);
      data.resize(error ? 0 : needed);
      EXPECT_EQ(data, DataOf(in_round, number)) << "round " << in_round << " value " << number << " error " << error;
    }
    // A later change goes through, and cuts off what the killed writer left.
    const DWORD after = static_cast<DWORD>(round);
    EXPECT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"After", REG_DWORD, (LPBYTE)&after, 4), 0u);
    ExpectCommittedWhole();
  });
  ClosePrinter(h);
}

}  // namespace
