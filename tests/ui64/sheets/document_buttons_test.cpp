// The document sheet's buttons beside the print type and the slip sheets open their dialogs, the
// web-page buttons open the printer's page or say why they cannot, and the preset manager's
// Refresh says when the printer cannot be asked; the print-type lists show their entries whole;
// the Utility button opens the job's notification choices and the status dialog says where the
// printer options it lists come from, by the store the sheet trusts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/testing_shell.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace document_buttons_test {

namespace ui = winsim::testing::ui;

class DocumentButtons : public SheetScriptTest {
 protected:
  struct Pressed {
    bool opened = false;                 // a dialog opened
    std::vector<std::u16string> boxes;  // the messages the press showed
  };

  // Presses `button` in the document sheet of `p`: `inside` sees the dialog the press opened,
  // which is then closed as Escape closes it.
  Pressed Press(const SamplePrinter& p, int button, const std::function<void(HWND)>& inside = nullptr,
                int closing = 0) {
    Pressed pressed;
    Buffer out;
    Run(p.handle, p.name,
        {ui::Call([&](HWND sheet) {
          EXPECT_TRUE(ShowPageWith(sheet, button)) << button;
          PumpMessages();
          winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
            pressed.opened = true;
            PumpMessages();
            if (inside) inside(dialog);
            winsim::testing::QueueUiActions({closing ? ui::Click(closing) : ui::Key(VK_ESCAPE)});
          })});
          const size_t boxes = winsim::testing::MessageBoxLog().size();
          SendMessageW(GetDlgItem(CurrentPage(sheet), button), BM_CLICK, 0, 0);
          const auto log = winsim::testing::MessageBoxLog();
          for (size_t i = boxes; i < log.size(); ++i) pressed.boxes.push_back(log[i].text);
          if (winsim::testing::PendingUiActions() > 0) winsim::testing::ResetUserScript();
          winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
        })},
        out);
    return pressed;
  }
};

// Each button opens the dialog that holds the settings it stands beside.
TEST_F(DocumentButtons, PrintTypeAndSlipSheetButtonsOpenTheirDialogs) {
  struct Case {
    int button;
    int shown;  // a control of the dialog the button opens
    const char* what;
  } cases[] = {
      {2033, 2241, "Presets page: print type"},
      {2042, 2241, "Basic page: print type"},
      {3534, 2443, "Basic page: slip sheets"},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " " + c.what);
      bool has_control = false;
      const auto look = [&](HWND dialog) { has_control = GetDlgItem(dialog, c.shown) != nullptr; };
      EXPECT_TRUE(Press(p, c.button, look).opened);
      EXPECT_TRUE(has_control);
    }
  }
}

// The sample printers give no network address: both web-page buttons start nothing and say why.
TEST_F(DocumentButtons, WebPageButtonsWithoutAnAddressSayWhyAndStartNothing) {
  for (const SamplePrinter& p : Printers()) {
    for (const int button : {3305, 3304}) {
      SCOPED_TRACE(NarrowText(p.name) + " " + std::to_string(button));
      winsim::testing::ResetShellLog();
      const Pressed pressed = Press(p, button);
      EXPECT_FALSE(pressed.opened);
      ASSERT_EQ(pressed.boxes.size(), 1u);
      EXPECT_NE(pressed.boxes[0].find(u"web page"), std::u16string::npos) << NarrowText(pressed.boxes[0]);
      EXPECT_TRUE(winsim::testing::ShellLog().empty());
    }
  }
}

// Refresh in the preset manager asks the printer; the sample printers cannot be asked, and the
// person is told so rather than left with a button that seems to do nothing.
TEST_F(DocumentButtons, ManagerRefreshSaysThePrinterCannotBeAsked) {
  for (const SamplePrinter& p : Printers()) {
    for (const int manager : {2002, 2037}) {
      SCOPED_TRACE(NarrowText(p.name) + " " + std::to_string(manager));
      size_t shown = 0;
      EXPECT_TRUE(Press(p, manager, [&](HWND dialog) {
        const size_t boxes = winsim::testing::MessageBoxLog().size();
        SendMessageW(GetDlgItem(dialog, 2141), BM_CLICK, 0, 0);
        shown = winsim::testing::MessageBoxLog().size() - boxes;
      }).opened);
      EXPECT_GE(shown, 1u);
    }
  }
}

// The preset manager closes with its Close button and the settings status with its OK: a person
// can leave each without the keyboard.
TEST_F(DocumentButtons, ManagerAndStatusCloseWithTheirOwnButtons) {
  struct Case {
    int button;
    int closing;
  } cases[] = {{2002, IDCLOSE}, {2037, IDCLOSE}, {2137, IDOK}};
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " " + std::to_string(c.button));
      HWND opened = nullptr;
      EXPECT_TRUE(Press(p, c.button, [&](HWND dialog) { opened = dialog; }, c.closing).opened);
      EXPECT_FALSE(IsWindow(opened)) << "closed";
    }
  }
}

// Every entry of the print-type lists fits the list's field beside the drop button.
TEST_F(DocumentButtons, PrintTypeEntriesFitTheirFields) {
  for (const SamplePrinter& p : Printers()) {
    for (const int combo_id : {2032, 2041}) {
      SCOPED_TRACE(NarrowText(p.name) + " " + std::to_string(combo_id));
      Buffer out;
      Run(p.handle, p.name,
          {ui::Call([&](HWND sheet) {
            ASSERT_TRUE(ShowPageWith(sheet, combo_id));
            PumpMessages();
            HWND combo = GetDlgItem(CurrentPage(sheet), combo_id);
            RECT client{};
            GetClientRect(combo, &client);
            // The field inside its sunken edge, less the drop button and the text's margin.
            const LONG room = client.right - 4 - GetSystemMetrics(SM_CXVSCROLL) - 2;
            HDC dc = GetDC(combo);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
            const std::vector<std::u16string> entries = ComboEntries(combo);
            EXPECT_FALSE(entries.empty());
            for (const std::u16string& entry : entries) {
              SIZE extent{};
              GetTextExtentPoint32W(dc, entry.c_str(), static_cast<int>(entry.size()), &extent);
              EXPECT_LE(extent.cx, room) << NarrowText(entry);
            }
            SelectObject(dc, old);
            ReleaseDC(combo, dc);
            winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
          })},
          out);
    }
  }
}

// The Presets page's Utility button opens the Utility page as a sheet of its own, whose OK keeps
// the job's notification choice in the devmode the sheet hands back and whose Cancel drops it.
TEST_F(DocumentButtons, UtilityOpensTheNotificationChoicesAndKeepsWhatOkConfirms) {
  constexpr int kUtility = 3010, kNotifyPrintout = 4099;
  struct Case {
    int closing;  // of the Utility sheet
    UINT kept;    // the choice the next sheet shows
  } cases[] = {{IDOK, BST_CHECKED}, {IDCANCEL, BST_UNCHECKED}};
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + (c.closing == IDOK ? " OK" : " Cancel"));
      bool shown = false;
      Buffer out;
      ASSERT_EQ(Run(p.handle, p.name,
                    {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kUtility)); }), ui::Click(kUtility),
                     ui::Call([&](HWND utility) {
                       HWND box = GetDlgItem(CurrentPage(utility), kNotifyPrintout);
                       shown = box && IsWindowVisible(box) && IsWindowEnabled(box);
                     }),
                     ui::Check(kNotifyPrintout, BST_CHECKED), ui::Click(c.closing), ui::Click(IDOK)},
                    out),
                IDOK);
      EXPECT_TRUE(shown);
      // The next sheet, opened on what this one handed back, shows the choice that was kept.
      UINT next = 99;
      LPWSTR name = const_cast<LPWSTR>(p.name);
      Buffer again(kSheetDevmodeSize, 0);
      winsim::testing::QueueUiActions({ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kUtility)); }),
                                       ui::Click(kUtility), ui::Call([&](HWND utility) {
                                         next = IsDlgButtonChecked(CurrentPage(utility), kNotifyPrintout);
                                       }),
                                       ui::Click(IDCANCEL), ui::Click(IDCANCEL)});
      DocumentPropertiesW(nullptr, p.handle, name, Devmode(again), Devmode(out),
                          DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
      winsim::testing::ResetUserScript();
      EXPECT_EQ(next, c.kept);
    }
  }
}

// The Utility sheet also shows two lists whose settings live in different places: the image-overlay
// job is the printer's (its settings INI), kept when the document sheet is confirmed and dropped
// when it is cancelled; the preview is the document's, so it travels in the devmode the sheet hands
// back and a sheet opened on the printer's defaults still shows Off.
TEST_F(DocumentButtons, UtilityListsKeepTheirChoiceWhereTheirSettingLives) {
  constexpr int kUtility = 3010, kImageOverlay = 4101, kPreview = 4102;
  struct Case {
    int list;
    int closing;      // of the document sheet, after the Utility sheet's OK
    int handed_back;  // the entry a sheet opened on the devmode handed back shows
    int fresh;        // the entry a sheet opened on the printer's defaults shows
  } cases[] = {
      {kImageOverlay, IDOK, 1, 1},
      {kImageOverlay, IDCANCEL, -1, 0},
      {kPreview, IDOK, 1, 0},
      {kPreview, IDCANCEL, -1, 0},
  };
  // Opens a document sheet on `in` (the printer's defaults when null) and reads `list` on its
  // Utility sheet; `put_back` then picks the first entry and confirms both, so the next case starts
  // from Off, else both are cancelled.
  const auto shown = [&](const SamplePrinter& p, int list, Buffer* in, bool put_back = false) {
    int entry = -9;
    Buffer out(kSheetDevmodeSize, 0);
    std::vector<winsim::testing::UiAction> actions{
        ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kUtility)); }), ui::Click(kUtility),
        ui::Call([&](HWND utility) {
          entry = static_cast<int>(SendMessageW(GetDlgItem(CurrentPage(utility), list), CB_GETCURSEL, 0, 0));
        })};
    if (put_back) actions.push_back(ui::Select(list, 0));
    actions.push_back(ui::Click(put_back ? IDOK : IDCANCEL));
    actions.push_back(ui::Click(put_back ? IDOK : IDCANCEL));
    winsim::testing::QueueUiActions(actions);
    DocumentPropertiesW(nullptr, p.handle, const_cast<LPWSTR>(p.name), Devmode(out), in ? Devmode(*in) : nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0));
    winsim::testing::ResetUserScript();
    return entry;
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " list " + std::to_string(c.list) + (c.closing == IDOK ? " OK" : " Cancel"));
      Buffer out;
      ASSERT_EQ(Run(p.handle, p.name,
                    {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kUtility)); }), ui::Click(kUtility),
                     ui::Select(c.list, 1), ui::Click(IDOK), ui::Click(c.closing)},
                    out),
                c.closing);
      if (c.handed_back >= 0) {
        EXPECT_EQ(shown(p, c.list, &out), c.handed_back);
      }
      EXPECT_EQ(shown(p, c.list, nullptr, true), c.fresh);
    }
  }
}

// The status dialog's line under the summary says where the printer options come from: the
// sample printers were never asked, so they are the ones set by hand.
TEST_F(DocumentButtons, StatusSaysThePrinterOptionsWereNotRead) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    char16_t line[128] = {};
    EXPECT_TRUE(Press(p, 2137, [&](HWND dialog) { GetDlgItemTextW(dialog, 3727, line, 128); }, IDOK).opened);
    EXPECT_EQ(std::u16string(line), u"Printer options not read from the printer.");
  }
}

// What the status says of the printer options follows the same stores as the sheet's check on
// opening: the shared INI's entry for the printer where there is one, else the printer's own
// flag. A user who may only print cannot reset the printer's flag after a failed update; the
// INI entry then says the options are not current, and the status must say so too.
TEST_F(DocumentButtons, StatusFollowsTheStoreTheSheetTrusts) {
  struct Case {
    const char* what;
    DWORD printer_flag;
    const char16_t* ini_flag;  // null: the INI holds no entry for the printer
    const char16_t* says;
  };
  const Case cases[] = {
      {"only the printer's flag, on", 1, nullptr, u"Printer options as read from the printer."},
      {"the INI says not current over the printer's flag", 1, u"0", u"Printer options not read from the printer."},
      {"the INI says current over the printer's flag", 0, u"1", u"Printer options as read from the printer."},
  };
  constexpr char16_t kSharedIni[] = u"C:\\_zema\\orvbidi.ini";
  HANDLE user = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &user, &rights));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD flag = c.printer_flag;
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BidiFlag"), REG_BINARY, reinterpret_cast<BYTE*>(&flag),
                              sizeof flag),
              static_cast<DWORD>(ERROR_SUCCESS));
    WritePrivateProfileStringW(kSamplePrinter, nullptr, nullptr, kSharedIni);
    if (c.ini_flag) {
      ASSERT_TRUE(WritePrivateProfileStringW(kSamplePrinter, u"BidiFlag", c.ini_flag, kSharedIni));
    }
    char16_t line[128] = {};
    EXPECT_TRUE(Press({user, kSamplePrinter}, 2137, [&](HWND dialog) { GetDlgItemTextW(dialog, 3727, line, 128); },
                      IDOK)
                    .opened);
    EXPECT_EQ(std::u16string(line), c.says);
  }
  WritePrivateProfileStringW(kSamplePrinter, nullptr, nullptr, kSharedIni);
  ClosePrinter(user);
}

}  // namespace document_buttons_test
}  // namespace zema::testing
