// The document sheet changes settings as a person changes them: scripts of a person's actions
// run in the sheet opened through DocumentPropertiesW, and the devmode OK hands back carries
// each change; the model's rules hide, disable and enable controls as their settings change;
// an incremental layout pass after one change touches only the controls it concerns.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace sheet_changes_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// Controls of the Basic page.
constexpr int kPaperCombo = 2017, kCopiesEdit = 3524, kPortrait = 2026, kLandscape = 2027, kScaleCheck = 3521,
              kScaleEdit = 3519, kScaleSpin = 3520, kScaleType = 2070, kZoomType = 1;
// Controls of the Layout page: N-up on/off and the controls that only N-up uses.
constexpr int kNupCheck = 3547, kNupKind = 2083, kNupLines = 3549;

int FindEntry(HWND combo, const std::u16string& text) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t entry[128] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    if (text == entry) return static_cast<int>(i);
  }
  return -1;
}

struct ControlState {
  bool visible;
  bool enabled;
  bool operator==(const ControlState&) const = default;
};
ControlState StateOf(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  return {control && IsWindowVisible(control) != 0, control && IsWindowEnabled(control) != 0};
}

using SheetChanges = SheetScriptTest;

// Paper by its combo box, copies typed, orientation by its radio button: OK hands each change back,
// for each sample model.
TEST_F(SheetChanges, BasicPageChangesReachTheDevmode) {
  struct Printer {
    HANDLE handle;
    const char16_t* name;
  } printers[] = {{printer_, kSamplePrinter}, {second_, u"Zema Sample 4810"}};
  for (const Printer& p : printers) {
    SCOPED_TRACE(std::string(p.name, p.name + 6));
    Buffer out;
    int a5 = -2;
    std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kCopiesEdit));
      a5 = FindEntry(GetDlgItem(CurrentPage(sheet), kPaperCombo), u"A5");
      winsim::testing::QueueUiActions({ui::Select(kPaperCombo, a5), ui::Type(kCopiesEdit, u"5"),
                                       ui::Click(kLandscape), ui::Click(IDOK)});
    })};
    ASSERT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    EXPECT_GE(a5, 0) << "the paper list offers A5";
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    EXPECT_EQ(Devmode(out)->dmCopies, 5);
    EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(Devmode(out)->dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(std::u16string(Devmode(out)->dmFormName), u"A5") << "the form name follows the paper";
    EXPECT_NE(Devmode(defaults_)->dmPaperSize, DMPAPER_A5);
  }
}

// An application that changes only the paper gets back a devmode naming the form of that
// paper, so it and the spooler's form check see one paper.
TEST_F(SheetChanges, FormNameFollowsThePaperAnApplicationSets) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + 6));
    LPWSTR name = const_cast<LPWSTR>(p.name);
    Buffer in(kSheetDevmodeSize, 0), out(kSheetDevmodeSize, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, p.handle, name, Devmode(in), nullptr, DM_OUT_BUFFER), IDOK);
    Devmode(in)->dmPaperSize = DMPAPER_A5;
    ASSERT_EQ(DocumentPropertiesW(nullptr, p.handle, name, Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Devmode(out)->dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(std::u16string(Devmode(out)->dmFormName), u"A5");
  }
}

// Radio buttons show the item's option as it changes back and forth; the other controls of the
// page show their values as the model gives them.
TEST_F(SheetChanges, RadioButtonsFollowTheItem) {
  Buffer out;
  std::vector<ControlState> seen;
  ASSERT_EQ(Run(printer_, kSamplePrinter,
                {ui::Click(kLandscape), ui::Click(kPortrait), ui::Click(kLandscape),
                 ui::Call([&](HWND sheet) {
                   HWND page = CurrentPage(sheet);
                   EXPECT_EQ(IsDlgButtonChecked(page, kLandscape), static_cast<UINT>(BST_CHECKED));
                   EXPECT_EQ(IsDlgButtonChecked(page, kPortrait), static_cast<UINT>(BST_UNCHECKED));
                   ASSERT_TRUE(ShowPageWith(sheet, kScaleEdit));
                 }),
                 ui::Call([&](HWND sheet) {
                   // The zoom's edit and spin bar show the model's default of 100 %.
                   HWND page = CurrentPage(sheet);
                   char16_t scale[16] = {};
                   GetDlgItemTextW(page, kScaleEdit, scale, 16);
                   EXPECT_EQ(std::u16string(scale), u"100");
                   EXPECT_EQ(SendDlgItemMessageW(page, kScaleSpin, UDM_GETPOS32, 0, 0), 100);
                 }),
                 ui::Click(IDOK)},
                out),
            IDOK);
  EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
}

// The rules decide what N-up's own controls show: switching N-up on and off changes their state
// both ways, and a script's action on a control the rules disabled is refused.
TEST_F(SheetChanges, RulesHideAndDisableDependentControls) {
  Buffer out;
  std::vector<std::vector<ControlState>> states;
  auto snapshot = [&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    states.push_back({StateOf(page, kNupKind), StateOf(page, kNupLines)});
  };
  const UINT off = BST_UNCHECKED, on = BST_CHECKED;
  ASSERT_EQ(Run(printer_, kSamplePrinter,
                {ui::Call([&](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kNupCheck)); }), ui::Check(kNupCheck, off),
                 ui::Call(snapshot), ui::Check(kNupCheck, on), ui::Call(snapshot), ui::Check(kNupCheck, off),
                 ui::Call(snapshot), ui::Click(IDOK)},
                out),
            IDOK);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_NE(states[0], states[1]) << "N-up on shows or enables its controls";
  EXPECT_EQ(states[0], states[2]) << "N-up off puts them back";
  for (const ControlState& s : states[1]) EXPECT_TRUE(s.visible && s.enabled);
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
}

// The Scale box governs its group: with it on and Zoom chosen the percentage and its spin take a
// value, and with it off again every control of the group is greyed, the Zoom kept or not.
TEST_F(SheetChanges, ScaleOffGreysItsWholeGroup) {
  Buffer out;
  constexpr int kCentre = 3526;
  std::vector<std::vector<bool>> enabled;
  auto snapshot = [&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    std::vector<bool> row;
    for (int id : {kScaleEdit, kScaleSpin, kCentre, kScaleType}) row.push_back(IsWindowEnabled(GetDlgItem(page, id)) != 0);
    enabled.push_back(row);
  };
  ASSERT_EQ(Run(printer_, kSamplePrinter,
                {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kScaleCheck)); }), ui::Call(snapshot),
                 ui::Check(kScaleCheck, BST_CHECKED), ui::Select(kScaleType, kZoomType), ui::Call(snapshot),
                 ui::Check(kScaleCheck, BST_UNCHECKED), ui::Call(snapshot), ui::Click(IDOK)},
                out),
            IDOK);
  ASSERT_EQ(enabled.size(), 3u);
  EXPECT_EQ(enabled[0], (std::vector<bool>{false, false, false, false})) << "off as the sheet opens";
  EXPECT_EQ(enabled[1], (std::vector<bool>{true, true, true, true})) << "on, by zoom";
  EXPECT_EQ(enabled[2], (std::vector<bool>{false, false, false, false})) << "off again";
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
}

// One change followed by its layout pass reaches only the controls it concerns; a full pass
// (the page brought to the front again) reaches many more.
TEST_F(SheetChanges, IncrementalPassTouchesOnlyTheChangedControls) {
  Buffer out;
  std::set<HWND> incremental, full;
  HWND landscape = nullptr, portrait = nullptr;
  auto touched = [](HWND page, std::set<HWND>& into) {
    for (const auto& record : winsim::testing::MessageLogRecords())
      if (record.hwnd != page && GetParent(record.hwnd) == page) into.insert(record.hwnd);
  };
  ASSERT_EQ(Run(printer_, kSamplePrinter,
                {ui::Call([](HWND) { winsim::testing::StartMessageLog(); }), ui::Click(kLandscape),
                 ui::Call([&](HWND sheet) {
                   winsim::testing::StopMessageLog();
                   landscape = GetDlgItem(CurrentPage(sheet), kLandscape);
                   portrait = GetDlgItem(CurrentPage(sheet), kPortrait);
                   touched(CurrentPage(sheet), incremental);
                   winsim::testing::StartMessageLog();
                   SendMessageW(CurrentPage(sheet), 32774, 0, 0);
                   winsim::testing::StopMessageLog();
                   touched(CurrentPage(sheet), full);
                 }),
                 ui::Click(IDOK)},
                out),
            IDOK);
  EXPECT_LT(incremental.size(), full.size());
  EXPECT_EQ(incremental.count(landscape), 1u);
  EXPECT_EQ(incremental.count(portrait), 1u);
}

// The entries of a combo box of the page in front, in order.
std::vector<std::u16string> Entries(HWND sheet, int id) {
  std::vector<std::u16string> out;
  HWND combo = GetDlgItem(CurrentPage(sheet), id);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t entry[128] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    out.emplace_back(entry);
  }
  return out;
}

// Two-sided printing ticked on postcard paper, which the duplex unit cannot turn: the rule's
// alert shows its text with the printer's name as caption, and its OK refuses the change, so the
// box is unticked again.
TEST_F(SheetChanges, RuleAlertRefusesTheChange) {
  constexpr int kPaper = 2017, kDuplex = 3550;
  Buffer out;
  bool ticked = true;
  std::vector<UiAction> actions{ui::Call([&](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kPaper)); }),
                                ui::Call([&](HWND sheet) {
    const auto entries = Entries(sheet, kPaper);
    int postcard = -1;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == u"Postcard") postcard = static_cast<int>(i);
    ASSERT_GE(postcard, 0);
    winsim::testing::QueueMessageBoxAnswers({IDOK});
    winsim::testing::QueueUiActions({ui::Select(kPaper, postcard), ui::Call([&](HWND s) {
                                       ASSERT_TRUE(ShowPageWith(s, kDuplex));
                                     }),
                                     ui::Click(kDuplex), ui::Call([&](HWND s) {
                                       ticked = IsDlgButtonChecked(CurrentPage(s), kDuplex) == BST_CHECKED;
                                     }),
                                     ui::Click(IDOK)});
  })};
  ASSERT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  const auto boxes = winsim::testing::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, std::u16string(kSamplePrinter));
  EXPECT_EQ(boxes[0].flags & 0xF0, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_FALSE(ticked) << "the refused change is put back";
}

// What a control shows: its check state, its selected entry, or its text or position.
std::u16string Showing(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  char16_t name[32] = {};
  GetClassNameW(control, name, 32);
  const std::u16string kind(name);
  auto number = [](LRESULT n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  if (kind == u"Button") return u"check " + number(SendMessageW(control, BM_GETCHECK, 0, 0));
  if (kind == u"ComboBox") return u"entry " + number(SendMessageW(control, CB_GETCURSEL, 0, 0));
  if (kind == u"msctls_updown32") return u"position " + number(SendMessageW(control, UDM_GETPOS32, 0, 0));
  char16_t text[64] = {};
  GetWindowTextW(control, text, 64);
  return u"text " + std::u16string(text);
}

// One change through each kind of control of the Basic, Layout, Finishing and Print Quality
// pages; the sheet opened again with the devmode OK handed back shows every change, which the
// first sheet showed too.
TEST_F(SheetChanges, EveryControlKindChangesItsSettingForGood) {
  const std::vector<UiAction> changes{
      ui::Type(3524, u"7"),                 // Basic: numeric edit (copies)
      ui::Click(2027),                      // radio button (orientation)
      ui::Check(3521, BST_CHECKED),         // check box (zoom by hand)
      ui::Select(2070, 1),                  // combo box (zoom kind)
      ui::Scroll(3520, SB_LINEUP),          // spin bar of the zoom's edit
      ui::Check(3547, BST_CHECKED),         // Layout: N-up on
      ui::Select(2083, 1),                  // N-up kind
      ui::Click(3562),                      // Finishing: sort (a click turns it over)
      ui::Click(2126),                      // Print Quality: resolution radio button
  };
  const int shown_ids[] = {3524, 2027, 3521, 3519, 2070, 3547, 2083, 3562, 2126};
  std::vector<std::u16string> before, changed, again;
  auto read = [&](std::vector<std::u16string>& into) {
    std::vector<UiAction> reads;
    for (int id : shown_ids) {
      reads.push_back(ui::Call([id](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, id)) << id; }));
      reads.push_back(ui::Call([id, &into](HWND sheet) { into.push_back(Showing(CurrentPage(sheet), id)); }));
    }
    return reads;
  };
  std::vector<UiAction> first = read(before);
  for (const UiAction& change : changes) {
    first.push_back(ui::Call([id = change.id](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, id)) << id; }));
    first.push_back(change);
  }
  for (UiAction& r : read(changed)) first.push_back(std::move(r));
  first.push_back(ui::Click(IDOK));
  Buffer out;
  ASSERT_EQ(Run(printer_, kSamplePrinter, std::move(first), out), IDOK);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  EXPECT_EQ(Devmode(out)->dmCopies, 7);
  EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_LANDSCAPE);

  winsim::testing::ResetUserScript();
  std::vector<UiAction> second = read(again);
  second.push_back(ui::Click(IDCANCEL));
  winsim::testing::QueueUiActions(std::move(second));
  Buffer back(kSheetDevmodeSize, 0);
  LPWSTR name = const_cast<LPWSTR>(kSamplePrinter);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, Devmode(back), Devmode(out),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDCANCEL);
  ASSERT_EQ(before.size(), std::size(shown_ids));
  ASSERT_EQ(changed.size(), before.size());
  ASSERT_EQ(again.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(shown_ids[i]);
    EXPECT_NE(changed[i], before[i]) << std::string(changed[i].begin(), changed[i].end());
    EXPECT_EQ(again[i], changed[i]) << std::string(again[i].begin(), again[i].end());
  }
}

// A number typed into the zoom's edit is bounded by the setting's range once the focus leaves
// the edit: the edit shows the bounded value and the spin bar beside it follows.
TEST_F(SheetChanges, ATypedNumberIsBoundedByTheRange) {
  struct Case {
    const char16_t* typed;
    const char16_t* shown;
    LRESULT position;
  } cases[] = {{u"999", u"400", 400}, {u"5", u"20", 20}, {u"80", u"80", 80}};
  std::vector<UiAction> actions{ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kScaleEdit)); }),
                                ui::Check(kScaleCheck, BST_CHECKED), ui::Select(kScaleType, kZoomType)};
  std::vector<std::u16string> shown;
  std::vector<LRESULT> positions;
  for (const Case& c : cases) {
    actions.push_back(ui::Type(kScaleEdit, c.typed));
    actions.push_back(ui::Click(kLandscape));  // the focus leaves the edit
    actions.push_back(ui::Call([&](HWND sheet) {
      HWND page = CurrentPage(sheet);
      char16_t text[16] = {};
      GetDlgItemTextW(page, kScaleEdit, text, 16);
      shown.emplace_back(text);
      positions.push_back(SendDlgItemMessageW(page, kScaleSpin, UDM_GETPOS32, 0, 0));
    }));
  }
  actions.push_back(ui::Click(IDOK));
  Buffer out;
  ASSERT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i], cases[i].shown) << i;
    EXPECT_EQ(positions[i], cases[i].position) << i;
  }
}

}  // namespace sheet_changes_test
}  // namespace zema::testing
