// A dialog with every control kind, run modally and driven by a script: the notifications
// reach the dialog procedure as real controls send them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace dialog_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// Runs dialog template 100 of a fixture module and checks what its controls report.
// EveryControlProc fills the controls at WM_INITDIALOG and records what it is told in the Seen
// that the global pointer names. For a modal run a test queues user actions first, because the
// call returns only once the dialog has ended, and compares the record afterwards. Scroll and
// notify messages are not kept in Seen, so EventsOf takes them from the message log. IDOK ends a
// run with 77 and IDCANCEL with 0.
HMODULE Fixture() {
  // Loaded on the first call and kept for the life of the process. A failed load stays null for
  // later calls too, which the first test asserts against.
  static HMODULE module = reinterpret_cast<HMODULE>(dlopen(WINSIM_USER_FIXTURE, RTLD_NOW | RTLD_LOCAL));
  return module;
}

// What the dialog procedure saw: WM_COMMAND as (id, code), and the order of the first messages.
struct Seen {
  std::vector<std::pair<int, int>> commands;
  // Holds only WM_MEASUREITEM and WM_INITDIALOG, enough to show which came first.
  std::vector<UINT> order;
  // Control ids in order of arrival with repeats kept, so a combo box measured twice appears
  // twice.
  std::vector<int> measured;
  std::vector<int> drawn;
  std::vector<int> helped;
  std::vector<int> context;
};
// Set by SetUp and cleared by TearDown. The dialog procedure uses it without a null check, so a
// dialog may live only between the two.
Seen* seen = nullptr;

// Returns TRUE for the messages it handles and FALSE for the rest, which leaves those to the
// default dialog handling.
INT_PTR CALLBACK EveryControlProc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      seen->order.push_back(msg);
      seen->measured.push_back(static_cast<int>(m->CtlID));
      m->itemHeight = 20;
      return TRUE;
    }
    case WM_DRAWITEM:
      seen->drawn.push_back(static_cast<int>(reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->CtlID));
      return TRUE;
    case WM_INITDIALOG:
      seen->order.push_back(msg);
      // The order fixes the indexes the tests use: selecting 2 means "gamma".
      for (const char16_t* item : {u"alpha", u"beta", u"gamma"}) {
        SendDlgItemMessageW(dlg, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dlg, 1021, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dlg, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      }
      // Starting on index 1 gives the tests both outcomes: picking 2 sends CBN_SELCHANGE, picking
      // 1 again does not.
      SendDlgItemMessageW(dlg, 1030, CB_SETCURSEL, 1, 0);  // silent
      // The upper limit is above the lower one, so one step up from 0 gives 1.
      SendDlgItemMessageW(dlg, 1043, UDM_SETRANGE32, 0, 10);
      // Two of each, so that index 1 exists to be picked in the tab and tree cases.
      for (int i = 0; i < 2; ++i) {
        WCHAR text[] = u"tab";
        TCITEMW tab{TCIF_TEXT, 0, 0, text, 0, 0, 0};
        SendDlgItemMessageW(dlg, 1044, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
        TVINSERTSTRUCTW node{};
        node.hParent = TVI_ROOT;
        node.hInsertAfter = TVI_LAST;
        node.item.mask = TVIF_TEXT;
        node.item.pszText = text;
        SendDlgItemMessageW(dlg, 1045, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&node));
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = text;
        SendDlgItemMessageW(dlg, 1046, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
      }
      // Selects the first tab, so a later click on tab 1 is a real change.
      SendDlgItemMessageW(dlg, 1044, TCM_SETCURSEL, 0, 0);  // silent
      SendDlgItemMessageW(dlg, 1041, TBM_SETPOS, TRUE, 5);  // silent
      SetDlgItemTextW(dlg, 1001, u"start");                  // EN_UPDATE, EN_CHANGE
      return TRUE;
    case WM_CONTEXTMENU:
      seen->context.push_back(GetDlgCtrlID(reinterpret_cast<HWND>(wparam)));
      return TRUE;
    case WM_HELP:
      seen->helped.push_back(reinterpret_cast<HELPINFO*>(lparam)->iCtrlId);
      return TRUE;
    case WM_COMMAND:
      seen->commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
      // 77 differs from the cancel result 0, from the failure result -1 and from IDOK itself, so a
      // test can tell how the dialog ended.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dlg, LOWORD(wparam) == IDOK ? 77 : 0);
      return TRUE;
    default: return FALSE;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    seen = &seen_;
  }
  void TearDown() override { seen = nullptr; }
  // The actions must be queued before the dialog opens, since DialogBoxParamW does not return
  // until EndDialog is called. The result is the value given to EndDialog.
  INT_PTR Run(std::vector<UiAction> actions) {
    winsim::testing::QueueUiActions(std::move(actions));
    return DialogBoxParamW(Fixture(), MAKEINTRESOURCEW(100), nullptr, EveryControlProc, 0);
  }
  // Filters the recorded commands down to those a test's actions caused: {1010, BN_CLICKED} stays,
  // {1003, EN_SETFOCUS} goes. The closing IDOK or IDCANCEL is still in the result, so callers have
  // to allow for it.
  std::vector<std::pair<int, int>> CommandsAfterStart() const {
    std::vector<std::pair<int, int>> after;
    for (auto [id, code] : seen_.commands) {
      bool edit = id >= 1001 && id <= 1004;
      bool combo = id >= 1030 && id <= 1032;
      // A code has meaning only together with the kind of control: 4 is CBN_KILLFOCUS from a combo
      // box but LBN_SETFOCUS from a list box. That is why each test pairs the code with an id.
      bool focus = (edit && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) ||
                   (combo && (code == CBN_SETFOCUS || code == CBN_KILLFOCUS)) ||
                   (id == 1020 && (code == LBN_SETFOCUS || code == LBN_KILLFOCUS));
      // 1001 is set while the dialog starts; 1042 shows the up-down control's position.
      if (id != 1001 && id != 1042 && !focus) after.emplace_back(id, code);
    }
    return after;
  }
  winsim::testing::TestMachine machine_;
  Seen seen_;
};

TEST_F(DialogTest, OwnerDrawnControlsAreMeasuredBeforeInitDialogAndSettingTextNotifies) {
  ASSERT_NE(Fixture(), nullptr);
  EXPECT_EQ(Run({ui::Click(IDOK)}), 77);
  ASSERT_GE(seen_.order.size(), 3u);
  // WM_INITDIALOG being last proves that no measuring came after it; the three measure requests
  // precede it.
  EXPECT_EQ(seen_.order.back(), static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(seen_.measured, (std::vector<int>{1021, 1031, 1031}));  // list; combo field and items
  std::vector<std::pair<int, int>> start;
  for (auto command : seen_.commands) {
    // Only the first two notifications from 1001 are compared, so whatever that edit sends later
    // does not matter.
    if (command.first == 1001 && start.size() < 2) start.push_back(command);
  }
  EXPECT_EQ(start, (std::vector<std::pair<int, int>>{{1001, EN_UPDATE}, {1001, EN_CHANGE}}));
  // Looks only for presence, as the number and order of paints are left open.
  EXPECT_NE(std::find(seen_.drawn.begin(), seen_.drawn.end(), 1016), seen_.drawn.end());  // owner-drawn button
}

// The label is more than a message: the loop expects 77 instead of 0 when it begins with "Enter".
struct NotifyCase {
  const char* what;
  std::vector<UiAction> actions;
  std::vector<std::pair<int, int>> commands;  // after the start, focus notifications left out
};

TEST_F(DialogTest, UserActionsNotifyAsRealControlsDo) {
  const NotifyCase cases[] = {
      {"auto check box toggles, then clicks", {ui::Click(1010)}, {{1010, BN_CLICKED}}},
      {"plain check box only clicks", {ui::Click(1015)}, {{1015, BN_CLICKED}}},
      {"radio group", {ui::Click(1013), ui::Click(1014)}, {{1013, BN_CLICKED}, {1014, BN_CLICKED}}},
      {"typing into an edit: one change per key", {ui::Type(1003, u"12")},
       {{1003, EN_UPDATE}, {1003, EN_CHANGE}, {1003, EN_UPDATE}, {1003, EN_CHANGE}}},
      {"digits only: a letter is refused", {ui::Type(1003, u"x")}, {}},
      {"list box click", {ui::Select(1020, 2)}, {{1020, LBN_SELCHANGE}}},
      {"owner-drawn list without LBS_NOTIFY", {ui::Select(1021, 0)}, {}},
      {"drop-down list pick", {ui::Select(1030, 2)},
       {{1030, CBN_DROPDOWN}, {1030, CBN_SELCHANGE}, {1030, CBN_SELENDOK}, {1030, CBN_CLOSEUP}}},
      {"picking the selected item changes nothing", {ui::Select(1030, 1)},
       {{1030, CBN_DROPDOWN}, {1030, CBN_SELENDOK}, {1030, CBN_CLOSEUP}}},
      {"Enter presses the default button", {ui::Key(VK_RETURN)}, {}},
  };
  for (const NotifyCase& c : cases) {
    // Assigns in place, so the global pointer stays valid while the previous case's record is
    // dropped.
    seen_ = Seen{};
    std::vector<UiAction> actions = c.actions;
    // Each case needs something that closes the dialog. In the Enter case the default button has
    // already ended it with 77 before this click is due.
    actions.push_back(ui::Click(IDCANCEL));
    INT_PTR result = Run(actions);
    auto commands = CommandsAfterStart();
    // Takes off the closing command so that the tables list only what the action caused. The empty
    // check must come first, because back() on an empty vector is undefined.
    if (!commands.empty() && (commands.back().first == IDCANCEL || commands.back().first == IDOK)) commands.pop_back();
    EXPECT_EQ(commands, c.commands) << c.what;
    // rfind with position 0 tests for a prefix, so rewording the Enter label would change the
    // expected result.
    EXPECT_EQ(result, std::string(c.what).rfind("Enter", 0) == 0 ? 77 : 0) << c.what;
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty()) << c.what;
    winsim::testing::ResetUserScript();
  }
}

// What the dialog was told by its common controls and scroll bars: (message, control id, code).
using Event = std::tuple<UINT, int, int>;

// Reduces the logged messages sent to the dialog to comparable tuples in their order of arrival.
// Messages to other windows are skipped, as are commands from controls other than 1042.
std::vector<Event> EventsOf(HWND dlg) {
  std::vector<Event> events;
  for (const auto& r : winsim::testing::MessageLogRecords()) {
    if (r.hwnd != dlg) continue;
    if (r.message == WM_NOTIFY) {
      // Common control codes are unsigned values near the top of the range and turn negative as
      // int. The tables use the same cast, so both sides compare equal.
      events.emplace_back(WM_NOTIFY, static_cast<int>(r.notify_id), static_cast<int>(r.notify_code));
    } else if (r.message == WM_HSCROLL || r.message == WM_VSCROLL) {
      // A scroll message carries the control's handle rather than its id. The request is in the
      // low word of wparam; the position in the high word is dropped and checked through the
      // control's state instead.
      events.emplace_back(r.message, GetDlgCtrlID(reinterpret_cast<HWND>(r.lparam)), LOWORD(r.wparam));
    } else if (r.message == WM_COMMAND && LOWORD(r.wparam) == 1042) {
      events.emplace_back(WM_COMMAND, 1042, HIWORD(r.wparam));  // the up-down control's buddy
    }
  }
  return events;
}

struct EventCase {
  const char* what;
  UiAction action;
  std::vector<Event> events;
  int control;
  UINT query;  // a message that reads the control's state afterwards
  LRESULT state;
};

TEST_F(DialogTest, CommonControlsNotifyAsRealOnesDo) {
  const int hscroll = WM_HSCROLL, vscroll = WM_VSCROLL, notify = WM_NOTIFY;
  // The expected states follow from WM_INITDIALOG: the trackbar starts at 5, so a page of 20 gives
  // 25, and the up-down control goes from 0 to 1. The scroll bar stays at 0 because the dialog
  // procedure does not act on WM_HSCROLL.
  const EventCase cases[] = {
      {"trackbar drag moves, then tells", ui::Select(1041, 30),
       {{hscroll, 1041, TB_THUMBTRACK}, {hscroll, 1041, TB_THUMBPOSITION}, {hscroll, 1041, TB_ENDTRACK}}, 1041,
       TBM_GETPOS, 30},
      {"trackbar page", ui::Scroll(1041, TB_PAGEDOWN), {{hscroll, 1041, TB_PAGEDOWN}, {hscroll, 1041, TB_ENDTRACK}},
       1041, TBM_GETPOS, 25},
      {"scroll bar tells and leaves moving to the parent", ui::Scroll(1040, SB_LINEDOWN),
       {{hscroll, 1040, SB_LINEDOWN}, {hscroll, 1040, SB_ENDSCROLL}}, 1040, SBM_GETPOS, 0},
      {"up-down asks, moves, shows in its buddy, tells", ui::Scroll(1043, SB_LINEUP),
       {{notify, 1043, static_cast<int>(UDN_DELTAPOS)}, {WM_COMMAND, 1042, EN_UPDATE}, {WM_COMMAND, 1042, EN_CHANGE},
        {vscroll, 1043, SB_THUMBPOSITION}, {vscroll, 1043, SB_ENDSCROLL}},
       1043, UDM_GETPOS32, 1},
      {"tab click", ui::Select(1044, 1),
       {{notify, 1044, static_cast<int>(TCN_SELCHANGING)}, {notify, 1044, static_cast<int>(TCN_SELCHANGE)}}, 1044,
       TCM_GETCURSEL, 1},
      {"tree click", ui::Select(1045, 1),
       {{notify, 1045, static_cast<int>(TVN_SELCHANGINGW)}, {notify, 1045, static_cast<int>(TVN_SELCHANGEDW)}}, 1045,
       TVM_GETCOUNT, 2},
      {"list view click", ui::Select(1046, 0),
       {{notify, 1046, static_cast<int>(LVN_ITEMCHANGING)}, {notify, 1046, static_cast<int>(LVN_ITEMCHANGED)},
        {notify, 1046, static_cast<int>(NM_CLICK)}},
       1046, LVM_GETSELECTEDCOUNT, 1},
  };
  for (const EventCase& c : cases) {
    seen_ = Seen{};
    std::vector<Event> events;
    // Starts at a value no case expects. The scroll bar case expects 0, so a zero here would hide
    // a callback that did not run.
    LRESULT state = -1;
    // The order matters. The log starts once the dialog is up, which keeps the messages of its
    // setup out; events and state are read before the closing click, while the controls still
    // exist.
    winsim::testing::QueueUiActions({ui::Call([](HWND) { winsim::testing::StartMessageLog(); }), c.action,
                                     ui::Call([&](HWND dlg) {
                                       events = EventsOf(dlg);
                                       state = SendDlgItemMessageW(dlg, c.control, c.query, 0, 0);
                                     }),
                                     ui::Click(IDCANCEL)});
    DialogBoxParamW(Fixture(), MAKEINTRESOURCEW(100), nullptr, EveryControlProc, 0);
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(state, c.state) << c.what;
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty()) << c.what;
    winsim::testing::ResetUserScript();
  }
}

TEST_F(DialogTest, ControlStatesReadBackThroughTheDialogCalls) {
  std::vector<UINT> checks;
  std::u16string password;
  int list = -1;
  INT_PTR result = Run({
      ui::Click(1010), ui::Click(1011), ui::Click(1011), ui::Click(1013), ui::Click(1014),
      ui::Type(1002, u"secret"), ui::Select(1020, 1),
      ui::Call([&](HWND dlg) {
        // 1010 was clicked once and is checked; 1011 was clicked twice and has gone through
        // checked to indeterminate; clicking 1014 cleared 1013, as they share a radio group.
        for (int id : {1010, 1011, 1013, 1014}) checks.push_back(IsDlgButtonChecked(dlg, id));
        WCHAR buffer[32];
        GetDlgItemTextW(dlg, 1002, buffer, 32);
        password = buffer;
        list = static_cast<int>(SendDlgItemMessageW(dlg, 1020, LB_GETCURSEL, 0, 0));
        // The mask affects display only: the text read just above is still "secret".
        EXPECT_EQ(SendDlgItemMessageW(dlg, 1002, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), nullptr);
      }),
      ui::Click(IDOK)});
  EXPECT_EQ(result, 77);
  EXPECT_EQ(checks, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
  EXPECT_EQ(password, u"secret");
  EXPECT_EQ(list, 1);
}

TEST_F(DialogTest, WithoutAScriptTheUserPressesEscapeAndTheOwnerComesBack) {
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  bool owner_disabled = false;
  // The script holds nothing that closes the dialog, so the result 0 and the IDCANCEL command must
  // come from what happens when the actions run out. The callback samples the owner while the
  // dialog is modal.
  winsim::testing::QueueUiActions({ui::Call([&](HWND) { owner_disabled = !IsWindowEnabled(owner); })});
  EXPECT_EQ(DialogBoxParamW(Fixture(), MAKEINTRESOURCEW(100), owner, EveryControlProc, 0), 0);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_NE(std::find(seen_.commands.begin(), seen_.commands.end(), std::pair<int, int>{IDCANCEL, BN_CLICKED}),
            seen_.commands.end());
  // A template that is not in the module gives -1, which keeps a failure to open apart from a
  // cancelled dialog.
  EXPECT_EQ(DialogBoxParamW(Fixture(), MAKEINTRESOURCEW(999), owner, EveryControlProc, 0), -1);
  DestroyWindow(owner);
}

TEST_F(DialogTest, TabMovesTheFocusAndF1AsksTheDialogForHelp) {
  int focus_after_tab = 0;
  DWORD selection_end = 0;
  // 1002 gets its two characters first, so that tabbing there from 1001 has text to select and the
  // selection ends at 2. The later click on 1010 moves the focus, which is why F1 reports that id.
  Run({ui::Type(1002, u"pw"), ui::Type(1001, u"abc"), ui::Key(VK_TAB), ui::Call([&](HWND dlg) {
         focus_after_tab = GetDlgCtrlID(GetFocus());
         SendDlgItemMessageW(dlg, focus_after_tab, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection_end));
       }),
       ui::Click(1010), ui::Key(VK_F1), ui::Click(IDCANCEL)});
  EXPECT_EQ(focus_after_tab, 1002);
  EXPECT_EQ(selection_end, 2u);  // the text it got by tabbing is selected
  EXPECT_EQ(seen_.helped, std::vector<int>{1010});
}

TEST_F(DialogTest, TheMouseClicksButtonsAndAsksForContextMenus) {
  Run({ui::Mouse(1016, WM_LBUTTONDOWN, POINT{5, 5}), ui::Mouse(1020, WM_RBUTTONDOWN, POINT{3, 4}),
       ui::Click(IDCANCEL)});
  // The closing IDCANCEL is also in the list, so only the first entry is compared.
  EXPECT_EQ(CommandsAfterStart().front(), (std::pair<int, int>{1016, BN_CLICKED}));  // the owner-drawn button
  EXPECT_EQ(seen_.context, std::vector<int>{1020});
}

// A press on a list's bar (outside its client area) scrolls it and picks no entry: the list
// is hit-tested and told of a non-client press, as on Windows.
TEST_F(DialogTest, TheMouseScrollsAListByItsBar) {
  // The press point has to be known when the actions are queued, before the modal dialog exists.
  // This modeless copy is opened only to measure the list.
  HWND probe = CreateDialogParamW(Fixture(), MAKEINTRESOURCEW(100), nullptr, EveryControlProc, 0);
  ASSERT_NE(probe, nullptr);
  RECT client{};
  GetClientRect(GetDlgItem(probe, 1020), &client);  // three entries fit: no bar yet
  DestroyWindow(probe);
  // The probe ran the same procedure and left its own commands in the record.
  seen_ = Seen{};
  int top = -1;
  // With 23 entries a bar appears and takes the right edge of the area measured without one. A
  // point 8 in from the right and 5 up from the bottom therefore hits the bar's lower arrow, which
  // scrolls by one line.
  Run({ui::Call([](HWND dlg) {
         for (int i = 0; i < 20; ++i) SendDlgItemMessageW(dlg, 1020, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"more"));
       }),
       ui::Mouse(1020, WM_LBUTTONDOWN, POINT{client.right - 8, client.bottom - 5}),
       ui::Call([&](HWND dlg) { top = static_cast<int>(SendDlgItemMessageW(dlg, 1020, LB_GETTOPINDEX, 0, 0)); }),
       ui::Click(IDCANCEL)});
  EXPECT_EQ(top, 1);
  for (auto [id, code] : seen_.commands) EXPECT_FALSE(id == 1020 && code == LBN_SELCHANGE);
}

TEST_F(DialogTest, DialogItemIntegersFollowTheTranslationRules) {
  struct Case {
    const char16_t* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  };
  // The two large numbers are each one past the limit: 4294967296 for unsigned and 2147483648 for
  // signed. Failures also give 0, so only the flag tells them from a real zero.
  const Case cases[] = {
      {u"42", FALSE, 42, TRUE},       {u" 7 ", FALSE, 7, TRUE},  {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
      {u"-5", FALSE, 0, FALSE},       {u"12a", FALSE, 0, FALSE}, {u"4294967296", FALSE, 0, FALSE},
      {u"2147483648", TRUE, 0, FALSE}, {u"", FALSE, 0, FALSE},
  };
  // A modeless dialog is enough here, as the calls need no user actions; it must be destroyed by
  // hand.
  HWND dlg = CreateDialogParamW(Fixture(), MAKEINTRESOURCEW(100), nullptr, EveryControlProc, 0);
  ASSERT_NE(dlg, nullptr);
  for (const Case& c : cases) {
    SetDlgItemTextW(dlg, 1001, c.text);
    // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, 1001, &translated, c.is_signed), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  // The value travels as unsigned, and the last argument makes it print as -12 rather than
  // 4294967284.
  EXPECT_TRUE(SetDlgItemInt(dlg, 1001, static_cast<UINT>(-12), TRUE));
  WCHAR buffer[16];
  GetDlgItemTextW(dlg, 1001, buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"-12");
  DestroyWindow(dlg);
}

}  // namespace dialog_test
