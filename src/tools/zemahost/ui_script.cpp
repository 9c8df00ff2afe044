// The script runner of zemahost: reads a person's actions from a file for the property sheets
// (`settings --script`) and for the dialogs a print job opens (`print --script`), takes pictures
// of what is in front, and reports each action that could not be done with its line.
#include "ui_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

bool ParseInt(const std::string& text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || number < -0x7FFFFFFFL || number > 0x7FFFFFFFL) return false;
  value = static_cast<int>(number);
  return true;
}

// The tab titles of the sheet's pages, in order.
std::vector<std::u16string> PageTitles(HWND sheet) {
  std::vector<std::u16string> titles;
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const LRESULT count = tab ? SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    char16_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    titles.emplace_back(text);
  }
  return titles;
}

// A file name part from a page title: letters and digits kept, runs of anything else one dash.
std::string FilePart(const std::u16string& title) {
  std::string part;
  for (char16_t c : title) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (plain)
      part += static_cast<char>(c);
    else if (!part.empty() && part.back() != '-')
      part += '-';
  }
  while (!part.empty() && part.back() == '-') part.pop_back();
  return part.empty() ? "page" : part;
}

bool IsSheet(HWND window) { return window && SendMessageW(window, PSM_GETTABCONTROL, 0, 0) != 0; }

// The sheet the script runs on: a sheet a button opens in front of it is one of its dialogs.
HWND& MainSheet() {
  static HWND sheet = nullptr;
  return sheet;
}

// The pictures that could not be saved. A picture asked for and not saved fails the script: it
// stops there, and the sheet ends as Cancel ends it, so nothing is stored by a run that failed.
std::vector<std::string>& PictureErrors() {
  static std::vector<std::string> errors;
  return errors;
}

void SavePng(HWND window, const std::string& file, const std::string& what) {
  errno = 0;
  if (winsim::testing::SaveWindowPng(window, file)) {
    std::printf("%s: %s\n", what.c_str(), file.c_str());
    return;
  }
  const int cause = errno;
  PictureErrors().push_back(file);
  std::fprintf(stderr, "zemahost: cannot save %s%s%s%s\n", file.c_str(), cause ? " (" : "",
               cause ? std::strerror(cause) : "", cause ? ")" : "");
}

// A dialog in front of the sheet is saved as "dialog-NN-<title>.png", numbered in the order shown;
// a sheet a button opened is saved page by page, "dialog-NN-<title>-page-MM-<page title>.png",
// and left with its first page in front again.
void SaveDialogPicture(HWND dialog, const std::string& folder) {
  static int shown = 0;
  RunPostedMessages();
  char16_t title[128] = {};
  GetWindowTextW(dialog, title, 128);
  const std::string caption = Narrow(title);
  char name[320];
  ++shown;
  if (!IsSheet(dialog)) {
    std::snprintf(name, sizeof name, "dialog-%02d-%s.png", shown, FilePart(title).c_str());
    SavePng(dialog, folder + "/" + name, "dialog \"" + caption + "\"");
    return;
  }
  const std::vector<std::u16string> pages = PageTitles(dialog);
  const HWND tab = reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0));
  const LRESULT front = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    SendMessageW(dialog, PSM_SETCURSEL, i, 0);
    RunPostedMessages();
    std::snprintf(name, sizeof name, "dialog-%02d-%s-page-%02zu-%s.png", shown, FilePart(title).c_str(), i + 1,
                  FilePart(pages[i]).c_str());
    SavePng(dialog, folder + "/" + name, "dialog \"" + caption + "\" page " + Narrow(pages[i]));
    if (!PictureErrors().empty()) break;
  }
  SendMessageW(dialog, PSM_SETCURSEL, static_cast<WPARAM>(front >= 0 ? front : 0), 0);
}

UiAction SaveDialogPicture(const std::string& folder) {
  return ui::Call([folder](HWND dialog) { SaveDialogPicture(dialog, folder); });
}

// A push button a person can press whose caption ends in "...": by the convention of Windows
// dialogs the button opens a dialog, and pressing it changes nothing by itself (unlike Restore
// Defaults or Delete, which act in place).
bool OpensDialog(HWND control) {
  char16_t kind[16] = {};
  GetClassNameW(control, kind, 16);
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  if (std::u16string(kind) != u"Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) ||
      !IsWindowVisible(control) || !IsWindowEnabled(control))
    return false;
  char16_t text[128] = {};
  GetWindowTextW(control, text, 128);
  return std::u16string(text).ends_with(u"...");
}

BOOL CALLBACK AddDialogButton(HWND control, LPARAM list) {
  if (OpensDialog(control)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(control);
  return TRUE;
}

// How deep the walk goes: the page's dialogs, theirs, and theirs.
constexpr int kWalkDepth = 3;

// Presses each button of `window` (the page in front, or a dialog) that opens a dialog, saves the
// picture of the dialog it opened, walks that dialog's own buttons the same way and closes it as
// Escape does. A sheet of pages a button opens is pictured page by page, not walked: its pages
// are the sheet's own. A button that opened nothing leaves its waiting action spent, which the
// next window to take an action passes over.
void WalkDialogs(HWND window, const std::string& folder, int depth) {
  RunPostedMessages();
  std::vector<HWND> buttons;
  EnumChildWindows(window, AddDialogButton, reinterpret_cast<LPARAM>(&buttons));
  for (HWND button : buttons) {
    if (!IsWindow(button) || !OpensDialog(button)) continue;
    auto waiting = std::make_shared<bool>(true);
    winsim::testing::QueueUiActions({ui::Call([waiting, folder, depth](HWND dialog) {
      if (!*waiting) return;
      *waiting = false;
      if (!folder.empty()) SaveDialogPicture(dialog, folder);
      if (!IsSheet(dialog) && depth + 1 < kWalkDepth) WalkDialogs(dialog, folder, depth + 1);
    })});
    SendMessageW(button, BM_CLICK, 0, 0);
    *waiting = false;
  }
}

// Brings each page to the front in turn and saves the sheet as a picture, then returns to the
// page that was in front; a dialog in front of the sheet is saved as it is.
UiAction SavePictures(const std::string& folder) {
  return ui::Call([folder](HWND sheet) {
    if (!IsSheet(sheet) || sheet != MainSheet()) {
      SaveDialogPicture(sheet, folder);
      return;
    }
    const std::vector<std::u16string> titles = PageTitles(sheet);
    const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const LRESULT selected = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
    const size_t front = selected >= 0 ? static_cast<size_t>(selected) : 0;
    // The page in front first, as it is now (with the hint the pointer left over it), then the
    // others, each brought to the front in turn.
    for (size_t n = 0; n < titles.size(); ++n) {
      const size_t i = n == 0 ? front : (n <= front ? n - 1 : n);
      if (n > 0) SendMessageW(sheet, PSM_SETCURSEL, i, 0);
      RunPostedMessages();
      char name[160];
      std::snprintf(name, sizeof name, "page-%02zu-%s.png", i + 1, FilePart(titles[i]).c_str());
      SavePng(sheet, folder + "/" + name, "page " + std::to_string(i + 1) + " \"" + Narrow(titles[i]) + "\"");
      if (!PictureErrors().empty()) break;
    }
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(front), 0);
  });
}

// Where each line's actions begin: the number of script errors before them, and the line.
struct LineMark {
  size_t errors_before;
  int line;
};
std::vector<LineMark>& LineMarks() {
  static std::vector<LineMark> marks;
  return marks;
}

// The lines that hold actions, in order, with their text: a line whose actions never ran (the
// sheet closed before it) is reported by its number and text.
struct ScriptLine {
  int number;
  std::string text;
};
std::vector<ScriptLine>& ActionLines() {
  static std::vector<ScriptLine> lines;
  return lines;
}

// What the window in front could not do for a line although the action itself ran: a page the
// sheet does not have, a dialog answer with no dialog open, the sheet's OK or Cancel while a
// dialog is in front of it.
std::vector<std::string>& LineErrors() {
  static std::vector<std::string> errors;
  return errors;
}
void LineError(const std::string& file, int number, const std::string& text, const char* why) {
  char head[64];
  std::snprintf(head, sizeof head, ":%d: \"", number);
  LineErrors().push_back(file + head + text + "\": " + why);
}

// The highest virtual-key code a keyboard sends.
constexpr int kLastVirtualKey = 0xFE;

// The script's actions the window manager has not been given yet. They go one at a time, each
// with a check after it that hands over the next only while no line has failed: an action
// queued in advance would still act after the line before it failed.
struct Feed {
  std::deque<UiAction> waiting;
  std::deque<bool> feeds_itself;  // for each waiting action: it hands over the next itself
  size_t errors_at_start = 0;
  bool check_queued = false;  // a check is in the window manager's queue, not yet run
};
Feed& ScriptFeed() {
  static Feed feed;
  return feed;
}

// The positions, in the actions ReadScript made, of the actions that hand over the next one
// themselves.
std::set<size_t>& SelfFeeding() {
  static std::set<size_t> positions;
  return positions;
}

bool ScriptFailed() {
  return !LineErrors().empty() || !PictureErrors().empty() ||
         winsim::testing::UiScriptErrors().size() > ScriptFeed().errors_at_start;
}

void FeedNext() {
  Feed& feed = ScriptFeed();
  if (feed.waiting.empty()) return;
  std::vector<UiAction> next;
  next.push_back(std::move(feed.waiting.front()));
  feed.waiting.pop_front();
  const bool feeds_itself = feed.feeds_itself.front();
  feed.feeds_itself.pop_front();
  // The last action needs no check: nothing is left to hold back. An action that opens windows
  // of its own hands over the next itself once they are closed, so that no action of a later
  // line waits behind it for a window of its own to take.
  if (!feed.waiting.empty() && !feeds_itself) {
    next.push_back(ui::Call([](HWND) {
      ScriptFeed().check_queued = false;
      if (!ScriptFailed()) FeedNext();
    }));
    feed.check_queued = true;
  }
  winsim::testing::QueueUiActions(std::move(next));
}

}  // namespace

void QueueScript(std::vector<UiAction> actions) {
  Feed& feed = ScriptFeed();
  feed.feeds_itself.clear();
  for (size_t i = 0; i < actions.size(); ++i) feed.feeds_itself.push_back(SelfFeeding().contains(i));
  SelfFeeding().clear();
  feed.waiting.assign(std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  feed.errors_at_start = winsim::testing::UiScriptErrors().size();
  feed.check_queued = false;
  FeedNext();
}

size_t ScriptActionsLeft() {
  const Feed& feed = ScriptFeed();
  return feed.waiting.size() + winsim::testing::PendingUiActions() - (feed.check_queued ? 1 : 0);
}

void RunPostedMessages() {
  MSG posted{};
  for (int n = 0; n < 1000 && PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE); ++n) {
    TranslateMessage(&posted);
    DispatchMessageW(&posted);
  }
}

// One action a line: "page N" (bring page N, from 1, to the front), "click ID", "click ID X Y"
// and "point ID X Y" (a click at, or the pointer moved to, a point of the control's client
// area), "check ID STATE", "select ID INDEX", "type ID TEXT", "key VK" (1 to 254), "wait MS", "picture" (with --png, saves
// the sheet's pages or the dialog in front of it), "dialog ok" or "dialog cancel" (close the
// sub-dialog, or the sheet of other pages, a click opened, its picture taken first), and "ok" or
// "cancel", which close the sheet; '#' starts a comment. The pictures are taken before the sheet
// closes, and a script that does not close it is closed with OK. `before_close` runs just before the sheet
// closes, after every other action. For the dialogs of a print job "ok" and "cancel" close the
// dialog in front (cancel as Escape does), and nothing is added at the end.
bool ReadScript(const std::string& file, const ScriptPlan& plan, std::vector<UiAction>& actions) {
  const std::string& png_dir = plan.png_dir;
  const bool on_sheet = plan.target == ScriptTarget::kSheet;
  std::vector<std::string> lines;
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      std::fprintf(stderr, "zemahost: cannot read the script %s\n", file.c_str());
      return false;
    }
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  bool closed = false;
  int number = 0;
  if (on_sheet) actions.push_back(ui::Call([](HWND sheet) { MainSheet() = sheet; }));
  auto close = [&](int button) {
    actions.insert(actions.end(), plan.before_close.begin(), plan.before_close.end());
    if (!png_dir.empty()) actions.push_back(SavePictures(png_dir));
    actions.push_back(ui::Click(button));
    closed = true;
  };
  for (const std::string& line : lines) {
    ++number;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb, first, second;
    if (!(words >> verb)) continue;
    if (closed) {
      std::fprintf(stderr, "zemahost: %s:%d: \"%s\": the sheet is closed already\n", file.c_str(), number,
                   line.c_str());
      return false;
    }
    ActionLines().push_back({number, line});
    actions.push_back(ui::Call([number](HWND) {
      LineMarks().push_back({winsim::testing::UiScriptErrors().size(), number});
    }));
    // An action that must find a window of its kind in front: otherwise the line fails.
    auto expect = [&, number, line](bool sheet_in_front, const char* why) {
      actions.push_back(ui::Call([file, number, line, sheet_in_front, why](HWND front) {
        if ((IsSheet(front) && front == MainSheet()) != sheet_in_front) LineError(file, number, line, why);
      }));
    };
    int a = 0, b = 0;
    const bool one = static_cast<bool>(words >> first) && ParseInt(first, a);
    std::string rest;
    std::getline(words >> std::ws, rest);
    const bool two = one && ParseInt(rest, b);
    if (verb == "picture") {
      if (!png_dir.empty()) actions.push_back(SavePictures(png_dir));
    } else if (verb == "dialogs" && first.empty() && on_sheet) {
      expect(true, "a dialog is open: \"dialogs\" walks the page in front of the sheet");
      SelfFeeding().insert(actions.size());
      actions.push_back(ui::Call([png_dir](HWND sheet) {
        if (IsSheet(sheet) && sheet == MainSheet()) WalkDialogs(sheet, png_dir, 0);
        if (!ScriptFailed()) FeedNext();
      }));
    } else if ((verb == "dialog" && (first == "ok" || first == "cancel")) ||
               (!on_sheet && (verb == "ok" || verb == "cancel"))) {
      if (verb != "dialog") first = verb;
      if (on_sheet) expect(false, "no dialog is open");
      if (!png_dir.empty()) actions.push_back(SaveDialogPicture(png_dir));
      // A print job's dialogs come unasked: each answer says which dialog it closed.
      if (!on_sheet) actions.push_back(ui::Call([answer = first](HWND dialog) {
        char16_t caption[128] = {};
        GetWindowTextW(dialog, caption, 128);
        std::printf("dialog \"%s\": %s\n", Narrow(caption).c_str(), answer.c_str());
      }));
      // The job-time dialogs show no Cancel button: a person leaves them with Escape.
      if (!on_sheet && first == "cancel")
        actions.push_back(ui::Key(VK_ESCAPE));
      else
        actions.push_back(ui::Click(first == "ok" ? IDOK : IDCANCEL));
    } else if (verb == "ok" || verb == "cancel") {
      // The sheet's buttons are not the dialog's: a dialog left open fails the line rather than
      // being answered in the sheet's place.
      expect(true, "a dialog is open: close it with \"dialog ok\" or \"dialog cancel\" first");
      close(verb == "ok" ? IDOK : IDCANCEL);
    } else if (verb == "page" && one && a >= 1) {
      const int index = a - 1;
      actions.push_back(ui::Call([file, number, line, index](HWND sheet) {
        HWND tab = IsSheet(sheet) ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
        if (!tab || index >= SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0))
          LineError(file, number, line, tab ? "the sheet has no such page" : "no sheet is in front");
        else
          SendMessageW(sheet, PSM_SETCURSEL, index, 0);
      }));
    } else if ((verb == "click" || verb == "point") && one && !rest.empty()) {
      // At a point of the control: "point" only moves the pointer there, "click" also presses.
      std::istringstream xy(rest);
      std::string xs, ys, extra;
      int x = 0, y = 0;
      if (!(xy >> xs >> ys) || (xy >> extra) || !ParseInt(xs, x) || !ParseInt(ys, y)) {
        std::fprintf(stderr, "zemahost: %s:%d: cannot read \"%s\"\n", file.c_str(), number, line.c_str());
        return false;
      }
      actions.push_back(ui::Mouse(a, verb == "click" ? WM_LBUTTONDOWN : WM_MOUSEMOVE, POINT{x, y}));
    } else if (verb == "click" && one) {
      actions.push_back(ui::Click(a));
    } else if (verb == "check" && two) {
      actions.push_back(ui::Check(a, static_cast<UINT>(b)));
    } else if (verb == "select" && two) {
      actions.push_back(ui::Select(a, b));
    } else if (verb == "type" && one) {
      actions.push_back(ui::Type(a, Wide(rest)));
    } else if (verb == "key" && one && a >= 1 && a <= kLastVirtualKey) {
      actions.push_back(ui::Key(static_cast<UINT>(a)));
    } else if (verb == "wait" && one && a >= 0) {
      actions.push_back(ui::Wait(static_cast<DWORD>(a)));
    } else {
      std::fprintf(stderr, "zemahost: %s:%d: cannot read \"%s\"\n", file.c_str(), number, line.c_str());
      return false;
    }
  }
  if (on_sheet && !closed) close(IDOK);
  return true;
}

void PrintMessageBoxes() {
  static size_t printed = 0;
  const auto boxes = winsim::testing::MessageBoxLog();
  for (; printed < boxes.size(); ++printed) {
    std::string text = Narrow(boxes[printed].text);
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    std::printf("message box \"%s\": %s\n", Narrow(boxes[printed].caption).c_str(), text.c_str());
  }
}

bool ReportScriptErrors(const std::string& file) {
  const bool stopped = ScriptFailed() && ScriptActionsLeft() != 0;
  bool failed = !LineErrors().empty() || !PictureErrors().empty();
  for (const std::string& error : LineErrors()) std::fprintf(stderr, "zemahost: %s\n", error.c_str());
  LineErrors().clear();
  // Lines whose actions never ran: the sheet or the dialogs closed before them. After a failed
  // line the rest never ran by design, and the failure says why.
  if (!stopped && ScriptActionsLeft() != 0) {
    const int last_run = LineMarks().empty() ? 0 : LineMarks().back().line;
    for (const ScriptLine& line : ActionLines()) {
      if (line.number <= last_run) continue;
      std::fprintf(stderr, "zemahost: %s:%d: \"%s\": the window was closed before this line\n", file.c_str(),
                   line.number, line.text.c_str());
      failed = true;
      break;
    }
  }
  const auto errors = winsim::testing::UiScriptErrors();
  for (size_t i = 0; i < errors.size(); ++i) {
    int line = 0;
    for (const LineMark& mark : LineMarks())
      if (mark.errors_before <= i) line = mark.line;
    if (line)
      std::fprintf(stderr, "zemahost: %s:%d: %s\n", file.c_str(), line, Narrow(errors[i]).c_str());
    else
      std::fprintf(stderr, "zemahost: script: %s\n", Narrow(errors[i]).c_str());
  }
  if (stopped && !PictureErrors().empty())
    std::fprintf(stderr, "zemahost: a picture could not be saved: the script stopped there; the windows it left open "
                 "were cancelled\n");
  else if (stopped)
    std::fprintf(stderr, "zemahost: %s: the script stopped at its failed line; the windows it left open were "
                 "cancelled\n", file.c_str());
  return failed || !errors.empty();
}

}  // namespace zemahost
