// Restore Defaults on every page and dialog of both sheets, on both sample models: a setting a
// person changed makes the button usable; pressing it shows the model's default again and the
// button is disabled while the page shows the defaults. Nothing is stored by the button itself:
// the device sheet's Cancel keeps what was stored before, its OK stores the defaults.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

enum class Sheet { kDocument, kDevice };

// One Restore Defaults button: the sheet, a control on the page that holds the button or the
// button that opens its dialog, the dialog's opener (0 for a page), a setting shown there that
// a click changes (a check box or a radio button), the button, and whether the setting confirmed
// with OK is shown again when the sheet opens next (the printer keeps it).
struct Case {
  const char* where;
  Sheet sheet;
  int page_control;
  int opener;
  int setting;
  int restore;
  bool kept = false;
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
    {"copy guard", Sheet::kDocument, 3560, 3560, 4042, 2973},
    {"Device Settings", Sheet::kDevice, 3614, 0, 3596, 3614, true},
    {"Advanced", Sheet::kDevice, 4084, 0, 4077, 4084, true},
    {"Utility", Sheet::kDevice, 4106, 0, 4099, 4106, true},
    {"authentication", Sheet::kDevice, 3599, 3599, 4091, 4098, true},
    {"command mode", Sheet::kDevice, 3601, 3601, 2670, 3938},
    {"sort", Sheet::kDevice, 3602, 3602, 2186, 3672},
    {"tray orientation", Sheet::kDevice, 3604, 3604, 4063, 4068},
    {"printer action", Sheet::kDevice, 3607, 3607, 3674, 3684},
    {"image overlay", Sheet::kDevice, 4105, 4105, 3055, 4129},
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
      EXPECT_FALSE(seen.usable_at_open) << "a page showing its defaults has nothing to restore";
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

}  // namespace
}  // namespace zema::testing
