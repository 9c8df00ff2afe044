// The plug-in registry (registry and "ZEMAPLUG.ini" of the driver folder) and the UI-control
// plug-ins that may take over the copy guard and the watermark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../driver_machine.h"
#include "clients/outside_clients.h"
#include "clients/plugin_interface.h"
#include "clients/plugin_registry.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema::testing {
namespace {

constexpr char kDriverDir[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Plug-ins are described in the simulated registry and driver folder, then read back as text rows,
// so a test compares whole lists including their order.
class PluginTest : public PrinterTest {
 protected:
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }

  // A registry plug-in: values given as text are strings, the two numbers 4-byte values.
  void Register(const std::string& category, const std::string& id, const std::string& name,
                const std::string& install_path, DWORD force_raw = 0, DWORD per_printer = 0) {
    // An empty text or a zero number writes no value at all, which is how the tests get a record
    // with a null name or path. Registering the same identifier again overwrites the values it
    // does write and keeps the others.
    HKEY key = nullptr;
    const std::string path = std::string(kPluginRegistryKey) + "\\" + category + "\\" + id;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // REG_SZ sizes include the closing zero, hence the size plus one here and for the path.
    if (!name.empty())
      RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                     static_cast<DWORD>(name.size() + 1));
    if (!install_path.empty())
      RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(install_path.c_str()),
                     static_cast<DWORD>(install_path.size() + 1));
    if (force_raw) RegSetValueExA(key, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&force_raw), 4);
    if (per_printer) RegSetValueExA(key, "PerPrinter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&per_printer), 4);
    RegCloseKey(key);
  }
  // The whole file is replaced, and the temporary stream closes at the end of the statement, so
  // the text is on disk before the next read.
  void WriteIni(const std::string& text) { std::ofstream(machine_.DriverFolder() / kPluginIniName) << text; }

  // "id|name|path|raw|per" per record.
  std::vector<std::string> Enumerate(const char* category) {
    // The rows copy the texts out of the records, because the list is freed before they are
    // returned. A null list simply gives no rows.
    std::vector<std::string> rows;
    PluginList* list = PluginEnumerate(category, kDriverDir);
    for (int i = 0; list && i < list->count; ++i) {
      const PluginRecord* r = list->records[i];
      EXPECT_NE(r, nullptr);
      // A null text is shown as "<null>", so that it cannot be mistaken for an empty one.
      rows.push_back(std::string(r->id) + "|" + (r->name ? r->name : "<null>") + "|" +
                     (r->install_path ? r->install_path : "<null>") + "|" + std::to_string(r->force_raw) + "|" +
                     std::to_string(r->per_printer));
    }
    PluginFreeList(list);
    return rows;
  }

  DriverContext* Open() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (context) opened_.push_back(context);
    return context;
  }

  // Contexts handed out by Open; TearDown releases them, so a test that stops at a failed
  // assertion needs no clean-up of its own.
  std::vector<DriverContext*> opened_;
};

// The registry records lead in the order Alpha, Beta. Of the four INI identifiers only gamma is
// added: the empty one is skipped, ALPHA matches the registry's Alpha without regard to case, and
// Delta's path is refused. Gamma's bare file name comes back joined to the driver folder.
TEST_F(PluginTest, RegistryPluginsComeFirstAndWinOverTheIniCopy) {
  const std::string dir = kDriverDir;
  Register("iZEMAFilter", "Alpha", "Alpha filter", dir + "\\alpha.dll", 1, 0);
  Register("iZEMAFilter", "Beta", "", "", 0, 1);
  WriteIni(
      "[iZEMAFilter]\nCount=4\nPluginID0=gamma\nPluginID1=\nPluginID2=ALPHA\nPluginID3=Delta\n"
      "[gamma]\nName=Gamma\nInstallPath=gamma.dll\nForceRAW=1\nPerPrinter=1\n"
      "[ALPHA]\nName=ini alpha\nInstallPath=ini-alpha.dll\n"
      "[Delta]\nInstallPath=sub\\delta.dll\n");
  EXPECT_EQ(Enumerate("iZEMAFilter"), (std::vector<std::string>{
                                          "Alpha|Alpha filter|" + dir + "\\alpha.dll|1|0",
                                          "Beta|<null>|<null>|0|1",
                                          "gamma|Gamma|" + dir + "\\gamma.dll|1|1",
                                      }))
      << "Delta names a library in a subfolder: refused and left out";
  EXPECT_TRUE(Enumerate("Nothing").empty());
}

// An INI value that starts with a zero byte is read as a value but names no plug-in: it is passed
// over, and the identifiers after it are still taken.
TEST_F(PluginTest, AnIniIdentifierThatStartsWithAZeroByteIsNoPlugin) {
  const std::string dir = kDriverDir;
  // The length 85 is given because the text contains a zero byte; built from the literal alone,
  // the string would end right after "PluginID0=". It must be recounted whenever the text changes.
  WriteIni(std::string("[iZEMAFilter]\nCount=2\nPluginID0=\0stray\nPluginID1=gamma\n[gamma]\nInstallPath=gamma.dll\n", 85));
  EXPECT_EQ(Enumerate("iZEMAFilter"), (std::vector<std::string>{"gamma|<null>|" + dir + "\\gamma.dll|0|0"}));
}

TEST_F(PluginTest, ARegistryPluginWhoseKeyDoesNotOpenIsLeftOut) {
  Register("UIControl", "A1", "one", "");
  Register("UIControl", "B2", "two", "");
  Register("UIControl", "C3", "three", "");
  // A key the enumeration lists but the open refuses (the category key is the first open).
  winsim::testing::InjectFault("RegOpenKeyExA", ERROR_ACCESS_DENIED, 1, 2);
  const auto rows = Enumerate("UIControl");
  // The opens of the category key and of A1 go through and the third, B2, is refused. Enumeration
  // carries on to C3 instead of stopping there.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "A1|one|<null>|0|0");
  EXPECT_EQ(rows[1], "C3|three|<null>|0|0");
}

// An empty path in the last column means the value is refused. With the relative flag a bare file
// name is the only form taken, so even a full path into the driver folder fails; without it, such
// a full path is taken as well. Letter case does not matter in the comparison, and the result
// carries the driver folder as the caller spelled it.
TEST_F(PluginTest, OnlyLibrariesInTheDriverFolderAreTaken) {
  const std::string dir = kDriverDir;
  struct Case {
    std::string value;
    bool relative;
    std::string path;
  };
  const Case cases[] = {
      {"plug.dll", true, dir + "\\plug.dll"},
      {"plug.dll", false, dir + "\\plug.dll"},
      {dir + "\\plug.dll", false, dir + "\\plug.dll"},
      {"c:\\windows\\SYSTEM32\\spool\\drivers\\x64\\3\\plug.dll", false, dir + "\\plug.dll"},
      {dir + "\\plug.dll", true, ""},
      {dir + "\\sub\\plug.dll", false, ""},
      {dir + "\\..\\plug.dll", false, ""},
      {"C:\\Temp\\plug.dll", false, ""},
      {"..\\plug.dll", true, ""},
      {"..", true, ""},
      {"sub/plug.dll", true, ""},
      {"C:plug.dll", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts as "x" so that a refusal is seen to empty it rather than leave it
    // untouched.
    char out[MAX_PATH] = "x";
    EXPECT_EQ(PluginResolvePath(kDriverDir, c.value.c_str(), c.relative, out, MAX_PATH), !c.path.empty()) << c.value;
    EXPECT_EQ(std::string(out), c.path) << c.value;
  }
}

// The limit is 250 characters. An identifier of 251 drops the whole plug-in, from the registry as
// from the INI, whereas a name of 251 only leaves the name null and keeps the record.
TEST_F(PluginTest, TextsLongerThanTheLimitAreNotTaken) {
  const std::string long_id(251, 'i'), fits_id(250, 'f'), long_name(251, 'n');
  Register("UIControl", long_id, "x", "");
  Register("UIControl", fits_id, long_name, "");
  WriteIni("[UIControl]\nCount=2\nPluginID0=" + long_id + "\nPluginID1=short\n[short]\nName=" + long_name + "\n");
  EXPECT_EQ(Enumerate("UIControl"), (std::vector<std::string>{fits_id + "|<null>|<null>|0|0", "short|<null>|<null>|0|0"}));
}

// One plug-in library is copied under three file names. Its settings and its call log sit in a
// registry key named after the file, so each copy can be configured and observed separately.
class UiControlTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    for (const char* name : {"ctlwm.dll", "ctlboth.dll", "ctlnone.dll"})
      std::filesystem::copy_file(std::filesystem::path(bin) / "zmuictl.dll", machine_.DriverFolder() / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // In the provides value 1 stands for the copy guard and 2 for the watermark, so 3 offers both.
  // The old log is deleted here, which lets a loop configure the same file again and compare only
  // the calls of the current case.
  void Configure(const std::u16string& file, DWORD provides, DWORD refuse_interface = 0, DWORD refuse_open = 0) {
    HKEY key = nullptr;
    const std::u16string path = u"Software\\ORVEN\\ZemaPlugins\\StandIn\\" + file;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExW(key, u"Provides", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&provides), 4);
    RegSetValueExW(key, u"RefuseInterface", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&refuse_interface), 4);
    RegSetValueExW(key, u"RefuseOpen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&refuse_open), 4);
    RegDeleteValueW(key, u"Log");
    RegCloseKey(key);
  }
  std::string Log(const std::u16string& file) {
    HKEY key = nullptr;
    const std::u16string path = u"Software\\ORVEN\\ZemaPlugins\\StandIn\\" + file;
    char16_t text[2048] = {};
    // Two bytes are held back so that the zeroed buffer always ends in a zero character, even if
    // the stored text fills the rest. If the key does not open, the log reads as empty.
    DWORD type = 0, size = sizeof text - 2;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"Log", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(key);
    }
    std::u16string wide = text;
    return std::string(wide.begin(), wide.end());
  }
  // The first two items say whether a plug-in supplies the control, the last two whether the
  // driver's own function is selected. When a plug-in takes over, its item becomes 1 and the
  // driver's becomes 0.
  void Answers(DriverContext* context, int copy_guard, int watermark, int copy_protect, int watermark_select) {
    EXPECT_EQ(ItemGetValue(context, item::zdmFunc2SelectUICtrlCopyGuard, nullptr), copy_guard);
    EXPECT_EQ(ItemGetValue(context, item::zdmFunc2SelectUICtrlWaterMark, nullptr), watermark);
    EXPECT_EQ(ItemGetValue(context, item::zdmFuncSelectCopyProtect, nullptr), copy_protect);
    EXPECT_EQ(ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr), watermark_select);
  }
};

TEST_F(UiControlTest, ThePluginsTakeOverTheWatermarkAndCopyGuardAskingEachQuestionUntilAnswered) {
  // The order of asking follows the enumeration: this plug-in is in the registry and so comes
  // before the one in the INI. It answers the watermark question, which leaves just the copy guard
  // for the second.
  Register("UIControl", "Watermark", "", "ctlwm.dll");
  WriteIni("[UIControl]\nCount=1\nPluginID0=Both\n[Both]\nInstallPath=ctlboth.dll\n");
  Configure(u"ctlwm.dll", 2);
  Configure(u"ctlboth.dll", 3);
  DriverContext* context = Open();
  // Both driver functions start selected, so the zeros expected below can only come from the
  // query.
  ItemSetValue(context, item::zdmFuncSelectCopyProtect, 1);
  ItemSetValue(context, item::zdmFuncSelectWaterMark, 1);
  PluginQueryUiControls(context);
  Answers(context, 1, 1, 0, 0);
  EXPECT_EQ(Log(u"ctlwm.dll"), "interface\nopen\nquery copy guard\nquery watermark\nclose\ndispose\n");
  // The second is asked only about the copy guard, which the first did not provide.
  EXPECT_EQ(Log(u"ctlboth.dll"), "interface\nopen\nquery copy guard\nclose\ndispose\n");
}

// The logs show how far each attempt got. A refused interface leaves nothing to dispose of; a
// refused open is followed by dispose but not by close. A library that is absent or outside the
// driver folder is never called, so its log stays empty.
TEST_F(UiControlTest, APluginThatFailsOrIsMissingLeavesTheFunctionsToTheDriver) {
  struct Case {
    const char* what;
    DWORD refuse_interface, refuse_open;
    const char* install;
    const char* log;
  };
  const Case cases[] = {
      {"interface refused", 1, 0, "ctlboth.dll", "interface refused\n"},
      {"open refused", 0, 1, "ctlboth.dll", "interface\nopen refused\ndispose\n"},
      {"library missing", 0, 0, "gone.dll", ""},
      {"library outside the driver folder", 0, 0, "C:\\Windows\\System32\\ctlboth.dll", ""},
  };
  for (const Case& c : cases) {
    // The identifier is the same in each round, so only its install path changes and one plug-in
    // remains registered.
    Register("UIControl", "Both", "", c.install);
    Configure(u"ctlboth.dll", 3, c.refuse_interface, c.refuse_open);
    DriverContext* context = Open();
    ItemSetValue(context, item::zdmFuncSelectCopyProtect, 1);
    ItemSetValue(context, item::zdmFuncSelectWaterMark, 1);
    PluginQueryUiControls(context);
    Answers(context, 0, 0, 1, 1);
    EXPECT_EQ(Log(u"ctlboth.dll"), c.log) << c.what;
  }
  // No plug-in at all: both answers written as 0.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kPluginRegistryKey) + "\\UIControl\\Both").c_str());
  DriverContext* context = Open();
  // The item is preset to 1 so that the 0 shows the query really writes its answer when there is
  // nobody to ask.
  ItemSetValue(context, item::zdmFunc2SelectUICtrlWaterMark, 1);
  PluginQueryUiControls(context);
  EXPECT_EQ(ItemGetValue(context, item::zdmFunc2SelectUICtrlWaterMark, nullptr), 0);
}

// Two separate conditions are tested: the registry entry yields the library's path, while the
// printer's own data decides whether the plug-in is listed. The first can hold without the second.
TEST_F(PluginTest, TheTabPagePluginCountsWhenListedExactlyAndInstalled) {
  Register("SorbaUI", "COM.ORVEN.ZEMA.SORBAUI", "", "sorba.dll");
  DriverContext* context = Open();
  char path[MAX_PATH] = {};
  EXPECT_TRUE(PluginFindTabPagePath(context, path));
  EXPECT_EQ(std::string(path), std::string(kDriverDir) + "\\sorba.dll");
  EXPECT_FALSE(PluginIsTabPageListed(context));

  DWORD count = 2;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PluginIDCount"), REG_DWORD, reinterpret_cast<BYTE*>(&count), 4);
  // The text is taken by value because SetPrinterDataW wants a writable pointer. The size is in
  // bytes with the closing zero: a text of 22 characters is passed as 46.
  auto list = [&](const char16_t* name, std::u16string id) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_SZ, reinterpret_cast<BYTE*>(id.data()),
                    static_cast<DWORD>((id.size() + 1) * 2));
  };
  list(u"PluginID0", u"COM.ORVEN.ZEMA.SORBAUI");
  // The upper-case spelling was enough for the path lookup above but does not count in the list.
  // The exact identifier is then accepted at index 1, which the count of 2 covers.
  EXPECT_FALSE(PluginIsTabPageListed(context));
  list(u"PluginID1", plugin::kTabPagePluginIdWide);
  EXPECT_TRUE(PluginIsTabPageListed(context));
}

}  // namespace
}  // namespace zema::testing
