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
#include "ui_script.h"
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
  // Naming the file on the command line is the person's yes to replacing it: the file dialog
  // asks exactly when the file is there, and its default answer (No) would keep the file and
  // the package of an earlier export while the sheet went on as if this one had been made.
  actions.push_back(ui::Call([file](HWND) {
    if (GetFileAttributesW(Wide(file).c_str()) != INVALID_FILE_ATTRIBUTES) winsim::testing::QueueMessageBoxAnswers({IDYES});
  }));
  actions.push_back(ui::Click(IDOK));
  actions.push_back(ui::Call([front](HWND sheet) {
    if (*front >= 0) SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(*front), 0);
  }));
}

// The list file beside a saved settings file, which names its batch-install package.
std::u16string ListFileOf(const std::string& file) {
  std::u16string list = Wide(file);
  const size_t dot = list.rfind(u'.');
  if (dot == std::u16string::npos || dot < list.rfind(u'\\')) return {};
  return list.substr(0, dot + 1) + u"lst" + (list.size() > dot + 4 ? list.substr(dot + 4) : u"");
}

// The main file of the package the list beside `file` names, or empty.
std::u16string ListedPackage(const std::string& file) {
  const std::u16string list = ListFileOf(file);
  char16_t value[MAX_PATH] = {};
  if (!list.empty()) GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", value, MAX_PATH, list.c_str());
  return value;
}

// The batch-install package the save wrote: the list file beside the saved file names it. A
// list that still names the package it named before (`earlier`) is an earlier export's.
bool PrintExportedPackage(const std::string& file, const std::u16string& earlier) {
  const std::u16string list = ListFileOf(file);
  char16_t value[MAX_PATH] = {};
  lstrcpynW(value, ListedPackage(file).c_str(), MAX_PATH);
  if (!value[0] || earlier == value) return false;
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
  std::u16string earlier_package;
  if (!options.export_file.empty()) {
    earlier_package = ListedPackage(options.export_file);
    ExportActions(options.export_file, before_close);
  }
  if (!ReadScript(options.script, {ScriptTarget::kSheet, options.png_dir, before_close}, actions)) return 1;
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
  if (!options.export_file.empty() && status == 0 && !PrintExportedPackage(options.export_file, earlier_package)) {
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
