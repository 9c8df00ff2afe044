/*
 * Fills the controls of a property page from the stored settings when its dialog opens, and keeps
 * the window handles in the page records in step with the dialog's life. On WM_INITDIALOG the
 * dialog procedure takes the context from the sheet page, keeps it in DWLP_USER and shows the
 * page's controls in table order. Each control is first bound to its window, item and node, then
 * filled according to its type. Option and item texts pass through the context's one work buffer,
 * so each must be used before the next is loaded.
 */
#include "pages/page_initial.h"

#include <string>

#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "resources/strings.h"
#include "system/services.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema::ui {
namespace {

// The loaders are given this as the size of the work buffer, so that buffer must hold at least
// 1025 characters, terminator included.
constexpr int kTextChars = 1025;
constexpr std::uint32_t kSizeField = 0x80000000;

// These numbers are compared with the type word in the control records, so they must match the
// model data and cannot be renumbered freely.
enum ControlType : std::uint16_t {
  kPushButton = 21,
  kCheckBox = 22,
  kLinkedSpin = 23,
  kTwoLineButton = 24,
  kRadioButton = 41,
  kListBox = 42,
  kComboBox = 43,
  kPictureList = 47,
  kOwnerCombo = 48,
  kCheckList = 49,
  kTextEdit = 61,
  kPasswordEdit = 62,
  kNumberEdit = 63,
  kSpin = 81,
  kScrollBar = 82,
  kSlider = 84,
  kTrackbar = 85,
};

bool IsCaptionType(std::uint16_t type) {
  switch (type) {
    case 1: case 4: case 5: case 6: case 44: case 45: case 46: case 64: case 65: case 83: case 101: case 102:
    case kPushButton: case kTwoLineButton: return true;
    default: return false;
  }
}

// The visible options of a node in order: the option id and its record.
template <class Visit>
void ForEachVisibleOption(DriverContext* context, ImageRecord node, Visit visit) {
  // An option with id 0 ends the walk even if more records follow. The hiding rule is consulted
  // only for options that carry conditions; all others count as visible.
  for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == 0) break;
    if (conditions && RuleIsOptionHidden(node, id, context)) continue;
    visit(id, option);
  }
}

// An option's text: its string of the UI resource library, else the text the model gives it.
void LoadOptionText(DriverContext* context, std::uint16_t id, ImageRecord option, char16_t* text) {
  if (ResLoadString(context, id, text, kTextChars) > 0) return;
  const std::u16string own = SysAnsiToWideText(option.Text(image_option::kText));
  // At most 1024 characters are copied and copy returns how many, so the terminator stays inside
  // the buffer: a text of 2000 characters ends with its zero at index 1024.
  text[own.copy(text, kTextChars - 1)] = u'\0';
}

// A caption's format with its one integer directive filled in; every other character is kept
// as it stands, so a text with other directives cannot read arguments that are not there.
std::u16string FormatWithValue(const char16_t* format, std::int32_t value) {
  // With the value 50, "%d%% of %d" becomes "50% of %d": the first directive is filled, the
  // doubled sign becomes one, and the second directive is kept. Looking at c[1] is fine on the
  // last character, where it is the terminator.
  std::u16string out;
  bool filled = false;
  for (const char16_t* c = format; *c; ++c) {
    if (c[0] == u'%' && c[1] == u'%') {
      out += u'%';
      ++c;
    } else if (!filled && c[0] == u'%' && c[1] == u'd') {
      for (char digit : std::to_string(value)) out += static_cast<char16_t>(digit);
      filled = true;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// Widens character by character, which is right for plain ASCII such as the digits, sign and point
// passed here.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A number in the user's unit: 0.1 mm or 0.01 inch for size fields, else as it stands.
std::u16string NumberText(DriverContext* context, const UiControl* control, std::int32_t value) {
  if (!(control->flags & kSizeField) || !control->item) return Ascii(std::to_string(value));
  const std::int32_t user = ItemGetUserUnits(context, control->item->id, value);
  const bool metric = ItemIsMetric(context);
  const int scale = metric ? 10 : 100;
  // The remainder is taken from the absolute value so that the fraction has no sign of its own. In
  // metric units 2970 gives 297 and 0, shown as 297.0.
  const std::int32_t whole = user / scale, part = (user < 0 ? -user : user) % scale;
  std::string fraction = std::to_string(part);
  // Hundredths need two digits: 805 in inches gives 8 and 5, and without the added zero it would
  // read 8.5 instead of 8.05.
  if (!metric && fraction.size() < 2) fraction.insert(0, "0");
  // A whole part of 0 loses the sign, so it is put back by hand: -5 in metric units becomes -0.5.
  return Ascii((user < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + fraction);
}

// The window is looked up on every call, as each opening of the page creates new ones. The item
// and node are kept once found. Symbol 0 means there is nothing to look up.
void Bind(DriverContext* context, UiPage* page, UiControl* control) {
  control->alternate_id = control->control_id;
  control->window = page->window ? GetDlgItem(page->window, control->control_id) : nullptr;
  if (control->symbol == 0) return;
  if (!control->item) control->item = ItemFindBySymbol(context, control->symbol);
  if (!control->node) control->node = ModelNodeAddress(ModelFindNodeBySymbol(control->symbol, context));
}

void FillList(DriverContext* context, UiControl* control, ImageRecord node, std::int32_t value, bool combo) {
  const UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
  const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
  const UINT set_data = combo ? CB_SETITEMDATA : LB_SETITEMDATA;
  const UINT select = combo ? CB_SETCURSEL : LB_SETCURSEL;
  SendMessageW(control->window, reset, 0, 0);
  char16_t* text = context->work->text_buffer;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord option) {
    LoadOptionText(context, id, option, text);
    const LRESULT index = SendMessageW(control->window, add, 0, reinterpret_cast<LPARAM>(text));
    // A negative index is the list's error answer; that option is left out and the walk goes on.
    if (index < 0) return;
    // The option id is stored with the entry at the index the list returned, which need not be the
    // last one if the list sorts.
    SendMessageW(control->window, set_data, static_cast<WPARAM>(index), id);
    if (id == static_cast<std::uint16_t>(value)) SendMessageW(control->window, select, static_cast<WPARAM>(index), 0);
  });
}

// When several visible options have a string, the last one wins. With none, the caption from the
// dialog template stays.
void ShowCaption(DriverContext* context, UiControl* control, ImageRecord node, std::int32_t value) {
  char16_t* text = context->work->text_buffer;
  std::u16string caption;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if (ResLoadString(context, id, text, kTextChars) > 0) caption = FormatWithValue(text, value);
  });
  if (!caption.empty()) SetWindowTextW(control->window, caption.c_str());
}

void ShowEdit(DriverContext* context, UiControl* control, std::int32_t value) {
  const std::uint32_t kind = control->item ? ItemKind(*control->item) : 0;
  // The password kind is also the lower bound of the text range below, so this test has to come
  // first; otherwise the stored password would be loaded and shown.
  if (control->type == kPasswordEdit || kind == kKindAnsiPassword) {
    SetWindowTextW(control->window, u"");  // a secret is never shown
  } else if (kind >= kKindAnsiPassword && kind <= kKindWideRegistry2) {
    char16_t* text = context->work->text_buffer;
    ItemDescGetString(context, control->item, text, kTextChars);
    SetWindowTextW(control->window, text);
  } else {
    SetWindowTextW(control->window, NumberText(context, control, value).c_str());
  }
}

}  // namespace

void PageShowControl(DriverContext* context, UiPage* page, UiControl* control) {
  Bind(context, page, control);
  if (!control->window) return;
  // A control whose own symbol has no node in this model shows the options of its item's node.
  ImageRecord node = ControlNode(context, control);
  if (!node && control->item) node = ModelGetItemNode(control->item->id, context);
  const std::int32_t value = control->item ? ItemGetUiValueOfControl(context, control) : 0;
  HWND page_window = page->window;
  switch (control->type) {
    case kCheckBox:
      if (control->item) CheckDlgButton(page_window, control->control_id, value ? BST_CHECKED : BST_UNCHECKED);
      break;
    // A radio button is checked when the item's value equals its own control id, so a value of
    // 2105 checks control 2105 and clears the others of the group.
    case kRadioButton:
      if (control->item)
        CheckDlgButton(page_window, control->control_id,
                       static_cast<std::uint16_t>(value) == control->control_id ? BST_CHECKED : BST_UNCHECKED);
      break;
    case kListBox: case kPictureList: case kCheckList:
      if (node) FillList(context, control, node, value, false);
      break;
    case kComboBox: case kOwnerCombo:
      if (node) FillList(context, control, node, value, true);
      break;
    case kTextEdit: case kPasswordEdit: case kNumberEdit:
      if (control->item) ShowEdit(context, control, value);
      break;
    case kSpin: case kLinkedSpin: break;  // the edit beside it shows the value; its range comes later
    // The two messages take their arguments in opposite order: a scroll bar wants the position
    // first and the redraw flag second, a trackbar the reverse.
    case kScrollBar: case kSlider: SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(value), TRUE); break;
    case kTrackbar: SendMessageW(control->window, TBM_SETPOS, TRUE, value); break;
    default:
      if (IsCaptionType(control->type) && node) ShowCaption(context, control, node, value);
      break;
  }
}

INT_PTR PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam) {
  (void)wparam;
  if (message == WM_INITDIALOG) {
    const auto* sheet_page = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* context = sheet_page ? reinterpret_cast<DriverContext*>(sheet_page->lParam) : nullptr;
    SetWindowLongPtrW(page_window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    if (!context || !context->work) return TRUE;
    // The template must be given as an integer resource id, whose low word is also the page id.
    UiPage* page = PageFind(context, LOWORD(reinterpret_cast<ULONG_PTR>(sheet_page->pszTemplate)));
    if (!page) return TRUE;
    // Has to be set before the loop, because Bind finds each control's window through it.
    page->window = page_window;
    for (int i = 0; i < page->control_count; ++i) PageShowControl(context, page, &page->controls[i]);
    return TRUE;
  }
  // Messages that arrive before WM_INITDIALOG find no context here and are left to the default
  // handling.
  auto* context = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page_window, DWLP_USER));
  if (!context || !context->work) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header || header->code != static_cast<UINT>(PSN_APPLY)) return FALSE;
      context->work->sheet_accepted = 1;
      // The sheet reads its answer from DWLP_MSGRESULT, and returning TRUE makes that value count.
      SetWindowLongPtrW(page_window, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
    case WM_DESTROY:
      if (UiPage* page = PageFindByWindow(context, page_window)) {
        page->window = nullptr;
        for (int i = 0; i < page->control_count; ++i) page->controls[i].window = nullptr;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace zema::ui
