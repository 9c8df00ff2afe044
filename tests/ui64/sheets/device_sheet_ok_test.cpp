// The device sheet keeps what OK confirmed: a change on each of its pages, and in each dialog its
// buttons open, is there when the sheet opens again, and the devmode settings among them are the
// printer's defaults the next job starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace device_sheet_ok_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// One control of the device sheet, how it is changed, and how its state is read back.
struct Change {
  const char* page;
  int button;  // the page's button opening the dialog that holds the control; 0: on the page
  int id;
  bool combo;  // a combo box moved to another entry; else a button clicked
  int opens = 0;  // a box of the same window ticked first: the control follows it
};
constexpr Change kChanges[] = {
    {"Device Settings", 0, 2515, false},     // "Tabs only"
    {"Device Settings", 0, 2152, true},      // printable area
    {"Device Settings", 0, 3596, false},     // "Use the nearest standard size"
    {"Device Settings", 3600, 3025, false},  // Rotation: by the emulation
    {"Device Settings", 3601, 2671, false},  // Command Mode: driver, 32 bit
    {"Device Settings", 3602, 2186, false},  // Sort: rotation (both models; shift needs a finisher)
    {"Device Settings", 3604, 2841, false, 4063},  // Tray Orientation: the tray's own, landscape
    {"Device Settings", 3607, 3674, false},  // Printer Action: proof
    {"Device Settings", 2160, 2175, false},  // Options: the selected tray fed the other way
    {"Utility", 0, 4099, false},             // "Notify Printout"
    {"Utility", 0, 4101, true},              // image overlay job
    {"Utility", 0, 4102, true},              // preview
    {"Utility", 4105, 3055, false},          // Image Overlay: direction rotated
    {"User Code", 0, 3644, true},            // the print server's user code
    {"User Code", 0, 3645, true},            // user code on or off
    {"Advanced", 0, 4077, false},
};

// Devmode bytes of job settings among the changes.
struct JobBytes {
  const char* what;
  size_t at;
  size_t size;
};
constexpr JobBytes kJobBytes[] = {
    {"printable area", 582, 1},      {"printout notice", 1016, 4}, {"sort", 540, 1},
    {"command mode", 736, 1},        {"manual-tray orientation", 869, 1}, {"rotation mode", 1066, 2},
};

// The window holding the control: the page, or the dialog its button opened.
int StateOf(HWND page, const Change& change) {
  HWND control = GetDlgItem(page, change.id);
  if (!control) return -100;
  const LRESULT opened = change.opens ? SendMessageW(GetDlgItem(page, change.opens), BM_GETCHECK, 0, 0) : 0;
  return static_cast<int>(SendMessageW(control, change.combo ? CB_GETCURSEL : BM_GETCHECK, 0, 0) + 2 * opened);
}

class DeviceSheetOk : public SheetScriptTest {
 protected:
  Buffer Defaults(const SamplePrinter& p) {
    Buffer out(kSheetDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, p.handle, const_cast<LPWSTR>(p.name), Devmode(out), nullptr, DM_OUT_BUFFER),
              IDOK);
    return out;
  }

  // Brings up the page holding the change's control or the button opening its dialog.
  static HWND PageOf(HWND sheet, const Change& change) {
    const int shown = change.button ? change.button : change.id;
    EXPECT_TRUE(ShowPageWith(sheet, shown)) << change.page << " " << shown;
    PumpMessages();
    return CurrentPage(sheet);
  }

  // Opens the change's dialog from `page`, runs `in_dialog` in it and waits until it closes
  // (`in_dialog` queues what closes it).
  static void InDialog(HWND page, const Change& change, std::function<void(HWND)> in_dialog) {
    bool opened = false;
    winsim::testing::QueueUiActions({ui::Call([&opened, in_dialog](HWND dialog) {
      opened = true;
      in_dialog(dialog);
    })});
    SendMessageW(GetDlgItem(page, change.button), BM_CLICK, 0, 0);
    EXPECT_TRUE(opened) << "button " << change.button << " opens its dialog";
  }

  // The state of each change's control as the device sheet and its dialogs show it.
  std::vector<int> States(const char16_t* name) {
    std::vector<int> states;
    RunDeviceSheet(name, ui::Call([&](HWND sheet) {
                     for (const Change& change : kChanges) {
                       HWND page = PageOf(sheet, change);
                       if (!change.button) {
                         states.push_back(StateOf(page, change));
                         continue;
                       }
                       InDialog(page, change, [&states, &change](HWND dialog) {
                         states.push_back(StateOf(dialog, change));
                         winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                       });
                     }
                     winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                   }));
    return states;
  }

  // Makes change `i` (the page brought up, the control changed, its dialog closed with
  // `dialog_closing`), notes the control's state in `chosen`, and goes on with the next; after
  // the last, clicks `closing`. `which` says which of the changes are made.
  enum Which { kEvery, kNoCombos, kDialogsOnly };
  UiAction ChangeStep(size_t i, std::vector<int>* chosen, int closing, Which which, int dialog_closing = IDOK) {
    return ui::Call([this, i, chosen, closing, which, dialog_closing](HWND sheet) {
      if (i == std::size(kChanges)) {
        winsim::testing::QueueUiActions({ui::Click(closing)});
        return;
      }
      const Change& change = kChanges[i];
      UiAction next = ChangeStep(i + 1, chosen, closing, which, dialog_closing);
      if ((which == kNoCombos && change.combo) || (which == kDialogsOnly && !change.button)) {
        winsim::testing::QueueUiActions({std::move(next)});
        return;
      }
      HWND page = PageOf(sheet, change);
      auto change_in = [chosen, &change](HWND window) {
        if (change.opens) SendMessageW(GetDlgItem(window, change.opens), BM_CLICK, 0, 0);
        HWND control = GetDlgItem(window, change.id);
        ASSERT_TRUE(control) << change.id;
        ASSERT_TRUE(IsWindowEnabled(control)) << change.id;
        if (change.combo) {
          const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
          ASSERT_GE(count, 2) << change.id;
          const int pick = static_cast<int>((SendMessageW(control, CB_GETCURSEL, 0, 0) + 1) % count);
          winsim::testing::QueueUiActions({ui::Select(change.id, pick)});
        } else {
          winsim::testing::QueueUiActions({ui::Click(change.id)});
        }
      };
      if (!change.button) {
        change_in(page);
        winsim::testing::QueueUiActions({ui::Call([chosen, &change](HWND s) {
                                           chosen->push_back(StateOf(CurrentPage(s), change));
                                         }),
                                         std::move(next)});
        return;
      }
      InDialog(page, change, [chosen, &change, change_in, dialog_closing](HWND dialog) {
        change_in(dialog);
        winsim::testing::QueueUiActions({ui::Call([chosen, &change, dialog_closing](HWND d) {
                                           chosen->push_back(StateOf(d, change));
                                           winsim::testing::QueueUiActions({ui::Click(dialog_closing)});
                                         })});
      });
      winsim::testing::QueueUiActions({std::move(next)});
    });
  }
};

TEST_F(DeviceSheetOk, EachPagesChangeSurvivesOkAndReachesTheNextJob) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    const std::vector<int> before = States(p.name);
    const Buffer defaults_before = Defaults(p);
    std::vector<int> chosen;
    EXPECT_TRUE(RunDeviceSheet(p.name, ChangeStep(0, &chosen, IDOK, kEvery)));
    EXPECT_EQ(winsim::testing::LastPrinterSheetResult(), static_cast<DWORD>(CPSUI_OK)) << "OK reports success";
    ASSERT_EQ(chosen.size(), std::size(kChanges));
    for (size_t i = 0; i < chosen.size(); ++i) EXPECT_NE(chosen[i], before[i]) << "control " << kChanges[i].id << " changed";

    const std::vector<int> after = States(p.name);
    ASSERT_EQ(after.size(), chosen.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], chosen[i]) << "control " << kChanges[i].id << " kept after OK";

    // The devmode settings are what the next job starts from.
    const Buffer defaults_after = Defaults(p);
    for (const JobBytes& bytes : kJobBytes) {
      const auto at = static_cast<std::ptrdiff_t>(bytes.at), end = at + static_cast<std::ptrdiff_t>(bytes.size);
      EXPECT_NE(Buffer(defaults_after.begin() + at, defaults_after.begin() + end),
                Buffer(defaults_before.begin() + at, defaults_before.begin() + end))
          << bytes.what;
    }
  }
}

// A box the Device Settings page offers keeps what OK confirmed: each box is ticked in turn, the
// ones before it staying ticked (so a box another one governs can be ticked), and is still ticked
// when the sheet opens again. A box with no setting behind it is not offered.
TEST_F(DeviceSheetOk, EveryBoxOfTheDeviceSettingsPageKeepsWhatOkConfirmed) {
  constexpr int kNearestSize = 3596;  // a box of the page, to bring it up
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)));
    std::vector<int> tried;
    for (;;) {
      int ticked = 0;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, kNearestSize));
                       PumpMessages();
                       for (HWND box : Descendants(CurrentPage(sheet))) {
                         const int id = GetDlgCtrlID(box);
                         if (ClassOf(box) != u"Button" || (GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK) != BS_AUTOCHECKBOX ||
                             !IsWindowVisible(box) || !IsWindowEnabled(box) ||
                             SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED || std::ranges::count(tried, id))
                           continue;
                         ticked = id;
                         break;
                       }
                       winsim::testing::QueueUiActions(
                           ticked ? std::vector<UiAction>{ui::Click(ticked), ui::Click(IDOK)}
                                  : std::vector<UiAction>{ui::Click(IDCANCEL)});
                     }));
      if (!ticked) break;
      tried.push_back(ticked);
      LRESULT kept = -1;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, ticked));
                       PumpMessages();
                       kept = SendMessageW(GetDlgItem(CurrentPage(sheet), ticked), BM_GETCHECK, 0, 0);
                       winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                     }));
      EXPECT_EQ(kept, BST_CHECKED) << "box " << ticked << " kept after OK";
    }
    EXPECT_TRUE(std::ranges::count(tried, kNearestSize)) << "the page's boxes were tried";
  }
}

// Cancel keeps nothing: a dialog's Cancel under the sheet's OK, or the sheet's Cancel after the
// dialogs' OK, leaves the sheet and the defaults as they were.
TEST_F(DeviceSheetOk, CancelKeepsNothing) {
  struct Closing {
    const char* what;
    int dialog;
    int sheet;
  } closings[] = {{"sheet Cancel", IDOK, IDCANCEL}, {"dialog Cancel, sheet OK", IDCANCEL, IDOK}};
  const SamplePrinter p = Printers().front();
  for (const Closing& c : closings) {
    SCOPED_TRACE(c.what);
    const std::vector<int> before = States(p.name);
    const Buffer defaults_before = Defaults(p);
    std::vector<int> chosen;
    // Under the sheet's OK only the dialogs are changed, each one cancelled.
    RunDeviceSheet(p.name, ChangeStep(0, &chosen, c.sheet, c.sheet == IDOK ? kDialogsOnly : kNoCombos, c.dialog));
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(States(p.name), before);
    EXPECT_EQ(Defaults(p), defaults_before);
  }
}

// A setting the settings INI refuses is not reported as kept: the sheet ends without success,
// and the next sheet shows what was stored before.
TEST_F(DeviceSheetOk, ARefusedSettingsFileWriteIsNotReportedAsKept) {
  const SamplePrinter p = Printers().front();
  const Change* overlay_job = std::find_if(std::begin(kChanges), std::end(kChanges),
                                           [](const Change& change) { return change.id == 4101; });
  ASSERT_NE(overlay_job, std::end(kChanges));
  const std::vector<int> before = States(p.name);
  RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                   HWND page = PageOf(sheet, *overlay_job);
                   const int count = static_cast<int>(SendMessageW(GetDlgItem(page, overlay_job->id), CB_GETCOUNT, 0, 0));
                   ASSERT_GE(count, 2);
                   winsim::testing::QueueUiActions(
                       {ui::Select(overlay_job->id, (StateOf(page, *overlay_job) + 1) % count), ui::Call([](HWND) {
                          winsim::testing::InjectFault("WritePrivateProfileStringW", ERROR_ACCESS_DENIED, 1000);
                        }),
                        ui::Click(IDOK)});
                 }));
  winsim::testing::ClearFaults();
  EXPECT_EQ(winsim::testing::LastPrinterSheetResult(), static_cast<DWORD>(CPSUI_CANCEL));
  const auto at = static_cast<size_t>(overlay_job - std::begin(kChanges));
  EXPECT_EQ(States(p.name)[at], before[at]);
}

}  // namespace device_sheet_ok_test
}  // namespace zema::testing
