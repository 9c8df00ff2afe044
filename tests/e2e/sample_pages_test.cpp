// The pages that the sample model's buttons open, driven from the sheets as a person drives
// them: the quality page saves the current settings as a quality set in its save dialog (and a
// cancelled dialog saves nothing and does not come back), its status button shows the summary
// of the current settings, and the device page's options button opens the option page with its
// function list and tray table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "library/attach.h"
#include "sheet_printer.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace sample_pages_test {

namespace ui = winsim::testing::ui;

constexpr int kUseSets = 2133, kSetList = 2134, kSaveSet = 2136, kStatusButton = 2137;
constexpr int kSetName = 2455, kSummary = 2248;
constexpr int kOptionsButton = 2160, kFunctionList = 2164, kTrayTable = 2166, kTrayPaper = 2168;

class SamplePages : public testing::SheetPrinter {
 protected:
  // The printer's quality-set count and the name of set 0, read from its settings INI.
  std::pair<int, std::u16string> StoredSets() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (!context) return {};
    const char16_t* ini = PathGetSettingsIni(context);
    const char16_t* section = ContextGetPrinterSection(context);
    const int count = static_cast<int>(IniReadInt(section, u"QualityCount", 0, ini));
    char16_t name[64] = {};
    IniReadString(section, u"QualityList0Name", u"", name, 64, ini);
    ContextRelease(context, kReleaseDestroy);
    CoreProcessDetach();
    return {count, name};
  }

  // Switches the driver's bidirectional client on or off in the settings INI.
  void SetBidiSupport(bool on) {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    ASSERT_NE(context, nullptr);
    IniWriteString(ContextGetLanguageCode(context), u"bIsBIDISupportForZEMA", on ? u"1" : u"0",
                   PathGetSettingsIni(context));
    ContextRelease(context, kReleaseDestroy);
    CoreProcessDetach();
  }
  // Runs the document sheet from the quality page with `actions`, which must close it.
  void RunSheet(std::vector<winsim::testing::UiAction> actions) {
    LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
    const LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
    ASSERT_GT(size, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
    winsim::testing::QueueUiActions({ui::Call([actions](HWND sheet) {
      EXPECT_TRUE(testing::ShowPageWith(sheet, kStatusButton));
      winsim::testing::QueueUiActions(actions);
    })});
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
  }
};

bool IsSheet(HWND window) { return SendMessageW(window, PSM_GETTABCONTROL, 0, 0) != 0; }

// The sets and their Edit... button take part while "Use my quality settings" is on.
TEST_F(SamplePages, TheQualityPageSavesAQualitySetInItsSaveDialog) {
  std::vector<int> disabled_off, disabled_on;
  bool cancel_back_at_sheet = false, save_dialog_open = false;
  LRESULT set_row_height = 0;
  auto note = [](std::vector<int>& disabled) {
    return ui::Call([&disabled](HWND sheet) {
      HWND page = testing::CurrentPage(sheet);
      for (int id : {kUseSets, kSetList, kSaveSet, kStatusButton})
        if (!IsWindowEnabled(GetDlgItem(page, id))) disabled.push_back(id);
    });
  };
  RunSheet({
      note(disabled_off),
      ui::Check(kUseSets, BST_CHECKED),
      note(disabled_on),
      ui::Call([&](HWND sheet) {
        set_row_height = SendDlgItemMessageW(testing::CurrentPage(sheet), kSetList, LB_GETITEMHEIGHT, 0, 0);
      }),
      ui::Click(kSaveSet),  // the model's rule of the button opens the save dialog
      ui::Click(IDCANCEL),
      ui::Call([&](HWND front) { cancel_back_at_sheet = IsSheet(front); }),
      ui::Click(IDOK),
  });
  EXPECT_EQ(disabled_off, (std::vector<int>{kSetList, kSaveSet})) << "greyed while the sets are not used";
  EXPECT_TRUE(disabled_on.empty()) << "the quality set controls have nodes in the model";
  EXPECT_GE(set_row_height, 20) << "a row of the set list holds its set's 20-pixel tile whole";
  EXPECT_TRUE(cancel_back_at_sheet) << "a cancelled save dialog does not open a second time";
  EXPECT_EQ(StoredSets().first, 0) << "a cancelled save stores no set";

  RunSheet({
      ui::Check(kUseSets, BST_CHECKED),
      ui::Click(kSaveSet),
      ui::Call([&](HWND dialog) { save_dialog_open = !IsSheet(dialog) && GetDlgItem(dialog, kSetName) != nullptr; }),
      ui::Type(kSetName, u"Office"),
      ui::Click(IDOK),
      ui::Check(kUseSets, BST_CHECKED),
      ui::Click(IDOK),
  });
  EXPECT_TRUE(save_dialog_open);
  const auto [count, name] = StoredSets();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(name, u"Office");
}

TEST_F(SamplePages, TheStatusButtonShowsTheSummaryOfTheSettings) {
  std::u16string summary;
  bool dialog = false;
  RunSheet({
      ui::Click(kStatusButton),
      ui::Call([&](HWND front) {
        dialog = !IsSheet(front);
        char16_t text[4096] = {};
        GetDlgItemTextW(front, kSummary, text, 4096);
        summary = text;
      }),
      ui::Click(IDOK),  // the status dialog
      ui::Click(IDOK),  // the sheet
  });
  EXPECT_TRUE(dialog);
  for (const char16_t* line : {u"Resolution: ", u"Colour adjustment\r\n", u"All objects\r\n", u"  Brightness: "})
    EXPECT_NE(summary.find(line), std::u16string::npos) << std::string(summary.begin(), summary.end());
  // Each labelled setting shows its current value after the label.
  for (const char16_t* label : {u"Resolution: ", u"Print text in black: ", u"  Brightness: "}) {
    const std::size_t at = summary.find(label);
    if (at == std::u16string::npos) continue;
    const std::size_t value = at + std::char_traits<char16_t>::length(label);
    EXPECT_TRUE(value < summary.size() && summary[value] != u'\r') << std::string(summary.begin(), summary.end());
  }
}

// The options button asks the printer for its configuration first. A driver set up without
// the bidirectional client opens the option page at once; with it, a printer that cannot be
// asked shows the failure and the option page still opens, where the options are set by hand.
TEST_F(SamplePages, TheOptionsButtonOfTheDevicePageOpensTheOptionPage) {
  for (const bool asks_printer : {false, true}) {
    SCOPED_TRACE(asks_printer ? "the driver asks the printer" : "no bidirectional client");
    SetBidiSupport(asks_printer);
    const size_t boxes_before = winsim::testing::MessageBoxLog().size();
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &admin, &rights));
    LRESULT functions = -1;
    LRESULT trays = -1;
    bool option_page = false;
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kOptionsButton));
      std::vector<winsim::testing::UiAction> actions = {
          ui::Click(kOptionsButton),
          ui::Call([&](HWND front) {
            option_page = !IsSheet(front);
            functions = SendMessageW(GetDlgItem(front, kFunctionList), LB_GETCOUNT, 0, 0);
            trays = SendMessageW(GetDlgItem(front, kTrayTable), LVM_GETITEMCOUNT, 0, 0);
          })};
      actions.push_back(ui::Click(IDCANCEL));  // the option page
      actions.push_back(ui::Click(IDCANCEL));  // the sheet
      winsim::testing::QueueUiActions(actions);
    })});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    ClosePrinter(admin);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    if (asks_printer) {
      EXPECT_GT(winsim::testing::MessageBoxLog().size(), boxes_before) << "the failed query is shown";
    }
    EXPECT_TRUE(option_page);
    EXPECT_GT(functions, 0) << "the function list shows the model's functions";
    EXPECT_EQ(trays, 3) << "a line for each tray of the model: trays 1 and 2 and the bypass tray";
  }
}

// The tray table's lines show each tray's settings beside its name: its paper column is not
// empty where the tray lines are.
TEST_F(SamplePages, TheTrayTableShowsEachTraysPaper) {
  SetBidiSupport(false);
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &admin, &rights));
  std::set<COLORREF> paper_colours, empty_colours;
  // The colours of the table's paper column (its second column) below the first line's top, and
  // of the same width of the table's last column, right of the lines' cells.
  auto colours = [&](HWND front) {
    HWND table = GetDlgItem(front, kTrayTable);
    int left = 0;
    for (int c = 0; c < 1; ++c) left += static_cast<int>(SendMessageW(table, LVM_GETCOLUMNWIDTH, c, 0));
    const int right = left + static_cast<int>(SendMessageW(table, LVM_GETCOLUMNWIDTH, 1, 0));
    const winsim::testing::WindowPicture picture = winsim::testing::PaintWindowPicture(table);
    // The lines start below the header; the last lines of the view hold no tray.
    for (LONG y = picture.height / 4; y < picture.height / 2; ++y)
      for (LONG x = left + 2; x < right - 2; ++x) paper_colours.insert(picture.At(x, y));
    for (LONG y = picture.height - 6; y < picture.height - 2; ++y)
      for (LONG x = left + 2; x < right - 2; ++x) empty_colours.insert(picture.At(x, y));
  };
  winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
    ASSERT_TRUE(testing::ShowPageWith(sheet, kOptionsButton));
    winsim::testing::QueueUiActions({
        ui::Click(kOptionsButton),
        ui::Call(colours),
        ui::Click(IDCANCEL),  // the option page
        ui::Click(IDCANCEL),  // the sheet
    });
  })});
  EXPECT_TRUE(PrinterProperties(nullptr, admin));
  ClosePrinter(admin);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  EXPECT_GT(paper_colours.size(), empty_colours.size()) << "the paper sizes are written in the column";
}

}  // namespace sample_pages_test
}  // namespace zema
