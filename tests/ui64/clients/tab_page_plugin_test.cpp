// The tab-page plug-in: listed for the printer and registered, it adds its page to the device
// sheets through the common component's service and stays loaded until the sheets go; any step
// that fails leaves the sheets without the page and the library freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/driver_machine.h"
#include "clients/plugin_interface.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "clients/tab_page_plugin.h"

namespace zema::testing {
namespace {

// The full path names the same module that the code under test loads, which is how a log read
// through `keep_` shows the calls made there.
constexpr char16_t kPluginLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zmsorba.dll";

// What the common component's service was asked, and its answer.
struct Service {
  std::vector<HPROPSHEETPAGE> pages;
  LONG_PTR answer = 1;
};
// Global because `FakeService` is a plain function with no parameter for test state. `SetUp` and
// each failing case replace it, so pages and answers don't carry over.
Service g_service;

// The page is recorded before the answer is given, so a refused page (answer 0) still appears in
// `pages`.
LONG_PTR FakeService(HANDLE, UINT function, LPARAM page, LPARAM) {
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) g_service.pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(page));
  return g_service.answer;
}

class TabPagePlugin : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    ASSERT_TRUE(machine_.InstallStandIn("zmsorba.dll"));
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    // A real library that loads but has none of the plug-in's exports, for the case that fails
    // after loading.
    std::filesystem::copy_file(std::filesystem::path(bin) / "zmuictl.dll", machine_.DriverFolder() / "notapage.dll",
                               std::filesystem::copy_options::overwrite_existing);
    Register("zmsorba.dll");
    List(plugin::kTabPagePluginIdWide);
    keep_ = LoadLibraryW(kPluginLibrary);  // keeps the plug-in's call log readable
    ASSERT_NE(keep_, nullptr);
    // Needs `keep_`, because the export that clears the log is looked up through it.
    Clear();
    g_service = Service{};
    context_ = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    ASSERT_NE(context_, nullptr);
    // Must be replaced before `PluginLoadTabPage` runs, as the load hands its page to this
    // service.
    context_->work->sheet_service = FakeService;
  }
  // Runs even when an `ASSERT` ended `SetUp` early, so either handle may still be null.
  void TearDown() override {
    if (context_) ContextRelease(context_, kReleaseDestroy);
    if (keep_) FreeLibrary(keep_);
  }

  // Rewrites the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next load.
  void Register(const std::string& install_path) {
    std::ofstream(machine_.DriverFolder() / "ZEMAPLUG.ini")
        << "[SorbaUI]\nCount=1\nPluginID0=Com.Orven.Zema.SorbaUI\n[Com.Orven.Zema.SorbaUI]\nInstallPath="
        << install_path << "\n";
  }
  // Taken by value because `SetPrinterDataW` wants a writable buffer. The size is in bytes with
  // the terminator: 22 characters give (22 + 1) * 2 = 46.
  void List(std::u16string id) {
    DWORD count = 1;
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PluginIDCount"), REG_DWORD, reinterpret_cast<BYTE*>(&count), 4);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PluginID0"), REG_SZ, reinterpret_cast<BYTE*>(id.data()),
                    static_cast<DWORD>((id.size() + 1) * 2));
  }
  template <class Fn>
  Fn Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(keep_, name)));
  }
  // The first call only asks for the size, which counts the terminator; `pop_back` then drops that
  // character.
  std::string Log() {
    auto log = Export<DWORD(WINAPI*)(char*, DWORD)>("ZmSorbaCallLog");
    std::string text(log(nullptr, 0), '\0');
    log(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }
  void Clear() { Export<void(WINAPI*)()>("ZmSorbaClearLog")(); }

  HMODULE keep_ = nullptr;
  DriverContext* context_ = nullptr;
};

TEST_F(TabPagePlugin, AListedPluginAddsItsPageAndIsFreedWithTheSheets) {
  ASSERT_TRUE(PluginLoadTabPage(context_));
  ASSERT_EQ(g_service.pages.size(), 1u);
  EXPECT_NE(g_service.pages[0], nullptr);
  EXPECT_EQ(Log(), "interface\ncreate\npage printer=Zema Sample change=1 colour=" +
                       std::to_string(DevmodeGetMachineType(context_->working_devmode) & 1) + " fixed=17,1\n");
  EXPECT_NE(context_->work->tab_page.library, nullptr);
  // Leaves only the calls made by the unload in the next log.
  Clear();
  PluginUnloadTabPage(context_);
  EXPECT_EQ(Log(), "release\ndispose\n");
  EXPECT_EQ(context_->work->tab_page.library, nullptr);
  // No real property sheet took ownership of the page, so the test destroys it.
  DestroyPropertySheetPage(g_service.pages[0]);
}

TEST_F(TabPagePlugin, WithoutAnyStepTheSheetsGoWithoutThePage) {
  struct Case {
    const char* what;
    std::u16string listed;
    std::string install;
    LONG_PTR service_answer;
    const char* log;
  };
  const Case cases[] = {
      {"listed in another case", u"COM.ORVEN.ZEMA.SORBAUI", "zmsorba.dll", 1, ""},
      {"library missing", plugin::kTabPagePluginIdWide, "gone.dll", 1, ""},
      {"library without the exports", plugin::kTabPagePluginIdWide, "notapage.dll", 1, ""},
      {"the sheets refuse the page", plugin::kTabPagePluginIdWide, "zmsorba.dll", 0,
       "interface\ncreate\npage printer=Zema Sample change=1"},
  };
  // All cases share one context, so the listing and the ini file have to be read at load time, and
  // each failure must leave `library` null for the next case.
  for (const Case& c : cases) {
    List(c.listed);
    Register(c.install);
    g_service = Service{};
    g_service.answer = c.service_answer;
    Clear();
    EXPECT_FALSE(PluginLoadTabPage(context_)) << c.what;
    const std::string log = Log();
    // Compares only the beginning, since the refused page's log goes on with the colour and the
    // cleanup calls.
    EXPECT_EQ(log.substr(0, std::string(c.log).size()), c.log) << c.what;
    // By the time the sheets refuse, the plug-in object exists, so it must be released and
    // disposed of, in that order.
    if (c.service_answer == 0) {
      EXPECT_NE(log.find("release\ndispose\n"), std::string::npos) << c.what;
    }
    EXPECT_EQ(context_->work->tab_page.library, nullptr) << c.what;
  }
}

}  // namespace
}  // namespace zema::testing
