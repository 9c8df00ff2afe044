// Settings made through the settings API reach the job as an application on Windows prints them:
// zemaexc.dll loaded from the driver folder, a handle of the printer, status sets, the devmode the
// API then exports for the settings as they stand handed to the printer's device context. Each
// status that carries a public devmode field leaves the field and the job the same setting made by
// hand in the document sheet leaves, on both sample printers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../built_library.h"
#include "sheet_printer.h"
#include "winsim/modules.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace api_status_print_test {

namespace ui = winsim::testing::ui;

constexpr char16_t kLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaexc.dll";
constexpr std::int32_t kDevmodeAsItStands = 4;
constexpr std::uint32_t kRecordBytes = 32;
// A record word taken from the public field at this offset of the devmode made by hand, where
// the sheet's choice depends on the model (its paper sizes, its trays).
constexpr std::uint32_t kFromField = 0x80000000u;

// The caller information record of ZEMADrvInit: its second word is the caller's API level.
struct CallerInfo {
  std::uint32_t size = sizeof(CallerInfo);
  std::int32_t level = 22;
};

// Controls of the document sheet.
constexpr int kLandscape = 2027, kCopies = 3524, kPaper = 2017, kSource = 2007, kColour = 3518, kDuplex = 3550,
              kBindingMargin = 3544, kSort = 3562;

// One action of a person in the sheet, on the page that holds the control.
struct Step {
  enum class Kind { kClick, kCheck, kSelect, kType } kind;
  int control;
  int value = 0;
  std::u16string text = {};
  bool in_dialog = false;  // a control of the dialog a click before opened, not of a page
};

// One status set: the number and the record's words by offset (version 1 at offset 0 is added),
// and whether the API refuses it.
struct StatusSet {
  std::uint32_t number;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
  bool refused = false;
  std::uint32_t version = 1;
  std::uint32_t bytes = kRecordBytes;
};

struct Row {
  const char* what;
  std::vector<Step> by_hand;
  std::vector<StatusSet> sets;
  std::uint32_t field;     // the public field's offset
  const char* job_line;    // the line of the job-start text the setting prints
  bool colour_only = false;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"orientation", {{Step::Kind::kClick, kLandscape}}, {{6, {{4, 2}}}}, 76, "@PJL SET ORIENTATION=LANDSCAPE\r\n"},
      {"copies", {{Step::Kind::kType, kCopies, 0, u"3"}}, {{9, {{4, 3}}}}, 86, "@PJL SET COPIES = 3 \r\n"},
      {"paper", {{Step::Kind::kSelect, kPaper, 0}}, {{7, {{4, kFromField | 78}}}}, 78, "@PJL SET PAPER="},
      {"source", {{Step::Kind::kSelect, kSource, 1}}, {{2, {{4, kFromField | 88}}}}, 88, "@PJL SET MEDIASOURCE="},
      {"colour", {{Step::Kind::kSelect, kColour, 0}}, {{5, {{4, 1}}}}, 92, "@PJL SET RENDERMODE=GRAYSCALE\r\n", true},
      // A two-sided set comes with its binding margins, which switch the margin on.
      {"duplex",
       {{Step::Kind::kCheck, kDuplex, BST_CHECKED}, {Step::Kind::kCheck, kBindingMargin, BST_CHECKED}},
       {{15, {{4, 3}, {28, 1}}}},
       94,
       "@PJL SET DUPLEX=ON\r\n"},
      {"collate off",
       {{Step::Kind::kType, kCopies, 0, u"3"}, {Step::Kind::kCheck, kSort, BST_UNCHECKED}},
       {{9, {{4, 3}}}, {19, {{28, 0}}}},
       100,
       "@PJL SET COLLATE=OFF\r\n"},
  };
  return rows;
}

std::int16_t Field(const std::vector<BYTE>& devmode, std::uint32_t offset) {
  std::int16_t value = 0;
  std::memcpy(&value, devmode.data() + offset, sizeof value);
  return value;
}

class ApiStatusPrint : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    if (installed_package_) {
      SetUpInstalledPackage();
    } else {
      SheetPrinter::SetUp();
      if (HasFatalFailure()) return;
      AddSecondModel();
    }
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testing::CopyBuiltLibrary("zemaexc.dll", machine_.DriverFolder()));
    // The driver INI of the package, which gives the printers the API level of this build: the
    // statuses of the later levels are reached as an application reaches them.
    ASSERT_TRUE(testing::CopyBuiltLibrary("zemacfg2.ini", machine_.DriverFolder()));
    module_ = LoadLibraryW(kLibrary);
    ASSERT_NE(module_, nullptr) << GetLastError();
    testing::BindExport(module_, "ZEMADrvCheckAPIVer", check_);
    testing::BindExport(module_, "ZEMADrvEnable", enable_);
    testing::BindExport(module_, "ZEMADrvInit", init_);
    testing::BindExport(module_, "ZEMADrvDisable", disable_);
    testing::BindExport(module_, "ZEMADrvGetLastError", last_error_);
    testing::BindExport(module_, "ZEMADrvSetStatus", set_status_);
    testing::BindExport(module_, "ZEMADrvGetDevmode", get_devmode_);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    SheetPrinter::TearDown();
  }

  // The devmode the document sheet hands back after `steps` and OK.
  std::vector<BYTE> ByHand(const char16_t* printer, const std::vector<Step>& steps) {
    std::vector<winsim::testing::UiAction> actions;
    for (const Step& step : steps) {
      if (!step.in_dialog)
        actions.push_back(ui::Call([control = step.control](HWND sheet) {
          ASSERT_TRUE(testing::ShowPageWith(sheet, control)) << control;
          testing::PumpMessages();
        }));
      switch (step.kind) {
        case Step::Kind::kClick: actions.push_back(ui::Click(step.control)); break;
        case Step::Kind::kCheck: actions.push_back(ui::Check(step.control, static_cast<UINT>(step.value))); break;
        case Step::Kind::kSelect: actions.push_back(ui::Select(step.control, step.value)); break;
        case Step::Kind::kType: actions.push_back(ui::Type(step.control, step.text)); break;
      }
    }
    actions.push_back(ui::Click(IDOK));
    return ConfirmedSheet(printer, std::move(actions));
  }

  // The devmode an application takes from the settings API after `sets` on one handle of
  // `printer`; words marked kFromField take the field of `by_hand`.
  std::vector<BYTE> ThroughApi(const char16_t* printer, const std::vector<StatusSet>& sets,
                               const std::vector<BYTE>& by_hand) {
    const std::string name(printer, printer + std::char_traits<char16_t>::length(printer));
    check_(name.c_str());
    const std::uint32_t handle = enable_(name.c_str());
    EXPECT_NE(handle, 0u);
    if (handle == 0) return {};
    const CallerInfo info;
    EXPECT_EQ(init_(1, &info), 1);
    for (const StatusSet& set : sets) {
      std::vector<std::uint8_t> record(set.bytes, 0);
      std::memcpy(record.data(), &set.version, sizeof set.version);
      for (auto [offset, word] : set.words) {
        if (word & kFromField) word = static_cast<std::uint32_t>(Field(by_hand, word & ~kFromField));
        std::memcpy(record.data() + offset, &word, sizeof word);
      }
      EXPECT_EQ(set_status_(handle, set.number, record.data(), nullptr, 0), set.refused ? -1 : 0)
          << "status " << set.number << ", last error " << last_error_(handle);
    }
    const std::int32_t size = get_devmode_(handle, kDevmodeAsItStands, nullptr);
    std::vector<BYTE> devmode(size > 0 ? static_cast<std::size_t>(size) : 0);
    EXPECT_GT(size, 0);
    if (size > 0) {
      EXPECT_EQ(get_devmode_(handle, kDevmodeAsItStands, devmode.data()), size);
    }
    disable_(handle);
    return devmode;
  }

  bool installed_package_ = false;  // the printers set up with the default settings package
  HMODULE module_ = nullptr;
  std::int32_t (*check_)(const char*) = nullptr;
  std::uint32_t (*enable_)(const char*) = nullptr;
  std::int32_t (*init_)(std::int32_t, const void*) = nullptr;
  std::int32_t (*disable_)(std::uint32_t) = nullptr;
  std::uint32_t (*last_error_)(std::uint32_t) = nullptr;
  std::int32_t (*set_status_)(std::uint32_t, std::uint32_t, void*, void*, std::int32_t) = nullptr;
  std::int32_t (*get_devmode_)(std::uint32_t, std::int32_t, void*) = nullptr;
};

TEST_F(ApiStatusPrint, EachPublicFieldStatusReachesTheDevmodeAndTheJobAsTheSheetDoes) {
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    const bool colour = printer == kSecondPrinter;
    const std::vector<BYTE> untouched = ThroughApi(printer, {}, {});
    ASSERT_FALSE(untouched.empty());
    for (const Row& row : Rows()) {
      if (row.colour_only && !colour) continue;
      SCOPED_TRACE(std::string(row.what) + (colour ? " on the colour printer" : " on the mono printer"));
      const std::vector<BYTE> by_hand = ByHand(printer, row.by_hand);
      ASSERT_FALSE(by_hand.empty());
      const std::vector<BYTE> through_api = ThroughApi(printer, row.sets, by_hand);
      ASSERT_FALSE(through_api.empty());
      EXPECT_NE(Field(through_api, row.field), Field(untouched, row.field)) << "the row changes nothing";
      EXPECT_EQ(Field(through_api, row.field), Field(by_hand, row.field));
      const std::string api_job = PrintJobStart(through_api, u"Test page", printer);
      const std::string hand_job = PrintJobStart(by_hand, u"Test page", printer);
      EXPECT_NE(api_job.find(row.job_line), std::string::npos) << row.job_line << " in\n" << api_job;
      EXPECT_EQ(api_job, hand_job);
    }
  }
}

// The settings of the Finishing, Layout and Other pages that live in the driver's private part
// only, each set through its status, print as the same setting made by hand in the sheet prints:
// the job-start text whole, with the setting's own line in it, on both sample printers. Each
// status used to refuse (or, for the separation sheets, answer success and store nothing), as
// the sample models gave the boxes that carry these settings no node.
// The printers as the package sets them up, with the watermarks its default settings store.
class ApiStatusPrintInstalled : public ApiStatusPrint {
 protected:
  ApiStatusPrintInstalled() { installed_package_ = true; }
};

TEST_F(ApiStatusPrintInstalled, EachPrivateSwitchStatusPrintsAsTheSheetDoes) {
  constexpr int kSeparation = 3565, kSeparationCycle = 3567, kRotate = 3577, kReverse = 3578, kBlankPages = 3581,
                kPrinterStamp = 3563, kWatermark = 2088, kWatermarkList = 2089, kCopyGuard = 3552,
                kCopyGuardButton = 3560, kCopyGuardOnly = 4026;
  constexpr std::uint32_t kCopyProtectBytes = 172;
  const struct {
    const char* what;
    std::vector<Step> by_hand;
    std::vector<StatusSet> sets;
    const char* job_line;
  } rows[] = {
      // The sort record's type 1 is the sheet's collated copies; version 2 adds the sheets.
      {"separation sheets",
       {{Step::Kind::kCheck, kSeparation, BST_CHECKED}, {Step::Kind::kType, kSeparationCycle, 0, u"5"}},
       {{19, {{4, 1}, {8, 1}, {12, 5}, {28, 1}}, false, 2}},
       "@PJL SET SEPARATIONSHEET=ON\r\n@PJL SET SEPARATIONCYCLE=5\r\n"},
      {"rotate 180", {{Step::Kind::kCheck, kRotate, BST_CHECKED}}, {{22, {{4, 1}}}}, "@PJL SET ROTATE180=ON\r\n"},
      {"reverse order", {{Step::Kind::kCheck, kReverse, BST_CHECKED}}, {{23, {{4, 1}}}},
       "@PJL SET OUTPUTORDER=REVERSE\r\n"},
      {"blank pages", {{Step::Kind::kCheck, kBlankPages, BST_CHECKED}}, {{24, {{4, 1}}}},
       "@PJL SET BLANKPAGE=PRINT\r\n"},
      {"printer stamp", {{Step::Kind::kCheck, kPrinterStamp, BST_CHECKED}}, {{81, {{4, 1}, {28, 1}}}},
       "@PJL SET PRINTERSTAMP=ON\r\n"},
      // The second of the five watermarks the printer's package stores.
      {"stored watermark",
       {{Step::Kind::kCheck, kWatermark, BST_CHECKED}, {Step::Kind::kSelect, kWatermarkList, 1}},
       {{17, {{4, 2}, {28, 1}}}},
       "@PJL SET WATERMARK = \"COPY\""},
      // Mode 1: the copy guard on, with no pattern text.
      {"copy guard",
       {{Step::Kind::kCheck, kCopyGuard, BST_CHECKED},
        {Step::Kind::kClick, kCopyGuardButton},
        {Step::Kind::kCheck, kCopyGuardOnly, BST_CHECKED, {}, true},
        {Step::Kind::kClick, IDOK, 0, {}, true}},
       {{55, {{4, 1}}, false, 1, kCopyProtectBytes}},
       "@PJL SET COPYGUARD = ON"},
  };
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (printer == kSecondPrinter ? " on the colour printer" : " on the mono printer"));
      const std::vector<BYTE> by_hand = ByHand(printer, row.by_hand);
      ASSERT_FALSE(by_hand.empty());
      const std::vector<BYTE> through_api = ThroughApi(printer, row.sets, by_hand);
      ASSERT_FALSE(through_api.empty());
      const std::string api_job = PrintJobStart(through_api, u"Test page", printer);
      EXPECT_NE(api_job.find(row.job_line), std::string::npos) << row.job_line << " in\n" << api_job;
      EXPECT_EQ(api_job, PrintJobStart(by_hand, u"Test page", printer));
    }
  }
}

// A named custom size, made on the device sheet to be fed from Tray 1, set through the paper
// status or the output paper status by its paper code leaves the devmode and the job that choosing
// it in the Basic page's paper or output size list leaves: its size, and Tray 1 as the paper source.
// A set the API refused and undid on the same handle before it does not take the size away.
TEST_F(ApiStatusPrint, ANamedSizeThroughThePaperStatusesPrintsAsChosenInTheSheet) {
  constexpr std::uint32_t kBannerPaper = 386;  // the third named size
  constexpr std::uint32_t kSourceField = 88, kPaperField = 78;
  constexpr int kOutputSize = 2053, kTray1Entry = 0;
  constexpr char16_t kBanner[] = u"Banner (10.00 x 20.00 in.)";
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner", kTray1Entry);
  const struct {
    const char* what;
    int list;
    std::uint32_t status;
    const char* job_line;
  } rows[] = {{"paper", kPaper, 7, "@PJL SET CUSTOMWIDTH=6000\r\n"},
              {"output size", kOutputSize, 8, "@PJL SET OUTPUTWIDTH=6000\r\n"}};
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::NarrowText(printer) + " " + row.what);
      const std::vector<std::u16string> entries = ListEntries(printer, row.list);
      const auto at = std::find(entries.begin(), entries.end(), kBanner);
      ASSERT_NE(at, entries.end());
      const std::vector<BYTE> by_hand =
          ByHand(printer, {{Step::Kind::kSelect, row.list, static_cast<int>(at - entries.begin())}});
      constexpr std::uint32_t kNoPaper = 999;
      const std::vector<BYTE> through_api =
          ThroughApi(printer, {{row.status, {{4, kNoPaper}}, true}, {row.status, {{4, kBannerPaper}}}}, by_hand);
      ASSERT_FALSE(through_api.empty());
      EXPECT_EQ(Field(through_api, kSourceField), DMBIN_UPPER);
      EXPECT_EQ(Field(through_api, kSourceField), Field(by_hand, kSourceField));
      EXPECT_EQ(Field(through_api, kPaperField), Field(by_hand, kPaperField));
      const std::string api_job = PrintJobStart(through_api, u"Test page", printer);
      EXPECT_NE(api_job.find("@PJL SET MEDIASOURCE=TRAY1\r\n"), std::string::npos) << api_job;
      EXPECT_NE(api_job.find(row.job_line), std::string::npos) << api_job;
      EXPECT_EQ(api_job, PrintJobStart(by_hand, u"Test page", printer));
    }
  }
}

}  // namespace api_status_print_test
}  // namespace zema
