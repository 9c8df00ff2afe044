// Every setting a person can make in the document sheet reaches the printed job, on both sample
// printers. The test finds the settings itself: on each page of the document sheet, and in each
// dialog a push button of the page opens, every visible and enabled list, check box, radio button,
// edit field and slider is set to each value it offers, through the actions of a sheet script, the
// dialog and the sheet confirmed, and a page printed with what the sheet stored. The job is
// compared with the job of the unchanged sheet, printed again whenever a row before stored
// something outside the devmode (so a setting the sheet stores there counts as well).
//
// A row fails when the control shows the value but the job is the same, or when the control does
// not take a value it offers and no message told the person why. Settings that by their nature
// change nothing in the job are rows of NoJobEffect, with the reason; the fields of dialogs that hold
// no setting (file pickers, the About box) are rows of NoSetting and are not set; settings that do
// not reach the job yet are rows of KnownGaps, with what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_printer.h"

namespace zema {
namespace {

namespace ui = winsim::testing::ui;
using testing::ClassOf;
using testing::CurrentPage;
using testing::Descendants;
using testing::IsPropertySheet;
using testing::NarrowText;
using testing::PumpMessages;
using testing::TextOf;
using winsim::testing::UiAction;

LONG ButtonType(HWND window) { return GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK; }

// Buttons that close or answer a window rather than open one.
constexpr int kClosingButtons[] = {IDOK, IDCANCEL, IDHELP, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE};

// One value of one control: where it is, and the action that sets it.
struct Probe {
  enum class Kind { kList, kCombo, kCheck, kRadio, kEdit, kSlider };
  int page = 0;    // the sheet page, by index
  int button = 0;  // the push button of the page that opens the dialog holding
                   // the control; 0: the page
  int control = 0;
  Kind kind = Kind::kCombo;
  int value = 0;        // entry index, check state or slider end (SB_TOP, SB_BOTTOM)
  std::u16string text;  // the text typed into an edit field
  std::string where;    // "Basic/2017", "Basic/2041/2245"
  std::string what;     // the value as a person reads it

  std::string Name() const { return where + "=" + what; }
};

// What a control holds now, read back the way its kind shows it.
int ShownValue(HWND control, Probe::Kind kind) {
  switch (kind) {
    case Probe::Kind::kCombo:
      return static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    case Probe::Kind::kList:
      return static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
    case Probe::Kind::kCheck:
    case Probe::Kind::kRadio:
      return static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    case Probe::Kind::kSlider:
      return static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    case Probe::Kind::kEdit:
      return 0;
  }
  return 0;
}

// The text a person would type into an edit field to change it: the next number for a number, a
// word for a text.
std::u16string OtherText(const std::u16string& now) {
  // A whole number, or a length shown with its decimals ("0.0"): the next whole number.
  const auto digits = [](auto first, auto last) {
    return first != last && std::all_of(first, last, [](char16_t c) { return c >= u'0' && c <= u'9'; });
  };
  const std::size_t point = std::min(now.find(u'.'), now.size());
  const bool decimals = point < now.size() && digits(now.begin() + point + 1, now.end());
  if (digits(now.begin(), now.begin() + point) && (point == now.size() || decimals)) {
    const int value = std::stoi(NarrowText(now.substr(0, point)));
    std::string next = std::to_string(value > 1 ? value - 1 : value + 1);
    if (decimals) next += "." + std::string(now.size() - point - 1, '0');
    return std::u16string(next.begin(), next.end());
  }
  return now == u"Zema" ? u"Probe" : u"Zema";
}

// The values every control of `window` offers beside the one it holds.
void ProbesOf(HWND window, int page, int button, const std::string& where, std::vector<Probe>& out) {
  for (HWND control : Descendants(window)) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    const int id = GetDlgCtrlID(control);
    if (id <= 0 || id == 0xFFFF) continue;
    Probe probe;
    probe.page = page;
    probe.button = button;
    probe.control = id;
    probe.where = where + "/" + std::to_string(id);
    const std::u16string kind = ClassOf(control);
    if (kind == u"ComboBox" && (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
      probe.kind = Probe::Kind::kCombo;
      const int now = ShownValue(control, probe.kind);
      const auto entries = testing::ComboEntries(control);
      for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (i == now) continue;
        probe.value = i;
        probe.what = NarrowText(entries[i]);
        out.push_back(probe);
      }
    } else if (kind == u"ListBox" && !(GetWindowLongW(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
      probe.kind = Probe::Kind::kList;
      const int now = ShownValue(control, probe.kind);
      const auto entries = testing::ListBoxEntries(control);
      for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (i == now) continue;
        probe.value = i;
        probe.what = NarrowText(entries[i]);
        out.push_back(probe);
      }
    } else if (kind == u"Button") {
      const LONG type = ButtonType(control);
      if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        probe.kind = Probe::Kind::kCheck;
        probe.value = ShownValue(control, probe.kind) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        probe.what = (probe.value == BST_CHECKED ? "on " : "off ") + NarrowText(TextOf(control));
        out.push_back(probe);
      } else if ((type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
                 ShownValue(control, Probe::Kind::kRadio) != BST_CHECKED) {
        probe.kind = Probe::Kind::kRadio;
        probe.value = BST_CHECKED;
        probe.what = NarrowText(TextOf(control));
        out.push_back(probe);
      }
    } else if (kind == u"Edit" && !(GetWindowLongW(control, GWL_STYLE) & ES_READONLY)) {
      probe.kind = Probe::Kind::kEdit;
      probe.text = OtherText(TextOf(control));
      probe.what = "\"" + NarrowText(probe.text) + "\"";
      out.push_back(probe);
    } else if (kind == TRACKBAR_CLASSW) {
      probe.kind = Probe::Kind::kSlider;
      const LRESULT now = SendMessageW(control, TBM_GETPOS, 0, 0);
      for (int end : {SB_TOP, SB_BOTTOM}) {
        const LRESULT at = SendMessageW(control, end == SB_TOP ? TBM_GETRANGEMIN : TBM_GETRANGEMAX, 0, 0);
        if (at == now) continue;
        probe.value = end;
        probe.what = std::to_string(at);
        out.push_back(probe);
      }
    }
  }
}

// The title of the sheet's page at `index`.
std::string PageTitle(HWND sheet, int index) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  char16_t title[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = 64;
  SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return NarrowText(title);
}

int PageCount(HWND sheet) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  return static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
}

void ShowPage(HWND sheet, int index) {
  SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  PumpMessages();
}

// The action of a sheet script that sets the probe's value.
UiAction ActionOf(const Probe& probe) {
  switch (probe.kind) {
    case Probe::Kind::kCombo:
    case Probe::Kind::kList:
      return ui::Select(probe.control, probe.value);
    case Probe::Kind::kCheck:
      return ui::Check(probe.control, static_cast<UINT>(probe.value));
    case Probe::Kind::kRadio:
      return ui::Click(probe.control);
    case Probe::Kind::kEdit:
      return ui::Type(probe.control, probe.text);
    case Probe::Kind::kSlider:
      return ui::Scroll(probe.control, probe.value);
  }
  return ui::Click(probe.control);
}

// Whether the control shows the probe's value after the action.
bool Took(HWND window, const Probe& probe) {
  HWND control = GetDlgItem(window, probe.control);
  if (!control) return false;
  switch (probe.kind) {
    case Probe::Kind::kEdit:
      return TextOf(control) == probe.text;
    case Probe::Kind::kSlider: {
      const LRESULT at = SendMessageW(control, probe.value == SB_TOP ? TBM_GETRANGEMIN : TBM_GETRANGEMAX, 0, 0);
      return SendMessageW(control, TBM_GETPOS, 0, 0) == at;
    }
    default:
      return ShownValue(control, probe.kind) == probe.value;
  }
}

// Settings that by their nature change nothing in the job, as "page/control" (every value) or
// "page/control=value", with the reason; on both printers unless the entry starts with a model.
const std::map<std::string, std::string>& NoJobEffect() {
  static const std::map<std::string, std::string> rows = {
      {"Presets/2408", "the comment of the chosen preset, kept with the preset"},
      {"Basic/2388", "the comment of the chosen preset, kept with the preset"},
      {"Layout/2389", "the comment of the chosen preset, kept with the preset"},
      {"Finishing/2390", "the comment of the chosen preset, kept with the preset"},
      {"Other/2391", "the comment of the chosen preset, kept with the preset"},
      {"Basic/2038", "saves the sheet's settings as a preset: the job prints the settings themselves"},
      {"Layout/2080", "saves the sheet's settings as a preset: the job prints the settings themselves"},
      {"Finishing/2097", "saves the sheet's settings as a preset: the job prints the settings themselves"},
      {"Other/2115", "saves the sheet's settings as a preset: the job prints the settings themselves"},
      {"Presets/2002", "names and comments of the saved presets"},
      {"Basic/2037", "names and comments of the saved presets"},
      {"Layout/2079", "names and comments of the saved presets"},
      {"Finishing/2096", "names and comments of the saved presets"},
      {"Other/2114", "names and comments of the saved presets"},
      {"Print Quality/2136", "names the current quality settings as a quality set of the user's"},
      // A quality set applies the quality settings saved in it; the sheet opens with none saved, so
      // choosing one changes nothing. The quality-set test saves one and prints with it.
      {"Print Quality/2133", "chooses a saved quality set, and none is saved here"},
      {"Print Quality/2134", "chooses a saved quality set, and none is saved here"},
      {"Layout/2091/2310", "the watermark's name in the list of watermarks"},
      {"Other/3582", "acts on a page that draws nothing; the blank-page test prints one"},
      {"Other/3580", "tells GDI whether the job may be spooled as EMF (DEVINFO), not what the printer gets"},
      // The print type is Normal in the sheet as it opens: the fields of the other types do not
      // apply to it. The print-type test prints each type with its own fields.
      {"Basic/2042/3710", "a field of a print type other than Normal"},
      {"Basic/2042/2241", "a field of a print type other than Normal"},
      {"Basic/2042/2243", "a field of a print type other than Normal"},
      {"Basic/2042/2423", "a field of a print type other than Normal"},
      {"Basic/2042/2532", "a field of a print type other than Normal"},
      {"Basic/2042/3041", "a field of a print type other than Normal"},
      {"Basic/2042/3058", "a field of a print type other than Normal"},
      {"Basic/2042/3059", "a field of a print type other than Normal"},
      {"Basic/2042/3107", "a field of a print type other than Normal"},
      {"Basic/2042/3712", "a field of a print type other than Normal"},
      {"Presets/2033/3710", "a field of a print type other than Normal"},
      {"Presets/2033/2241", "a field of a print type other than Normal"},
      {"Presets/2033/2243", "a field of a print type other than Normal"},
      {"Presets/2033/2423", "a field of a print type other than Normal"},
      {"Presets/2033/2532", "a field of a print type other than Normal"},
      {"Presets/2033/3041", "a field of a print type other than Normal"},
      {"Presets/2033/3058", "a field of a print type other than Normal"},
      {"Presets/2033/3059", "a field of a print type other than Normal"},
      {"Presets/2033/3107", "a field of a print type other than Normal"},
      {"Presets/2033/3712", "a field of a print type other than Normal"},
  };
  return rows;
}

// Settings that do not reach the job yet, with what is missing. A gap mended fails the test
// until it leaves the list.
const std::map<std::string, std::string>& KnownGaps() {
  static const std::map<std::string, std::string> rows = {};
  return rows;
}

// Dialogs a push button opens whose fields hold no setting of the job: they are listed, not set.
const std::map<std::string, std::string>& NoSetting() {
  static const std::map<std::string, std::string> rows = {
      {"Other/2112", "the About box shows the driver's versions"},
      {"Other/2111", "a file dialog: it picks the settings file to use, which the settings-file tests load"},
      {"Other/3241", "a file dialog: it names the file the settings are saved to"},
      {"Other/3242", "a file dialog: it picks a settings file to load"},
      {"Basic/2042/2245", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Basic/2042/2533", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Basic/2042/3060", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Basic/2042/3108", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Presets/2033/2245", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Presets/2033/2533", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Presets/2033/3060", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Presets/2033/3108", "a password: OK asks for it again; the print-type test enters and confirms it"},
      {"Layout/2092", "takes its fields only with a picture picked by Browse; the watermark test picks one"},
      {"Layout/2407", "takes its fields only with an overlay picked by Browse; the watermark test picks one"},
  };
  return rows;
}

// The reason `table` gives for a row: for its value, its control or, for a control of a dialog,
// the dialog as a whole, on this printer's model or on both; each also on any page ("*/2038" is
// the dialog of button 2038 wherever the button is).
std::string ReasonIn(const std::map<std::string, std::string>& table, const std::string& model, const Probe& probe) {
  std::vector<std::string> keys = {probe.Name(), probe.where};
  if (probe.button) keys.push_back(probe.where.substr(0, probe.where.rfind('/')));
  for (size_t i = 0, n = keys.size(); i < n; ++i) keys.push_back("*" + keys[i].substr(keys[i].find('/')));
  for (const std::string& prefix : {model + " ", std::string()})
    for (const std::string& key : keys) {
      const auto found = table.find(prefix + key);
      if (found != table.end()) return found->second;
    }
  return "";
}

struct Printer {
  const char* model;
  bool second;  // the second sample model's printer
};
constexpr Printer kPrinters[] = {{"H3210", false}, {"H4810", true}};
constexpr int kMostPages = 10;

class EverySetting : public testing::SheetPrinter, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    // The job-code library keeps the fields that never live in the devmode (the billing code).
    ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
    const Printer& p = kPrinters[std::get<0>(GetParam())];
    name_ = testing::kSamplePrinter;
    handle_ = printer_;
    if (p.second) {
      name_ = AddSecondModel();
      handle_ = machine_.OpenPrinter(name_);
    }
    model_ = p.model;
  }

  // Runs the document sheet from the printer's defaults with `first` (which queues the rest and
  // closes the sheet); the devmode OK handed back, empty when the sheet was cancelled.
  std::vector<BYTE> RunSheet(UiAction first) {
    LPWSTR name = const_cast<LPWSTR>(name_);
    const LONG size = DocumentPropertiesW(nullptr, handle_, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({std::move(first)});
    const LONG answer = DocumentPropertiesW(nullptr, handle_, name, reinterpret_cast<PDEVMODEW>(devmode.data()),
                                            nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    if (answer != IDOK) devmode.clear();
    return devmode;
  }

  // The job of one page printed as a person prints after confirming Printing Preferences: the
  // devmode stored as the user's default for the printer, and a device context made without a
  // devmode, which takes it. Then the preferences are taken away again, so each row starts from
  // the printer's own settings. The job is every frame of command text and every display-list
  // record but the time-stamped comments.
  std::string Job(std::vector<BYTE> devmode) {
    PRINTER_INFO_9W preferences{reinterpret_cast<DEVMODEW*>(devmode.data())};
    EXPECT_TRUE(SetPrinterW(handle_, 9, reinterpret_cast<LPBYTE>(&preferences), 0)) << GetLastError();
    HDC dc = CreateDCW(nullptr, name_, nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    const int id = dc ? testing::PrintOnePage(dc, u"Every setting") : 0;
    preferences.pDevMode = nullptr;
    SetPrinterW(handle_, 9, reinterpret_cast<LPBYTE>(&preferences), 0);
    if (!id) return "";
    std::string job;
    for (const auto& frame : testing::ReadJobFrames(machine_.root(), id)) {
      job += static_cast<char>(frame.type);
      if (frame.type != 0xF5) {
        job += frame.Text();
        continue;
      }
      bool ok = false;
      for (const auto& record : stream::ReadRecords(frame.bytes, &ok))
        if (record.op != 0x70) job += std::string(record.bytes.begin(), record.bytes.end());
    }
    return job;
  }

  // What the machine keeps outside the devmode: every file but the jobs, small ones by their
  // bytes, the driver's libraries by size and time of their last change. While it stays the
  // same, a job printed with the same devmode stays the same.
  std::string StoredState() const {
    std::string state;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.root(), error)) {
      if (!entry.is_regular_file(error)) continue;
      const std::string path = entry.path().lexically_relative(machine_.root()).generic_string();
      if (path.starts_with("spooler/jobs")) continue;
      const auto size = entry.file_size(error);
      state += path + ' ' + std::to_string(size) + ' ';
      if (size > (1u << 20)) {
        state += std::to_string(entry.last_write_time(error).time_since_epoch().count());
      } else {
        const auto bytes = stream::ReadFileBytes(entry.path());
        state += std::to_string(
            std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
      }
      state += '\n';
    }
    return state;
  }

  const char16_t* name_ = nullptr;
  HANDLE handle_ = nullptr;
  std::string model_;
};

// How a row's job differs from the job it is compared with, for the table.
std::string Difference(const std::string& before, const std::string& after) {
  return before == after ? "the same job" : "the job changes";
}

// Settings that act only while a feature of their page is switched on, as "page/control" (or
// "page/button" for the whole dialog that button opens), with the check box of the same page that
// switches the feature on. Their rows tick it first, and are compared with the job of the sheet
// with only that box ticked.
const std::map<std::string, int>& Prerequisites() {
  static const std::map<std::string, int> rows = {
      {"Basic/3519", 3521},         {"Basic/3526", 3521},         {"Basic/2070", 3521},   // the zoom with Scale
      {"Basic/3533", 3522},                                                               // the cover with Cover sheet
      {"Basic/3534", 3523},                                                               // the slip sheets
      {"Layout/2085", 3547},        {"Layout/2083", 3547},        {"Layout/3549", 3547},  // pages per sheet
      {"Layout/2087", 3550},  // binding of two-sided printing
      {"Layout/3543", 3544},        {"Layout/3545", 3544},        {"Layout/3546", 3544},  // binding margin
      {"Layout/2089", 2088},        {"Layout/2090", 2088},        {"Layout/2091", 2088},
      {"Layout/2092", 2088},        {"Layout/2407", 2088},  // watermarks
      {"Layout/3560", 3552},                                // copy guard
      {"Finishing/2100", 3569},     {"Finishing/2102", 3571},     {"Finishing/2895", 3573},
      {"Finishing/3575", 3564},     {"Finishing/3567", 3565},     {"Print Quality/2134", 2133},
      {"Print Quality/2136", 2133}, {"Print Quality/3592", 3591},
  };
  return rows;
}

// The check box a probe's row ticks first; 0 for none.
int PrerequisiteOf(const Probe& probe) {
  const auto& rows = Prerequisites();
  for (const std::string& key : {probe.where, probe.where.substr(0, probe.where.rfind('/'))}) {
    const auto found = rows.find(key);
    if (found != rows.end()) return found->second;
  }
  return 0;
}

TEST_P(EverySetting, ReachesThePrintedJob) {
  const int page = std::get<1>(GetParam());
  // The values each control of the page and of its dialogs offers, read from sheets that are
  // cancelled again: one as the sheet opens, and one with each feature of the page switched on,
  // which finds the settings of that feature.
  std::vector<Probe> probes;
  int pages = 0;
  std::string title;
  std::set<int> features = {0};
  std::function<void(HWND, int)> read;
  auto walk = [&](int feature) {
    RunSheet(ui::Call([&, feature](HWND sheet) {
      pages = PageCount(sheet);
      if (page >= pages) {
        winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
        return;
      }
      ShowPage(sheet, page);
      title = PageTitle(sheet, page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      winsim::testing::QueueUiActions({ui::Call([&, feature](HWND sheet) { read(sheet, feature); })});
    }));
  };
  read = [&](HWND sheet, int feature) {
    PumpMessages();
    HWND window = CurrentPage(sheet);
    std::vector<Probe> found;
    ProbesOf(window, page, 0, title, found);
    for (HWND control : Descendants(window)) {
      const int id = GetDlgCtrlID(control);
      if (!IsWindowVisible(control) || !IsWindowEnabled(control) || ClassOf(control) != u"Button") continue;
      if (ButtonType(control) != BS_PUSHBUTTON && ButtonType(control) != BS_DEFPUSHBUTTON) continue;
      if (std::ranges::find(kClosingButtons, id) != std::end(kClosingButtons)) continue;
      winsim::testing::QueueUiActions({ui::Call([&, id](HWND dialog) {
        // A sheet a button opens shows pages this test walks already.
        if (!IsPropertySheet(dialog)) ProbesOf(dialog, page, id, title + "/" + std::to_string(id), found);
        winsim::testing::QueueUiActions({ui::Key(VK_ESCAPE)});
      })});
      SendMessageW(control, BM_CLICK, 0, 0);
      if (winsim::testing::PendingUiActions() > 0) winsim::testing::ResetUserScript();
      PumpMessages();
    }
    for (const auto& [key, box] : Prerequisites())
      if (key.starts_with(title + "/")) features.insert(box);
    // Each row belongs to the walk with its own feature on.
    for (const Probe& probe : found)
      if (PrerequisiteOf(probe) == feature) probes.push_back(probe);
    winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
  };
  walk(0);
  if (page >= pages) GTEST_SKIP() << "the sheet has " << pages << " pages";
  for (int feature : std::set<int>(features))
    if (feature) walk(feature);

  // What the sheet hands back when a person confirms it unchanged (or with only a row's feature
  // switched on): the job a row is compared with, printed again before each row so that what
  // earlier rows stored outside the devmode is in both.
  std::map<int, std::vector<BYTE>> unchanged;
  for (int feature : features) {
    unchanged[feature] = RunSheet(ui::Call([&, feature](HWND sheet) {
      ShowPage(sheet, page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
    }));
    ASSERT_FALSE(unchanged[feature].empty()) << "feature " << feature;
  }
  std::map<int, std::pair<std::string, std::string>> compared;  // by feature: stored state, job
  std::vector<std::string> faults, rows;
  for (const Probe& probe : probes) {
    const std::string row = model_ + " " + probe.Name();
    if (const std::string none = ReasonIn(NoSetting(), model_, probe); !none.empty()) {
      rows.push_back(row + ": " + none);
      continue;
    }
    const std::string gap = ReasonIn(KnownGaps(), model_, probe);
    const int feature = PrerequisiteOf(probe);
    // The job to compare with is printed again only when a row before stored something.
    auto& [state, before] = compared[feature];
    if (state.empty() || state != StoredState()) {
      before = Job(unchanged[feature]);
      state = StoredState();
    }
    bool took = false, confirmed = false;
    const size_t boxes = winsim::testing::MessageBoxLog().size();
    auto set = [&](HWND window) {
      winsim::testing::QueueUiActions(
          {ActionOf(probe), ui::Call([&, window](HWND) {
             PumpMessages();
             took = Took(window, probe);
             // A dialog without OK (Close only) is left as Escape leaves it.
             if (probe.button)
               winsim::testing::QueueUiActions({GetDlgItem(window, IDOK) ? ui::Click(IDOK) : ui::Key(VK_ESCAPE)});
             winsim::testing::QueueUiActions(
                 {ui::Call([&](HWND modal) { confirmed = IsPropertySheet(modal); }), ui::Click(IDOK)});
           })});
    };
    const std::vector<BYTE> devmode = RunSheet(ui::Call([&](HWND sheet) {
      ShowPage(sheet, probe.page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      if (!probe.button) {
        winsim::testing::QueueUiActions({ui::Call([&](HWND modal) { set(CurrentPage(modal)); })});
        return;
      }
      winsim::testing::QueueUiActions({ui::Click(probe.button), ui::Call([&](HWND dialog) { set(dialog); })});
    }));
    const bool told = winsim::testing::MessageBoxLog().size() != boxes;
    const auto errors = winsim::testing::UiScriptErrors();
    std::string fault;
    if (!errors.empty() || !confirmed || devmode.empty()) {
      fault = "the sheet did not take the script" +
              (errors.empty() ? std::string() : " (" + NarrowText(errors.front()) + ")");
    } else if (!took && !told) {
      fault = "the control does not take the value and nothing says why";
    } else if (!took) {
      rows.push_back(row + ": refused with a message");
      continue;
    }
    const std::string after = fault.empty() ? Job(devmode) : before;
    const std::string reason = ReasonIn(NoJobEffect(), model_, probe);
    if (fault.empty() && after == before && reason.empty()) fault = "does not reach the job";
    if (!gap.empty()) {
      // A known gap that a change mended leaves the list.
      if (fault.empty()) faults.push_back(row + ": mended, take it off the known gaps (" + gap + ")");
      rows.push_back(row + ": known gap: " + gap);
      continue;
    }
    if (!fault.empty()) {
      faults.push_back(row + ": " + fault);
      continue;
    }
    if (after != before && !reason.empty())
      faults.push_back(row + ": reaches the job although listed as not reaching it (" + reason + ")");
    rows.push_back(row + ": " + (reason.empty() ? Difference(before, after) : reason));
  }
  for (const std::string& row : rows) std::printf("  %s\n", row.c_str());
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(BothPrinters, EverySetting,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, kMostPages)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kPrinters[std::get<0>(info.param)].model) + "_page" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace zema
