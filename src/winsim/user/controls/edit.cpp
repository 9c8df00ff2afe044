// Edits: single and multiple lines, a limit on what the user enters, password characters,
// digits only, read-only, the selection, undo and the clipboard. Every change of the text,
// typed or set by a program, tells the parent EN_UPDATE and then EN_CHANGE; the selection
// changes silently.
#include <algorithm>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/memory.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace edit_control {

// Implements the edit control over the window's text and an EditState that holds selection, limit,
// mask and undo. Typing, deleting, pasting and EM_REPLACESEL meet in Replace, which applies case
// and limit, records the undo text and calls Changed; WM_SETTEXT and undo write the text
// themselves and then call Changed. Offsets count UTF-16 units and must stay within the text.
// Changed notifies the parent, whose handler may destroy the window, so pointers fetched earlier
// must not be used after it without a new Find.
constexpr size_t kDefaultLimit = 0x7FFFFFFE;

struct EditState : ControlState {
  size_t start = 0;  // selection, start <= end
  size_t end = 0;
  size_t limit = kDefaultLimit;
  WCHAR password = 0;
  bool modified = false;
  bool can_undo = false;
  // The whole text from before the last replacement, or after an undo the text that was undone;
  // valid only while can_undo is set.
  std::u16string undo;
};

// Creates the state on first use. The window must exist, as the result of Find is not tested, and
// the cast relies on no other kind of state being stored in it.
EditState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<EditState>();
  return *static_cast<EditState*>(w->control.get());
}

DWORD Style(HWND hwnd) { return Find(hwnd)->style; }

void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParentCommand(hwnd, EN_UPDATE);
  if (Find(hwnd)) NotifyParentCommand(hwnd, EN_CHANGE);
}

// Puts `text` in place of the selection as far as the limit allows; false (after EN_MAXTEXT)
// when not all of it fitted.
bool Replace(HWND hwnd, std::u16string text, bool user) {
  Window* w = Find(hwnd);
  EditState& s = State(hwnd);
  DWORD style = w->style;
  if (style & ES_UPPERCASE) for (auto& c : text) c = internal::UpperChar(c);
  if (style & ES_LOWERCASE) for (auto& c : text) c = internal::LowerChar(c);
  // What stays outside the selection counts against the limit. With 8 units, 3 of them selected,
  // and a limit of 10, kept is 5 and room is 5, so a 7-unit insertion is cut to 5.
  size_t kept = w->text.size() - (s.end - s.start);
  bool fitted = true;
  if (kept + text.size() > s.limit) {
    // The text can already be over the limit, because WM_SETTEXT ignores it and EM_LIMITTEXT does
    // not shorten anything; the test keeps the unsigned subtraction from wrapping.
    size_t room = s.limit > kept ? s.limit - kept : 0;
    // The cut falls between characters: a character of two UTF-16 units is kept whole or not at all.
    if (room > 0 && text[room - 1] >= 0xD800 && text[room - 1] <= 0xDBFF) --room;
    text.resize(room);
    fitted = false;
  }
  // With nothing to insert or remove, such as Backspace at the start, the undo text survives and
  // no change is reported.
  if (!text.empty() || s.end > s.start) {
    s.undo = w->text;
    s.can_undo = true;
    w->text.replace(s.start, s.end - s.start, text);
    s.start = s.end = s.start + text.size();
    if (user) s.modified = true;
    // State is complete before the parent hears of it, so its handler can read or set the text;
    // `s` and `w` are not used afterwards.
    Changed(hwnd);
  }
  if (!fitted && Find(hwnd)) NotifyParentCommand(hwnd, EN_MAXTEXT);
  return fitted;
}

// Splits at CR LF pairs only; a lone CR or LF stays inside its line. "ab\r\ncd" gives (0, 2) and
// (4, 2). There is at least one entry, even for empty text, and a trailing pair adds an empty last
// line.
std::vector<std::pair<size_t, size_t>> Lines(const std::u16string& text) {
  std::vector<std::pair<size_t, size_t>> lines;  // start, length
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      lines.emplace_back(start, i - start);
      start = i + 2;
      ++i;
    }
  }
  lines.emplace_back(start, text.size() - start);
  return lines;
}

void Type(HWND hwnd, WCHAR c) {
  DWORD style = Style(hwnd);
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  EditState& s = State(hwnd);
  if (c == VK_BACK) {
    // Without a selection, the unit before the caret is selected, so that the empty replacement
    // deletes it.
    if (s.start == s.end && s.start > 0) --s.start;
    Replace(hwnd, u"", true);
    return;
  }
  if (c == u'\r') {
    if (style & ES_MULTILINE) Replace(hwnd, u"\r\n", true);
    return;
  }
  // Other control characters, a bare line feed among them, are dropped without a beep.
  if (c < 0x20) return;
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  if (!Replace(hwnd, std::u16string(1, c), true)) MessageBeep(0);
}

std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    size_t units = GlobalSize(data) / sizeof(WCHAR);
    if (auto* p = static_cast<const WCHAR*>(GlobalLock(data))) {
      // Stops at the terminator or at the end of the block, whichever comes first: the block may
      // be larger than its text, or lack a terminator.
      for (size_t i = 0; i < units && p[i]; ++i) text.push_back(p[i]);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void CopySelection(HWND hwnd) {
  Window* w = Find(hwnd);
  EditState& s = State(hwnd);
  if (s.start == s.end || (w->style & ES_PASSWORD)) return;  // a password is never copied out
  std::u16string text = w->text.substr(s.start, s.end - s.start);
  // The clipboard wants movable memory and CF_UNICODETEXT a closing zero, hence the extra unit.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (!memory) return;
  auto* p = static_cast<WCHAR*>(GlobalLock(memory));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = 0;
  GlobalUnlock(memory);
  if (OpenClipboard(hwnd)) {
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  } else {
    // A block given to the clipboard belongs to the system; this one was never handed over, so it
    // is freed here.
    GlobalFree(memory);
  }
}

// The text (a password as its masking character) on the field's colour, a one-line field's
// selection in the highlight colours while it has the focus.
void Paint(HWND hwnd) {
  Window* w = Find(hwnd);
  const bool plain = (w->style & ES_READONLY) || (w->style & WS_DISABLED);
  ControlPaint paint(hwnd, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // The parent was asked for colours during construction and may have destroyed the control.
  w = Find(hwnd);
  if (!w) return;
  const EditState& state = State(hwnd);
  std::u16string text = w->text;
  // One mask per unit keeps the length, so the selection offsets still fit the masked copy.
  if (state.password) text.assign(text.size(), state.password);
  RECT r = paint.client();
  InflateRect(&r, -1, 0);
  const bool multi = (w->style & ES_MULTILINE) != 0;
  UINT format = DT_NOPREFIX | DT_EXPANDTABS | (multi ? ((w->style & ES_AUTOHSCROLL) ? 0 : DT_WORDBREAK) : DT_SINGLELINE);
  if (w->style & ES_CENTER) format |= DT_CENTER;
  else if (w->style & ES_RIGHT) format |= DT_RIGHT;
  paint.Text(text, r, format);
  const bool show_selection = GetFocus() == hwnd || (w->style & ES_NOHIDESEL);
  // The band is measured from the left edge, so it holds only for left-aligned text on one line.
  if (!multi && show_selection && state.end > state.start && state.end <= text.size() && !(format & (DT_CENTER | DT_RIGHT))) {
    SIZE before{}, selected{};
    GetTextExtentPoint32W(paint.dc(), text.c_str(), static_cast<int>(state.start), &before);
    GetTextExtentPoint32W(paint.dc(), text.c_str() + state.start, static_cast<int>(state.end - state.start), &selected);
    // If the text before the selection is 20 wide, the selection 15 and r.left 1, the band runs
    // from 21 to 36; the intersection then cuts it at the field's edge.
    RECT band{r.left + before.cx, r.top, r.left + before.cx + selected.cx, r.bottom};
    IntersectRect(&band, &band, &r);
    FillRect(paint.dc(), &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(paint.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextW(paint.dc(), text.c_str() + state.start, static_cast<int>(state.end - state.start), &band,
              DT_NOPREFIX | DT_SINGLELINE);
  }
}

}  // namespace edit_control

// `w` is looked up once for all cases, so a case that goes on after a notification must call Find
// again.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace edit_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      EditState& s = State(hwnd);
      if (w->style & ES_PASSWORD) s.password = 0x25CF;
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    case WM_SETTEXT: {
      EditState& s = State(hwnd);
      // A null pointer clears the text. The limit is not applied to text set this way.
      w->text = lparam ? std::u16string(internal::WideView(reinterpret_cast<LPCWSTR>(lparam))) : u"";
      s.start = s.end = 0;
      s.modified = false;
      s.can_undo = false;
      Changed(hwnd);
      return TRUE;
    }
    case WM_CHAR: Type(hwnd, static_cast<WCHAR>(wparam)); return 0;
    case WM_KEYDOWN: {
      EditState& s = State(hwnd);
      size_t size = w->text.size();
      switch (wparam) {
        case VK_DELETE:
          if (w->style & ES_READONLY) return 0;
          // Selects the unit after the caret for deletion; at the end of the text the selection
          // stays empty and Replace does nothing.
          if (s.start == s.end && s.end < size) ++s.end;
          Replace(hwnd, u"", true);
          return 0;
        case VK_LEFT: s.start = s.end = s.start > 0 ? s.start - 1 : 0; return 0;
        case VK_RIGHT: s.start = s.end = std::min(s.end + 1, size); return 0;
        case VK_HOME: s.start = s.end = 0; return 0;
        case VK_END: s.start = s.end = size; return 0;
        default: return 0;
      }
    }
    case EM_SETSEL: {
      EditState& s = State(hwnd);
      size_t size = w->text.size();
      auto start = static_cast<LONG>(wparam);
      auto end = static_cast<LONG>(lparam);
      // A start of -1 only drops the selection, leaving the caret at its end.
      if (start == -1) {
        s.start = s.end;
        return 0;
      }
      size_t a = std::min(static_cast<size_t>(start < 0 ? 0 : start), size);
      // A negative end means the end of the text, so 0 and -1 select everything. Ends given in
      // reverse are sorted below: 4 and 1 select 1 to 4, keeping start <= end.
      size_t b = end < 0 ? size : std::min(static_cast<size_t>(end), size);
      s.start = std::min(a, b);
      s.end = std::max(a, b);
      return 0;
    }
    case EM_GETSEL: {
      EditState& s = State(hwnd);
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(s.start);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(s.end);
      // The packed result caps each offset at 0xFFFF; the pointers receive them as full DWORDs.
      return MAKELRESULT(std::min<size_t>(s.start, 0xFFFF), std::min<size_t>(s.end, 0xFFFF));
    }
    case EM_REPLACESEL:
      Replace(hwnd, std::u16string(internal::WideView(reinterpret_cast<LPCWSTR>(lparam))), false);
      // Replace has just recorded an undo text; a zero `wparam` asks for a change that cannot be
      // undone.
      if (Find(hwnd) && !wparam) State(hwnd).can_undo = false;
      return 0;
    case EM_LIMITTEXT: State(hwnd).limit = wparam ? static_cast<size_t>(wparam) : kDefaultLimit; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(State(hwnd).limit);
    case EM_SETPASSWORDCHAR:
      State(hwnd).password = static_cast<WCHAR>(wparam);
      // The character and the style must change together: Paint masks by the character, while
      // copying and cutting are refused by the style.
      if (wparam) w->style |= ES_PASSWORD;
      else w->style &= ~ES_PASSWORD;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return State(hwnd).password;
    case EM_GETMODIFY: return State(hwnd).modified ? TRUE : FALSE;
    case EM_SETMODIFY: State(hwnd).modified = wparam != 0; return 0;
    case EM_SETREADONLY:
      if (wparam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_CANUNDO: return State(hwnd).can_undo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: State(hwnd).can_undo = false; return 0;
    case WM_UNDO:
    case EM_UNDO: {
      EditState& s = State(hwnd);
      if (!s.can_undo) return FALSE;
      // The swap keeps the undone text, so a second undo brings it back. The selection is reset
      // because its offsets may lie beyond the end of the other text.
      std::swap(w->text, s.undo);
      s.start = s.end = 0;
      Changed(hwnd);
      return TRUE;
    }
    case EM_GETLINECOUNT: return (w->style & ES_MULTILINE) ? static_cast<LRESULT>(Lines(w->text).size()) : 1;
    case EM_LINEINDEX: {
      auto lines = Lines(w->text);
      auto line = static_cast<LONG>(wparam);
      if (line == -1) {
        size_t caret = State(hwnd).start;
        for (auto [start, length] : lines) {
          // The position just before a line break still belongs to its line: in "ab\r\ncd" a caret
          // at 2 answers 0, and one at 4 answers 4.
          if (caret <= start + length) return static_cast<LRESULT>(start);
        }
      }
      return line >= 0 && static_cast<size_t>(line) < lines.size() ? static_cast<LRESULT>(lines[static_cast<size_t>(line)].first) : -1;
    }
    case EM_LINELENGTH: {
      // `wparam` is a character position, not a line number: in "abc\r\nde" position 6 lies in the
      // second line and answers 2. A position past the end answers 0.
      for (auto [start, length] : Lines(w->text)) {
        if (static_cast<size_t>(wparam) <= start + length) return static_cast<LRESULT>(length);
      }
      return 0;
    }
    case EM_LINEFROMCHAR: {
      auto lines = Lines(w->text);
      size_t at = static_cast<LONG>(wparam) == -1 ? State(hwnd).start : static_cast<size_t>(wparam);
      for (size_t i = 0; i < lines.size(); ++i) {
        if (at <= lines[i].first + lines[i].second) return static_cast<LRESULT>(i);
      }
      // A position past the end counts as the last line; Lines never returns an empty list, so
      // this cannot wrap.
      return static_cast<LRESULT>(lines.size() - 1);
    }
    case EM_GETLINE: {
      auto lines = Lines(w->text);
      auto* out = reinterpret_cast<WCHAR*>(lparam);
      if (!out || wparam >= lines.size()) return 0;
      // The caller passes the buffer's capacity in its first WORD, which must be read before the
      // copy overwrites it.
      WORD capacity = *reinterpret_cast<WORD*>(out);
      auto [start, length] = lines[wparam];
      size_t n = std::min<size_t>(length, capacity);
      std::copy_n(w->text.begin() + static_cast<std::ptrdiff_t>(start), n, out);
      return static_cast<LRESULT>(n);  // not terminated, as the system leaves it
    }
    case WM_PASTE: {
      if (w->style & ES_READONLY) return 0;
      std::u16string text = ClipboardText();
      if (!(w->style & ES_MULTILINE)) {
        // A one-line field takes only what comes before the first break: "one\r\ntwo" pastes
        // "one". If nothing is left, the selection stays as it was.
        size_t cut = text.find_first_of(u"\r\n");
        if (cut != std::u16string::npos) text.resize(cut);
      }
      if (!text.empty() && !Replace(hwnd, text, true)) MessageBeep(0);
      return 0;
    }
    case WM_COPY: CopySelection(hwnd); return 0;
    case WM_CUT:
      // Returns before copying, so a refused cut leaves the clipboard alone as well.
      if (w->style & (ES_READONLY | ES_PASSWORD)) return 0;
      CopySelection(hwnd);
      [[fallthrough]];
    case WM_CLEAR:
      // WM_CLEAR arrives here directly, without the test made for WM_CUT, so read-only is checked
      // again.
      if (Find(hwnd) && !(Find(hwnd)->style & ES_READONLY)) Replace(hwnd, u"", true);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Only with ES_WANTRETURN does a multiline field claim every key, so that Enter reaches it
      // and not the dialog's default button.
      if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS: NotifyParentCommand(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParentCommand(hwnd, EN_KILLFOCUS); return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    // Paint chooses its colour message and grey text by the enabled state, so a change needs a
    // redraw.
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    default: return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
