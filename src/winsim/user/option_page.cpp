// The option-item page. Each visible OPTITEM is a tree item, under the nearest item before it of
// a lower level, its text the item's name and current value. Picking an item shows the control
// for its type; a change sets Sel (or the text of pSel), marks the item OPTIF_CHANGEONCE, tells
// the sheet the page changed, and calls the caller's callback (CPSUICB_REASON_SEL_CHANGED) for
// an OPTIF_CALLBACK item; the callback answers which items to show again. The apply calls it with
// CPSUICB_REASON_APPLYNOW, which may keep the sheet open (CPSUICB_ACTION_NO_APPLY_EXIT).
#include "user/option_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "internal/unicode.h"
#include "winsim/resources.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace winsim::user {

// State of one page. The dialog window keeps a bare pointer to this object, and the object keeps a
// reference to the caller's COMPROPSHEETUI, so it must outlive the window and the caller's data
// must outlive both. Control runs from Proc: a tree selection sets current_ and calls ShowValue,
// an edit by the user goes to Change or ChangeText, and PSN_APPLY goes to Apply.
class OptionPage {
 public:
  // The const is cast away because the page writes the user's choices straight into the caller's
  // items.
  OptionPage(const COMPROPSHEETUI& ui, std::function<void(LRESULT)> set_result)
      : ui_(const_cast<COMPROPSHEETUI&>(ui)), set_result_(std::move(set_result)) {}

  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  HPROPSHEETPAGE handle = nullptr;
  std::u16string tab_title;
  // The tab's text: the items' name, else the caller's.
  std::u16string title() const { return Text(ui_.pOptItemName ? ui_.pOptItemName : ui_.pCallerName); }

 private:
  // Does not check the index: it must lie between 0 and cOptItem - 1, so test current_ for -1
  // first.
  OPTITEM& Item(int index) { return ui_.pOptItem[index]; }
  // Needs the update permission of the whole sheet as well as an item and a type that are not
  // disabled. An item without a type is a heading and cannot be edited.
  bool Editable(const OPTITEM& item) const {
    return (ui_.Flags & CPSUIF_UPDATE_PERMISSION) && !(item.Flags & OPTIF_DISABLED) && item.pOptType &&
           !(item.pOptType->Flags & 0x02 /* OPTTF_TYPE_DISABLED */);
  }
  std::u16string Text(LPCWSTR text) const;
  std::u16string ValueText(const OPTITEM& item) const;
  void Create(HWND page);
  void ShowItemText(int index);
  void ShowValue();
  void Change(LONG value);
  void ChangeText();
  void AfterCallback(LONG action);
  CPSUICBPARAM Param(WORD reason, OPTITEM* current, LONG old) const;
  LRESULT Apply();

  COMPROPSHEETUI& ui_;
  std::function<void(LRESULT)> set_result_;
  // Null until WM_INITDIALOG, when Create sets it.
  HWND page_ = nullptr;
  std::vector<HTREEITEM> tree_items_;  // per option item; null when hidden
  // Index into pOptItem, or -1 until the tree reports a selection.
  int current_ = -1;
  bool filling_ = false;  // values being shown, not changed by a person
};

namespace {

// For these types Sel is an index into pOptParam.
bool IsListType(BYTE type) {
  return type == TVOT_2STATES || type == TVOT_3STATES || type == TVOT_LISTBOX || type == TVOT_COMBOBOX;
}
// For these types Sel is the number itself; pOptParam[0] gives the unit and pOptParam[1] the
// range.
bool IsNumberType(BYTE type) { return type == TVOT_UDARROW || type == TVOT_TRACKBAR || type == TVOT_SCROLLBAR; }

}  // namespace

// Returns the code of the first problem found, the sheet's own fields before its items. The page's
// methods index pOptParam for list, number and text types without checking again, so this has to
// pass before MakeOptionPage.
LONG CheckOptionItems(const COMPROPSHEETUI* ui) {
  if (!ui) return ERR_CPSUI_INVALID_LPARAM;
  if (ui->cbSize < sizeof(COMPROPSHEETUI) || (ui->cOptItem && !ui->pOptItem)) return ERR_CPSUI_INVALID_PDATA;
  if (!ui->hInstCaller) return ERR_CPSUI_NULL_HINST;
  if (!ui->pCallerName) return ERR_CPSUI_NULL_CALLERNAME;
  for (WORD i = 0; i < ui->cOptItem; ++i) {
    const OPTITEM& item = ui->pOptItem[i];
    if (!item.pName) return ERR_CPSUI_NULL_OPTITEMNAME;
    const OPTTYPE* type = item.pOptType;
    // An item without a type is allowed and shown as a heading.
    if (!type) continue;
    // A list needs its values; a number its range in the second parameter; a text its buffer.
    if ((IsListType(type->Type) && (!type->pOptParam || type->Count == 0)) ||
        ((IsNumberType(type->Type) || type->Type == TVOT_EDITBOX) && (!type->pOptParam || type->Count < 2)) ||
        (type->Type == TVOT_EDITBOX && !item.pSel))
      return ERR_CPSUI_INVALID_PDATA;
  }
  return 0;
}

// A LPCWSTR here is either a pointer or a string resource id of the caller's module. A resource
// text is cut at 255 characters; the buffer starts zeroed, so it reads as empty if nothing is
// loaded.
std::u16string OptionPage::Text(LPCWSTR text) const {
  if (!text) return u"";
  if (!IS_INTRESOURCE(text)) return std::u16string(internal::WideView(text));
  WCHAR buffer[256] = {};
  LoadStringW(ui_.hInstCaller, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return buffer;
}

// The value as the tree shows it. Empty means there is nothing to add after the name, which is
// also the answer for a list whose Sel lies outside its parameters.
std::u16string OptionPage::ValueText(const OPTITEM& item) const {
  const OPTTYPE* type = item.pOptType;
  if (!type) return u"";
  if (IsListType(type->Type))
    return item.Sel >= 0 && item.Sel < type->Count ? Text(type->pOptParam[item.Sel].pData) : u"";
  if (IsNumberType(type->Type)) {
    std::u16string out;
    // Digits and the minus sign are ASCII, so each char can be widened as it is. Sel 12 with the
    // unit "mm" gives "12 mm".
    for (char c : std::to_string(item.Sel)) out.push_back(static_cast<char16_t>(c));
    const std::u16string unit = Text(type->pOptParam[0].pData);
    return unit.empty() ? out : out + u" " + unit;
  }
  if (type->Type == TVOT_EDITBOX) return std::u16string(internal::WideView(item.pSel));
  if (type->Type == TVOT_CHKBOX) return Text(type->pOptParam[0].pData);
  return u"";
}

void OptionPage::ShowItemText(int index) {
  HTREEITEM tree_item = tree_items_[static_cast<size_t>(index)];
  // Hidden items have no tree entry, which lets AfterCallback pass every index.
  if (!tree_item) return;
  const OPTITEM& item = Item(index);
  std::u16string text = Text(item.pName);
  const std::u16string value = ValueText(item);
  // "Copies" with the value 3 reads "Copies: 3". A check box shows its text only while checked;
  // unchecked, the name stands alone.
  if (!value.empty() && !(item.pOptType && item.pOptType->Type == TVOT_CHKBOX && !item.Sel)) text += u": " + value;
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = tree_item;
  tv.pszText = text.data();
  SendDlgItemMessageW(page_, testing::kOptionTreeId, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

void OptionPage::Create(HWND page) {
  page_ = page;
  RECT area{0, 0, 240, 200};
  MapDialogRect(page, &area);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
  // Takes the rectangle as left, top, right and bottom in dialog units. `r` is a copy, so it can
  // be mapped to pixels in place.
  auto make = [&](LPCWSTR cls, DWORD style, int id, RECT r) {
    MapDialogRect(page, &r);
    HWND control = CreateWindowExW(0, cls, u"", style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, page,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    // A window made by CreateWindowExW does not take over the dialog's font, so it is passed on
    // here.
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
  };
  HWND title = make(u"Static", WS_VISIBLE | SS_LEFT, testing::kOptionTitleId, RECT{7, 7, 233, 17});
  SetWindowTextW(title, this->title().c_str());
  make(WC_TREEVIEWW, WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
       testing::kOptionTreeId, RECT{7, 20, 233, 150});
  // The label and the three value controls below start without WS_VISIBLE and overlap in one
  // place; ShowValue decides which of them appears. The list is taller because a combo box's
  // height includes its dropped-down part.
  make(u"Static", SS_LEFT, testing::kOptionLabelId, RECT{7, 156, 233, 166});
  make(u"ComboBox", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, testing::kOptionListId, RECT{7, 168, 160, 230});
  make(u"Button", WS_TABSTOP | BS_AUTOCHECKBOX, testing::kOptionCheckId, RECT{7, 168, 160, 180});
  make(u"Edit", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, testing::kOptionEditId, RECT{7, 168, 160, 180});

  // Each item goes under the last item of a lower level before it.
  std::vector<std::pair<int, HTREEITEM>> parents;
  tree_items_.assign(ui_.cOptItem, nullptr);
  for (int i = 0; i < ui_.cOptItem; ++i) {
    const OPTITEM& item = Item(i);
    while (!parents.empty() && parents.back().first >= item.Level) parents.pop_back();
    // Comes after the pops, so a hidden item still ends the branches of its own level and deeper.
    // With levels 0, 1, a hidden 1 and then 2, the last item goes under the 0. The hidden one
    // itself is not pushed and gets no children.
    if (item.Flags & OPTIF_HIDE) continue;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parents.empty() ? nullptr : parents.back().second;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    const std::u16string name = Text(item.pName);
    insert.item.pszText = const_cast<LPWSTR>(name.c_str());
    // The item's index travels in lParam; Proc reads it back when the selection changes.
    insert.item.lParam = i;
    insert.item.state = (item.Flags & OPTIF_COLLAPSE) ? 0 : TVIS_EXPANDED;
    insert.item.stateMask = TVIS_EXPANDED;
    HTREEITEM added = reinterpret_cast<HTREEITEM>(
        SendDlgItemMessageW(page, testing::kOptionTreeId, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // Has to be stored before ShowItemText, which finds the tree entry through this vector and
    // does nothing while it is null.
    tree_items_[static_cast<size_t>(i)] = added;
    parents.emplace_back(item.Level, added);
    ShowItemText(i);
  }
}

// The control for the selected item, showing its value; none for a heading or a push button.
void OptionPage::ShowValue() {
  // Filling the edit field raises EN_CHANGE, which reaches Change or ChangeText through Proc. They
  // return at once while this is set; otherwise merely selecting an item would mark it as changed.
  filling_ = true;
  HWND list = GetDlgItem(page_, testing::kOptionListId), check = GetDlgItem(page_, testing::kOptionCheckId),
       edit = GetDlgItem(page_, testing::kOptionEditId), label = GetDlgItem(page_, testing::kOptionLabelId);
  // Everything is hidden first, so the control of the previous item cannot stay behind, and with
  // no selection the area remains empty.
  for (HWND control : {list, check, edit, label}) ShowWindow(control, SW_HIDE);
  if (current_ >= 0) {
    const OPTITEM& item = Item(current_);
    const OPTTYPE* type = item.pOptType;
    SetWindowTextW(label, (Text(item.pName) + u":").c_str());
    ShowWindow(label, SW_SHOW);
    HWND shown = nullptr;
    if (type && IsListType(type->Type)) {
      SendMessageW(list, CB_RESETCONTENT, 0, 0);
      for (WORD i = 0; i < type->Count; ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(type->pOptParam[i].pData).c_str()));
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item.Sel), 0);
      shown = list;
    } else if (type && type->Type == TVOT_CHKBOX) {
      SetWindowTextW(check, Text(type->pOptParam[0].pData).c_str());
      CheckDlgButton(page_, testing::kOptionCheckId, item.Sel ? BST_CHECKED : BST_UNCHECKED);
      shown = check;
    } else if (type && IsNumberType(type->Type)) {
      // The cast to UINT keeps the bits and TRUE has them read as signed, so -5 is shown as "-5".
      SetDlgItemInt(page_, testing::kOptionEditId, static_cast<UINT>(item.Sel), TRUE);
      shown = edit;
    } else if (type && type->Type == TVOT_EDITBOX) {
      SetWindowTextW(edit, item.pSel);
      shown = edit;
    }
    if (shown) {
      // A value that may not be changed is still shown, in a disabled control.
      EnableWindow(shown, Editable(item));
      ShowWindow(shown, SW_SHOW);
    }
  }
  filling_ = false;
}

// Hands the callback the caller's own array, not a copy, so its changes to the items are visible
// here afterwards.
CPSUICBPARAM OptionPage::Param(WORD reason, OPTITEM* current, LONG old) const {
  CPSUICBPARAM cb{};
  cb.cbSize = sizeof cb;
  cb.Reason = reason;
  cb.hDlg = page_;
  cb.pOptItem = ui_.pOptItem;
  cb.cOptItem = ui_.cOptItem;
  cb.pCurItem = current;
  cb.OldSel = old;
  cb.UserData = ui_.UserData;
  return cb;
}

// Takes a new Sel for list, check box and number items. The order matters: the item is updated
// before the callback runs, which therefore finds the new value in the item and the earlier one in
// OldSel.
void OptionPage::Change(LONG value) {
  if (filling_ || current_ < 0) return;
  OPTITEM& item = Item(current_);
  const OPTTYPE* type = item.pOptType;
  if (!type || !Editable(item)) return;
  if (IsNumberType(type->Type)) {
    // The range is in the second parameter: lowest in IconID, highest in lParam.
    const LONG low = static_cast<LONG>(type->pOptParam[1].IconID), high = static_cast<LONG>(type->pOptParam[1].lParam);
    // With a range of 1 to 99 an entry of 150 becomes 99. The bounds are sorted first because
    // std::clamp requires low <= high, and the item may give them the other way round.
    value = std::clamp(value, std::min(low, high), std::max(low, high));
  }
  const LONG old = item.Sel;
  // An unchanged value stops here: no flag, no notice to the sheet and no callback.
  if (value == old) return;
  item.Sel = value;
  item.Flags |= OPTIF_CHANGEONCE;
  ShowItemText(current_);
  PropSheet_Changed(GetParent(page_), page_);
  if ((item.Flags & OPTIF_CALLBACK) && ui_.pfnCallBack) {
    CPSUICBPARAM cb = Param(CPSUICB_REASON_SEL_CHANGED, &item, old);
    AfterCallback(ui_.pfnCallBack(&cb));
  }
}

// A text item's buffer takes the edit's text, as much as its size (second parameter's IconID,
// in characters with the terminator) holds.
void OptionPage::ChangeText() {
  if (filling_ || current_ < 0) return;
  OPTITEM& item = Item(current_);
  if (!item.pOptType || item.pOptType->Type != TVOT_EDITBOX || !Editable(item)) return;
  // A size of 8 leaves 7 characters and the terminator.
  const size_t room = static_cast<size_t>(item.pOptType->pOptParam[1].IconID);
  if (room == 0) return;
  std::vector<WCHAR> text(room, 0);
  GetDlgItemTextW(page_, testing::kOptionEditId, text.data(), static_cast<int>(room));
  // Copies all `room` characters, so the zeros after the text overwrite the rest of the old one.
  // The caller's buffer must really be that large.
  std::copy(text.begin(), text.end(), item.pSel);
  item.Flags |= OPTIF_CHANGEONCE;
  ShowItemText(current_);
  PropSheet_Changed(GetParent(page_), page_);
}

// The callback's answer: items it marked OPTIF_CHANGED (or all, to start again) are shown anew.
void OptionPage::AfterCallback(LONG action) {
  if (action != CPSUICB_ACTION_OPTIF_CHANGED && action != CPSUICB_ACTION_REINIT_ITEMS) return;
  for (int i = 0; i < ui_.cOptItem; ++i) {
    if (action == CPSUICB_ACTION_REINIT_ITEMS || (Item(i).Flags & OPTIF_CHANGED)) {
      // The mark is cleared once seen, or the item would count as changed again at the next
      // callback.
      Item(i).Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
      ShowItemText(i);
    }
  }
  // The selected item may be among the changed ones, and its permission to be edited may have
  // changed too. ShowValue sets filling_, so this does not lead back into Change.
  ShowValue();
}

// Returns the PSNRET_* answer for the sheet, while the caller's result goes separately through
// set_result_. Without a callback that result is CPSUI_OK.
LRESULT OptionPage::Apply() {
  LRESULT result = CPSUI_OK;
  if (ui_.pfnCallBack) {
    // The apply names the first item and no old value: every changed item is to be taken.
    CPSUICBPARAM cb = Param(CPSUICB_REASON_APPLYNOW, ui_.pOptItem, -1);
    // Set beforehand, so a callback that leaves Result alone reports success.
    cb.Result = CPSUI_OK;
    const LONG action = ui_.pfnCallBack(&cb);
    // Leaves before set_result_, so an apply that is refused records no result.
    if (action == CPSUICB_ACTION_NO_APPLY_EXIT) return PSNRET_INVALID_NOCHANGEPAGE;
    result = static_cast<LRESULT>(cb.Result);
  }
  set_result_(result);
  return PSNRET_NOERROR;
}

// The dialog procedure, shared by all option pages; the object is found through DWLP_USER.
// Messages that arrive before WM_INITDIALOG find no pointer there and are left to the default
// handling.
INT_PTR CALLBACK OptionPage::Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<OptionPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lparam)->lParam);
    // Stored before Create runs, so notifications from the controls being made already find the
    // object.
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->Create(hwnd);
    return TRUE;
  }
  auto* self = reinterpret_cast<OptionPage*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wparam), code = HIWORD(wparam);
    if (id == testing::kOptionListId && code == CBN_SELCHANGE)
      self->Change(static_cast<LONG>(SendDlgItemMessageW(hwnd, id, CB_GETCURSEL, 0, 0)));
    else if (id == testing::kOptionCheckId && code == BN_CLICKED)
      self->Change(IsDlgButtonChecked(hwnd, id) == BST_CHECKED ? 1 : 0);
    else if (id == testing::kOptionEditId && code == EN_CHANGE) {
      const OPTTYPE* type = self->current_ >= 0 ? self->Item(self->current_).pOptType : nullptr;
      BOOL number = FALSE;
      const int value = GetDlgItemInt(hwnd, id, &number, TRUE);
      // An emptied number field does not parse, so `number` is FALSE and the call goes to
      // ChangeText, which ignores items that are not text. The old number stays until a valid one
      // is typed.
      if (type && IsNumberType(type->Type) && number) self->Change(value);
      else self->ChangeText();
    }
    return FALSE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  const auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header->idFrom == static_cast<UINT_PTR>(testing::kOptionTreeId) && header->code == TVN_SELCHANGEDW) {
    self->current_ = static_cast<int>(reinterpret_cast<const NMTREEVIEWW*>(lparam)->itemNew.lParam);
    self->ShowValue();
    return FALSE;
  }
  if (header->code == PSN_APPLY) {
    // A dialog procedure returns only whether it handled the message; the real answer for the
    // sheet has to be placed in DWLP_MSGRESULT, with TRUE returned.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, self->Apply());
    return TRUE;
  }
  return FALSE;
}

namespace {

// An empty child page of 240 by 200 dialog units in the dialog font; its controls are made
// when it starts.
alignas(4) const WORD kPageTemplate[] = {
    0x0040 | 0x0400 /* DS_SETFONT | DS_CONTROL */, 0x4000 /* WS_CHILD */, 0, 0, 0, 0, 0, 240, 200, 0, 0, 0,
    8, u'M', u'S', u' ', u'S', u'h', u'e', u'l', u'l', u' ', u'D', u'l', u'g', 0};

}  // namespace

// The deleter is a plain function because the header only declares OptionPage, and deleting the
// object needs the full class.
OptionPagePtr MakeOptionPage(const COMPROPSHEETUI& ui, std::function<void(LRESULT)> set_result) {
  return OptionPagePtr(new OptionPage(ui, std::move(set_result)), DestroyOptionPage);
}

HPROPSHEETPAGE OptionPageHandle(OptionPage& page) {
  page.tab_title = page.title();  // the page keeps pointing at it
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  // PSP_DLGINDIRECT makes pResource a pointer to a template in memory instead of a resource name;
  // kPageTemplate is static and so stays valid.
  psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp.pszTitle = page.tab_title.c_str();
  psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(kPageTemplate);
  psp.pfnDlgProc = OptionPage::Proc;
  // Proc gets this back in WM_INITDIALOG. It is the object's address, so the object must stay
  // where it is.
  psp.lParam = reinterpret_cast<LPARAM>(&page);
  page.handle = CreatePropertySheetPageW(&psp);
  return page.handle;
}

void DestroyOptionPage(OptionPage* page) { delete page; }

}  // namespace winsim::user
