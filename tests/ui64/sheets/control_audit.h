// The walk of the control audit: every page of a sheet and every dialog its push buttons open
// (and the dialogs those open), each control looked at as a person reads it. What it finds is
// kept as "printer where control-id kind" lines.
//
// Kinds: an enabled list or combo box without entries (empty-combo, empty-list), a drop-down list
// with entries but an empty field, greyed or not (no-selection), a value label without a value
// (empty-label), a stand-in text ("Order1:", "Colon:"; placeholder-text), a text wider than its
// control or column (clipped-text), a button that does nothing a person sees (inert-button: no
// dialog, message, shell request, passing window or change on its page), a label ending in ":"
// with nothing beside or below it (bare-label), the same label, or the same caption on two boxes
// or radio buttons, twice in one dialog (duplicate-label), a group of radio buttons with none
// chosen (no-choice), a field, list, box, button or spin a person can change while the switch
// that governs it is off (enabled-while-off; Switches says which governs which), a number shown
// under a label of one unit that another field shows under another unit (unit-mismatch), a
// message box a button puts up without words (empty-message) or with a format mark its words
// were never put in for ("%s", "%d"; unfilled-message), a message the driver can show
// whose text the language library lacks (no-text), a caption that says its frame's words again
// (same-as-group), a greyed list or drop-down list bound to a setting whose chosen entry is not
// the one for the value the setting holds in the sheet's context (greyed-not-value: a person
// cannot change it, so it must show what prints), a file dialog without the list of its
// folder's levels (no-folder-list) or of the folder's files (no-file-list), and a picture
// control a person sees that paints nothing but its background, whatever its setting names
// (empty-picture). Read off the controls' pictures: a greyed list that draws its chosen entry like
// the others (greyed-unmarked), a greyed field or scroll bar drawn as an open one (drawn-enabled),
// a closed drop-down list whose text runs over its drop arrow (text-over-arrow), and a box no
// setting backs whose caption is its model symbol spelt out (raw-caption).
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../sheet_script.h"
#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/model_item.h"
#include "tables/model_tables.h"
#include "winsim/commdlg.h"
#include "winsim/testing_shell.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {

// Buttons that act in place, with no dialog: what they do shows in the page itself.
inline constexpr int kActsInPlace[] = {
    IDOK, IDCANCEL, IDHELP, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE,
};

inline LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

inline LONG ButtonType(HWND window) { return ClassOf(window) == u"Button" ? StyleOf(window) & BS_TYPEMASK : -1; }

inline bool IsPushButton(HWND window) {
  const LONG type = ButtonType(window);
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}
inline bool IsRadioButton(HWND window) {
  const LONG type = ButtonType(window);
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
inline bool IsCheckBox(HWND window) {
  const LONG type = ButtonType(window);
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
inline bool IsGroupBox(HWND window) { return ButtonType(window) == BS_GROUPBOX; }

// A static that shows text (not a frame, picture, icon or owner-drawn area).
inline bool IsTextLabel(HWND window) {
  if (ClassOf(window) != u"Static") return false;
  const LONG type = StyleOf(window) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// A static that shows a picture: a bitmap, an icon, or one its dialog draws itself.
inline bool IsPictureControl(HWND window) {
  if (ClassOf(window) != u"Static") return false;
  const LONG type = StyleOf(window) & SS_TYPEMASK;
  return type == SS_BITMAP || type == SS_ICON || type == SS_OWNERDRAW;
}

// A text as a person reads it: without its mnemonic marks and outer blanks.
inline std::u16string PlainText(const std::u16string& text) {
  std::u16string plain;
  for (char16_t c : text)
    if (c != u'&') plain += c;
  while (!plain.empty() && plain.back() == u' ') plain.pop_back();
  while (!plain.empty() && plain.front() == u' ') plain.erase(plain.begin());
  return plain;
}

// A label that names the value beside or below it ("Paper size:").
inline bool IsColonLabel(HWND window) {
  const std::u16string plain = PlainText(TextOf(window));
  return IsTextLabel(window) && !plain.empty() && plain.back() == u':';
}

// A text written as a stand-in for the words a person should read: a word run straight into a
// number ("Order1:", "Tray1 Normal4:", "Cover2"), or a label naming a punctuation mark.
inline bool IsPlaceholder(const std::u16string& text) {
  const std::u16string plain = PlainText(text);
  if (plain == u"Colon:" || plain == u"Colon") return true;
  const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (size_t i = 1; i < plain.size(); ++i) {
    // Only a digit that follows a lower-case letter of a word counts ("Tray1", not "A4" or "B5").
    if (!digit(plain[i]) || !letter(plain[i - 1]) || !(plain[i - 1] >= u'a' && plain[i - 1] <= u'z')) continue;
    size_t end = i;
    while (end < plain.size() && digit(plain[end])) ++end;
    if (end == plain.size() || plain[end] == u':' || plain[end] == u' ') return true;
  }
  return false;
}

// A format mark left in a text shown to a person ("%s", "%d", "%5u", "%ld"): the words or the
// number meant for it were never put in. "%%" and a "%" that ends a number ("50 %") are text.
inline bool HasUnfilledMark(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    size_t at = i + 1;
    if (text[at] == u'%') {
      ++i;
      continue;
    }
    while (at < text.size() && (text[at] == u'-' || text[at] == u'.' || (text[at] >= u'0' && text[at] <= u'9')))
      ++at;
    while (at < text.size() && (text[at] == u'l' || text[at] == u'h')) ++at;
    if (at < text.size() && std::u16string_view(u"sduixXc").find(text[at]) != std::u16string_view::npos) return true;
  }
  return false;
}

// The width of `text` drawn on one line with the control's font.
inline LONG TextWidth(HWND control, const std::u16string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT box{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return box.right - box.left;
}

// The width a drop-down list's field leaves for an entry's text: the field inside its sunken
// edge, less the drop button and the text's margin.
inline LONG ComboFieldRoom(HWND combo) {
  RECT client{};
  GetClientRect(combo, &client);
  return client.right - 4 - GetSystemMetrics(SM_CXVSCROLL) - 2;
}

// The room a control gives its caption, as its class draws it: a check box or radio button
// beside its box, a push button inside its raised edge, a group box in its top edge less the
// frame's corners, a static in its whole client area. Zero for controls without a caption.
inline SIZE CaptionRoom(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  SIZE room{client.right - client.left, client.bottom - client.top};
  if (ClassOf(control) != u"Button") return room;
  switch (ButtonType(control)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      room.cx -= 17;
      break;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      room.cx -= 4;
      break;
    case BS_GROUPBOX:
      room.cx -= 16;
      break;
    default:
      room = SIZE{};
      break;
  }
  return room;
}

// Whether `text` fits `room` drawn with the control's font: a static that wraps may use every
// line its height holds; any other caption has one line.
inline bool Fits(HWND control, const std::u16string& text, SIZE room, bool wraps) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT box{0, 0, room.cx, room.cy};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return box.right <= room.cx && (!wraps || box.bottom <= room.cy);
}

inline RECT BoxOf(HWND window) {
  RECT box{};
  GetWindowRect(window, &box);
  return box;
}

// The unit a label names for its field's number, "" for none.
inline std::string UnitOf(const std::u16string& label) {
  if (label.find(u"(mm)") != std::u16string::npos) return "mm";
  if (label.find(u"(inches)") != std::u16string::npos || label.find(u"(in.)") != std::u16string::npos) return "in";
  return "";
}

// The direct children of `parent` in their order (the template's order, which sets the groups).
inline std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) out.push_back(child);
  return out;
}

class ControlAudit {
 public:
  explicit ControlAudit(std::string printer) : printer_(std::move(printer)) {}

  // Walks a window a modal loop runs: a property sheet page by page, a dialog as one page.
  void Window(HWND window, const std::string& where, int depth) {
    PumpMessages();
    if (!IsPropertySheet(window)) {
      Page(window, where, depth);
      return;
    }
    HWND tab = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0));
    const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      SendMessageW(window, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
      // The sheet's pages keep its core context; its dialogs keep the same one.
      contexts_.insert(GetWindowLongPtrW(CurrentPage(window), DWLP_USER));
      char16_t title[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = title;
      item.cchTextMax = 64;
      SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      PumpMessages();
      Page(CurrentPage(window), where + "/" + NarrowText(title), depth);
    }
  }

  const std::set<std::string>& findings() const { return findings_; }

  // Each message the driver can show has its words in the language library the sheet loaded.
  void Messages(HMODULE library, const std::set<unsigned>& ids) {
    for (unsigned id : ids) {
      char16_t text[8] = {};
      if (!library || LoadStringW(library, id, text, 8) <= 0)
        findings_.insert(printer_ + " message " + std::to_string(id) + " no-text");
    }
  }

  // Buttons are pressed down to this depth: a page's (0), its dialogs' (1) and theirs (2).
  static constexpr int kPressDepth = 3;

 private:
  void Note(const std::string& where, HWND control, const char* what) {
    findings_.insert(printer_ + " " + where + " " + std::to_string(GetDlgCtrlID(control)) + " " + what);
  }

  void Page(HWND page, const std::string& where, int depth) {
    std::vector<HWND> buttons;
    for (HWND control : Descendants(page)) {
      // A greyed control's text is read as well: it is cut or a stand-in just the same.
      if (IsWindowVisible(control)) Captions(control, where);
      if (!IsWindowVisible(control)) continue;
      const std::u16string kind = ClassOf(control);
      // A drop-down list whose setting holds a value none of its entries carries shows an empty
      // field, though it has entries; greyed, it still shows the value the setting keeps.
      if (kind == u"ComboBox" && (StyleOf(control) & 3) == CBS_DROPDOWNLIST &&
          SendMessageW(control, CB_GETCOUNT, 0, 0) > 0 && SendMessageW(control, CB_GETCURSEL, 0, 0) < 0)
        Note(where, control, "no-selection");
      Drawing(control, where);
      if (!IsWindowEnabled(control)) {
        GreyedList(control, where);
        continue;
      }
      if (kind == u"ComboBox" && SendMessageW(control, CB_GETCOUNT, 0, 0) <= 0) Note(where, control, "empty-combo");
      // A file dialog's file list of a folder without files of the chosen type is rightly empty.
      const bool file_list = GetDlgCtrlID(control) == lst1 && GetDlgItem(GetParent(control), edt1);
      if (kind == u"ListBox" && !file_list && SendMessageW(control, LB_GETCOUNT, 0, 0) <= 0)
        Note(where, control, "empty-list");
      const int id = GetDlgCtrlID(control);
      if (IsTextLabel(control) && id != -1 && id != 0xFFFF && id != 0 && TextOf(control).empty())
        Note(where, control, "empty-label");
      if (kind == u"SysListView32") Columns(control, where);
      if (IsPushButton(control) && depth < kPressDepth && std::ranges::find(kActsInPlace, id) == std::end(kActsInPlace))
        buttons.push_back(control);
    }
    Rows(page, where);
    Units(page, where);
    Groups(page, where);
    Switches(page, where);
    if (depth == switched_off_depth_) SwitchedOff(page, where);
    GroupWords(page, where);
    FileDialogLists(page, where);
    Pictures(page, where);
    // Pressed last: a dialog that changes its page (a choice made in it) is seen as the page was.
    for (HWND button : buttons)
      if (IsWindow(button)) Press(button, where + "/" + std::to_string(GetDlgCtrlID(button)), depth);
  }

  // The sheet's core context a dialog or page of the driver keeps, null for another window.
  DriverContext* ContextOf(HWND dialog) const {
    const LONG_PTR kept = GetWindowLongPtrW(dialog, DWLP_USER);
    return contexts_.contains(kept) ? reinterpret_cast<DriverContext*>(kept) : nullptr;
  }

  // The control of the driver's page table that `control` is, with the sheet's context; null for
  // a control of no driver page.
  const UiControl* Bound(HWND control, DriverContext** context_out = nullptr) const {
    DriverContext* context = ContextOf(GetParent(control));
    if (!context || !context->work) return nullptr;
    UiPage* page = PageFindByWindow(context, GetParent(control));
    if (context_out) *context_out = context;
    return page ? ControlFindByWindow(context, page, control) : nullptr;
  }

  // What a control shows, read off its picture as a person sees it: a greyed list marks its chosen
  // entry (greyed-unmarked), a greyed field or scroll bar looks greyed (drawn-enabled), a closed
  // drop-down list keeps its text off its drop arrow (text-over-arrow), and a box's caption is
  // words of the tables, not its control's symbol spelt out (raw-caption).
  void Drawing(HWND control, const std::string& where) {
    const std::u16string kind = ClassOf(control);
    const bool enabled = IsWindowEnabled(control);
    if (!enabled && kind == u"ListBox" && !(StyleOf(control) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) &&
        !ShowsChosenEntry(control))
      Note(where, control, "greyed-unmarked");
    if (!enabled && (kind == u"Edit" || kind == u"ScrollBar") && !LooksGreyed(control))
      Note(where, control, "drawn-enabled");
    if (kind == u"ComboBox" && (StyleOf(control) & 3) == CBS_DROPDOWNLIST && TextOverArrow(control))
      Note(where, control, "text-over-arrow");
    if ((IsCheckBox(control) || IsRadioButton(control)) && SpellsSymbol(control)) Note(where, control, "raw-caption");
  }

  // Where the client area of `window` starts in its picture (past its border).
  static POINT ClientOrigin(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const RECT box = BoxOf(window);
    return POINT{origin.x - box.left, origin.y - box.top};
  }

  // The colour most pixels of `area` (client coordinates of `window`) have in its picture.
  static COLORREF MostColour(HWND window, const winsim::testing::WindowPicture& picture, RECT area) {
    const POINT at = ClientOrigin(window);
    std::map<COLORREF, int> counts;
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x) ++counts[picture.At(at.x + x, at.y + y)];
    COLORREF most = CLR_INVALID;
    int seen = 0;
    for (const auto& [colour, count] : counts)
      if (count > seen) most = colour, seen = count;
    return most;
  }

  // A greyed list with an entry chosen draws that entry apart from the others (or from the list's
  // empty room below them, for a list of one entry).
  static bool ShowsChosenEntry(HWND list) {
    const LRESULT chosen = SendMessageW(list, LB_GETCURSEL, 0, 0), count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (chosen < 0 || count <= 0) return true;
    RECT client{}, entry{}, other{};
    GetClientRect(list, &client);
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&entry)) == LB_ERR ||
        entry.bottom > client.bottom || entry.top < 0)
      return true;
    if (count > 1) {
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(chosen == 0 ? 1 : 0), reinterpret_cast<LPARAM>(&other));
    } else {
      other = RECT{entry.left, entry.bottom, entry.right, std::min(client.bottom, entry.bottom + (entry.bottom - entry.top))};
    }
    if (other.bottom > client.bottom || other.top < 0 || other.bottom <= other.top) return true;
    const winsim::testing::WindowPicture drawn = winsim::testing::PaintWindowPicture(list);
    return MostColour(list, drawn, entry) != MostColour(list, drawn, other);
  }

  // A greyed field is filled with the dialog's face colour, not the white of a field a person
  // types in; a greyed scroll bar's arrows are etched lighter than any text a person reads.
  static bool LooksGreyed(HWND control) {
    const winsim::testing::WindowPicture drawn = winsim::testing::PaintWindowPicture(control);
    RECT client{};
    GetClientRect(control, &client);
    if (client.right <= 0 || client.bottom <= 0) return true;
    if (ClassOf(control) == u"Edit") return MostColour(control, drawn, client) != GetSysColor(COLOR_WINDOW);
    const bool vertical = (StyleOf(control) & SBS_VERT) != 0;
    const LONG arrow = vertical ? client.right : client.bottom;
    const POINT at = ClientOrigin(control);
    return GetRValue(drawn.At(at.x + arrow / 2, at.y + arrow / 2)) > GetRValue(GetSysColor(COLOR_GRAYTEXT));
  }

  // Whether a closed drop-down list's text reaches into its drop arrow, with its chosen entry or
  // its widest shown: the arrow's columns look the same with an entry shown as with none.
  static bool TextOverArrow(HWND combo) {
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0), count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (count <= 0 || SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
    const std::vector<std::u16string> entries = ComboEntries(combo);
    LRESULT widest = 0;
    for (size_t i = 1; i < entries.size(); ++i)
      if (TextWidth(combo, entries[i]) > TextWidth(combo, entries[static_cast<size_t>(widest)]))
        widest = static_cast<LRESULT>(i);
    RECT client{};
    GetClientRect(combo, &client);
    const POINT at = ClientOrigin(combo);
    const LONG arrow = client.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const winsim::testing::WindowPicture empty = winsim::testing::PaintWindowPicture(combo);
    bool over = false;
    for (LRESULT entry : {chosen, widest}) {
      if (entry < 0 || over) continue;
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      const winsim::testing::WindowPicture shown = winsim::testing::PaintWindowPicture(combo);
      for (LONG y = 0; y < client.bottom && !over; ++y)
        for (LONG x = arrow; x < client.right && !over; ++x)
          over = shown.At(at.x + x, at.y + y) != empty.At(at.x + x, at.y + y);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    return over;
  }

  // Whether the caption of a box or radio button no setting backs is its model symbol spelt out
  // in words ("Orientation Multi" on ZPD_IDC_ORIENTATION_CHOICE_ORIENTATION_MULTI): the
  // template's name for a choice it never gave words or a meaning, not words for a person.
  bool SpellsSymbol(HWND control) const {
    const UiControl* bound = Bound(control);
    const ModelSymbol* symbol = bound && !bound->item ? ModelFindSymbol(bound->symbol) : nullptr;
    const std::u16string caption = PlainText(TextOf(control));
    if (!symbol || caption.find(u' ') == std::u16string::npos) return false;
    std::string spelt = "_";
    for (char16_t c : caption) {
      if (c > 0x7F) return false;
      spelt += c == u' ' ? '_' : static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
    }
    return std::string_view(symbol->name()).ends_with(spelt);
  }

  // A greyed list or drop-down list bound to a setting shows the entry of the value the setting
  // holds: the entry whose data is the value's option (a 16-bit setting's by its low word), or no
  // entry when none carries it. Lists bound to no setting (the preset and watermark lists, the
  // font lists) and check lists, whose entries each stand for a setting of their own, have no one
  // value to show.
  void GreyedList(HWND control, const std::string& where) {
    const std::u16string kind = ClassOf(control);
    const bool combo = kind == u"ComboBox" && (StyleOf(control) & 3) == CBS_DROPDOWNLIST;
    if (!combo && (kind != u"ListBox" || (StyleOf(control) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))) return;
    DriverContext* context = nullptr;
    const UiControl* bound = Bound(control, &context);
    if (!bound || !bound->item || bound->type == kCheckListType) return;
    const std::int32_t option = ItemGetUiValueOfControl(context, bound);
    const std::uint32_t size = ItemKind(*bound->item);
    const bool low_word = size == kKindInt16 || size == kKindUInt16;
    const UINT count_message = combo ? CB_GETCOUNT : LB_GETCOUNT, data_message = combo ? CB_GETITEMDATA : LB_GETITEMDATA;
    LRESULT entry = -1;
    for (LRESULT i = 0; entry < 0 && i < SendMessageW(control, count_message, 0, 0); ++i) {
      const LRESULT data = SendMessageW(control, data_message, static_cast<WPARAM>(i), 0);
      if (low_word ? static_cast<std::uint16_t>(data) == static_cast<std::uint16_t>(option) : data == option) entry = i;
    }
    if (SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0) != entry)
      Note(where, control, "greyed-not-value");
  }

  // The check list's control type: each entry toggles a setting of its own.
  static constexpr std::uint16_t kCheckListType = 49;

  // What a person reads on a control is words, and whole.
  void Captions(HWND control, const std::string& where) {
    const std::u16string kind = ClassOf(control);
    const std::u16string text = TextOf(control);
    const bool caption = IsTextLabel(control) || kind == u"Button";
    if (caption && IsPlaceholder(text)) Note(where, control, "placeholder-text");
    if (caption && !text.empty()) {
      const LONG type = StyleOf(control) & SS_TYPEMASK;
      const bool wraps = kind == u"Static" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
      const SIZE room = CaptionRoom(control);
      if (room.cx > 0 && !Fits(control, text, room, wraps)) Note(where, control, "clipped-text");
    }
    if (kind == u"ComboBox" && (StyleOf(control) & 3) == CBS_DROPDOWNLIST) {
      const SIZE room{ComboFieldRoom(control), 0};
      for (const std::u16string& entry : ComboEntries(control)) {
        if (IsPlaceholder(entry)) Note(where, control, "placeholder-text");
        if (!Fits(control, entry, room, false)) Note(where, control, "clipped-text");
      }
    }
  }

  // A list view's column headings and cells fit their columns (less the cell's margins).
  void Columns(HWND list, const std::string& where) {
    const LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int column = 0;; ++column) {
      char16_t heading[128] = {};
      LVCOLUMNW info{};
      info.mask = LVCF_TEXT | LVCF_WIDTH;
      info.pszText = heading;
      info.cchTextMax = 128;
      if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info))) break;
      const LONG room = info.cx - 12;
      bool cut = TextWidth(list, heading) > room;
      for (LRESULT row = 0; row < rows && !cut; ++row) {
        char16_t cell[128] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = cell;
        item.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        cut = TextWidth(list, cell) > room;
      }
      if (cut) Note(where, list, "clipped-text");
    }
  }

  // Whether `value` is what a person reads as the value of `label`: a visible control other than
  // a frame, another label or an empty text, beside the label on its row or just below it.
  static bool ShowsValueOf(HWND label, HWND value) {
    if (value == label || !IsWindowVisible(value) || IsGroupBox(value) || IsColonLabel(value)) return false;
    if (IsTextLabel(value) && PlainText(TextOf(value)).empty()) return false;
    const RECT l = BoxOf(label), v = BoxOf(value);
    const LONG width = l.right - l.left, height = l.bottom - l.top;
    const bool beside = v.top < l.bottom && v.bottom > l.top && v.left >= l.right - 2 && v.left - l.right <= width;
    const bool below = v.left < l.right && v.right > l.left && v.top >= l.bottom - 2 && v.top - l.bottom <= height;
    return beside || below;
  }

  // Each label ending in ":" names a value beside or below it, and no two name the same.
  void Rows(HWND page, const std::string& where) {
    const std::vector<HWND> all = Descendants(page);
    std::set<std::u16string> seen;
    for (HWND label : all) {
      if (!IsWindowVisible(label) || !IsColonLabel(label)) continue;
      if (std::ranges::none_of(all, [&](HWND value) { return ShowsValueOf(label, value); }))
        Note(where, label, "bare-label");
      if (!seen.insert(PlainText(TextOf(label))).second) Note(where, label, "duplicate-label");
    }
    // A check box or radio button names a setting or a value of one: two with the same words on
    // one page offer one thing twice, or two things a person cannot tell apart.
    std::set<std::u16string> choices;
    for (HWND choice : all)
      if (IsWindowVisible(choice) && (IsCheckBox(choice) || IsRadioButton(choice)) &&
          !choices.insert(PlainText(TextOf(choice))).second)
        Note(where, choice, "duplicate-label");
  }

  // A box, button or label inside a dialog says something of its own, not its frame's words again.
  void GroupWords(HWND page, const std::string& where) {
    const std::vector<HWND> all = Descendants(page);
    std::set<std::u16string> frames;
    for (HWND frame : all)
      if (IsGroupBox(frame) && IsWindowVisible(frame)) frames.insert(PlainText(TextOf(frame)));
    for (HWND control : all) {
      if (IsGroupBox(control) || !IsWindowVisible(control) || !(IsTextLabel(control) || ClassOf(control) == u"Button"))
        continue;
      std::u16string words = PlainText(TextOf(control));
      if (!words.empty() && words.back() == u':') words.pop_back();
      if (!words.empty() && frames.contains(words)) Note(where, control, "same-as-group");
    }
  }

  // A file dialog (a file name and a file type list) shows where it looks, with the folder's
  // levels, and what is there: a list of the folder's files.
  void FileDialogLists(HWND page, const std::string& where) {
    if (!GetDlgItem(page, edt1) || !GetDlgItem(page, cmb1)) return;
    const auto shown = [&](int id) {
      HWND list = GetDlgItem(page, id);
      return list && IsWindowVisible(list) ? list : nullptr;
    };
    HWND folders = shown(cmb2) ? shown(cmb2) : shown(lst2);
    const bool combo = folders && ClassOf(folders) == u"ComboBox";
    if (!folders || SendMessageW(folders, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) <= 0)
      Note(where, GetDlgItem(page, edt1), "no-folder-list");
    if (!shown(lst1)) Note(where, GetDlgItem(page, edt1), "no-file-list");
  }

  // Picture controls a page leaves blank on purpose, by dialog item id, with why: none now. Every
  // other picture control a person sees shows a picture: painted, it holds more than one colour
  // (a control that draws nothing leaves its background alone), whether or not its setting
  // names a picture.
  struct BlankPicture {
    int id;
    const char* why;
  };
  static constexpr std::array<BlankPicture, 0> kBlankPictures{};

  void Pictures(HWND page, const std::string& where) {
    for (HWND control : Descendants(page)) {
      if (!IsWindowVisible(control) || !IsPictureControl(control) ||
          std::ranges::find(kBlankPictures, GetDlgCtrlID(control), &BlankPicture::id) != kBlankPictures.end())
        continue;
      const winsim::testing::WindowPicture drawn = winsim::testing::PaintWindowPicture(control);
      const bool flat = std::ranges::all_of(drawn.pixels, [&](COLORREF p) { return p == drawn.pixels.front(); });
      if (flat) Note(where, control, "empty-picture");
    }
  }

  // Two fields whose labels name different units do not show the same number: one of them shows
  // it in the other's unit.
  void Units(HWND page, const std::string& where) {
    const std::vector<HWND> all = Descendants(page);
    std::map<std::u16string, std::set<std::string>> units_of_value;
    std::map<std::u16string, HWND> field_of_value;
    for (HWND field : all) {
      if (!IsWindowVisible(field) || ClassOf(field) != u"Edit") continue;
      const std::u16string value = PlainText(TextOf(field));
      if (value.empty() || value == u"0") continue;
      for (HWND label : all)
        if (IsWindowVisible(label) && IsTextLabel(label) && ShowsValueOf(label, field)) {
          const std::string unit = UnitOf(TextOf(label));
          if (unit.empty()) continue;
          units_of_value[value].insert(unit);
          field_of_value.emplace(value, field);
        }
    }
    for (const auto& [value, units] : units_of_value)
      if (units.size() > 1) Note(where, field_of_value[value], "unit-mismatch");
  }

  // Radio groups (from a WS_GROUP control to the next) have one button chosen.
  void Groups(HWND parent, const std::string& where) {
    for (HWND child : Children(parent))
      if (GetWindow(child, GW_CHILD)) Groups(child, where);
    std::vector<HWND> radios;
    const auto close_group = [&] {
      const bool shown = std::ranges::any_of(radios, [](HWND r) { return IsWindowVisible(r) && IsWindowEnabled(r); });
      const bool chosen = std::ranges::any_of(
          radios, [](HWND r) { return IsWindowVisible(r) && SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED; });
      if (shown && !chosen) Note(where, radios.front(), "no-choice");
      radios.clear();
    };
    for (HWND child : Children(parent)) {
      if (StyleOf(child) & WS_GROUP) close_group();
      if (IsRadioButton(child)) radios.push_back(child);
    }
    close_group();
  }

  // A control a person can change or press: a field, list, box, button, spin or scroll bar.
  static bool IsOpenField(HWND control) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control) || IsGroupBox(control)) return false;
    const std::u16string kind = ClassOf(control);
    if (kind == u"Edit") return !(StyleOf(control) & ES_READONLY);
    return kind == u"Button" || kind == u"ComboBox" || kind == u"ListBox" || kind == u"msctls_updown32" ||
           kind == u"ScrollBar" || kind == u"msctls_trackbar32" || kind == u"SysListView32";
  }

  // Whether `switch_control` shows its function off: a check box unchecked, a drop-down list
  // showing "Off".
  static bool ShowsOff(HWND switch_control) {
    if (!IsWindowVisible(switch_control)) return false;
    if (IsCheckBox(switch_control)) return SendMessageW(switch_control, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
    return ClassOf(switch_control) == u"ComboBox" && PlainText(TextOf(switch_control)) == u"Off";
  }

  // Whether `field` sits on `control`'s row, right of it.
  static bool Beside(HWND control, HWND field) {
    const RECT c = BoxOf(control), f = BoxOf(field);
    return f.top < c.bottom && f.bottom > c.top && f.left >= c.right - 2;
  }

  // The controls of a page that take no change while the switch that governs them is off:
  //  - after a check box in the dialog's order, each control whose row (with its label) is
  //    indented under the box's caption, up to the first control that is not;
  //  - beside a check box whose caption reads as a label ("Scale:"), the fields on its row;
  //  - beside a drop-down list showing "Off", the fields on its row;
  // none of them reaching past the dialog's own buttons (OK, Cancel, Help).
  //  - the pairs of kGoverns, which a layout cannot show;
  //  - every field of the dialog a button of kSwitchedDialogs opens while its switch is off.
  void Switches(HWND page, const std::string& where) {
    const std::vector<HWND> all = Children(page);
    const auto open = [&](HWND field) {
      if (IsOpenField(field)) Note(where, field, "enabled-while-off");
    };
    const auto answers_dialog = [](HWND button) {
      return std::ranges::find(kActsInPlace, GetDlgCtrlID(button)) != std::end(kActsInPlace);
    };
    for (size_t i = 0; i < all.size(); ++i) {
      HWND box = all[i];
      if (!ShowsOff(box)) continue;
      const bool check = IsCheckBox(box);
      const std::u16string caption = PlainText(TextOf(box));
      const bool label_box = check && !caption.empty() && caption.back() == u':';
      for (size_t j = i + 1; j < all.size(); ++j) {
        HWND field = all[j];
        if (answers_dialog(field)) break;
        // A push button beside a switch (Settings...) sets things up before the switch goes on,
        // and stays open.
        if ((label_box || !check) && Beside(box, field)) {
          if (!IsPushButton(field)) open(field);
          continue;
        }
        if (!check || ClassOf(field) == u"Static") continue;
        if (!Governs(box, field, page)) break;
        if (std::ranges::find(kMakesEntries, GetDlgCtrlID(field)) != std::end(kMakesEntries)) continue;
        open(field);
      }
      for (const auto& [box_id, field_id] : kGoverns)
        if (GetDlgCtrlID(box) == box_id)
          if (HWND field = GetDlgItem(page, field_id)) open(field);
    }
  }

  // Switches and what they govern that the layout does not show: the quality-set list and its
  // Edit... button under "Use my quality settings" (Status... beside them shows the page's own
  // settings and stays open), and the tray orientation dialog's Portrait and Landscape above "Set
  // the orientation of this tray".
  static constexpr std::pair<int, int> kGoverns[] = {{2133, 2134}, {2133, 2136}, {4063, 2840}, {4063, 2841}};

  // Buttons under a switch that make the entry a person then switches on, and stay open: the
  // watermark page's New Text..., New Picture... and Overlay... (with no entry yet, Watermark
  // cannot go on).
  static constexpr int kMakesEntries[] = {2091, 2092, 2407};

  // Switches whose whole function a dialog sets, and the button beside them that opens it: the
  // Layout page's Copy guard and its Settings... (the Copy Guard dialog's own "Copy Guard" box is
  // the device's guard pattern only: the text pattern prints without it).
  static constexpr std::pair<int, int> kSwitchedDialogs[] = {{3552, 3560}};

  // Whether `button` opens a dialog whose switch on its page is off.
  static bool OpensSwitchedOffDialog(HWND button) {
    HWND page = GetParent(button);
    for (const auto& [box_id, button_id] : kSwitchedDialogs)
      if (GetDlgCtrlID(button) == button_id)
        if (HWND box = GetDlgItem(page, box_id); box && ShowsOff(box)) return true;
    return false;
  }

  // Every field of a dialog whose switch is off.
  void SwitchedOff(HWND dialog, const std::string& where) {
    for (HWND field : Children(dialog))
      if (!IsPushButton(field) && IsOpenField(field)) Note(where, field, "enabled-while-off");
  }

  // A check box governs the control below it whose row (the control with its label) is indented
  // under the box's caption, as a dialog shows that the control belongs to the box. A label left
  // of the box stands in another column and names something else.
  static bool Governs(HWND box, HWND field, HWND parent) {
    LONG left = BoxOf(field).left;
    for (HWND label : Children(parent))
      if (IsTextLabel(label) && IsWindowVisible(label) && BoxOf(label).left >= BoxOf(box).left &&
          ShowsValueOf(label, field))
        left = std::min(left, BoxOf(label).left);
    return BoxOf(box).top < BoxOf(field).top && left > BoxOf(box).left + 4;
  }

  // Presses a push button: the dialog it opens is walked and closed; a button that opens no
  // dialog and shows no message must act on its page or its sheet in another way a person sees.
  void Press(HWND button, const std::string& where, int depth) {
    HWND page = GetParent(button);
    const size_t boxes = winsim::testing::MessageBoxLog().size();
    const size_t shell = winsim::testing::ShellLog().size();
    const std::vector<std::u16string> before = Texts(page);
    bool opened = false;
    const int switched_off_before = switched_off_depth_;
    if (OpensSwitchedOffDialog(button)) switched_off_depth_ = depth + 1;
    // A window the click puts up and takes down again before it returns (the progress window of a
    // question to the device) is seen only in the messages it was sent.
    winsim::testing::StartMessageLog();
    winsim::testing::QueueUiActions({winsim::testing::ui::Call([&](HWND front) {
      opened = true;
      // A property sheet a button opens (the Presets page's detailed settings) shows pages of
      // the sheet this walk goes through already.
      if (!IsPropertySheet(front)) Window(front, where, depth + 1);
    })});
    SendMessageW(button, BM_CLICK, 0, 0);
    switched_off_depth_ = switched_off_before;
    const std::vector<winsim::testing::MessageRecord> messages = winsim::testing::MessageLogRecords();
    winsim::testing::StopMessageLog();
    // A message box, a page or help the shell was asked to show, or a window put up for a while,
    // is what a person sees.
    const bool shown = winsim::testing::MessageBoxLog().size() != boxes ||
                       winsim::testing::ShellLog().size() != shell ||
                       std::ranges::any_of(messages, [](const auto& m) { return m.message == WM_INITDIALOG; });
    if (winsim::testing::PendingUiActions() > 0) winsim::testing::ResetUserScript();
    const auto log = winsim::testing::MessageBoxLog();
    for (size_t i = boxes; i < log.size(); ++i)
      if (PlainText(log[i].text).empty())
        Note(where.substr(0, where.rfind('/')), button, "empty-message");
      else if (HasUnfilledMark(log[i].text))
        Note(where.substr(0, where.rfind('/')), button, "unfilled-message");
    if (!opened && !shown && IsWindow(page) && Texts(page) == before)
      Note(where.substr(0, where.rfind('/')), button, "inert-button");
  }

  // What a person reads on a page: each control's text, check state and selection.
  static std::vector<std::u16string> Texts(HWND page) {
    std::vector<std::u16string> out;
    if (!IsWindow(page)) return out;
    for (HWND control : Descendants(page)) {
      std::u16string state = TextOf(control);
      state += u'|';
      state +=
          static_cast<char16_t>(u'0' + (IsWindowVisible(control) ? 1 : 0) + 2 * (IsWindowEnabled(control) ? 1 : 0));
      const std::u16string kind = ClassOf(control);
      LRESULT value = 0;
      if (kind == u"Button") value = SendMessageW(control, BM_GETCHECK, 0, 0);
      if (kind == u"ComboBox")
        value = SendMessageW(control, CB_GETCURSEL, 0, 0) * 1000 + SendMessageW(control, CB_GETCOUNT, 0, 0);
      if (kind == u"ListBox")
        value = SendMessageW(control, LB_GETCURSEL, 0, 0) * 1000 + SendMessageW(control, LB_GETCOUNT, 0, 0);
      for (char c : std::to_string(value)) state += static_cast<char16_t>(c);
      out.push_back(state);
    }
    return out;
  }

  std::string printer_;
  std::set<std::string> findings_;
  // The core contexts of the sheets walked, as their pages keep them.
  std::set<LONG_PTR> contexts_;
  // The depth of the dialog being walked whose switch is off, -1 for none.
  int switched_off_depth_ = -1;
};

}  // namespace zema::testing
