// Scripts of a person's actions in the document sheet opened through DocumentPropertiesW, on
// both sample models: the page that holds a control brought to the front, the entries of a
// combo box, and a run of the sheet from the printer's defaults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/narrow_text.h"
#include "ui_library.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {

inline constexpr LONG kSheetDevmodeSize = 1236;
using Buffer = std::vector<BYTE>;
inline DEVMODEW* Devmode(Buffer& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }

inline HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Brings the page that holds `control_id` to the front; false when no page has it.
inline bool ShowPageWith(HWND sheet, int control_id) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (GetDlgItem(CurrentPage(sheet), control_id)) return true;
  }
  return false;
}

// Hands the thread's posted messages to their windows: a page shows its values only after the
// layout pass it posts to itself when first shown.
inline void PumpMessages() {
  MSG message{};
  for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The texts of a combo box's or list box's entries, by the box's count and text messages.
inline std::vector<std::u16string> BoxEntries(HWND box, UINT count_message, UINT text_message) {
  std::vector<std::u16string> out;
  const LRESULT count = SendMessageW(box, count_message, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t entry[260] = {};
    SendMessageW(box, text_message, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    out.emplace_back(entry);
  }
  return out;
}

inline std::u16string ClassOf(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

inline std::u16string TextOf(HWND window) {
  char16_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

inline bool IsPropertySheet(HWND window) { return SendMessageW(window, PSM_GETTABCONTROL, 0, 0) != 0; }

// Every window below `parent`, children before their own children's siblings as EnumChildWindows
// gives them.
inline std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> out;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

inline std::vector<std::u16string> ComboEntries(HWND combo) { return BoxEntries(combo, CB_GETCOUNT, CB_GETLBTEXT); }
inline std::vector<std::u16string> ListBoxEntries(HWND list) { return BoxEntries(list, LB_GETCOUNT, LB_GETTEXT); }

struct SamplePrinter {
  HANDLE handle;
  const char16_t* name;
};

class SheetScriptTest : public UiLibraryTest {
 protected:
  // The language library, the settings-API library and the driver INI with its default package
  // are there when each printer is added, as on an installed machine.
  void PrepareDriverFolder() override {
    for (const char* file : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) ASSERT_TRUE(CopyBuiltLibrary(file, machine_.DriverFolder()));
    ASSERT_TRUE(machine_.InstallDriverIni());
  }
  void SetUp() override {
    UiLibraryTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"));
    second_ = machine_.AddPrinter(u"Zema Sample 4810", u"ORVEN pelora TK H4810 ZEMA");
    ASSERT_NE(second_, nullptr);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override {
    winsim::testing::ResetUserScript();
    UiLibraryTest::TearDown();
  }

  std::vector<SamplePrinter> Printers() const { return {{printer_, kSamplePrinter}, {second_, u"Zema Sample 4810"}}; }

  // Runs the sheet of `printer` with `actions` (which must close it) from the printer's
  // defaults; answers the sheet's result and leaves the output in `out`. Script errors fail.
  LONG Run(HANDLE printer, const char16_t* name, std::vector<winsim::testing::UiAction> actions, Buffer& out) {
    Buffer in(kSheetDevmodeSize, 0);
    LPWSTR wide = const_cast<LPWSTR>(name);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, wide, Devmode(in), nullptr, DM_OUT_BUFFER), IDOK);
    defaults_ = in;
    out.assign(kSheetDevmodeSize, 0);
    winsim::testing::QueueUiActions(std::move(actions));
    const LONG result = DocumentPropertiesW(nullptr, printer, wide, Devmode(out), Devmode(in),
                                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    return result;
  }

  // Runs the device sheet of `name` from `first` (whose actions queue the rest, the closing
  // click last); answers what PrinterProperties answered. Script errors fail.
  BOOL RunDeviceSheet(const char16_t* name, winsim::testing::UiAction first) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({std::move(first)});
    const BOOL answer = PrinterProperties(nullptr, admin);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
    return answer;
  }

  HANDLE second_ = nullptr;
  Buffer defaults_;
};

}  // namespace zema::testing
