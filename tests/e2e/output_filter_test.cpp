// A document printed through an output-filter plug-in listed in the driver folder's plug-in
// INI: the filter receives every call with the chain of libraries after it and passes the stream
// on to the spooler-side library; a filter that cannot be bound or opened fails the document and
// the debug output names it, one whose library is missing leaves the stream to the spooler-side
// library.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "../common/driver_machine.h"
#include "print_page.h"
#include "winsim/gdi.h"
#include "winsim/testing_kernel.h"

namespace zema {
namespace {

constexpr char16_t kFilterLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zmfilter.dll";

class OutputFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemagr.dll", "zemaspl.dll", "zmfilter.dll"}) ASSERT_TRUE(machine_.InstallStandIn(file));
    ASSERT_TRUE(machine_.InstallDriver());
    ASSERT_NE(machine_.AddPrinter(), nullptr);
    filter_ = LoadLibraryW(kFilterLibrary);  // keeps the filter's call log between documents
    ASSERT_NE(filter_, nullptr);
    Call<void(WINAPI*)()>("ZmFilterClearLog")();
  }
  void TearDown() override {
    if (filter_) FreeLibrary(filter_);
  }

  template <class Fn>
  Fn Call(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(filter_, name)));
  }
  std::string FilterLog() {
    auto log = Call<DWORD(WINAPI*)(char*, DWORD)>("ZmFilterCallLog");
    std::string text(log(nullptr, 0), '\0');
    log(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }
  void ListFilter(const std::string& section) {
    std::ofstream(machine_.DriverFolder() / "ZEMAPLUG.ini") << "[iZEMAFilter]\nCount=1\nPluginID0=proof\n[proof]\n"
                                                            << section;
  }
  void Refuse(const char16_t* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\ORVEN\\ZemaPlugins\\FilterStandIn", &key), ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
  }
  // Starts a document; its job id, or 0 when it did not start (the DC is deleted then).
  int StartDocument(HDC* dc) {
    *dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
    EXPECT_NE(*dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Filtered", nullptr, nullptr, 0};
    const int id = StartDocW(*dc, &doc);
    if (id <= 0) DeleteDC(*dc);
    return id > 0 ? id : 0;
  }
  std::uintmax_t JobBytes(int id) {
    std::error_code error;
    return std::filesystem::file_size(machine_.root() / "spooler/jobs" / (std::to_string(id) + ".zjs"), error);
  }

  testing::DriverMachine machine_;
  HMODULE filter_ = nullptr;
};

TEST_F(OutputFilter, TheFilterPassesTheWholeJobOnToTheSpoolerSideLibrary) {
  ListFilter("Name=Proof filter\nInstallPath=zmfilter.dll\n");
  const int id = testing::PrintOnePage(CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr), u"Filtered");
  ASSERT_GT(id, 0);
  const auto frames = testing::ReadJobFrames(machine_.root(), id);
  EXPECT_EQ(stream::CodeList(frames).substr(0, 6), "F3 F3 ");
  EXPECT_EQ(FilterLog(), "interface\nopen zmfilter.dll zemaspl.dll\nstartdoc job=" + std::to_string(id) +
                             "\nstartpage\nendpage\nenddoc bytes=" + std::to_string(JobBytes(id)) +
                             "\nclose\ndispose\n");
}

TEST_F(OutputFilter, AFilterThatCannotBeUsedDecidesWhetherTheDocumentStarts) {
  struct Case {
    const char* what;
    const char* section;
    const char16_t* refuse;
    bool starts;
    const char* log;
    const char* says = "";  // in the debug output, naming the entry at fault
  };
  const Case cases[] = {
      {"the filter's library is missing", "InstallPath=gone.dll\n", nullptr, true, ""},
      {"the filter has no install path", "Name=no path\n", nullptr, true, "",
       "output filter \"proof\" left out: it names no InstallPath"},
      // A filter that cannot take the document fails it, and the debug output names the entry
      // and what went wrong, so the failure can be traced to the plug-in INI.
      {"the filter refuses its table", "InstallPath=zmfilter.dll\n", u"RefuseInterface", false, "interface refused\n",
       "output filter \"proof\" (C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zmfilter.dll) cannot take the "
       "document: it refused to hand out its interface"},
      {"the filter refuses to open", "InstallPath=zmfilter.dll\n", u"RefuseOpen", false, "interface\nopen refused\n",
       "output filter \"proof\" (C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zmfilter.dll) cannot take the "
       "document: it refused to open"},
      {"the filter's library is no filter", "InstallPath=zemaspl.dll\n", nullptr, false, "",
       "output filter \"proof\" (C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaspl.dll) cannot take the "
       "document: it does not export IZEMAGetInterface"},
      // A path out of the driver folder is refused: the entry is left out, said so, and the
      // spooler-side library takes the stream.
      {"the filter's path leaves the driver folder", "InstallPath=..\\zmfilter.dll\n", nullptr, true, "",
       "plug-in \"proof\" of \"iZEMAFilter\" left out: its InstallPath \"..\\zmfilter.dll\""},
  };
  for (const Case& c : cases) {
    ListFilter(c.section);
    if (c.refuse) Refuse(c.refuse);
    Call<void(WINAPI*)()>("ZmFilterClearLog")();
    winsim::testing::ClearDebugOutput();
    HDC dc = nullptr;
    const int id = StartDocument(&dc);
    EXPECT_EQ(id > 0, c.starts) << c.what;
    if (id > 0) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_GT(EndPage(dc), 0);
      EXPECT_GT(EndDoc(dc), 0);
      DeleteDC(dc);
      EXPECT_GT(JobBytes(id), 0u) << c.what;  // the spooler-side library took the stream
    }
    EXPECT_EQ(FilterLog(), c.log) << c.what;
    std::u16string said;
    for (const std::u16string& line : winsim::testing::DebugOutput()) said += line + u"\n";
    EXPECT_NE(said.find(std::u16string(c.says, c.says + std::strlen(c.says))), std::u16string::npos)
        << c.what << ": " << std::string(said.begin(), said.end());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\ORVEN\\ZemaPlugins\\FilterStandIn");
  }
}

}  // namespace
}  // namespace zema
