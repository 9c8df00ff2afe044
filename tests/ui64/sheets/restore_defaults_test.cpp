// Restore Defaults on every page and dialog of both sheets, on both sample models: a setting a
// person changed makes the button usable; pressing it shows the model's default again and the
// button is disabled while the page shows the defaults. Nothing is stored by the button itself:
// the device sheet's Cancel keeps what was stored before, its OK stores the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace restore_defaults_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

enum class Sheet { kDocument, kDevice };

// One Restore Defaults button: the sheet, a control on the page that holds the button or the
// button that opens its dialog, the dialog's opener (0 for a page), a setting shown there that
// a click changes (a check box or a radio button), the button, whether the setting confirmed
// with OK is shown again when the sheet opens next (the printer keeps it), the printer on which
// the page does not open at the defaults (its printer answers other settings), and the box on the
// page that the dialog's settings need on (0 for none).
struct Case {
  const char* where;
  Sheet sheet;
  int page_control;
  int opener;
  int setting;
  int restore;
  bool kept = false;
  std::u16string_view not_at_defaults_on = {};
  int switch_on = 0;
};

constexpr Case kCases[] = {
    {"Basic", Sheet::kDocument, 3541, 0, 2027, 3541},
    {"Finishing", Sheet::kDocument, 2107, 0, 3562, 2107},
    {"Layout", Sheet::kDocument, 2093, 0, 3550, 2093},
    {"Other", Sheet::kDocument, 3584, 0, 3581, 3584},
    {"Print Quality", Sheet::kDocument, 3595, 0, 3591, 3595},
    {"text watermark", Sheet::kDocument, 2091, 2091, 3774, 2330},
    {"picture watermark", Sheet::kDocument, 2092, 2092, 3799, 3810},
    {"overlay", Sheet::kDocument, 2407, 2407, 3929, 3934},
    {"copy guard", Sheet::kDocument, 3560, 3560, 4042, 2973, false, {}, 3552},
    {"Device Settings", Sheet::kDevice, 3614, 0, 3596, 3614, true},
    {"Advanced", Sheet::kDevice, 4084, 0, 4077, 4084, true},
    {"Utility", Sheet::kDevice, 4106, 0, 4099, 4106, true},
    {"authentication", Sheet::kDevice, 3599, 3599, 4091, 4098, true},
    {"command mode", Sheet::kDevice, 3601, 3601, 2670, 3938},
    {"sort", Sheet::kDevice, 3602, 3602, 2186, 3672},
    {"tray orientation", Sheet::kDevice, 3604, 3604, 4063, 4068},
    {"printer action", Sheet::kDevice, 3607, 3607, 3674, 3684},
    {"image overlay", Sheet::kDevice, 4105, 4105, 3055, 4129},
    // The H4810's printer answers less memory than its model's default.
    {"options", Sheet::kDevice, 2160, 2160, 2551, 2176, true, u"Zema Sample 4810"},
};

bool Enabled(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

LRESULT Checked(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  return control ? SendMessageW(control, BM_GETCHECK, 0, 0) : -1;
}

// What one visit of the page or dialog saw.
struct Seen {
  LRESULT at_open = -1, changed = -1, restored = -1;
  bool usable_at_open = true, usable_after_change = false, usable_after_restore = true;
};

class RestoreDefaults : public SheetScriptTest {
 protected:
  // The window the case's button is on, reached from the sheet: its page, or its dialog opened.
  static std::vector<UiAction> Reach(const Case& c, std::function<void(HWND)> then) {
    std::vector<UiAction> actions{
        ui::Call([c](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, c.page_control)) << c.where; })};
    if (c.switch_on) actions.push_back(ui::Check(c.switch_on, BST_CHECKED));
    if (c.opener) actions.push_back(ui::Click(c.opener));
    actions.push_back(ui::Call([c, then](HWND front) { then(c.opener ? front : CurrentPage(front)); }));
    return actions;
  }

  // Runs the case's sheet with `actions` (which close it); answers the sheet's result.
  LONG RunSheet(const SamplePrinter& p, const Case& c, std::vector<UiAction> actions) {
    if (c.sheet == Sheet::kDevice) {
      auto rest = std::make_shared<std::vector<UiAction>>(std::move(actions));
      return RunDeviceSheet(p.name, ui::Call([rest](HWND) { winsim::testing::QueueUiActions(std::move(*rest)); }));
    }
    Buffer out;
    return Run(p.handle, p.name, std::move(actions), out);
  }

  // Changes the setting, presses Restore Defaults, then closes the dialog and the sheet with `close`.
  Seen ChangeAndRestore(const SamplePrinter& p, const Case& c, int close, bool change = true) {
    Seen seen;
    std::vector<UiAction> actions = Reach(c, [&seen, c](HWND window) {
      seen.at_open = Checked(window, c.setting);
      seen.usable_at_open = Enabled(window, c.restore);
    });
    if (change) actions.push_back(ui::Click(c.setting));
    // The button is pressed only while it can be: the rest is queued once that is known.
    actions.push_back(ui::Call([&seen, c, close](HWND front) {
      HWND window = c.opener ? front : CurrentPage(front);
      seen.changed = Checked(window, c.setting);
      seen.usable_after_change = Enabled(window, c.restore);
      std::vector<UiAction> rest;
      if (seen.usable_after_change) rest.push_back(ui::Click(c.restore));
      rest.push_back(ui::Call([&seen, c](HWND shown) {
        HWND again = c.opener ? shown : CurrentPage(shown);
        seen.restored = Checked(again, c.setting);
        seen.usable_after_restore = Enabled(again, c.restore);
      }));
      if (c.opener) rest.push_back(ui::Click(close));
      rest.push_back(ui::Click(close));
      winsim::testing::QueueUiActions(std::move(rest));
    }));
    RunSheet(p, c, std::move(actions));
    return seen;
  }

  // Changes the setting and confirms it with OK; answers the state chosen.
  LRESULT Store(const SamplePrinter& p, const Case& c) {
    LRESULT chosen = -1;
    std::vector<UiAction> actions = Reach(c, [](HWND) {});
    actions.push_back(ui::Click(c.setting));
    actions.push_back(ui::Call([&chosen, c](HWND front) { chosen = Checked(c.opener ? front : CurrentPage(front), c.setting); }));
    if (c.opener) actions.push_back(ui::Click(IDOK));
    actions.push_back(ui::Click(IDOK));
    RunSheet(p, c, std::move(actions));
    return chosen;
  }
};

TEST_F(RestoreDefaults, PressingItShowsTheDefaultsAgainAndDisablesIt) {
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.where) + " on " + std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)));
      const Seen seen = ChangeAndRestore(p, c, IDCANCEL);
      EXPECT_EQ(seen.usable_at_open, c.not_at_defaults_on == p.name) << "a page showing its defaults has nothing to restore";
      EXPECT_NE(seen.changed, seen.at_open) << "the setting changed";
      EXPECT_TRUE(seen.usable_after_change);
      EXPECT_EQ(seen.restored, seen.at_open) << "the default is shown again";
      EXPECT_FALSE(seen.usable_after_restore);
    }
  }
}

// The device sheet stores what its OK confirms and nothing else: a Restore Defaults cancelled
// leaves the stored setting, one confirmed stores the default.
TEST_F(RestoreDefaults, TheDeviceSheetStoresTheDefaultsOnlyOnOk) {
  const SamplePrinter p = Printers().front();
  for (const Case& c : kCases) {
    if (!c.kept) continue;
    SCOPED_TRACE(c.where);
    const Seen fresh = ChangeAndRestore(p, c, IDCANCEL, false);
    const LRESULT stored = Store(p, c);
    ASSERT_NE(stored, fresh.at_open);

    const Seen cancelled = ChangeAndRestore(p, c, IDCANCEL, false);
    EXPECT_EQ(cancelled.at_open, stored);
    EXPECT_TRUE(cancelled.usable_at_open);
    EXPECT_EQ(cancelled.restored, fresh.at_open);
    EXPECT_FALSE(cancelled.usable_after_restore);

    const Seen confirmed = ChangeAndRestore(p, c, IDOK, false);
    EXPECT_EQ(confirmed.at_open, stored) << "Cancel kept the stored setting";
    const Seen after = ChangeAndRestore(p, c, IDCANCEL, false);
    EXPECT_EQ(after.at_open, fresh.at_open) << "OK stored the default";
    EXPECT_FALSE(after.usable_at_open);
  }
}

// The Options dialog shows one tray's paper, media and lock at a time and the printer's options
// in its function list: Restore Defaults puts back every tray's settings and every option, not
// only what the selected tray's controls show, and is disabled once they are all back.
TEST_F(RestoreDefaults, TheOptionsDialogPutsEveryTrayAndEveryOptionBack) {
  constexpr int kOptions = 2164, kTrays = 2166, kPaper = 2168, kMedia = 2170, kLock = 2551, kRestore = 2176;
  // What the dialog shows: the trays of its table, and of the tray selected its paper, media and lock.
  struct Shown {
    LRESULT trays = -1, paper = -1, media = -1, lock = -1;
    bool usable = false;
  };
  auto read = [](Shown* into) {
    return ui::Call([into](HWND dialog) {
      into->trays = SendMessageW(GetDlgItem(dialog, kTrays), LVM_GETITEMCOUNT, 0, 0);
      into->paper = SendMessageW(GetDlgItem(dialog, kPaper), CB_GETCURSEL, 0, 0);
      into->media = SendMessageW(GetDlgItem(dialog, kMedia), CB_GETCURSEL, 0, 0);
      into->lock = Checked(dialog, kLock);
      into->usable = Enabled(dialog, kRestore);
    });
  };
  auto next_entry = [](HWND dialog, int id) {
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    EXPECT_GE(count, 2) << id;
    return static_cast<int>((SendMessageW(combo, CB_GETCURSEL, 0, 0) + 1) % std::max<LRESULT>(count, 1));
  };

  for (const SamplePrinter& p : Printers()) {
    const std::string printer(p.name, p.name + std::char_traits<char16_t>::length(p.name));
    SCOPED_TRACE(printer);
    // first and second tray as the dialog opens, after the option alone was switched, after
    // the trays' changes, after Restore Defaults
    Shown open1, open2, switched, changed1, changed2, restored1, restored2;
    const Case options{"options", Sheet::kDevice, 2160, 2160, kLock, kRestore};
    std::vector<UiAction> actions = Reach(options, [&](HWND dialog) {
      RECT line{};
      ASSERT_NE(SendMessageW(GetDlgItem(dialog, kOptions), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line)), LB_ERR);
      // The first option of the function list switched, another paper and media for the first
      // tray, the second tray locked; then Restore Defaults, and each tray read again.
      winsim::testing::QueueUiActions({
          read(&open1), ui::Select(kTrays, 1), read(&open2), ui::Select(kTrays, 0),
          ui::Mouse(kOptions, WM_LBUTTONDOWN, POINT{line.left + 4, (line.top + line.bottom) / 2}), read(&switched),
          ui::Select(kPaper, next_entry(dialog, kPaper)), ui::Select(kMedia, next_entry(dialog, kMedia)),
          read(&changed1), ui::Select(kTrays, 1), ui::Click(kLock), read(&changed2),
          ui::Click(kRestore), read(&restored1), ui::Select(kTrays, 1), read(&restored2),
          ui::Click(IDCANCEL), ui::Click(IDCANCEL)});
    });
    RunSheet(p, options, std::move(actions));

    // The H4810's printer answers 256 MB of memory where its model's default is 2048 MB: the
    // dialog does not show the defaults there.
    const bool at_defaults = printer != "Zema Sample 4810";
    EXPECT_EQ(open1.usable, !at_defaults);
    EXPECT_TRUE(switched.usable) << "an option switched is a setting to restore";
    EXPECT_EQ(switched.paper, open1.paper);
    EXPECT_NE(changed1.paper, open1.paper);
    EXPECT_NE(changed1.media, open1.media);
    EXPECT_TRUE(changed1.usable);
    EXPECT_NE(changed2.lock, open2.lock);
    EXPECT_EQ(changed2.paper, open2.paper) << "each tray keeps its own settings";
    EXPECT_EQ(restored1.trays, open1.trays);
    EXPECT_EQ(restored1.paper, open1.paper) << "the first tray's paper is back";
    EXPECT_EQ(restored1.media, open1.media) << "the first tray's media is back";
    EXPECT_EQ(restored2.lock, open2.lock) << "the second tray's lock is back";
    EXPECT_FALSE(restored1.usable);
    EXPECT_FALSE(restored2.usable);
  }
}

}  // namespace restore_defaults_test
}  // namespace zema::testing
