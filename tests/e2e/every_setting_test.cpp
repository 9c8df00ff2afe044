// Every setting a person can make in the document sheet reaches the printed job, whatever path
// set it, on both sample printers, bare and with their devices fitted as the demo fits them (the
// device sheet confirmed once, so the driver takes what the device reports). The test finds the
// settings itself: on each page of the document sheet, and in each dialog a push button of the
// page opens, every visible and enabled list, check box, radio button, edit field and slider is
// set to each value it offers, through the actions of a sheet script, the dialog and the sheet
// confirmed, and a page printed with what the sheet stored. The job is compared with the job of
// the unchanged sheet, printed again whenever a row before stored something outside the devmode
// (so a setting the sheet stores there counts as well).
//
// On both printers in both states, the first value of each control that reaches the job also
// goes the round trip (the round trip samples one value a control: every value of every control
// would be as many sheets again for each path); the other values go by hand only. Each value
// goes back alone: from the preferences holding it, the control set back to what it held at the
// defaults must give the unchanged job, so what setting one control back does to the others
// shows. The values of a page that act with the same feature go the rest of the round trip
// together: one sheet sets them all and saves them, before its OK, to a settings file (Save
// Settings...) and as a preset; then the job of that sheet must come from each of: the settings
// file loaded through Load Settings... in a sheet opened from the defaults; the preset chosen
// from the Presets, Basic and Finishing pages' lists in a sheet opened on the settings the preset
// was saved from, after the page's Restore Defaults took them away (a list names a preset only
// while the settings are its own, and a pick always applies it). A path that loses something goes
// again for each value alone, which names the value it loses; a value that does not take beside
// the others goes alone from the start. The public fields also go alone through the settings
// API: the status set to the value, and the devmode the API then hands out handed to the print as
// an application hands it. A path whose devmode is the one the values made by hand is not
// printed: the same devmode with nothing stored since is the same job. The printers start with no
// preset: the round trip's first save makes the list's fixed first entry from the defaults and
// its preset follows it. Each printer, state and page is a test of its own, so the table runs in
// parallel.
//
// A row fails when the control shows the value but the job is the same, when the control does not
// take a value it offers and no message told the person why, or when a path of the round trip
// gives another job. Settings that by their nature change nothing in the job are rows of
// NoJobEffect, with the reason; the fields of dialogs that hold no setting (file pickers, the
// About box) are rows of NoSetting and are not set; settings that do not reach the job yet, by
// hand or by a path of the round trip, are rows of KnownGaps, with what is missing; a path that by
// its own rules sets more than the control does is a row of PathSetsMore, with what it sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "../built_library.h"
#include "../ui64/sheets/fitted_devices.h"
#include "sheet_printer.h"
#include "winsim/commdlg.h"
#include "winsim/compstui.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace every_setting_test {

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
  // What the control held as the sheet opened from the defaults, to set it back: the entry index or
  // check state (value), the radio button then chosen (its id), the text; none for a slider or a
  // list with nothing chosen.
  bool has_default = false;
  int default_value = 0;
  std::u16string default_text;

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

// The id of the radio button chosen in the group of `radio`; 0 when none is.
int CheckedInGroup(HWND window, HWND radio) {
  HWND at = radio;
  do {
    const LONG type = ButtonType(at);
    if (ClassOf(at) == u"Button" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
        SendMessageW(at, BM_GETCHECK, 0, 0) == BST_CHECKED)
      return GetDlgCtrlID(at);
    at = GetNextDlgGroupItem(window, at, FALSE);
  } while (at && at != radio);
  return 0;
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
      probe.has_default = now >= 0;
      probe.default_value = now;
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
      probe.has_default = now >= 0;
      probe.default_value = now;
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
        probe.has_default = true;
        probe.default_value = ShownValue(control, probe.kind);
        probe.value = ShownValue(control, probe.kind) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        probe.what = (probe.value == BST_CHECKED ? "on " : "off ") + NarrowText(TextOf(control));
        out.push_back(probe);
      } else if ((type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
                 ShownValue(control, Probe::Kind::kRadio) != BST_CHECKED) {
        probe.kind = Probe::Kind::kRadio;
        probe.value = BST_CHECKED;
        probe.default_value = CheckedInGroup(window, control);
        probe.has_default = probe.default_value != 0;
        probe.what = NarrowText(TextOf(control));
        out.push_back(probe);
      }
    } else if (kind == u"Edit" && !(GetWindowLongW(control, GWL_STYLE) & ES_READONLY)) {
      probe.kind = Probe::Kind::kEdit;
      probe.has_default = true;
      probe.default_text = TextOf(control);
      probe.text = OtherText(probe.default_text);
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

// The action of a sheet script that sets the control back to what it held at the defaults.
UiAction DefaultActionOf(const Probe& probe) {
  switch (probe.kind) {
    case Probe::Kind::kCombo:
    case Probe::Kind::kList:
      return ui::Select(probe.control, probe.default_value);
    case Probe::Kind::kCheck:
      return ui::Check(probe.control, static_cast<UINT>(probe.default_value));
    case Probe::Kind::kRadio:
      return ui::Click(probe.default_value);
    case Probe::Kind::kEdit:
      return ui::Type(probe.control, probe.default_text);
    case Probe::Kind::kSlider:
      break;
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

// Values set one after another in one session of the sheet, each through the page that shows or
// the dialog its button opens (confirmed again, or left as Escape leaves a dialog without OK):
// `action` sets a value, `each` runs once it is set with the window that holds it, `done` with
// the window that is modal after the last.
struct Steps {
  std::vector<const Probe*> values;
  UiAction (*action)(const Probe&) = ActionOf;
  std::function<void(size_t, HWND)> each;
  std::function<void(HWND)> done;
};

// Queues the setting of the values of `steps` from the `i`th on, in `sheet`, its page showing;
// `modal` is the window modal now.
void SetFrom(HWND sheet, HWND modal, std::shared_ptr<const Steps> steps, size_t i) {
  if (i == steps->values.size()) {
    steps->done(modal);
    return;
  }
  auto set = [sheet, steps, i](HWND window) {
    winsim::testing::QueueUiActions({steps->action(*steps->values[i]), ui::Call([sheet, steps, i, window](HWND) {
                                       PumpMessages();
                                       if (steps->each) steps->each(i, window);
                                       if (steps->values[i]->button)
                                         winsim::testing::QueueUiActions(
                                             {GetDlgItem(window, IDOK) ? ui::Click(IDOK) : ui::Key(VK_ESCAPE)});
                                       winsim::testing::QueueUiActions({ui::Call([sheet, steps, i, window](HWND modal) {
                                         // A dialog that refused its OK (its message said why, as
                                         // the save-preset dialog does without a name) is left as
                                         // Escape leaves it.
                                         if (steps->values[i]->button && modal == window) {
                                           winsim::testing::QueueUiActions(
                                               {ui::Key(VK_ESCAPE), ui::Call([sheet, steps, i](HWND after) {
                                                  SetFrom(sheet, after, steps, i + 1);
                                                })});
                                           return;
                                         }
                                         SetFrom(sheet, modal, steps, i + 1);
                                       })});
                                     })});
  };
  if (steps->values[i]->button) {
    winsim::testing::QueueUiActions({ui::Click(steps->values[i]->button), ui::Call(set)});
  } else {
    set(CurrentPage(sheet));
  }
}

void SetAll(HWND sheet, Steps steps) { SetFrom(sheet, sheet, std::make_shared<const Steps>(std::move(steps)), 0); }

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
      {"H3210 fitted Basic/3534/2443=Tray 1",
       "Tray 1 is the slip sheets' tray already, and the tray reaches the job only with the Slip sheets box on"},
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

// Settings that do not reach the job yet, with what is missing, keyed as the other tables are and,
// for a path of the round trip, with the path's name in front ("file:Layout/3550"). A gap mended
// fails the test until it leaves the list.
const std::map<std::string, std::string>& KnownGaps() {
  static const std::map<std::string, std::string> rows = {};
  return rows;
}

// Paths of the round trip whose job differs from the one made by hand because the path itself sets
// more than the control does, keyed as the known gaps are, with what the path sets. A row whose
// job no longer differs fails until it leaves the list.
const std::map<std::string, std::string>& PathSetsMore() {
  static const std::map<std::string, std::string> rows = {
      // The two-sided status carries the binding margins of the two-sided types 1-3 and sets them
      // with the type; read while the margin is off, its record's margins are 0.
      {"api:Layout/3550",
       "the two-sided status switches the binding margin on with its record's margins (BINDINGSHIFT, MARGINODD "
       "and MARGINEVEN at 0), which two-sided printing by hand leaves off"},
  };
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
// the dialog as a whole, on this printer's model and state of its devices ("bare", "fitted"), on
// the model, on the state or on both printers in both states; each also on any page ("*/2038" is
// the dialog of button 2038 wherever the button is). A row of a path other than the setting made
// by hand has the path's name in front ("file:Layout/3550").
std::string ReasonIn(const std::map<std::string, std::string>& table, const std::string& model,
                     const std::string& state, const Probe& probe, const std::string& path = "") {
  std::vector<std::string> keys = {probe.Name(), probe.where};
  if (probe.button) keys.push_back(probe.where.substr(0, probe.where.rfind('/')));
  for (size_t i = 0, n = keys.size(); i < n; ++i) keys.push_back("*" + keys[i].substr(keys[i].find('/')));
  for (const std::string& prefix : {model + " " + state + " ", model + " ", state + " ", std::string()})
    for (const std::string& key : keys) {
      const auto found = table.find(prefix + path + key);
      if (found != table.end()) return found->second;
    }
  return "";
}

struct Printer {
  const char* model;
  const char* device;  // the model of the device behind it
  bool second;         // the second sample model's printer
};
constexpr Printer kPrinters[] = {{"H3210", "pelora TK H3210", false}, {"H4810", "pelora TK H4810", true}};
// The devices behind the printers: as the package leaves them, or with the second roll and the
// folding finisher fitted, as the demo fits them.
constexpr const char* kStates[] = {"bare", "fitted"};
// The pages of the document sheet: one test each. A sheet with more fails the test, so no page
// goes untried.
constexpr int kMostPages = 6;

// What the round trip saves and takes back: one settings file and one preset, written over by
// each row that saves them.
constexpr char16_t kRoundTripFolder[] = u"C:\\Round trip";
constexpr char16_t kSettingsFile[] = u"C:\\Round trip\\row.zst";
constexpr char16_t kPresetName[] = u"Round trip";
// The user's settings INI, which keeps the printer's stored lists (presets, watermarks) and the
// print type, and its copy as the printer was set up.
constexpr char16_t kSettingsIni[] = u"C:\\_zema\\zemacfg.ini";
constexpr char16_t kSettingsAsSetUp[] = u"C:\\Round trip\\lists.ini";
constexpr int kSaveSettings = 3241, kLoadSettings = 3242, kPresetCombo = 2036, kPresetList = 2001,
              kFinishingPresetCombo = 2095;
constexpr int kPresetNameField = 2452;
constexpr int kSavePresetButtons[] = {2115, 2038, 2080, 2097};

constexpr std::uint32_t kStatusValue = 1, kStatusSwitch = 7;  // the words of a status record
// The settings-API status that carries a control's setting: for the public fields its value is
// what the devmode of the setting made by hand holds, for a box of the private part whether the
// box is ticked. The value goes into the record's words named (0: none), read first in the
// record's version.
struct ApiStatus {
  const char* where;
  std::uint32_t number;
  std::uint32_t words[2] = {kStatusValue, 0};
  std::uint32_t version = 1;
};
constexpr ApiStatus kApiStatuses[] = {
    {"Presets/2027", 6}, {"Basic/2027", 6},  // orientation
    {"Presets/3502", 9}, {"Basic/3524", 9},  // copies
    {"Presets/2017", 7}, {"Basic/2017", 7},  // paper size
    {"Presets/2007", 2}, {"Basic/2007", 2},  // paper source
    {"Layout/3550", 15, {kStatusSwitch, 0}},  // two-sided printing
    {"Other/3577", 22},                       // rotate 180
    {"Other/3578", 23},                       // reverse order
    {"Other/3581", 24},                       // blank pages
    {"Finishing/3563", 81, {kStatusValue, kStatusSwitch}},  // printer stamp
    {"Finishing/3565", 19, {2, 0}, 2},       // separation sheets: the sort record's version 2
};
// The request of the devmode export for the handle's settings as they stand, the sets made on it
// included (a rebuild from the printer's stored settings would drop them).
constexpr std::int32_t kDevmodeAsItStands = 4;

// The exports of the settings-API library an application calls to set a status and take the
// devmode.
struct SettingsApi {
  std::int32_t (*check)(const char*);
  std::uint32_t (*enable)(const char*);
  std::int32_t (*init)(std::int32_t, const void*);
  std::int32_t (*disable)(std::uint32_t);
  std::int32_t (*set_status)(std::uint32_t, std::uint32_t, void*, void*, std::int32_t);
  std::int32_t (*get_status)(std::uint32_t, std::uint32_t, void*, std::uint32_t);
  std::int32_t (*get_devmode)(std::uint32_t, std::int32_t, void*);
};

class EverySetting : public testing::SheetPrinter,
                     public ::testing::WithParamInterface<std::tuple<int, int, int>> {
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
    state_ = kStates[std::get<1>(GetParam())];
    ASSERT_TRUE(CreateDirectoryW(kRoundTripFolder, nullptr));
    // The sheets' library stays loaded from one sheet to the next, as in an application that
    // shows the sheet again and again, rather than being mapped afresh for each of the table's
    // hundreds of sheets.
    ui_module_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
    ASSERT_NE(ui_module_, nullptr);
    if (std::get<1>(GetParam())) FitDevice(p.device);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CopyFileW(kSettingsIni, kSettingsAsSetUp, FALSE)) << GetLastError();
  }
  void TearDown() override {
    if (api_module_) FreeLibrary(api_module_);
    if (ui_module_) FreeLibrary(ui_module_);
    SheetPrinter::TearDown();
  }

  // The device behind the printer fitted, and the device sheet confirmed once, so the driver takes
  // what the device reports.
  void FitDevice(const char* device) {
    ASSERT_TRUE(machine_.InstallDeviceLibraries());
    if (HasFatalFailure()) return;
    std::ofstream(machine_.DriverFolder() / "zemacfg2.ini")
        << "[Models]\nORVEN pelora TK H3210 ZEMA=pelora TK H3210\nORVEN pelora TK H4810 ZEMA=pelora TK H4810\n";
    testing::FitDevice(name_, device);
    if (HasFatalFailure()) return;
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name_), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Click(IDOK)});
    PrinterProperties(nullptr, admin);
    ClosePrinter(admin);
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
    ASSERT_EQ(winsim::testing::LastPrinterSheetResult(), static_cast<DWORD>(CPSUI_OK));
  }

  // Puts the settings INI back as the printer was set up, so each row starts from the same stored
  // settings: each watermark row makes a new entry of the watermark list ("New Text..." and its
  // like), which holds 32 and then greys its New buttons, and the print type a row chose is kept
  // there (every document sheet's OK stores it, and each later job takes it up). The round trip's
  // preset leaves the list with them.
  void RestoreSettingsIni() {
    EXPECT_TRUE(CopyFileW(kSettingsAsSetUp, kSettingsIni, FALSE)) << GetLastError();
    preset_saved_ = false;
  }

  // Brings the page that holds `control` to the front, found once and then known (pages not shown
  // are not made); false when no page has it.
  bool ShowPageOf(HWND sheet, int control) {
    if (const auto known = page_of_.find(control); known != page_of_.end()) {
      ShowPage(sheet, known->second);
      return GetDlgItem(CurrentPage(sheet), control) != nullptr;
    }
    for (int page = 0, pages = PageCount(sheet); page < pages; ++page) {
      ShowPage(sheet, page);
      if (GetDlgItem(CurrentPage(sheet), control)) return page_of_[control] = page, true;
    }
    return false;
  }

  // Brings the page with a save-preset button to the front; the button, 0 when no page has one.
  int ShowSavePreset(HWND sheet) {
    for (int button : kSavePresetButtons)
      if (ShowPageOf(sheet, button)) return button;
    return 0;
  }

  // Saves what the sheet holds to the round trip's settings file (Save Settings...) and as its
  // preset, then confirms the sheet; `saved` tells whether the sheet came back from both.
  void SaveThenConfirm(HWND sheet, bool& saved) {
    if (!ShowPageOf(sheet, kSaveSettings)) {
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
      return;
    }
    DeleteFileW(kSettingsFile);
    winsim::testing::QueueUiActions(
        {ui::Click(kSaveSettings), ui::Type(edt1, kSettingsFile), ui::Click(IDOK), ui::Call([this, &saved](HWND sheet) {
           const int button = ShowSavePreset(sheet);
           // The preset saved before is written over.
           if (preset_saved_) winsim::testing::QueueMessageBoxAnswers({IDYES});
           winsim::testing::QueueUiActions({ui::Click(button), ui::Type(kPresetNameField, kPresetName), ui::Click(IDOK),
                                            ui::Call([this, &saved](HWND modal) {
                                              saved = IsPropertySheet(modal);
                                              preset_saved_ = preset_saved_ || saved;
                                            }),
                                            ui::Click(IDOK)});
         })});
  }

  // Runs the document sheet from the printer's defaults (or the preferences stored) with `first`
  // (which queues the rest and closes the sheet); the devmode OK handed back, empty when the sheet
  // was cancelled or the script went wrong.
  std::vector<BYTE> RunSheet(UiAction first) {
    LPWSTR name = const_cast<LPWSTR>(name_);
    if (devmode_size_ <= 0) devmode_size_ = DocumentPropertiesW(nullptr, handle_, name, nullptr, nullptr, 0);
    EXPECT_GT(devmode_size_, 0);
    if (devmode_size_ <= 0) return {};
    std::vector<BYTE> devmode(static_cast<size_t>(devmode_size_), 0);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({std::move(first)});
    const LONG answer = DocumentPropertiesW(nullptr, handle_, name, reinterpret_cast<PDEVMODEW>(devmode.data()),
                                            nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    if (answer != IDOK) devmode.clear();
    return devmode;
  }

  // Stores `devmode` as the user's Printing Preferences of the printer; empty takes them away, so
  // the printer's own settings apply again.
  void SetPreferences(std::vector<BYTE>* devmode) {
    PRINTER_INFO_9W preferences{devmode ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr};
    const BOOL done = SetPrinterW(handle_, 9, reinterpret_cast<LPBYTE>(&preferences), 0);
    if (devmode) {
      EXPECT_TRUE(done) << GetLastError();
    }
  }

  // The job of one page printed as a person prints after confirming Printing Preferences: the
  // devmode stored as the user's default for the printer, and a device context made without a
  // devmode, which takes it. Then the preferences are taken away again, so each row starts from
  // the printer's own settings. A devmode `handed` over is printed as an application prints with
  // the devmode it holds: handed to the device context. The job is every frame of command text
  // and every display-list record but the time-stamped comments.
  std::string Job(std::vector<BYTE> devmode, bool handed = false) {
    if (!handed) SetPreferences(&devmode);
    HDC dc = CreateDCW(nullptr, name_, nullptr, handed ? reinterpret_cast<const DEVMODEW*>(devmode.data()) : nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    const int id = dc ? testing::PrintOnePage(dc, u"Every setting") : 0;
    if (!handed) SetPreferences(nullptr);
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

  // What the machine keeps outside the devmode: every file but the jobs and what the round trip
  // saves, small ones by their bytes, the driver's libraries by size and time of their last
  // change. While it stays the same, a job printed with the same devmode stays the same. A file
  // is read again only when its size or change time moved.
  std::string StoredState() {
    std::string state;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.root(), error)) {
      if (!entry.is_regular_file(error)) continue;
      const std::string path = entry.path().lexically_relative(machine_.root()).generic_string();
      if (path.starts_with("spooler/jobs") || path.starts_with("drive/c/Round trip/")) continue;
      struct stat status {};
      if (stat(entry.path().c_str(), &status) != 0) continue;
      const std::string stamp = std::to_string(status.st_size) + ' ' + std::to_string(status.st_ino) + ' ' +
                                std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec) +
                                ' ' + std::to_string(status.st_ctim.tv_sec) + '.' +
                                std::to_string(status.st_ctim.tv_nsec);
      auto& [seen, summary] = read_[path];
      if (seen != stamp) {
        seen = stamp;
        summary = std::to_string(status.st_size) + ' ';
        if (status.st_size > (1 << 20)) {
          summary += std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec);
        } else {
          const auto bytes = stream::ReadFileBytes(entry.path());
          summary += std::to_string(std::hash<std::string_view>{}(
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        }
      }
      state += path + ' ' + summary + '\n';
    }
    return state;
  }

  // The devmode an application takes from the settings API after setting `status`, its record
  // read first and then given `value` in the status's words; empty (and `refused` said) when the
  // library does not load or a call refuses.
  std::vector<BYTE> ApiDevmode(const ApiStatus& status, std::int32_t value, std::string& refused) {
    const std::uint32_t number = status.number;
    if (!api_module_) {
      // The API level of this build, as the package's driver INI gives it: the statuses of the
      // later levels are reached as an application reaches them.
      std::ofstream(machine_.DriverFolder() / "zemacfg2.ini", std::ios::app) << "\n[ZEMAAPI]\nZEMAAPIVer=22\n";
      if (!testing::CopyBuiltLibrary("zemaexc.dll", machine_.DriverFolder()) ||
          !(api_module_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaexc.dll"))) {
        refused = "the settings-API library does not load";
        return {};
      }
      testing::BindExport(api_module_, "ZEMADrvCheckAPIVer", api_.check);
      testing::BindExport(api_module_, "ZEMADrvEnable", api_.enable);
      testing::BindExport(api_module_, "ZEMADrvInit", api_.init);
      testing::BindExport(api_module_, "ZEMADrvDisable", api_.disable);
      testing::BindExport(api_module_, "ZEMADrvSetStatus", api_.set_status);
      testing::BindExport(api_module_, "ZEMADrvGetStatus", api_.get_status);
      testing::BindExport(api_module_, "ZEMADrvGetDevmode", api_.get_devmode);
    }
    if (!api_.get_devmode) {
      refused = "the settings-API library lacks an export";
      return {};
    }
    const std::u16string wide = name_;
    const std::string printer(wide.begin(), wide.end());
    const struct {
      std::uint32_t size = 8;
      std::int32_t level = 0;
    } caller{8, api_.check(printer.c_str())};
    const std::uint32_t handle = api_.enable(printer.c_str());
    if (!handle) {
      refused = "ZEMADrvEnable refuses the printer";
      return {};
    }
    api_.init(1, &caller);
    std::vector<BYTE> devmode;
    std::uint32_t record[128] = {};
    if (api_.get_status(handle, number, record, status.version) <= 0) {
      refused = "status " + std::to_string(number) + " does not read";
    } else {
      for (std::uint32_t word : status.words)
        if (word) record[word] = static_cast<std::uint32_t>(value);
      if (api_.set_status(handle, number, record, nullptr, 0) < 0) {
        refused = "status " + std::to_string(number) + " refuses " + std::to_string(value);
      } else if (const std::int32_t size = api_.get_devmode(handle, kDevmodeAsItStands, nullptr); size > 0) {
        devmode.assign(static_cast<size_t>(size), 0);
        if (api_.get_devmode(handle, kDevmodeAsItStands, devmode.data()) != size) devmode.clear();
      }
      if (devmode.empty() && refused.empty()) refused = "the API hands out no devmode";
    }
    api_.disable(handle);
    return devmode;
  }

  const char16_t* name_ = nullptr;
  HANDLE handle_ = nullptr;
  std::string model_;
  std::string state_;
  std::map<std::string, std::pair<std::string, std::string>> read_;  // by file: its stamp, what it adds
  std::map<int, int> page_of_;                                         // by control: the page that holds it
  LONG devmode_size_ = 0;
  bool preset_saved_ = false;  // the round trip's preset is there, to be written over
  HMODULE api_module_ = nullptr;
  HMODULE ui_module_ = nullptr;
  SettingsApi api_{};
};

// How a row's job differs from the job it is compared with, for the table.
std::string Difference(const std::string& before, const std::string& after) {
  return before == after ? "the same job" : "the job changes";
}

// The command lines of a job (the readable lines of its text frames).
std::vector<std::string> CommandLines(const std::string& job) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < job.size()) {
    size_t end = job.find('\n', start);
    if (end == std::string::npos) end = job.size();
    std::string line = job.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() > 2 && line.size() < 120 &&
        std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
      lines.push_back(line);
  }
  return lines;
}

// What a job lost and gained against the job it should be: its command lines that differ ("lost
// DUPLEX=ON, has DUPLEX=OFF"), at most three each way.
std::string JobDifference(const std::string& want, const std::string& got) {
  std::vector<std::string> lost = CommandLines(want), extra = CommandLines(got);
  std::ranges::sort(lost);
  std::ranges::sort(extra);
  std::vector<std::string> only_want, only_got;
  std::ranges::set_difference(lost, extra, std::back_inserter(only_want));
  std::ranges::set_difference(extra, lost, std::back_inserter(only_got));
  auto list = [](const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < 3; ++i) {
      std::string line = lines[i];
      if (line.starts_with("@PJL SET ")) line = line.substr(9);
      text += (i ? ", " : "") + line;
    }
    return text + (lines.size() > 3 ? ", ..." : "");
  };
  if (only_want.empty() && only_got.empty()) return "the job differs outside its command lines";
  std::string text;
  if (!only_want.empty()) text = "lost " + list(only_want);
  if (!only_got.empty()) text += (text.empty() ? "has " : "; has ") + list(only_got);
  return text;
}

// The ways a setting made by hand is made again, each of which must give the same job: the name
// that keys its rows in the tables, and what it does.
enum class Path { kBack, kFile, kPresetList, kPresetPage, kPresetFinishing, kApi };
struct PathName {
  Path path;
  const char* key;
  const char* does;
  int list = 0;  // the preset list a preset path picks from
};
constexpr PathName kPaths[] = {
    {Path::kBack, "back:", "from preferences holding the value, set back to the default"},
    {Path::kFile, "file:", "loaded from a settings file"},
    {Path::kPresetList, "preset list:", "saved as a preset, the page's defaults restored, chosen from the Basic page's list",
     kPresetCombo},
    {Path::kPresetPage, "preset page:",
     "saved as a preset, the page's defaults restored, chosen from the Presets page's list", kPresetList},
    {Path::kPresetFinishing, "preset finishing:",
     "saved as a preset, the page's defaults restored, chosen from the Finishing page's list", kFinishingPresetCombo},
    {Path::kApi, "api:", "set through the settings API"},
};

// The page's Restore Defaults button while it can be pressed; null when the page has none.
HWND RestoreDefaultsButton(HWND page) {
  for (HWND control : Descendants(page))
    if (ClassOf(control) == u"Button" && TextOf(control) == u"Restore &Defaults" && IsWindowVisible(control) &&
        IsWindowEnabled(control))
      return control;
  return nullptr;
}

// Settings that act only while a feature of their page is switched on, as "page/control" (or
// "page/button" for the whole dialog that button opens), with the check box of the same page that
// switches the feature on. Their rows tick it first, and are compared with the job of the sheet
// with only that box ticked.
const std::map<std::string, int>& Prerequisites() {
  static const std::map<std::string, int> rows = {
      {"Basic/3519", 3521},         {"Basic/3526", 3521},         {"Basic/2070", 3521},   // the zoom with Scale
      {"Basic/3533", 3522},                                                               // the cover with Cover sheet
      {"Basic/3533/2071", 0},  // the dialog's Front Cover is the Cover sheet box itself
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
  const int page = std::get<2>(GetParam());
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
  ASSERT_LE(pages, kMostPages) << "the sheet has more pages than the table tries";
  if (page >= pages) GTEST_SKIP() << "the sheet has " << pages << " pages";
  for (int feature : std::set<int>(features))
    if (feature) walk(feature);

  // What the sheet hands back when a person confirms it unchanged (or with only a row's feature
  // switched on): the job a row is compared with, printed again before each row so that what
  // earlier rows stored outside the devmode is in both. (Not the walks' sheets: a button of the
  // page may set the page back to its defaults.)
  std::map<int, std::vector<BYTE>> unchanged;
  for (int feature : features) {
    unchanged[feature] = RunSheet(ui::Call([&, feature](HWND sheet) {
      ShowPage(sheet, page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
    }));
    ASSERT_FALSE(unchanged[feature].empty()) << "feature " << feature;
  }
  // The job to compare with, by feature: printed again only when something was stored since.
  std::map<int, std::pair<std::string, std::string>> compared;  // by feature: stored state, job
  auto before_of = [&](int feature) {
    auto& [state, job] = compared[feature];
    if (state.empty() || state != StoredState()) {
      job = Job(unchanged[feature]);
      state = StoredState();
    }
    return job;
  };
  std::vector<std::string> faults, rows;
  auto row_of = [&](const Probe& probe) { return model_ + " " + state_ + " " + probe.Name(); };
  // A path of the round trip judged for a value: what the job lost on it, against the known gaps.
  auto judge = [&](const Probe& probe, const PathName& path, const std::string& lost) {
    const std::string gap = ReasonIn(KnownGaps(), model_, state_, probe, path.key);
    const std::string more = ReasonIn(PathSetsMore(), model_, state_, probe, path.key);
    const std::string line = row_of(probe) + ": " + path.does + ": ";
    if (!more.empty()) {
      if (lost.empty()) faults.push_back(line + "gives the job made by hand, take it off the paths that set more (" +
                                         more + ")");
      rows.push_back(line + more + (lost.empty() ? "" : " (" + lost + ")"));
    } else if (!gap.empty()) {
      if (lost.empty()) faults.push_back(line + "mended, take it off the known gaps (" + gap + ")");
      // What the path loses now, where the gap says otherwise.
      rows.push_back(line + "known gap: " + gap + (lost.empty() || lost == gap ? "" : " (now: " + lost + ")"));
    } else if (!lost.empty()) {
      faults.push_back(line + lost);
    }
  };
  // What a path's devmode `got` loses against the devmode `want` it should equal, whose job
  // `want_job` gives; the same devmode is the same job and is not printed.
  auto lost_against = [&](const std::vector<BYTE>& got, const std::vector<BYTE>& want,
                          const std::function<std::string()>& want_job, bool handed = false) {
    if (got == want) return std::string();
    const std::string job = Job(got, handed);
    const std::string expected = want_job();
    return job == expected ? std::string() : JobDifference(expected, job);
  };
  auto script = [&](const std::vector<BYTE>& got) {
    const auto errors = winsim::testing::UiScriptErrors();
    return errors.empty() ? std::string(got.empty() ? "the sheet was not confirmed" : "")
                          : "the sheet did not take the script (" + NarrowText(errors.front()) + ")";
  };

  // Each value by hand, from the defaults.
  std::set<std::string> tripped;  // the controls whose value goes the round trip
  std::vector<const Probe*> trip;
  for (const Probe& probe : probes) {
    const std::string row = row_of(probe);
    if (const std::string none = ReasonIn(NoSetting(), model_, state_, probe); !none.empty()) {
      rows.push_back(row + ": " + none);
      continue;
    }
    const std::string gap = ReasonIn(KnownGaps(), model_, state_, probe);
    const std::string reason = ReasonIn(NoJobEffect(), model_, state_, probe);
    const int feature = PrerequisiteOf(probe);
    RestoreSettingsIni();
    const std::string before = before_of(feature);
    bool took = false, confirmed = false;
    size_t boxes = 0;  // the message boxes the sheet showed up to the value (the sheet starts a new log)
    const std::vector<BYTE> devmode = RunSheet(ui::Call([&](HWND sheet) {
      ShowPage(sheet, probe.page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
        SetAll(sheet, {{&probe},
                       ActionOf,
                       [&](size_t, HWND window) {
                         took = Took(window, probe);
                         boxes = winsim::testing::MessageBoxLog().size();
                       },
                       [&](HWND modal) {
                         confirmed = IsPropertySheet(modal);
                         winsim::testing::QueueUiActions({ui::Click(IDOK)});
                       }});
      })});
    }));
    const bool told = boxes > 0;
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
    // The same devmode with nothing stored since is the same job.
    const bool same = devmode == unchanged[feature] && compared[feature].first == StoredState();
    const std::string after = fault.empty() && !same ? Job(devmode) : before;
    if (fault.empty() && after == before && reason.empty()) fault = "does not reach the job";
    if (!gap.empty()) {
      // A known gap that a change mended leaves the list: the setting reaches the job, or one
      // listed as changing nothing no longer does.
      if (fault.empty() && (reason.empty() || after == before))
        faults.push_back(row + ": mended, take it off the known gaps (" + gap + ")");
      rows.push_back(row + ": known gap: " + gap);
      continue;
    }
    if (!fault.empty()) {
      faults.push_back(row + ": " + fault);
      continue;
    }
    if (after != before && !reason.empty())
      faults.push_back(row + ": reaches the job although listed as not reaching it (" + reason +
                       "): " + JobDifference(before, after));
    rows.push_back(row + ": " + (reason.empty() ? Difference(before, after) : reason));
    // The first value of a control that reaches the job goes the round trip.
    if (!reason.empty() || after == before || tripped.contains(probe.where)) continue;
    tripped.insert(probe.where);
    trip.push_back(&probe);
    // The way back goes alone, so what setting one control back does to the others shows: the
    // preferences holding the value, the control set back to what it held at the defaults.
    if (probe.has_default) {
      std::vector<BYTE> stored = devmode;
      SetPreferences(&stored);
      const std::vector<BYTE> got = RunSheet(ui::Call([&](HWND sheet) {
        ShowPage(sheet, probe.page);
        SetAll(sheet, {{&probe}, DefaultActionOf, nullptr,
                       [](HWND) { winsim::testing::QueueUiActions({ui::Click(IDOK)}); }});
      }));
      std::string lost = script(got);
      SetPreferences(nullptr);
      // Set back, the job is the one the row started from: what the row stored outside the
      // devmode (a watermark entry of its own, the print type) the way back's OK stores back.
      if (lost.empty()) lost = lost_against(got, unchanged[feature], [&] { return before; });
      judge(probe, *std::ranges::find(kPaths, Path::kBack, &PathName::path), lost);
    }
    // The public fields also through the settings API's status, the devmode it then hands out
    // handed to the print as an application hands it.
    const auto status = std::ranges::find_if(kApiStatuses, [&](const ApiStatus& s) { return probe.where == s.where; });
    if (status == std::end(kApiStatuses)) continue;
    const auto* fields = reinterpret_cast<const DEVMODEW*>(devmode.data());
    std::int32_t value = probe.kind == Probe::Kind::kCheck && probe.value == BST_CHECKED ? 1 : 0;
    switch (status->number) {
      case 2: value = fields->dmDefaultSource; break;
      case 6: value = fields->dmOrientation; break;
      case 7: value = fields->dmPaperSize; break;
      case 9: value = fields->dmCopies; break;
      case 15: value = fields->dmDuplex != DMDUP_SIMPLEX; break;
    }
    std::string lost;
    const std::vector<BYTE> got = ApiDevmode(*status, value, lost);
    if (lost.empty()) lost = lost_against(got, devmode, [&] { return after; }, /*handed=*/true);
    judge(probe, *std::ranges::find(kPaths, Path::kApi, &PathName::path), lost);
  }

  // The round trip of the values that reach the job: the values of one feature set together in
  // one sheet, which saves them to the settings file and as the preset before its OK, and each
  // path then gives the devmode of that sheet. A path that
  // loses something goes again for each value alone, which names the value that loses; a value
  // that does not take beside the others goes alone from the start.
  std::function<void(const std::vector<const Probe*>&, const std::vector<PathName>&)> go_round;
  go_round = [&](const std::vector<const Probe*>& values, const std::vector<PathName>& paths) {
    const int feature = PrerequisiteOf(*values.front());
    RestoreSettingsIni();
    std::vector<char> took(values.size(), 0);
    bool saved = false;
    const std::vector<BYTE> by_hand = RunSheet(ui::Call([&](HWND sheet) {
      ShowPage(sheet, page);
      if (feature) winsim::testing::QueueUiActions({ui::Check(feature, BST_CHECKED)});
      winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
        SetAll(sheet, {values, ActionOf, [&](size_t i, HWND window) { took[i] = Took(window, *values[i]); },
                       [&, sheet](HWND) {
                         // A value of the page that a later one changed is not taken either.
                         ShowPage(sheet, page);
                         for (size_t i = 0; i < values.size(); ++i)
                           if (!values[i]->button && !Took(CurrentPage(sheet), *values[i])) took[i] = 0;
                         SaveThenConfirm(sheet, saved);
                       }});
      })});
    }));
    if (by_hand.empty() || !saved || std::ranges::count(took, 0) > 0) {
      if (values.size() == 1) {
        // Every path of the value loses it: none has the value to start from.
        const std::string lost = "the sheet did not take the value and save it" +
                                 (script(by_hand).empty() ? std::string() : " (" + script(by_hand) + ")");
        for (const PathName& path : paths)
          if (path.path != Path::kApi && path.path != Path::kBack) judge(*values.front(), path, lost);
        return;
      }
      std::vector<const Probe*> together;
      for (size_t i = 0; i < values.size(); ++i)
        if (took[i]) together.push_back(values[i]);
      if (together.size() == values.size()) together.clear();
      for (size_t i = 0; i < values.size(); ++i)
        if (together.empty() || !took[i]) go_round({values[i]}, paths);
      if (!together.empty()) go_round(together, paths);
      return;
    }
    std::optional<std::string> by_hand_job;
    auto want_job = [&] {
      if (!by_hand_job) by_hand_job = Job(by_hand);
      return *by_hand_job;
    };
    std::vector<PathName> failed;
    for (const PathName& path : paths) {
      std::vector<BYTE> got;
      std::string lost;
      switch (path.path) {
        case Path::kBack:
        case Path::kApi:
          continue;  // a value alone, with its row
        case Path::kFile:
          got = RunSheet(ui::Call([&](HWND sheet) {
            ShowPageOf(sheet, kLoadSettings);
            winsim::testing::QueueUiActions(
                {ui::Click(kLoadSettings), ui::Type(edt1, kSettingsFile), ui::Click(IDOK), ui::Click(IDOK)});
          }));
          lost = script(got);
          if (lost.empty()) lost = lost_against(got, by_hand, want_job);
          break;
        case Path::kPresetList:
        case Path::kPresetPage:
        case Path::kPresetFinishing: {
          // The sheet opens on the settings the preset was saved from, the preset chosen; the
          // page's Restore Defaults takes them away, and the preset picked from the list gives
          // them back.
          std::vector<BYTE> saved_with = by_hand;
          SetPreferences(&saved_with);
          got = RunSheet(ui::Call([&, path](HWND sheet) {
            ShowPage(sheet, page);
            if (HWND restore = RestoreDefaultsButton(CurrentPage(sheet)))
              winsim::testing::QueueUiActions({ui::Click(GetDlgCtrlID(restore))});
            winsim::testing::QueueUiActions({ui::Call([&, path](HWND sheet) {
              // The preset's row, read from the Basic page's list; the other lists hold the same
              // presets in the same order (the Presets page's by their pictures).
              int preset_row = -1;
              if (ShowPageOf(sheet, kPresetCombo)) {
                const auto entries = testing::ComboEntries(GetDlgItem(CurrentPage(sheet), kPresetCombo));
                for (size_t i = 0; i < entries.size(); ++i)
                  if (entries[i] == kPresetName) preset_row = static_cast<int>(i);
              }
              if (preset_row < 0 || !ShowPageOf(sheet, path.list)) {
                lost = "the preset is not in the list";
                winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                return;
              }
              winsim::testing::QueueUiActions({ui::Select(path.list, preset_row), ui::Click(IDOK)});
            })});
          }));
          SetPreferences(nullptr);
          if (lost.empty()) lost = script(got);
          if (lost.empty()) lost = lost_against(got, by_hand, want_job);
          break;
        }
      }
      if (lost.empty() || values.size() == 1) {
        for (const Probe* probe : values) judge(*probe, path, lost);
      } else {
        failed.push_back(path);
      }
    }
    if (!failed.empty())
      for (const Probe* probe : values) go_round({probe}, failed);
  };
  // The values that can go together: those of one feature.
  std::map<int, std::vector<const Probe*>> together;
  for (const Probe* probe : trip) together[PrerequisiteOf(*probe)].push_back(probe);
  const std::vector<PathName> paths(std::begin(kPaths), std::end(kPaths));
  for (const auto& [key, values] : together) go_round(values, paths);
  for (const std::string& row : rows) std::printf("  %s\n", row.c_str());
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(BothPrinters, EverySetting,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, 2),
                                            ::testing::Range(0, kMostPages)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int, int>>& info) {
                           return std::string(kPrinters[std::get<0>(info.param)].model) + "_" +
                                  kStates[std::get<1>(info.param)] + "_page" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace every_setting_test
}  // namespace zema
