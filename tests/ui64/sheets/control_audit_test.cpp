// What a person meets on every page of both sheets of both sample printers, and in every dialog a
// push button of those pages opens: an enabled, visible list or combo box without entries, a
// drop-down list with entries whose field is empty (its setting holds a value no entry carries), a
// visible value label without a value, a push button that opens nothing, shows nothing and acts
// in no way a person could see, a text that is a stand-in rather than words ("Order1:",
// "Colon:"), or a text cut off by its control (a label, a button's caption, a drop-down list's
// entry wider than the field that shows it). Each page is walked as it stands after the sheet opened;
// each push button is pressed, the dialog it opens walked the same way (one level deeper) and
// closed as Escape closes it.
//
// The gaps still left are listed below by where a person meets them; a gap mended must leave the
// list, and a new one fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;

// Buttons that act in place, with no dialog: what they do shows in the page itself.
constexpr int kActsInPlace[] = {
    IDOK, IDCANCEL, IDHELP, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE,
};


bool IsPushButton(HWND window) {
  if (ClassOf(window) != u"Button") return false;
  const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A static that shows text (not a frame, picture, icon or owner-drawn area).
bool IsTextLabel(HWND window) {
  if (ClassOf(window) != u"Static") return false;
  const LONG type = GetWindowLongW(window, GWL_STYLE) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// A text written as a stand-in for the words a person should read: a word run straight into a
// number ("Order1:", "Tray1 Normal4:", "Cover2"), or a label naming a punctuation mark.
bool IsPlaceholder(const std::u16string& text) {
  std::u16string plain;
  for (char16_t c : text)
    if (c != u'&') plain += c;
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

// The width a drop-down list's field leaves for an entry's text: the field inside its sunken
// edge, less the drop button and the text's margin.
LONG ComboFieldRoom(HWND combo) {
  RECT client{};
  GetClientRect(combo, &client);
  return client.right - 4 - GetSystemMetrics(SM_CXVSCROLL) - 2;
}

// The room a control gives its caption, as its class draws it: a check box or radio button
// beside its box, a push button inside its raised edge, a group box in its top edge less the
// frame's corners, a static in its whole client area. Zero for controls without a caption.
SIZE CaptionRoom(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  SIZE room{client.right - client.left, client.bottom - client.top};
  if (ClassOf(control) != u"Button") return room;
  switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: room.cx -= 17; break;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: room.cx -= 4; break;
    case BS_GROUPBOX: room.cx -= 16; break;
    default: room = SIZE{}; break;
  }
  return room;
}

// Whether `text` fits `room` drawn with the control's font: a static that wraps may use every
// line its height holds; any other caption has one line.
bool Fits(HWND control, const std::u16string& text, SIZE room, bool wraps) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT box{0, 0, room.cx, room.cy};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return box.right <= room.cx && (!wraps || box.bottom <= room.cy);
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

 private:
  void Note(const std::string& where, HWND control, const char* what) {
    findings_.insert(printer_ + " " + where + " " + std::to_string(GetDlgCtrlID(control)) + " " + what);
  }

  void Page(HWND page, const std::string& where, int depth) {
    for (HWND control : Descendants(page)) {
      if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
      const std::u16string kind = ClassOf(control);
      if (kind == u"ComboBox" && SendMessageW(control, CB_GETCOUNT, 0, 0) <= 0) Note(where, control, "empty-combo");
      if (kind == u"ListBox" && SendMessageW(control, LB_GETCOUNT, 0, 0) <= 0) Note(where, control, "empty-list");
      // A drop-down list whose setting holds a value none of its entries carries shows an empty
      // field, though it has entries.
      if (kind == u"ComboBox" && (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST &&
          SendMessageW(control, CB_GETCOUNT, 0, 0) > 0 && SendMessageW(control, CB_GETCURSEL, 0, 0) < 0)
        Note(where, control, "no-selection");
      const int id = GetDlgCtrlID(control);
      if (IsTextLabel(control) && id != -1 && id != 0xFFFF && id != 0 && TextOf(control).empty())
        Note(where, control, "empty-label");
      Captions(control, where);
      if (IsPushButton(control) && depth < 2 && std::ranges::find(kActsInPlace, id) == std::end(kActsInPlace))
        Press(control, where + "/" + std::to_string(id), depth);
    }
  }

  // What a person reads on a control is words, and whole.
  void Captions(HWND control, const std::string& where) {
    const std::u16string kind = ClassOf(control);
    const std::u16string text = TextOf(control);
    const bool caption = IsTextLabel(control) || kind == u"Button";
    if (caption && IsPlaceholder(text)) Note(where, control, "placeholder-text");
    if (caption && !text.empty()) {
      const LONG type = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
      const bool wraps = kind == u"Static" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
      const SIZE room = CaptionRoom(control);
      if (room.cx > 0 && !Fits(control, text, room, wraps)) Note(where, control, "clipped-text");
    }
    if (kind == u"ComboBox" && (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
      const SIZE room{ComboFieldRoom(control), 0};
      for (const std::u16string& entry : ComboEntries(control)) {
        if (IsPlaceholder(entry)) Note(where, control, "placeholder-text");
        if (!Fits(control, entry, room, false)) Note(where, control, "clipped-text");
      }
    }
  }

  // Presses a push button: the dialog it opens is walked and closed; a button that opens no
  // dialog and shows no message must act on its page or its sheet in another way a person sees.
  void Press(HWND button, const std::string& where, int depth) {
    HWND page = GetParent(button);
    const size_t boxes = winsim::testing::MessageBoxLog().size();
    const std::vector<std::u16string> before = Texts(page);
    bool opened = false;
    winsim::testing::QueueUiActions({ui::Call([&](HWND front) {
      opened = true;
      // A property sheet a button opens (the Presets page's detailed settings) shows pages of
      // the sheet this walk goes through already.
      if (!IsPropertySheet(front)) Window(front, where, depth + 1);
    })});
    SendMessageW(button, BM_CLICK, 0, 0);
    const bool shown = winsim::testing::MessageBoxLog().size() != boxes;
    if (winsim::testing::PendingUiActions() > 0) winsim::testing::ResetUserScript();
    if (!opened && !shown && IsWindow(page) && Texts(page) == before) Note(where.substr(0, where.rfind('/')), button, "inert-button");
  }

  // What a person reads on a page: each control's text, check state and selection.
  static std::vector<std::u16string> Texts(HWND page) {
    std::vector<std::u16string> out;
    if (!IsWindow(page)) return out;
    for (HWND control : Descendants(page)) {
      std::u16string state = TextOf(control);
      state += u'|';
      state += static_cast<char16_t>(u'0' + (IsWindowVisible(control) ? 1 : 0) + 2 * (IsWindowEnabled(control) ? 1 : 0));
      const std::u16string kind = ClassOf(control);
      LRESULT value = 0;
      if (kind == u"Button") value = SendMessageW(control, BM_GETCHECK, 0, 0);
      if (kind == u"ComboBox") value = SendMessageW(control, CB_GETCURSEL, 0, 0) * 1000 + SendMessageW(control, CB_GETCOUNT, 0, 0);
      if (kind == u"ListBox") value = SendMessageW(control, LB_GETCURSEL, 0, 0) * 1000 + SendMessageW(control, LB_GETCOUNT, 0, 0);
      for (char c : std::to_string(value)) state += static_cast<char16_t>(c);
      out.push_back(state);
    }
    return out;
  }

  std::string printer_;
  std::set<std::string> findings_;
};

// Gaps the sample models and the package still leave, as "sheet/page[/button...] control kind",
// on both printers unless the entry starts with the printer's model. None is left: a gap the
// audit finds is a fault to mend, or one to list here with why it stays.
const std::set<std::string>& KnownGaps() {
  static const std::set<std::string> gaps = {};
  return gaps;
}

constexpr const char* kModels[] = {"H3210", "H4810"};

// The known gaps with their printers named.
std::set<std::string> KnownGapsByPrinter() {
  std::set<std::string> out;
  for (const std::string& gap : KnownGaps()) {
    if (gap.starts_with("H")) {
      out.insert(gap);
      continue;
    }
    for (const char* model : kModels) out.insert(std::string(model) + " " + gap);
  }
  return out;
}

class ControlAuditTest : public SheetScriptTest {
 protected:
  void Report(const std::set<std::string>& found) {
    const std::set<std::string> known = KnownGapsByPrinter();
    for (const std::string& f : found)
      if (!known.contains(f)) ADD_FAILURE() << "new gap: " << f;
    for (const std::string& f : known)
      if (!found.contains(f)) ADD_FAILURE() << "mended (take it off the list): " << f;
  }
};

TEST_F(ControlAuditTest, EveryControlOfBothSheetsHasEntriesAValueOrAnAction) {
  std::set<std::string> found;
  const auto printers = Printers();
  for (size_t i = 0; i < printers.size(); ++i) {
    ControlAudit audit(kModels[i]);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      audit.Window(sheet, "document", 0);
      winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
    })});
    Buffer out(kSheetDevmodeSize, 0);
    LPWSTR name = const_cast<LPWSTR>(printers[i].name);
    DocumentPropertiesW(nullptr, printers[i].handle, name, Devmode(out), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);

    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      audit.Window(sheet, "device", 0);
      winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
    })});
    PrinterProperties(nullptr, admin);
    ClosePrinter(admin);
    winsim::testing::ResetUserScript();
    found.insert(audit.findings().begin(), audit.findings().end());
  }
  Report(found);
}

}  // namespace
}  // namespace zema::testing
