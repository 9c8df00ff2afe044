// Option-item pages of the common property-sheet component: the items of a COMPROPSHEETUI are
// shown in a tree, a person changes them through the page's controls, and the caller's callback
// hears of each change and of the apply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace option_page_test {

namespace ui = winsim::testing::ui;
using winsim::testing::kOptionCheckId;
using winsim::testing::kOptionEditId;
using winsim::testing::kOptionListId;
using winsim::testing::kOptionTreeId;

// The driver's side: its option items, what its callbacks heard, and whether it refuses applies.
struct Driver {
  // An item's Sel is an index into this array: 0 is A4, 1 Letter, 2 Legal.
  OPTPARAM papers[3] = {{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"A4"), 0, 0, {}},
                        {sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Letter"), 0, 0, {}},
                        {sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Legal"), 0, 0, {}}};
  // The second entry carries the allowed range, 1 to 99; typing 250 therefore ends as 99.
  OPTPARAM copies[2] = {{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"copies"), 0, 0, {}},
                        {sizeof(OPTPARAM), 0, 0, nullptr, 1, 99, {}}};
  OPTPARAM collate[1] = {{sizeof(OPTPARAM), 0, 0, const_cast<LPWSTR>(u"Collate copies"), 0, 0, {}}};
  // The 8 in the second entry is the size of job_name in characters with its null, so the two must
  // change together.
  OPTPARAM job[2] = {{sizeof(OPTPARAM), 0, 0, nullptr, 0, 0, {}}, {sizeof(OPTPARAM), 0, 0, nullptr, 8, 0, {}}};
  // Shared by "Paper size" and "Locked", as check is by "Collate" and "Hidden"; a change to a type
  // reaches both of its items.
  OPTTYPE list{sizeof(OPTTYPE), TVOT_LISTBOX, 0, 3, 0, papers, 0, {}, {}};
  OPTTYPE number{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, copies, 0, {}, {}};
  OPTTYPE check{sizeof(OPTTYPE), TVOT_CHKBOX, 0, 1, 0, collate, 0, {}, {}};
  OPTTYPE text{sizeof(OPTTYPE), TVOT_EDITBOX, 0, 2, 0, job, 0, {}, {}};
  WCHAR job_name[8] = u"job";
  OPTITEM items[7] = {};
  COMPROPSHEETUI sheet{};
  // What the callbacks heard, in order; both ItemCallback and SheetCallback append here, so one
  // comparison covers the order between them.
  std::vector<std::string> heard;
  bool refuse_apply = false;
  DWORD result = 99;

  // Links the items, their types and the sheet by pointers into this same object, so a Driver must
  // stay where it was built; a copy would still point at the first one's members.
  Driver() {
    auto item = [&](int i, BYTE level, LPCWSTR name, OPTTYPE* type, LONG sel, DWORD flags) {
      items[i].cbSize = sizeof(OPTITEM);
      items[i].Level = level;
      items[i].pName = const_cast<LPWSTR>(name);
      items[i].pOptType = type;
      items[i].Sel = sel;
      items[i].Flags = flags;
    };
    item(0, 0, u"Document", nullptr, 0, 0);
    // The only item with OPTIF_CALLBACK, so changes to the others leave no "changed" entry in
    // heard.
    item(1, 1, u"Paper size", &list, 0, OPTIF_CALLBACK);
    item(2, 1, u"Copies", &number, 1, 0);
    item(3, 1, u"Collate", &check, 0, 0);
    item(4, 1, u"Job name", &text, 0, 0);
    // An edit box keeps its value in a caller's buffer. pSel shares its storage with Sel, so it
    // has to be set after item() has written Sel.
    items[4].pSel = job_name;
    // Left out of the tree, so "Locked", item 6, is shown entry 5 in the scripts.
    item(5, 1, u"Hidden", &check, 0, OPTIF_HIDE);
    item(6, 1, u"Locked", &list, 1, OPTIF_DISABLED);
    sheet.cbSize = sizeof sheet;
    // Without this flag the page only shows the items and does not let them be changed.
    sheet.Flags = CPSUIF_UPDATE_PERMISSION;
    // Only has to be non-null here, as a null instance is refused; the object's own address
    // serves.
    sheet.hInstCaller = reinterpret_cast<HINSTANCE>(this);
    sheet.pCallerName = const_cast<LPWSTR>(u"Test driver");
    sheet.pfnCallBack = ItemCallback;
    sheet.pOptItem = items;
    sheet.cOptItem = 7;
    // Lets the static ItemCallback find its way back to this object.
    sheet.UserData = reinterpret_cast<ULONG_PTR>(this);
  }

  // Answers the page for the driver: an apply is accepted or refused by refuse_apply, and any
  // other reason is logged as a change, with a reaction only to Legal paper.
  static LONG ItemCallback(PCPSUICBPARAM cb) {
    auto* self = reinterpret_cast<Driver*>(cb->UserData);
    if (cb->Reason == CPSUICB_REASON_APPLYNOW) {
      self->heard.push_back("apply");
      // Returned before a result is set; the sheet stays open, and the person can still cancel.
      if (self->refuse_apply) return CPSUICB_ACTION_NO_APPLY_EXIT;
      cb->Result = CPSUI_OK;
      return CPSUICB_ACTION_ITEMS_APPLIED;
    }
    // The distance from the first item is the item's index: picking Legal over A4 logs "changed 1
    // from 0".
    self->heard.push_back("changed " + std::to_string(cb->pCurItem - cb->pOptItem) + " from " + std::to_string(cb->OldSel));
    // Legal paper cannot be collated here: the callback disables that item and asks to show it again.
    if (cb->pCurItem == &cb->pOptItem[1] && cb->pCurItem->Sel == 2) {
      // OPTIF_CHANGED marks which item to refresh, and the returned action tells the page to look
      // for such marks; both are needed. The page clears the mark once it has shown the item.
      cb->pOptItem[3].Flags |= OPTIF_DISABLED | OPTIF_CHANGED;
      return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    return CPSUICB_ACTION_NONE;
  }
};
// The object SheetCallback works on. It must be set before CommonPropertySheetUIW is called and
// stay alive until that returns.
Driver* driver = nullptr;

// Adds the driver's one page at init and hands on the result at the end. A negative answer to the
// init call makes the whole sheet fail.
LONG SheetCallback(PPROPSHEETUI_INFO info, LPARAM lparam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_BEFORE_INIT: driver->heard.push_back("before init"); return 1;
    case PROPSHEETUI_REASON_INIT: {
      driver->heard.push_back("init");
      DWORD pages = 0;
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(&driver->sheet), reinterpret_cast<LPARAM>(&pages)) > 0 &&
                     pages == 1
                 ? 1
                 : -1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      // Passes the page's result up, so it reaches the DWORD given to CommonPropertySheetUIW. An
      // accepted apply gives CPSUI_OK, logged as "result 1".
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lparam)->Result);
      driver->heard.push_back("result " + std::to_string(info->Result));
      return 1;
    default: return 1;
  }
}

struct Case {
  const char* what;
  bool refuse_apply;
  std::vector<winsim::testing::UiAction> actions;
  DWORD result;
  std::vector<std::string> heard;  // after "before init", "init"
};

TEST(OptionPage, APersonChangesItemsAndTheCallbackHearsOfIt) {
  winsim::testing::TestMachine machine;
  // Gives the text of the entry `shown` steps below the root, going to the first child if there is
  // one and else to the next sibling: 0 is "Document", 1 "Paper size". It does not climb back to a
  // parent, which is enough for a single root with one level under it.
  auto tree_text = [](HWND sheet, int shown) {
    HWND tree = GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kOptionTreeId);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int i = 0; i < shown && item; ++i) {
      HTREEITEM child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
      item = child ? child : reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    WCHAR text[64] = {};
    TVITEMW tv{TVIF_TEXT, item, 0, 0, text, 64, 0, 0, 0, 0};
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return std::u16string(text);
  };
  // Tree selections count the shown entries from 0, with "Document" as 0. The checks on controls
  // sit inside ui::Call because the sheet's windows exist only while the call runs.
  const Case cases[] = {
      {"a list change calls back, the callback's changes show, OK applies",
       false,
       {ui::Select(kOptionTreeId, 1), ui::Select(kOptionListId, 2),
        ui::Call([&](HWND sheet) {
          EXPECT_EQ(tree_text(sheet, 1), u"Paper size: Legal");
        }),
        ui::Select(kOptionTreeId, 3),
        ui::Call([](HWND sheet) {
          // The page shows the controls of the selected item, so "Collate" has to be selected
          // before its check box is looked at.
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kOptionCheckId))) << "disabled by the callback";
          // A picture is written only when this environment variable names a folder; an ordinary
          // run leaves no file.
          if (const char* keep = std::getenv("WINSIM_KEEP_PICTURES"))
            winsim::testing::SaveWindowPng(sheet, std::string(keep) + "/option-page.png");
        }),
        ui::Click(IDOK)},
       CPSUI_OK,
       {"changed 1 from 0", "apply", "result 1"}},
      {"numbers stay in their range, texts fill the buffer, a check box toggles",
       false,
       {ui::Select(kOptionTreeId, 2), ui::Type(kOptionEditId, u"250"), ui::Select(kOptionTreeId, 3),
        ui::Click(kOptionCheckId), ui::Select(kOptionTreeId, 4), ui::Type(kOptionEditId, u"Quarterly report"),
        ui::Click(IDOK)},
       CPSUI_OK,
       {"apply", "result 1"}},
      {"a refused apply keeps the sheet open; Cancel ends it",
       true,
       {ui::Select(kOptionTreeId, 1), ui::Select(kOptionListId, 1), ui::Click(IDOK), ui::Click(IDCANCEL)},
       CPSUI_CANCEL,
       {"changed 1 from 0", "apply"}},
      {"a disabled item keeps its value", false,
       {ui::Select(kOptionTreeId, 5),
        ui::Call([](HWND sheet) {
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), kOptionListId)));
        }),
        ui::Click(IDCANCEL)},
       CPSUI_CANCEL,
       {}},
  };
  for (const Case& c : cases) {
    winsim::testing::ResetUserScript();
    // Built anew for each case, as the page writes the person's changes straight into these items.
    Driver d;
    d.refuse_apply = c.refuse_apply;
    driver = &d;
    winsim::testing::QueueUiActions(c.actions);
    // A value that no case expects, so a call that leaves the result unset is noticed.
    DWORD result = 99;
    EXPECT_GE(CommonPropertySheetUIW(nullptr, SheetCallback, 0, &result), 0) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    std::vector<std::string> heard = {"before init", "init"};
    heard.insert(heard.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(d.heard, heard) << c.what;
    // The extra checks are chosen by how a case's description starts, so a change of wording there
    // has to be made here too.
    if (std::string(c.what).starts_with("a list")) {
      EXPECT_EQ(d.items[1].Sel, 2);
      // Unlike OPTIF_CHANGED, this flag remains after the change has been shown.
      EXPECT_TRUE(d.items[1].Flags & OPTIF_CHANGEONCE);
      EXPECT_FALSE(d.items[3].Flags & OPTIF_CHANGED) << "taken back once shown";
    }
    if (std::string(c.what).starts_with("numbers")) {
      // 250 was typed and held to the upper limit; the check box below went from 0 to 1 with a
      // single click.
      EXPECT_EQ(d.items[2].Sel, 99);
      EXPECT_EQ(d.items[3].Sel, 1);
      EXPECT_EQ(std::u16string(d.job_name), u"Quarter") << "the buffer holds 8 characters with its end";
    }
    if (std::string(c.what).starts_with("a disabled")) {
      // "Locked" started at 1, its value in the constructor.
      EXPECT_EQ(d.items[6].Sel, 1);
    }
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty()) << c.what;
    // d ends with this round, and the pointer must not outlive it.
    driver = nullptr;
  }
}

// Each case takes a complete Driver and spoils one field, so the error returned can be traced to
// that field alone.
TEST(OptionPage, AnIncompleteDescriptionIsRefused) {
  winsim::testing::TestMachine machine;
  winsim::testing::ResetUserScript();
  struct Bad {
    const char* what;
    void (*spoil)(Driver&);
    LONG error;
  } cases[] = {
      {"no instance", [](Driver& d) { d.sheet.hInstCaller = nullptr; }, ERR_CPSUI_NULL_HINST},
      {"no caller name", [](Driver& d) { d.sheet.pCallerName = nullptr; }, ERR_CPSUI_NULL_CALLERNAME},
      {"an item without a name", [](Driver& d) { d.items[2].pName = nullptr; }, ERR_CPSUI_NULL_OPTITEMNAME},
      {"a list without values", [](Driver& d) { d.list.Count = 0; }, ERR_CPSUI_INVALID_PDATA},
      {"a short structure", [](Driver& d) { d.sheet.cbSize = 8; }, ERR_CPSUI_INVALID_PDATA},
  };
  for (const Bad& c : cases) {
    Driver d;
    c.spoil(d);
    driver = &d;
    // Static so that the lambda below can use it without a capture; only a lambda without captures
    // converts to the plain function pointer the call takes.
    static LONG_PTR answer;
    auto callback = [](PPROPSHEETUI_INFO info, LPARAM) -> LONG {
      if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
      answer = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&driver->sheet), 0);
      // The errors are negative, so a refused page turns into -1, init fails and the call answers
      // CPSUI_CANCEL. The precise reason is seen only in answer.
      return answer > 0 ? 1 : -1;
    };
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, callback, 0, &result), CPSUI_CANCEL) << c.what;
    EXPECT_EQ(answer, c.error) << c.what;
    driver = nullptr;
  }
}

}  // namespace option_page_test
