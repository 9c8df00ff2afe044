// What each setting of the device sheet (the printer's properties, as an administrator opens them
// from the printer folder) changes: the next job, the page area GDI gives an application, or the
// document sheet; and, for a setting that changes none of them, why. Each row makes its change in
// the device sheet or in a dialog one of its buttons opens, confirms the sheet, and compares the
// job of one page and what the printer's settings show then with the same before the row.
// The rows run in order on one printer of each sample model, so each starts where the one before
// left the printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_ids.h"
#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace device_setting_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kPresetList = 2001;  // the Presets page's preset list
constexpr char16_t kUserCode[] = u"58203917";

// One action of a person in the device sheet: a click, an entry picked, a text typed.
struct Step {
  enum Kind { kClick, kSelect, kType } kind;
  int control;
  int entry = 0;
  const char16_t* text = nullptr;
};

UiAction ActionOf(const Step& step) {
  switch (step.kind) {
    case Step::kSelect: return ui::Select(step.control, step.entry);
    case Step::kType: return ui::Type(step.control, step.text);
    case Step::kClick: break;
  }
  return ui::Click(step.control);
}

// What the printer's settings show after a row, beside the job.
struct Shown {
  bool presets_page = false;  // the document sheet has the Presets page and opens on it
  int printable_width = 0;    // HORZRES of a device context made with the printer's settings
};

// The page a row prints: one of the printer's settings, or one the command mode acts on, an A3
// page at 1200 dpi zoomed to 200 %, 28062 x 39686 dots, wider than 16-bit coordinates carry.
enum class Page { kPrinters, kEnlarged };

struct Row {
  const char* model;  // "H3210" or "H4810"; nullptr: both
  const char* what;
  int button;  // the Device Settings button opening the dialog the steps act in; 0: a page
  std::vector<Step> steps;
  bool presets_page;    // the document sheet afterwards: with the Presets page first, or tabs only
  int printable_width;  // at 600 dpi on A4 portrait: 4961 dots less the two margins
  Page page;
  const char* line;    // a line the job printed afterwards carries; nullptr: none in particular
  const char* reason;  // why the job stays the same; nullptr: the job changes
};

constexpr const char* kCommandModeOf3210 =
    "the command mode chooses the page-size limits of prints above 600 dpi, and this printer prints "
    "at most 600 dpi";

// The rows, in order. A printable area changes where every page is placed, the command mode
// whether a large page at 1200 dpi keeps its resolution, the display style the document sheet's
// pages; the others are kept for what they are, and the reason says why no job shows them.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {nullptr, "display style: tabs only", 0, {{Step::kClick, 2515}}, false, 4763, Page::kPrinters, nullptr,
       "the display style chooses the document sheet's pages, not a setting of the job"},
      {nullptr, "display style: presets page first", 0, {{Step::kClick, 2514}}, true, 4763, Page::kPrinters, nullptr,
       "the display style chooses the document sheet's pages, not a setting of the job"},
      {nullptr, "printable area: standard", 0, {{Step::kSelect, 2152, 1}}, true, 4961 - 2 * 118, Page::kPrinters,
       nullptr, nullptr},
      {nullptr, "printable area: maximum", 0, {{Step::kSelect, 2152, 2}}, true, 4961 - 2 * 50, Page::kPrinters,
       nullptr, nullptr},
      {nullptr, "printable area: printer default", 0, {{Step::kSelect, 2152, 0}}, true, 4961 - 2 * 99,
       Page::kPrinters, nullptr, nullptr},
      {nullptr, "rotation: by the emulation", 3600, {{Step::kClick, 3025}}, true, 4763, Page::kPrinters, nullptr,
       "the rotation mode says whether the paper rotation or the N-up and booklet layouts of the settings "
       "API apply, and neither sample model has those settings"},
      {"H4810", "command mode: driver, 16-bit coordinates", 3601, {{Step::kClick, 2674}}, true, 4763,
       Page::kEnlarged, "@PJL SET RESOLUTION=600", nullptr},
      {"H4810", "command mode: printer, 32-bit coordinates", 3601, {{Step::kClick, 2670}}, true, 4763,
       Page::kEnlarged, "@PJL SET RESOLUTION=1200", nullptr},
      {"H3210", "command mode: driver, 16-bit coordinates", 3601, {{Step::kClick, 2674}}, true, 4763,
       Page::kEnlarged, nullptr, kCommandModeOf3210},
      {"H3210", "command mode: printer, 32-bit coordinates", 3601, {{Step::kClick, 2670}}, true, 4763,
       Page::kEnlarged, nullptr, kCommandModeOf3210},
      {nullptr, "tray orientation: set for the bypass tray, landscape (the choice follows the box)", 3604,
       {{Step::kClick, 4063}, {Step::kClick, 2841}}, true, 4763, Page::kPrinters, nullptr,
       "how paper lies in the bypass tray, which the settings API reports; the job gives each page's own "
       "orientation"},
      {nullptr, "printer action: proof and security switched off", 3607,
       {{Step::kClick, 3674}, {Step::kClick, 3681}}, true, 4763, Page::kPrinters, nullptr,
       "the job actions the printer allows, kept in the settings INI; a job's action is the print type of "
       "the document sheet"},
      {nullptr, "user code: on, with a code", 0, {{Step::kSelect, 3645, 1}, {Step::kType, 3646, 0, kUserCode}},
       true, 4763, Page::kPrinters, nullptr,
       "this driver keeps no user codes (its user-code store is switched off in every build) and the sheet's "
       "OK hands the job-code library only the network key, so the code typed is kept nowhere"},
  };
  return rows;
}

class DeviceSetting : public testing::SheetPrinter, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
    name_ = GetParam() ? AddSecondModel() : testing::kSamplePrinter;
    model_ = GetParam() ? "H4810" : "H3210";
  }

  // Runs the device sheet as an administrator, takes the row's steps (in the dialog of its button,
  // which OK closes) and confirms the sheet.
  void ChangeOnDeviceSheet(const Row& row) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name_), &admin, &rights));
    std::vector<UiAction> steps;
    for (const Step& step : row.steps) steps.push_back(ActionOf(step));
    steps.push_back(ui::Click(IDOK));
    bool opened = row.button == 0;
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, row.button ? row.button : row.steps.front().control));
      testing::PumpMessages();
      if (!row.button) {
        winsim::testing::QueueUiActions(steps);
        return;
      }
      winsim::testing::QueueUiActions({ui::Call([&](HWND) {
        opened = true;
        winsim::testing::QueueUiActions(steps);
      })});
      SendMessageW(GetDlgItem(testing::CurrentPage(sheet), row.button), BM_CLICK, 0, 0);
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
    })});
    PrinterProperties(nullptr, admin);
    for (const auto& error : winsim::testing::UiScriptErrors())
      ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
    EXPECT_TRUE(opened) << "button " << row.button << " opens its dialog";
  }

  // The job of one page printed with the printer's settings, or with the enlarged page made from
  // them: its command text and its records but the time-stamped comments.
  std::string Job(Page page) {
    std::vector<std::uint8_t> devmode;
    if (page == Page::kEnlarged) {
      HANDLE handle = machine_.OpenPrinter(name_);
      devmode = testing::DriverDevmode(handle, {{item::zdmFuncSelectScale, 1}, {item::zdmScaleType, 1},
                                                {item::zdmScaleH, 200}, {item::zdmScaleV, 200}});
      ClosePrinter(handle);
      auto* head = reinterpret_cast<DEVMODEW*>(devmode.data());
      head->dmFields |= DM_PAPERSIZE | DM_PRINTQUALITY;
      head->dmPaperSize = DMPAPER_A3;
      head->dmPrintQuality = 1200;
    }
    const auto* asked = devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
    HDC dc = CreateDCW(nullptr, name_, nullptr, asked);
    EXPECT_NE(dc, nullptr) << GetLastError();
    const int id = dc ? testing::PrintOnePage(dc, u"Device setting") : 0;
    std::string job;
    for (const auto& frame : testing::ReadJobFrames(machine_.root(), id)) {
      bool ok = false;
      job += frame.type == 0xF5 ? std::string() : frame.Text();
      if (frame.type == 0xF5)
        for (const auto& record : stream::ReadRecords(frame.bytes, &ok))
          if (record.op != 0x70) job.append(record.bytes.begin(), record.bytes.end());
    }
    return job;
  }

  Shown Show() {
    Shown shown;
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      testing::PumpMessages();
      shown.presets_page = GetDlgItem(testing::CurrentPage(sheet), kPresetList) != nullptr;
      EXPECT_EQ(testing::ShowPageWith(sheet, kPresetList), shown.presets_page) << "the Presets page comes first";
      winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
    })});
    HANDLE handle = machine_.OpenPrinter(name_);
    LPWSTR name = const_cast<LPWSTR>(name_);
    std::vector<BYTE> devmode(static_cast<size_t>(DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0)));
    DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    ClosePrinter(handle);
    winsim::testing::ResetUserScript();
    if (HDC dc = CreateDCW(nullptr, name_, nullptr, nullptr)) {
      shown.printable_width = GetDeviceCaps(dc, HORZRES);
      DeleteDC(dc);
    }
    return shown;
  }

  // The stores of the machine (its files but the driver's large libraries) that hold `text`, as
  // 8-bit or UTF-16 characters.
  std::vector<std::string> FilesHolding(std::u16string_view text) const {
    const std::string narrow(text.begin(), text.end());
    const std::string wide(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.root(), error)) {
      if (!entry.is_regular_file(error) || entry.file_size(error) > (1u << 20)) continue;
      const auto bytes = stream::ReadFileBytes(entry.path());
      const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (all.find(narrow) != all.npos || all.find(wide) != all.npos)
        found.push_back(entry.path().lexically_relative(machine_.root()).generic_string());
    }
    return found;
  }

  const char16_t* name_ = nullptr;
  std::string model_;
};

TEST_P(DeviceSetting, ChangesWhatItsRowSays) {
  const Shown first = Show();
  EXPECT_TRUE(first.presets_page);
  EXPECT_EQ(first.printable_width, 4961 - 2 * 99);
  for (const Row& row : Rows()) {
    if (row.model && model_ != row.model) continue;
    SCOPED_TRACE(row.what);
    const std::string before = Job(row.page);
    ChangeOnDeviceSheet(row);
    if (HasFatalFailure()) return;
    const Shown now = Show();
    EXPECT_EQ(now.presets_page, row.presets_page) << "the document sheet's Presets page";
    EXPECT_EQ(now.printable_width, row.printable_width) << "the printable width";
    const std::string after = Job(row.page);
    if (row.reason) {
      EXPECT_TRUE(after == before) << "the job changes although " << row.reason;
    } else {
      EXPECT_FALSE(after == before) << "the job stays the same";
    }
    if (row.line) {
      EXPECT_NE(after.find(row.line), std::string::npos) << "the job has no line " << row.line;
    }
  }
  // Whatever became of the user code typed, no store holds it in the clear.
  EXPECT_EQ(FilesHolding(kUserCode), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BothPrinters, DeviceSetting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "H4810" : "H3210");
                         });

}  // namespace device_setting_test
}  // namespace zema
