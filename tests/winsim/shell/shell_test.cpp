// Special folders, recorded shell and help calls, and a desktop without themes.
#include <gtest/gtest.h>

#include <string>

#include "winsim/testing.h"
#include "winsim/testing_shell.h"
#include "winsim/win32.h"

namespace {

// Runs shell, help and theme calls against a simulated machine and checks what they answer. Each
// test builds its own TestMachine first, so the calls after it work on that machine's state.
// Folder lookups are compared with fixed paths, start and help calls are read back from a log, and
// theme calls must answer as on an unthemed desktop.
TEST(ShellFolders, FoldersOfTheMachineUser) {
  winsim::testing::TestMachine machine;
  struct Case {
    int csidl;
    const char16_t* path;
    HRESULT answer;
  };
  // The order counts: the documents folder answers S_FALSE while it is missing, the
  // CSIDL_FLAG_CREATE row makes it, and the same plain query then answers S_OK.
  const Case cases[] = {
      {CSIDL_APPDATA, u"C:\\Users\\zemauser\\AppData\\Roaming", S_OK},
      {CSIDL_LOCAL_APPDATA, u"C:\\Users\\zemauser\\AppData\\Local", S_OK},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData", S_OK},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32", S_OK},
      {CSIDL_PERSONAL, u"C:\\Users\\zemauser\\Documents", S_FALSE},  // not made yet
      {CSIDL_PERSONAL | CSIDL_FLAG_CREATE, u"C:\\Users\\zemauser\\Documents", S_OK},
      {CSIDL_PERSONAL, u"C:\\Users\\zemauser\\Documents", S_OK},
      {0x7F, u"", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    WCHAR path[MAX_PATH] = u"x";
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), c.answer) << std::hex << c.csidl;
    if (c.answer != E_INVALIDARG) {
      EXPECT_EQ(std::u16string(path), c.path) << std::hex << c.csidl;
    }
  }
  PWSTR known = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known), S_OK);
  EXPECT_EQ(std::u16string(known), u"C:\\Users\\zemauser\\AppData\\Roaming");
  CoTaskMemFree(known);
  // The pointer still holds the freed string here, so the null check below proves that a failed
  // call overwrites it.
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &known), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(known, nullptr);
}

TEST(ShellCalls, StartingAndHelpAreRecordedNotRun) {
  winsim::testing::TestMachine machine;
  winsim::testing::ResetShellLog();
  // ShellExecuteW reports success as a value above 32; smaller values are error codes.
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"open", u"C:\\manual.pdf", nullptr, nullptr, 1)), 32u);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 1)),
            static_cast<ULONG_PTR>(SE_ERR_FNF));
  EXPECT_TRUE(WinHelpW(nullptr, u"driver.hlp", HELP_CONTEXT, 100));
  EXPECT_NE(HtmlHelpW(nullptr, u"driver.chm", HH_HELP_CONTEXT, 200), nullptr);
  auto log = winsim::testing::ShellLog();
  // Four calls were made but three entries are expected: the ShellExecuteW without a file failed
  // and left none.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].file, u"C:\\manual.pdf");
  EXPECT_EQ(log[0].verb, u"open");
  EXPECT_EQ(log[1].call, u"WinHelpW");
  EXPECT_EQ(log[1].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(log[2].data, 200u);
}

TEST(Themes, TheDesktopHasNone) {
  winsim::testing::TestMachine machine;
  EXPECT_EQ(OpenThemeData(nullptr, u"BUTTON"), nullptr);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_FALSE(IsAppThemed());
  EXPECT_EQ(CloseThemeData(nullptr), S_OK);
  COLORREF color = 0;
  // No theme handle can exist here, so a colour lookup has to fail with null.
  EXPECT_TRUE(FAILED(GetThemeColor(nullptr, 1, 1, 1, &color)));
}

}  // namespace
