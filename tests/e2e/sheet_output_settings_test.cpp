// The document sheet's output settings (turning, order, blank pages, emulation, output size,
// scale and slip sheets) reach the printer: each is set through the sheet DocumentPropertiesW
// opens, on both sample printers, and a page printed with the devmode OK handed back carries
// the job line the printer needs; a blank page is left out or kept as set.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace sheet_output_settings_test {

namespace ui = winsim::testing::ui;

constexpr int kRotate = 3577, kReverse = 3578, kPrintBlank = 3581, kSkipBlank = 3582, kEmulation = 3583;
constexpr int kOutputSize = 2053, kScale = 3521, kZoom = 3519, kCentre = 3526, kScaleType = 2070;
constexpr int kSlipSheets = 3523, kSlipDialog = 3534, kSlipTray = 2443, kPrintOnSlip = 2448;

// One thing a person does: click a control, type into it, or pick the entry with this text.
struct Step {
  enum Kind { kClick, kType, kPick } kind;
  int id;
  std::u16string text;
};
Step Click(int id) { return {Step::kClick, id, {}}; }
Step Type(int id, std::u16string text) { return {Step::kType, id, std::move(text)}; }
Step Pick(int id, std::u16string text) { return {Step::kPick, id, std::move(text)}; }

// The control in the modal window the script runs in: the sheet's current page, or a dialog.
HWND FindControl(HWND window, int id) {
  HWND page = testing::CurrentPage(window);
  HWND control = page ? GetDlgItem(page, id) : nullptr;
  return control ? control : GetDlgItem(window, id);
}

// Runs step `at` of `steps` in whatever modal window is innermost when it comes (the sheet,
// with the page that holds the control brought to the front, or a dialog a button opened), then
// the next; after the last, `look` sees the sheet, then OK closes it.
winsim::testing::UiAction StepAction(std::vector<Step> steps, size_t at, std::function<void(HWND)> look = nullptr) {
  return ui::Call([steps, at, look](HWND window) {
    if (at == steps.size()) {
      if (look) look(window);
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
      return;
    }
    const Step& step = steps[at];
    if (!FindControl(window, step.id)) testing::ShowPageWith(window, step.id);
    winsim::testing::UiAction action = ui::Click(step.id);
    if (step.kind == Step::kType) action = ui::Type(step.id, step.text);
    if (step.kind == Step::kPick) {
      const auto entries = testing::ComboEntries(FindControl(window, step.id));
      int index = -1;
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == step.text) index = static_cast<int>(i);
      EXPECT_GE(index, 0) << "no entry in control " << step.id;
      action = ui::Select(step.id, index);
    }
    winsim::testing::QueueUiActions({action, StepAction(steps, at + 1, look)});
  });
}

class SheetOutputSettings : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    AddSecondModel();
  }

  // The devmode the sheet of `printer` hands back after `steps` and OK.
  std::vector<BYTE> SheetDevmode(const char16_t* printer, const std::vector<Step>& steps) {
    return ConfirmedSheet(printer, {StepAction(steps, 0)});
  }

  // The frames of a job of `pages` pages on `printer`: a page marked false draws nothing.
  std::vector<stream::StreamFrame> PrintPages(const std::vector<BYTE>& devmode, const char16_t* printer,
                                              const std::vector<bool>& pages) {
    HDC dc = CreateDCW(nullptr, printer, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    DOCINFOW doc{sizeof(DOCINFOW), u"Blank pages", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    EXPECT_GT(id, 0);
    for (bool drawn : pages) {
      EXPECT_GT(StartPage(dc), 0);
      if (drawn) PatBlt(dc, 100, 100, 400, 50, BLACKNESS);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return id > 0 ? testing::ReadJobFrames(machine_.root(), id) : std::vector<stream::StreamFrame>{};
  }

  std::vector<const char16_t*> Printers() const { return {testing::kSamplePrinter, kSecondPrinter}; }
};

// Every job line of these settings, none of which a job at the printer's defaults carries.
constexpr const char* kSettingLines[] = {
    "ROTATE180", "OUTPUTORDER", "BLANKPAGE", "EMULATION", "OUTPUTSIZE", "ZOOM", "FITTOPAGE", "SCALECENTER", "SLIPSHEET"};

TEST_F(SheetOutputSettings, EachSettingSendsTheJobLineThePrinterNeeds) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"rotate by 180 degrees", {Click(kRotate)}, {"@PJL SET ROTATE180=ON\r\n"}},
      {"print in reverse order", {Click(kReverse)}, {"@PJL SET OUTPUTORDER=REVERSE\r\n"}},
      {"print blank pages", {Click(kPrintBlank)}, {"@PJL SET BLANKPAGE=PRINT\r\n"}},
      {"emulation ZPDL", {Pick(kEmulation, u"ZPDL")}, {"@PJL SET EMULATION=ZPDL\r\n"}},
      {"emulation GL/2", {Pick(kEmulation, u"GL/2")}, {"@PJL SET EMULATION=GL2\r\n"}},
      {"output size", {Pick(kOutputSize, u"A3")}, {"@PJL SET OUTPUTSIZE=A3\r\n"}},
      {"scaled to fit", {Click(kScale)}, {"@PJL SET FITTOPAGE=ON\r\n"}},
      {"zoomed", {Click(kScale), Pick(kScaleType, u"Zoom"), Type(kZoom, u"150")}, {"@PJL SET ZOOM=150\r\n"}},
      {"scaled and centred", {Click(kScale), Click(kCentre)}, {"@PJL SET SCALECENTER=ON\r\n"}},
      {"slip sheets",
       {Click(kSlipSheets)},
       {"@PJL SET SLIPSHEET=ON\r\n", "@PJL SET SLIPSHEETTRAY=TRAY1\r\n", "@PJL SET SLIPSHEETPRINT=OFF\r\n"}},
      {"slip sheets from tray 2, printed on",
       {Click(kSlipSheets), Click(kSlipDialog), Pick(kSlipTray, u"Tray 2"), Click(kPrintOnSlip), Click(IDOK)},
       {"@PJL SET SLIPSHEET=ON\r\n", "@PJL SET SLIPSHEETTRAY=TRAY2\r\n", "@PJL SET SLIPSHEETPRINT=ON\r\n"}},
  };
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(std::string(printer, printer + std::char_traits<char16_t>::length(printer)));
    const std::string defaults = PrintJobStart(SheetDevmode(printer, {}), u"Defaults", printer);
    ASSERT_FALSE(defaults.empty());
    for (const char* line : kSettingLines) EXPECT_EQ(defaults.find(line), std::string::npos) << line;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string job_start = PrintJobStart(SheetDevmode(printer, c.steps), u"Changed", printer);
      for (const char* line : c.lines) EXPECT_NE(job_start.find(line), std::string::npos) << line << " in\n" << job_start;
    }
  }
}

// The zoom is the scale only with Scale on and the Zoom scale type (Fit to paper works the scale
// out from the paper and output sizes): its field, on the Basic page with its spin bar and on the
// Presets page, is open then and only then, and a zoom typed there within the range prints. The
// scale type and the centring are open while Scale is on.
TEST_F(SheetOutputSettings, TheZoomIsOpenOnlyWhileItScales) {
  constexpr int kZoomSpin = 3520, kPresetsZoom = 3501;
  const Step zoom_chosen = Pick(kScaleType, u"Zoom");
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    bool zoom_open, scale_open;
    const char* line;  // the job's scale line
  } cases[] = {
      {"Scale off", {}, false, false, nullptr},
      {"Scale on, fitted to the paper", {Click(kScale)}, false, true, "@PJL SET FITTOPAGE=ON\r\n"},
      {"Scale on, zoomed by 80 %", {Click(kScale), zoom_chosen, Type(kZoom, u"80")}, true, true, "@PJL SET ZOOM=80\r\n"},
      {"zoomed by 150 % on the Presets page", {Click(kScale), zoom_chosen, Type(kPresetsZoom, u"150")}, true, true,
       "@PJL SET ZOOM=150\r\n"},
      {"the zoom past its range", {Click(kScale), zoom_chosen, Type(kZoom, u"999")}, true, true, "@PJL SET ZOOM=400\r\n"},
      {"zoomed, then Scale off", {Click(kScale), zoom_chosen, Type(kZoom, u"80"), Click(kScale)}, false, false, nullptr},
  };
  const auto open = [](HWND window, int id) {
    if (!FindControl(window, id)) testing::ShowPageWith(window, id);
    testing::PumpMessages();
    return IsWindowEnabled(FindControl(window, id)) != FALSE;
  };
  for (const char16_t* printer : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(printer, printer + std::char_traits<char16_t>::length(printer)) + ": " + c.name);
      std::map<int, bool> seen;
      const std::vector<BYTE> devmode = ConfirmedSheet(printer, {StepAction(c.steps, 0, [&](HWND sheet) {
        for (int id : {kPresetsZoom, kZoom, kZoomSpin, kScaleType, kCentre}) seen[id] = open(sheet, id);
      })});
      for (int id : {kZoom, kZoomSpin, kPresetsZoom}) EXPECT_EQ(seen[id], c.zoom_open) << "control " << id;
      for (int id : {kScaleType, kCentre}) EXPECT_EQ(seen[id], c.scale_open) << "control " << id;
      const std::string job = PrintJobStart(devmode, u"Scale", printer);
      ASSERT_FALSE(job.empty());
      if (c.line) {
        EXPECT_NE(job.find(c.line), std::string::npos) << c.line << " in\n" << job;
      } else {
        for (const char* word : {"ZOOM", "FITTOPAGE"}) EXPECT_EQ(job.find(word), std::string::npos) << word << " in\n" << job;
      }
    }
  }
}

// A drawn page, a blank one and a drawn one: the blank page is left out only when blank pages are
// skipped and not asked to be printed.
TEST_F(SheetOutputSettings, ABlankPageIsSkippedOrPrintedAsSet) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    size_t pages;
  };
  const Case cases[] = {
      {"defaults", {}, 3},
      {"skip blank pages", {Click(kSkipBlank)}, 2},
      {"skip, but print blank pages", {Click(kSkipBlank), Click(kPrintBlank)}, 3},
  };
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(std::string(printer, printer + std::char_traits<char16_t>::length(printer)));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const auto frames = PrintPages(SheetDevmode(printer, c.steps), printer, {true, false, true});
      size_t starts = 0, ends = 0;
      for (const auto& frame : frames) {
        starts += frame.Code() == 0xF4;
        ends += frame.Code() == 0xF1;
      }
      EXPECT_EQ(starts, c.pages);
      EXPECT_EQ(ends, c.pages);
    }
  }
}

}  // namespace sheet_output_settings_test
}  // namespace zema
