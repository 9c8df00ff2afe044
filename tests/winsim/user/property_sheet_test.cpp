// A sheet made by the common property-sheet call with two pages: it applies, refuses an apply
// and cancels as the callback protocol says.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace property_sheet_test {

namespace ui = winsim::testing::ui;

// The library is loaded on the first call and the handle is kept in a static, so later calls reuse
// it. A failed load is kept as well: null then comes back each time, which is why the first test
// asserts on it before it opens a sheet.
HMODULE Fixture() {
  static HMODULE module = reinterpret_cast<HMODULE>(dlopen(WINSIM_USER_FIXTURE, RTLD_NOW | RTLD_LOCAL));
  return module;
}

// What one run of the common sheet leaves behind. The callbacks push a line for each step they
// handle, and the test compares the whole list, so order and repeats count as much as presence.
struct Trace {
  std::vector<std::string> events;
  LRESULT apply_answer = PSNRET_NOERROR;  // what the first page answers to PSN_APPLY
  // DriverCallback saves this function and the group handle at its INIT, because PageProc needs
  // both to report a result and gets neither with its messages.
  PFNCOMPROPSHEET com = nullptr;
  HANDLE group = nullptr;
};
// Points at the Trace on the stack of the running case. The callbacks use it without a check, so
// it must be set before the sheet call and stay valid until that call returns.
Trace* trace = nullptr;

// Serves both pages. The page number arrives in lParam at creation and is kept in DWLP_USER, since
// the later WM_NOTIFY carries a PSHNOTIFY in lparam instead of the page structure.
INT_PTR CALLBACK PageProc(HWND page, UINT msg, WPARAM, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lparam);
    SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
    trace->events.push_back("init " + std::to_string(psp->lParam));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  auto* notify = reinterpret_cast<PSHNOTIFY*>(lparam);
  auto id = std::to_string(GetWindowLongPtrW(page, DWLP_USER));
  switch (notify->hdr.code) {
    case PSN_SETACTIVE: trace->events.push_back("setactive " + id); return TRUE;
    case PSN_KILLACTIVE: trace->events.push_back("killactive " + id); return TRUE;
    case PSN_APPLY: {
      trace->events.push_back("apply " + id);
      // Only page 1 can be told to refuse; page 2 accepts in each case.
      LRESULT answer = id == "1" ? trace->apply_answer : PSNRET_NOERROR;
      // The result goes up before the page has answered: the call runs DriverCallback and then
      // SpoolerCallback, so "driver result 1" and "spooler result" follow each accepted "apply".
      // CPSUI_OK is the 1 in that text. A refused apply reports nothing.
      if (answer == PSNRET_NOERROR) trace->com(trace->group, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
      // Returning TRUE only says that the notification was handled. The sheet reads the actual
      // answer from DWLP_MSGRESULT.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case PSN_RESET: trace->events.push_back("reset " + id); return TRUE;
    default: return FALSE;
  }
}

LONG DriverCallback(PPROPSHEETUI_INFO info, LPARAM lparam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      trace->events.push_back("driver init " + std::to_string(lparam));
      trace->com = info->pfnComPropSheet;
      trace->group = info->hComPropSheet;
      // The loop number becomes the page's lParam and so the number in its events: page 1 uses
      // template 200, page 2 template 210.
      for (int i = 1; i <= 2; ++i) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.hInstance = Fixture();
        psp.pszTemplate = MAKEINTRESOURCEW(i == 1 ? 200 : 210);
        psp.pfnDlgProc = PageProc;
        psp.lParam = i;
        // A result of zero or less means that the page was not added; the callback then returns -1
        // to fail the whole start.
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&psp), 0) <= 0)
          return -1;
      }
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<SETRESULT_INFO*>(lparam);
      trace->events.push_back("driver result " + std::to_string(result->Result));
      // Storing the value in info->Result hands it on to the parent callback, here
      // SpoolerCallback.
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: trace->events.push_back("driver destroy " + std::to_string(lparam)); return 1;
    default: return 1;
  }
}

// The caller's callback, as the spooler's: adds the driver's callback and passes results on.
LONG SpoolerCallback(PPROPSHEETUI_INFO info, LPARAM lparam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      // The driver gets its parameter from this call and not from the caller of the sheet: the
      // test passes 10, one is added, and the trace shows "driver init 11".
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(DriverCallback), lparam + 1) > 0 ? 1 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      // Static because the header keeps only the pointer, which must outlive this callback.
      static WCHAR title[] = u"Printer";
      header->pTitle = title;
      header->Flags = PSUIHDRF_PROPTITLE;
      trace->events.push_back("header");
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      // The last step of the result's way up: what is stored here is what CommonPropertySheetUIW
      // writes to the caller's result.
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lparam)->Result);
      trace->events.push_back("spooler result");
      return 1;
    case PROPSHEETUI_REASON_DESTROY: trace->events.push_back("spooler destroy"); return 1;
    default: return 1;
  }
}

// One scripted run. The events hold only the middle part, as the test puts the common start and
// end around them.
struct SheetCase {
  const char* what;
  LRESULT apply_answer;
  std::vector<winsim::testing::UiAction> actions;
  DWORD result;
  std::vector<std::string> events;
};

TEST(CommonPropertySheet, AppliesRefusesAndCancelsAsTheProtocolSays) {
  winsim::testing::TestMachine machine;
  ASSERT_NE(Fixture(), nullptr);
  // Page 2 is missing here because a page is created when it is first shown, so "init 2" appears
  // only in the case that selects its tab.
  std::vector<std::string> start = {"driver init 11", "header", "init 1", "setactive 1"};
  std::vector<std::string> end = {"driver destroy 1", "spooler destroy"};
  // In the first case leaving page 1 creates page 2, and OK then applies both. In the other two
  // page 2 is never shown, so it gets neither an apply nor a reset.
  const SheetCase cases[] = {
      {"OK applies every created page", PSNRET_NOERROR,
       {ui::Select(0x3020, 1), ui::Click(IDOK)},
       CPSUI_OK,
       {"killactive 1", "init 2", "setactive 2", "killactive 2", "apply 1", "driver result 1", "spooler result",
        "apply 2", "driver result 1", "spooler result"}},
      {"a refused apply keeps the sheet open, Cancel then resets", PSNRET_INVALID_NOCHANGEPAGE,
       {ui::Click(IDOK), ui::Click(IDCANCEL)},
       CPSUI_CANCEL,
       {"killactive 1", "apply 1", "reset 1"}},
      {"cancel resets the created pages only", PSNRET_NOERROR, {ui::Click(IDCANCEL)}, CPSUI_CANCEL, {"reset 1"}},
  };
  for (const SheetCase& c : cases) {
    winsim::testing::ResetUserScript();
    Trace t;
    t.apply_answer = c.apply_answer;
    trace = &t;
    // The actions must be queued first, since the sheet call is modal and returns only after they
    // have closed the sheet.
    winsim::testing::QueueUiActions(c.actions);
    // A value no case expects, so a call that leaves the result unwritten fails the comparison.
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, SpoolerCallback, 10, &result), CPSUI_OK) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    std::vector<std::string> expected = start;
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(t.events, expected) << c.what;
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty()) << c.what;
    trace = nullptr;
  }
}

TEST(CommonPropertySheet, ACallbackThatFailsToStartShowsNothing) {
  winsim::testing::TestMachine machine;
  winsim::testing::ResetUserScript();
  // Neither lambda touches the trace, so this test can leave the global pointer null. The first
  // refuses at INIT, which counts as a cancel; the second starts well but adds no page, which is
  // an error of its own.
  auto refuse = [](PPROPSHEETUI_INFO info, LPARAM) -> LONG { return info->Reason == PROPSHEETUI_REASON_INIT ? -1 : 1; };
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, refuse, 0, &result), CPSUI_CANCEL);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  auto empty = [](PPROPSHEETUI_INFO, LPARAM) -> LONG { return 1; };
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, empty, 0, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
}

// The sheet itself: Apply waits for a change, a page that is invalid comes to the front, and a
// page can press the sheet's buttons.
struct SheetTrace {
  std::vector<std::string> events;
  // What page 2 answers to PSN_APPLY. The test changes it while the sheet is open.
  LRESULT second_apply = PSNRET_NOERROR;
};
SheetTrace* sheet_trace = nullptr;

INT_PTR CALLBACK SheetPageProc(HWND page, UINT msg, WPARAM, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEW*>(lparam)->lParam);
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  auto id = GetWindowLongPtrW(page, DWLP_USER);
  auto* notify = reinterpret_cast<PSHNOTIFY*>(lparam);
  if (notify->hdr.code == PSN_APPLY) {
    // The notification's lParam is nonzero when OK closes the sheet and zero for the Apply button,
    // so " closing" tells the two apart.
    sheet_trace->events.push_back("apply " + std::to_string(id) + (notify->lParam ? " closing" : ""));
    SetWindowLongPtrW(page, DWLP_MSGRESULT, id == 2 ? sheet_trace->second_apply : PSNRET_NOERROR);
    return TRUE;
  }
  if (notify->hdr.code == PSN_SETACTIVE) sheet_trace->events.push_back("setactive " + std::to_string(id));
  return FALSE;
}

TEST(PropertySheet, ApplyWaitsForAChangeAndAnInvalidPageComesToTheFront) {
  winsim::testing::TestMachine machine;
  winsim::testing::ResetUserScript();
  SheetTrace t;
  sheet_trace = &t;
  PROPSHEETPAGEW pages[2] = {};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].hInstance = Fixture();
    pages[i].pszTemplate = MAKEINTRESOURCEW(i == 0 ? 200 : 210);
    pages[i].pfnDlgProc = SheetPageProc;
    pages[i].lParam = i + 1;
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures instead of handles.
  // PSH_PROPTITLE is why the title is expected as "Printer Properties" although the caption is
  // only "Printer".
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE;
  header.pszCaption = u"Printer";
  header.nPages = 2;
  header.ppsp = pages;
  // Both start as the opposite of what is expected, so the checks fail if the scripted call never
  // runs.
  bool apply_enabled_before = true, apply_enabled_after = false;
  std::u16string title;
  HWND front = nullptr;
  t.second_apply = PSNRET_INVALID;
  // Page 2 is selected once so that it exists and takes part in the apply, then page 1 is brought
  // back so that the jump to page 2 can be seen. PropSheet_Changed has to come before the click,
  // as Apply is disabled until then.
  winsim::testing::QueueUiActions({
      ui::Call([&](HWND sheet) {
        apply_enabled_before = IsWindowEnabled(GetDlgItem(sheet, IDAPPLY));
        PropSheet_Changed(sheet, PropSheet_GetCurrentPageHwnd(sheet));
        apply_enabled_after = IsWindowEnabled(GetDlgItem(sheet, IDAPPLY));
        WCHAR text[64];
        GetWindowTextW(sheet, text, 64);
        title = text;
      }),
      ui::Select(0x3020, 1), ui::Select(0x3020, 0),
      ui::Click(IDAPPLY),  // page 2 is invalid: it comes to the front
      ui::Call([&](HWND sheet) { front = PropSheet_GetCurrentPageHwnd(sheet); }),
      ui::Call([&](HWND) { sheet_trace->second_apply = PSNRET_NOERROR; }),
      ui::Call([](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_OK); }),
  });
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_FALSE(apply_enabled_before);
  EXPECT_TRUE(apply_enabled_after);
  EXPECT_EQ(title, u"Printer Properties");
  EXPECT_NE(front, nullptr);
  // The refused Apply reaches both pages and activates page 2. The second round comes from the
  // pressed OK button, after page 2 has been set to accept.
  EXPECT_EQ(t.events, (std::vector<std::string>{"setactive 1", "setactive 2", "setactive 1", "apply 1", "apply 2",
                                                "setactive 2", "apply 1 closing", "apply 2 closing"}));
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  sheet_trace = nullptr;
}

TEST(PropertySheet, ErrorsOfTheCall) {
  winsim::testing::TestMachine machine;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header - 4;
  EXPECT_EQ(PropertySheetW(&header), -1);
  // With the size now right, the call gets past the first error and fails on the page count of
  // zero.
  header.dwSize = sizeof header;
  EXPECT_EQ(PropertySheetW(&header), -1);  // no pages
  PROPSHEETPAGEW small{};
  small.dwSize = 40;
  EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
}

}  // namespace property_sheet_test
