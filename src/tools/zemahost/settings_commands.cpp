// The property sheets of a printer, opened headless as the printer folder or an application
// would open them: Printing Preferences (the document sheet on the user's default settings, whose
// OK stores them for the user's next prints), an application's document sheet (DocumentPropertiesW
// with a prompt; its devmode is handed back, not stored as preferences), or the device sheet (PrinterProperties). A script of a person's
// actions runs in the sheet, a picture of each page is saved, and the resulting devmode's main
// fields are printed.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "ui_script.h"
#include "winsim/machine.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

struct SettingsOptions {
  std::string printer;
  bool device = false;
  bool application = false;  // an application's document sheet: what OK hands back is not stored
  std::string script;
  std::string png_dir;
  std::string export_file;
  std::string save_file;  // a host file that takes the confirmed devmode
};

bool ParseOptions(const Args& args, SettingsOptions& options) {
  if (args.empty()) return false;
  options.printer = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--device") {
      options.device = true;
    } else if (args[i] == "--application") {
      options.application = true;
    } else if (args[i] == "--save" && i + 1 < args.size()) {
      options.save_file = args[++i];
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
  // The device sheet has no document settings to store or save, nor the document sheet's export.
  return !options.device || (!options.application && options.save_file.empty() && options.export_file.empty());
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

// The bytes of the devmode in `buffer` as dmSize and dmDriverExtra give them; empty when they
// pass the buffer.
std::vector<BYTE> DevmodeBytes(const std::vector<BYTE>& buffer) {
  DEVMODEW head{};
  std::memcpy(&head, buffer.data(), std::min(buffer.size(), sizeof head));
  const size_t size = size_t{head.dmSize} + head.dmDriverExtra;
  if (head.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size > buffer.size()) return {};
  return std::vector<BYTE>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
}

// Writes the confirmed devmode to a host file, which `print --devmode FILE` reads.
bool SaveDevmode(const std::vector<BYTE>& devmode, const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "zemahost: cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("devmode saved to %s (%zu bytes)\n", file.c_str(), devmode.size());
  return true;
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
// was in front before brought back. A person goes to that page straight away; the tool finds it
// by bringing each page to the front in turn, which makes the page's controls at once, and lets
// the sheet run its waiting messages (painting among them) only on the page it stops at: a page
// it passes is hidden again before anyone could see it.
void ExportActions(const std::string& file, std::vector<UiAction>& actions) {
  auto front = std::make_shared<LRESULT>(0);
  actions.push_back(ui::Call([front](HWND sheet) {
    *front = SendMessageW(sheet, PSM_HWNDTOINDEX, SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    const LRESULT count = tab ? SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
      SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
      const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      if (page && GetDlgItem(page, kSaveSettingsButton)) break;
    }
    RunPostedMessages();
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
// The package a list names, with its main file's last write: two exports within one second name
// the same package, which the second writes anew.
struct ListedMain {
  std::u16string path;
  FILETIME written{};
  bool operator==(const ListedMain& other) const {
    return path == other.path && written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime;
  }
};

ListedMain ListedMainOf(const std::string& file) {
  ListedMain listed{ListedPackage(file)};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!listed.path.empty() && GetFileAttributesExW(listed.path.c_str(), GetFileExInfoStandard, &data))
    listed.written = data.ftLastWriteTime;
  return listed;
}

bool PrintExportedPackage(const std::string& file, const ListedMain& earlier) {
  const std::u16string list = ListFileOf(file);
  const ListedMain now = ListedMainOf(file);
  char16_t value[MAX_PATH] = {};
  lstrcpynW(value, now.path.c_str(), MAX_PATH);
  if (!value[0] || earlier == now) return false;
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
  if (!ParseOptions(args, options)) {
    std::fprintf(stderr,
                 "usage: zemahost settings PRINTER [--application] [--save FILE] [--export FILE] [--script FILE] [--png DIR]\n"
                 "       zemahost settings PRINTER --device [--script FILE] [--png DIR]\n");
    return 2;
  }
  // The settings are saved as the script left them.
  std::vector<UiAction> actions, before_close;
  ListedMain earlier_package;
  if (!options.export_file.empty()) {
    earlier_package = ListedMainOf(options.export_file);
    ExportActions(options.export_file, before_close);
  }
  if (!ReadScript(options.script, {ScriptTarget::kSheet, options.png_dir, before_close}, actions)) return 1;
  // The pictures' folder is made before the sheet opens: one that cannot be made costs no run.
  if (!options.png_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.png_dir, error);
    if (!error && !std::filesystem::is_directory(options.png_dir))
      error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
      std::fprintf(stderr, "zemahost: cannot make the folder %s for the pictures (%s)\n", options.png_dir.c_str(),
                   error.message().c_str());
      return 1;
    }
  }
  std::u16string name = Wide(options.printer);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, static_cast<ACCESS_MASK>(options.device ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  if (!OpenPrinterW(name.data(), &printer, &rights)) {
    std::fprintf(stderr, "zemahost: cannot open printer \"%s\" (%s)\n", options.printer.c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  QueueScript(std::move(actions));
  int status = 0;
  bool script_failed = false;
  std::vector<BYTE> buffer;
  if (options.device) {
    const BOOL shown = PrinterProperties(nullptr, printer);
    std::printf("device sheet: %s\n", shown ? "shown" : "not shown");
    script_failed = ReportScriptErrors(options.script);
    PrintMessageBoxes();
    if (!shown) status = 1;
    if (ReadDocumentDefaults(printer, name.data(), buffer)) {
      std::printf("the document settings an application now starts from:\n");
      PrintDevmode(*reinterpret_cast<const DEVMODEW*>(buffer.data()));
    }
    PrintDeviceInformation(name);
  } else {
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
      buffer.assign(static_cast<size_t>(size), 0);
      // Printing Preferences open on the user's own default settings, else on the printer's; an
      // application's sheet here is given no devmode and starts where the system starts it.
      std::vector<BYTE> start;
      if (!options.application) {
        start = StoredDevmode(printer, 9);
        if (start.empty()) start = StoredDevmode(printer, 2);
      }
      const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (start.empty() ? 0 : DM_IN_BUFFER);
      const LONG answer =
          DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(buffer.data()),
                              start.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(start.data()), mode);
      std::printf("document sheet: %s\n", answer == IDOK ? "OK" : answer == IDCANCEL ? "Cancel" : "failed");
      script_failed = ReportScriptErrors(options.script);
      PrintMessageBoxes();
      const std::vector<BYTE> confirmed = answer == IDOK ? DevmodeBytes(buffer) : std::vector<BYTE>();
      if (answer == IDOK && script_failed) {
        // The sheet was closed before the script's end: what it confirmed is not what the script asked.
        std::printf("the script failed: nothing stored%s\n", options.save_file.empty() ? "" : " or saved");
      } else if (answer == IDOK && confirmed.empty()) {
        std::fprintf(stderr, "zemahost: the sheet handed back no devmode\n");
        status = 1;
      } else if (answer == IDOK) {
        std::printf("the resulting devmode:\n");
        PrintDevmode(*reinterpret_cast<const DEVMODEW*>(confirmed.data()));
        if (options.application) {
          // Every document sheet's OK stores the settings the printer keeps outside the devmode
          // (the print type among them), whoever opened it: only the preferences are left alone.
          std::printf("an application's sheet: no printing preferences stored; the settings kept outside the "
                      "devmode (the print type among them) are stored as every sheet's OK stores them\n");
        } else {
          PRINTER_INFO_9W preferences{reinterpret_cast<LPDEVMODEW>(const_cast<BYTE*>(confirmed.data()))};
          if (SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&preferences), 0)) {
            std::printf("stored as the printing preferences of user %s for \"%s\": the next print without a devmode "
                        "uses them\n",
                        winsim::CurrentProfile().user_name.c_str(), options.printer.c_str());
          } else {
            std::fprintf(stderr, "zemahost: the printing preferences were not stored (%s)\n",
                         ErrorText(GetLastError()).c_str());
            status = 1;
          }
        }
        if (!options.save_file.empty() && !SaveDevmode(confirmed, options.save_file)) status = 1;
      } else if (answer == IDCANCEL) {
        std::printf("cancelled: nothing stored%s\n", options.save_file.empty() ? "" : " or saved");
      } else {
        status = 1;
      }
    } else {
      std::fprintf(stderr, "zemahost: the driver answers no devmode size (%s)\n", ErrorText(GetLastError()).c_str());
      status = 1;
    }
  }
  if (script_failed) status = 1;
  if (!options.export_file.empty() && status == 0 && !PrintExportedPackage(options.export_file, earlier_package)) {
    std::fprintf(stderr, "zemahost: no batch-install package was written beside %s\n", options.export_file.c_str());
    status = 1;
  }
  if (!script_failed && ScriptActionsLeft() != 0) {
    std::fprintf(stderr, "zemahost: the sheet did not take every action of the script\n");
    status = 1;
  }
  winsim::testing::ResetUserScript();
  ClosePrinter(printer);
  return status;
}

}  // namespace zemahost
