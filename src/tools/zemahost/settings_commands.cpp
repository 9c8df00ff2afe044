// The property sheets of a printer, opened headless as an application or the printer folder
// would open them (DocumentPropertiesW with a prompt, PrinterProperties): a script of a person's
// actions runs in the sheet, a picture of each page is saved, and the resulting devmode's main
// fields are printed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

struct SettingsOptions {
  std::string printer;
  bool device = false;
  std::string script;
  std::string png_dir;
  std::string export_file;
};

bool ParseOptions(const Args& args, SettingsOptions& options) {
  if (args.empty()) return false;
  options.printer = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--device") {
      options.device = true;
    } else if (args[i] == "--script" && i + 1 < args.size()) {
      options.script = args[++i];
    } else if (args[i] == "--png" && i + 1 < args.size()) {
      options.png_dir = args[++i];
    } else if (args[i] == "--export" && i + 1 < args.size()) {
      options.export_file = args[++i];
    } else {
      return false;
    }
  }
  return true;
}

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

// Handles the messages the window in front posted itself (a page's first layout pass fills
// its edits and buttons), so a picture shows it as a person sees it.
void RunPostedMessages() {
  MSG posted{};
  for (int n = 0; n < 1000 && PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE); ++n) {
    TranslateMessage(&posted);
    DispatchMessageW(&posted);
  }
}

// A dialog in front of the sheet is saved as "dialog-NN-<title>.png", numbered in the order shown.
void SaveDialogPicture(HWND dialog, const std::string& folder) {
  static int shown = 0;
  RunPostedMessages();
  char16_t title[128] = {};
  GetWindowTextW(dialog, title, 128);
  char name[160];
  std::snprintf(name, sizeof name, "dialog-%02d-%s.png", ++shown, FilePart(title).c_str());
  const std::string file = folder + "/" + name;
  if (winsim::testing::SaveWindowPng(dialog, file))
    std::printf("dialog \"%s\": %s\n", Narrow(title).c_str(), file.c_str());
  else
    std::fprintf(stderr, "zemahost: cannot save %s\n", file.c_str());
}

UiAction SaveDialogPicture(const std::string& folder) {
  return ui::Call([folder](HWND dialog) { SaveDialogPicture(dialog, folder); });
}

// Brings each page to the front in turn and saves the sheet as a picture, then returns to the
// page that was in front; a dialog in front of the sheet is saved as it is.
UiAction SavePictures(const std::string& folder) {
  return ui::Call([folder](HWND sheet) {
    if (!SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) {
      SaveDialogPicture(sheet, folder);
      return;
    }
    const HWND first = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    const std::vector<std::u16string> titles = PageTitles(sheet);
    int front = 0;
    for (size_t i = 0; i < titles.size(); ++i) {
      SendMessageW(sheet, PSM_SETCURSEL, i, 0);
      RunPostedMessages();
      const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (page == first) front = static_cast<int>(i);
      char name[160];
      std::snprintf(name, sizeof name, "page-%02zu-%s.png", i + 1, FilePart(titles[i]).c_str());
      const std::string file = folder + "/" + name;
      if (winsim::testing::SaveWindowPng(sheet, file))
        std::printf("page %zu \"%s\": %s\n", i + 1, Narrow(titles[i]).c_str(), file.c_str());
      else
        std::fprintf(stderr, "zemahost: cannot save %s\n", file.c_str());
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

// One action a line: "page N" (bring page N, from 1, to the front), "click ID", "click ID X Y"
// and "point ID X Y" (a click at, or the pointer moved to, a point of the control's client
// area), "check ID
// STATE", "select ID INDEX", "type ID TEXT", "key VK", "wait MS", "picture" (with --png, saves
// the sheet's pages or the dialog in front of it), "dialog ok" or "dialog cancel" (close the
// sub-dialog a click opened, its picture taken first), and "ok" or "cancel", which close the
// sheet; '#' starts a comment. The pictures are taken before the sheet closes, and a
// script that does not close it is closed with OK. `before_close` runs just before the sheet
// closes, after every other action.
bool ReadScript(const std::string& file, const std::string& png_dir, const std::vector<UiAction>& before_close,
                std::vector<UiAction>& actions) {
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
  auto close = [&](int button) {
    actions.insert(actions.end(), before_close.begin(), before_close.end());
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
      std::fprintf(stderr, "zemahost: %s:%d: the sheet is closed already\n", file.c_str(), number);
      return false;
    }
    actions.push_back(ui::Call([number](HWND) {
      LineMarks().push_back({winsim::testing::UiScriptErrors().size(), number});
    }));
    int a = 0, b = 0;
    const bool one = static_cast<bool>(words >> first) && ParseInt(first, a);
    std::string rest;
    std::getline(words >> std::ws, rest);
    const bool two = one && ParseInt(rest, b);
    if (verb == "picture") {
      if (!png_dir.empty()) actions.push_back(SavePictures(png_dir));
    } else if (verb == "dialog" && (first == "ok" || first == "cancel")) {
      if (!png_dir.empty()) actions.push_back(SaveDialogPicture(png_dir));
      actions.push_back(ui::Click(first == "ok" ? IDOK : IDCANCEL));
    } else if (verb == "ok") {
      close(IDOK);
    } else if (verb == "cancel") {
      close(IDCANCEL);
    } else if (verb == "page" && one && a >= 1) {
      const int index = a - 1;
      actions.push_back(ui::Call([index](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, index, 0); }));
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
    } else if (verb == "key" && one) {
      actions.push_back(ui::Key(static_cast<UINT>(a)));
    } else if (verb == "wait" && one && a >= 0) {
      actions.push_back(ui::Wait(static_cast<DWORD>(a)));
    } else {
      std::fprintf(stderr, "zemahost: %s:%d: cannot read \"%s\"\n", file.c_str(), number, line.c_str());
      return false;
    }
  }
  if (!closed) close(IDOK);
  return true;
}

void PrintDevmode(const DEVMODEW& d) {
  std::printf("  device name      %s\n", Narrow(std::u16string(d.dmDeviceName)).c_str());
  std::printf("  size, extra      %u + %u bytes, driver version 0x%04X\n", d.dmSize, d.dmDriverExtra, d.dmDriverVersion);
  std::printf("  fields           0x%08X\n", d.dmFields);
  std::printf("  orientation      %d\n", d.dmOrientation);
  std::printf("  paper            %d (%d x %d, 0.1 mm), form \"%s\"\n", d.dmPaperSize, d.dmPaperWidth, d.dmPaperLength,
              Narrow(std::u16string(d.dmFormName)).c_str());
  std::printf("  copies, collate  %d, %d\n", d.dmCopies, d.dmCollate);
  std::printf("  source           %d\n", d.dmDefaultSource);
  std::printf("  resolution       %d x %d\n", d.dmPrintQuality, d.dmYResolution);
  std::printf("  colour, duplex   %d, %d\n", d.dmColor, d.dmDuplex);
  std::printf("  media type       %u\n", d.dmMediaType);
}

// The printer's document settings as DocumentPropertiesW answers them without a prompt.
bool ReadDocumentDefaults(HANDLE printer, LPWSTR name, std::vector<BYTE>& buffer) {
  const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return false;
  buffer.assign(static_cast<size_t>(size), 0);
  return DocumentPropertiesW(nullptr, printer, name, reinterpret_cast<PDEVMODEW>(buffer.data()), nullptr,
                             DM_OUT_BUFFER) == IDOK;
}

// Each action the sheet could not take (a control that is not there, hidden or disabled, an
// entry the control does not offer), with the script line it came from; true when there was one.
bool ReportScriptErrors(const std::string& file) {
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
  return !errors.empty();
}

// The save button of the settings-file dialog, and the file dialog's name field.
constexpr int kSaveSettingsButton = 3241;

// What a person does to save the settings to a file: the page with the save button brought to
// the front, the button pressed, the file named in the dialog and confirmed, and the page that
// was in front before brought back.
void ExportActions(const std::string& file, std::vector<UiAction>& actions) {
  auto front = std::make_shared<LRESULT>(0);
  actions.push_back(ui::Call([front](HWND sheet) {
    *front = SendMessageW(sheet, PSM_HWNDTOINDEX, SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const LRESULT count = tab ? SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
      SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
      RunPostedMessages();
      const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (page && GetDlgItem(page, kSaveSettingsButton)) return;
    }
  }));
  actions.push_back(ui::Click(kSaveSettingsButton));
  actions.push_back(ui::Type(edt1, Wide(file)));
  actions.push_back(ui::Click(IDOK));
  actions.push_back(ui::Call([front](HWND sheet) {
    if (*front >= 0) SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(*front), 0);
  }));
}

// The batch-install package the save wrote: the list file beside the saved file names it.
bool PrintExportedPackage(const std::string& file) {
  std::u16string list = Wide(file);
  const size_t dot = list.rfind(u'.');
  if (dot == std::u16string::npos || dot < list.rfind(u'\\')) return false;
  list = list.substr(0, dot + 1) + u"lst" + (list.size() > dot + 4 ? list.substr(dot + 4) : u"");
  char16_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", value, MAX_PATH, list.c_str());
  if (!value[0]) return false;
  std::printf("settings saved to %s with the batch-install package listed in %s:\n", file.c_str(),
              Narrow(list).c_str());
  std::printf("  %s\n", Narrow(value).c_str());
  for (int n = 1;; ++n) {
    char16_t key[24] = {};
    wsprintfW(key, u"OtherFiles%d", n);
    value[0] = u'\0';
    GetPrivateProfileStringW(u"ScenarioInstallData", key, u"", value, MAX_PATH, list.c_str());
    if (!value[0]) break;
    std::printf("  %s\n", Narrow(value).c_str());
  }
  return true;
}

}  // namespace

int SettingsSheet(const Args& args) {
  SettingsOptions options;
  if (!ParseOptions(args, options) || (options.device && !options.export_file.empty())) {
    std::fprintf(stderr, "usage: zemahost settings PRINTER [--device | --export FILE] [--script FILE] [--png DIR]\n");
    return 2;
  }
  // The settings are saved as the script left them.
  std::vector<UiAction> actions, before_close;
  if (!options.export_file.empty()) ExportActions(options.export_file, before_close);
  if (!ReadScript(options.script, options.png_dir, before_close, actions)) return 1;
  if (!options.png_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.png_dir, error);
  }
  std::u16string name = Wide(options.printer);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, static_cast<ACCESS_MASK>(options.device ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  if (!OpenPrinterW(name.data(), &printer, &rights)) {
    std::fprintf(stderr, "zemahost: cannot open printer \"%s\" (error %u)\n", options.printer.c_str(), GetLastError());
    return 1;
  }
  winsim::testing::QueueUiActions(std::move(actions));
  int status = 0;
  std::vector<BYTE> buffer;
  if (options.device) {
    const BOOL shown = PrinterProperties(nullptr, printer);
    std::printf("device sheet: %s\n", shown ? "shown" : "not shown");
    if (!shown) status = 1;
    if (ReadDocumentDefaults(printer, name.data(), buffer)) {
      std::printf("the printer's document settings now:\n");
      PrintDevmode(*reinterpret_cast<const DEVMODEW*>(buffer.data()));
    }
    PrintDeviceInformation(name);
  } else {
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
      buffer.assign(static_cast<size_t>(size), 0);
      const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(buffer.data()),
                                              nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
      std::printf("document sheet: %s\n", answer == IDOK ? "OK" : answer == IDCANCEL ? "Cancel" : "failed");
      if (answer == IDOK) {
        std::printf("the resulting devmode:\n");
        PrintDevmode(*reinterpret_cast<const DEVMODEW*>(buffer.data()));
      } else if (answer != IDCANCEL) {
        status = 1;
      }
    } else {
      std::fprintf(stderr, "zemahost: the driver answers no devmode size (error %u)\n", GetLastError());
      status = 1;
    }
  }
  if (ReportScriptErrors(options.script)) status = 1;
  if (!options.export_file.empty() && status == 0 && !PrintExportedPackage(options.export_file)) {
    std::fprintf(stderr, "zemahost: no batch-install package was written beside %s\n", options.export_file.c_str());
    status = 1;
  }
  if (winsim::testing::PendingUiActions() != 0) {
    std::fprintf(stderr, "zemahost: the sheet did not take every action of the script\n");
    status = 1;
  }
  winsim::testing::ResetUserScript();
  ClosePrinter(printer);
  return status;
}

}  // namespace zemahost
