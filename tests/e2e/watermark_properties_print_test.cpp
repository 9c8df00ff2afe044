// From the watermark, overlay and copy-guard dialogs of the Layout page to the printer, on both
// sample models as a person meets them on an installed machine (the five built-in watermarks
// listed): each property set in a dialog and confirmed goes into the printed job as its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sheet_printer.h"
#include "winsim/commdlg.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace watermark_properties_print_test {

namespace ui = winsim::testing::ui;
using Actions = std::vector<winsim::testing::UiAction>;

constexpr int kOnOff = 2088, kList = 2089, kEdit = 2090, kNewText = 2091, kNewPicture = 2092, kNewOverlay = 2407;
constexpr int kCopyGuard = 3552, kCopyGuardSettings = 3560;
constexpr const char16_t* kPicture = u"C:\\Users\\Public\\logo.bmp";
constexpr const char16_t* kOverlay = u"C:\\Users\\Public\\form.zpo";

std::string Line(const std::string& keyword, const std::string& value) {
  return "@PJL SET " + keyword + " = " + value + " \r\n";
}

// A bitmap file of one pixel, as the picture dialog takes it.
std::vector<char> OnePixelBitmap() {
  std::vector<char> out(14 + 40 + 4, 0);
  auto put = [&](size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<std::uint32_t>(out.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 1, 4);   // width
  put(22, 1, 4);   // height
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits per pixel
  return out;
}

// The machine of an installed driver: its INI brings the built-in watermarks, and a picture and an
// overlay file wait in the public folder to be picked.
class WatermarkPropertiesToPrinter : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SetUpInstalledPackage();
    if (HasFatalFailure()) return;
    const std::filesystem::path folder = machine_.root() / "drive/c/Users/Public";
    std::filesystem::create_directories(folder);
    const std::vector<char> bitmap = OnePixelBitmap();
    std::ofstream(folder / "logo.bmp", std::ios::binary).write(bitmap.data(), static_cast<std::streamsize>(bitmap.size()));
    std::ofstream(folder / "form.zpo", std::ios::binary) << "zpo";
  }

  // Runs the document sheet of `printer` from its defaults with the actions `script` makes once
  // the Layout page is in front, then prints a page with the devmode the sheet hands back; the
  // job-start text.
  std::string RunAndPrint(const char16_t* printer, std::function<Actions(HWND page)> script) {
    HANDLE handle = machine_.OpenPrinter(printer);
    EXPECT_NE(handle, nullptr);
    LPWSTR name = const_cast<LPWSTR>(printer);
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    if (size <= 0) return "";
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([script](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kOnOff));
      winsim::testing::QueueUiActions(script(testing::CurrentPage(sheet)));
    })});
    std::vector<BYTE> out(static_cast<size_t>(size), 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << testing::NarrowText(error);
    return PrintJobStart(out, u"Watermarked", printer);
  }
};

// The row of the watermark list that holds `entry` (the list is the printer's, filled by now).
int RowOf(HWND page, const std::u16string& entry) {
  const auto rows = testing::ComboEntries(GetDlgItem(page, kList));
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == entry) return static_cast<int>(i);
  ADD_FAILURE() << "no watermark entry " << testing::NarrowText(entry);
  return 0;
}

// In a watermark dialog: `actions`, then OK; back on the page watermark printing is switched on
// and the sheet confirmed. Made by the dialog itself once it is open, so that what it reads
// (`named`: the entry a list shows) is there to read.
using DialogScript = std::function<Actions(HWND dialog, std::string& named)>;
winsim::testing::UiAction InDialog(DialogScript actions, std::string& named) {
  return ui::Call([actions, &named](HWND dialog) {
    Actions all = actions(dialog, named);
    for (auto action : {ui::Click(IDOK), ui::Check(kOnOff, BST_CHECKED), ui::Click(IDOK)}) all.push_back(action);
    winsim::testing::QueueUiActions(std::move(all));
  });
}

// Picks the last entry of `list` and names it.
DialogScript PickLast(int list) {
  return [list](HWND dialog, std::string& named) {
    const LRESULT count = SendMessageW(GetDlgItem(dialog, list), CB_GETCOUNT, 0, 0);
    char16_t text[260] = {};
    SendMessageW(GetDlgItem(dialog, list), CB_GETLBTEXT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(text));
    named = testing::NarrowText(text);
    return Actions{ui::Select(list, static_cast<int>(count - 1))};
  };
}

DialogScript Do(Actions actions) {
  return [actions](HWND, std::string&) { return actions; };
}

// A text, picture or overlay watermark: the entry made (or the built-in one chosen), then each of
// its properties changed in the entry's dialog, each change in a sheet of its own: the job carries
// the property's line (and, where the entry's kind leaves a line out, not that line).
TEST_F(WatermarkPropertiesToPrinter, EachPropertyOfTheEntryPrintedHasItsLine) {
  const struct Step {
    const char* what;
    const char16_t* entry;  // the entry edited; nullptr: `button` makes it
    int button;             // the New button that makes the entry
    DialogScript dialog;
    std::vector<std::string> lines;  // "%s": the entry the dialog's list named
    std::vector<std::string> absent;
    bool colour_only = false;  // the setting is offered by the colour printer alone
  } steps[] = {
      // The first built-in entry is chosen when printing is switched on.
      {"text", u"Confidential", 0, Do({}), {Line("WATERMARK", "\"CONFIDENTIAL\"")}, {"WMKIMAGE", "OVERLAY"}},
      {"position", u"Confidential", 0, Do({ui::Select(3773, 3)}), {Line("WMKPOSITION", "TOPRIGHT")}, {}},
      {"tile", u"Confidential", 0, Do({ui::Check(3774, BST_CHECKED)}),
       {Line("WMKTILE", "ON"), Line("WMKPOSITION", "TOPRIGHT")}, {}},
      {"opaque", u"Confidential", 0, Do({ui::Check(3775, BST_CHECKED)}), {Line("WMKOPAQUE", "ON")}, {}},
      {"first page only", u"Confidential", 0, Do({ui::Select(3776, 1)}),
       {Line("WMKPAGE", "ON") + Line("WMKSTARTPAGE", "1") + Line("WMKENDPAGE", "1")}, {}},
      {"original page", u"Confidential", 0, Do({ui::Check(3777, BST_CHECKED)}), {Line("WMKORIGINALPAGE", "ON")}, {}},
      {"font", u"Confidential", 0, PickLast(2314), {Line("WMKFONT", "\"%s\"")}, {}},
      {"style", u"Confidential", 0, Do({ui::Select(3778, 3)}), {Line("WMKFONTSTYLE", "BOLDITALIC")}, {}},
      {"frame", u"Confidential", 0, Do({ui::Select(3779, 2)}), {Line("WMKFRAME", "CIRCLE")}, {}},
      // The mono printer's list offers black alone.
      {"colour", u"Confidential", 0, Do({ui::Select(3780, 5)}), {Line("WMKCOLOR", "MAGENTA")}, {}, true},
      {"density", u"Confidential", 0, Do({ui::Type(3781, u"80")}), {Line("WMKDENSITY", "80")}, {}},
      {"size", u"Confidential", 0, Do({ui::Type(3783, u"96")}), {Line("WMKFONTSIZE", "96")}, {}},
      {"angle", u"Confidential", 0, Do({ui::Type(3785, u"45")}), {Line("WMKANGLE", "45")}, {}},
      {"both sides", u"Confidential", 0, Do({ui::Check(3788, BST_CHECKED)}), {Line("WMKBOTHSIDES", "ON")}, {}},
      {"new text", nullptr, kNewText,
       Do({ui::Type(2310, u"Void"), ui::Type(2312, u"VOID"), ui::Select(3773, 6)}),
       {Line("WATERMARK", "\"VOID\""), Line("WMKPOSITION", "BOTTOMRIGHT")}, {}},
      // A picture is picked through Browse, as a person picks it.
      {"new picture", nullptr, kNewPicture,
       Do({ui::Type(2339, u"Logo"), ui::Click(3811), ui::Type(edt1, kPicture), ui::Click(IDOK)}),
       {Line("WMKIMAGE", "\"C:\\Users\\Public\\logo.bmp\"")}, {"WATERMARK =", "WMKFONT"}},
      {"picture position", u"Logo", 0, Do({ui::Select(3798, 4)}), {Line("WMKPOSITION", "BOTTOMLEFT")}, {}},
      {"picture tile", u"Logo", 0, Do({ui::Check(3799, BST_CHECKED)}), {Line("WMKTILE", "ON")}, {}},
      {"picture opaque", u"Logo", 0, Do({ui::Check(3800, BST_CHECKED)}), {Line("WMKOPAQUE", "ON")}, {}},
      {"picture first page", u"Logo", 0, Do({ui::Select(3801, 1)}), {Line("WMKPAGE", "ON") + Line("WMKSTARTPAGE", "1")}, {}},
      {"picture original page", u"Logo", 0, Do({ui::Check(3802, BST_CHECKED)}), {Line("WMKORIGINALPAGE", "ON")}, {}},
      {"picture size", u"Logo", 0, Do({ui::Type(3803, u"250")}), {Line("WMKIMAGESIZE", "250")}, {}},
      {"picture both sides", u"Logo", 0, Do({ui::Check(3806, BST_CHECKED)}), {Line("WMKBOTHSIDES", "ON")}, {}},
      {"new overlay", nullptr, kNewOverlay,
       Do({ui::Type(2584, u"Form"), ui::Click(3933), ui::Type(edt1, kOverlay), ui::Click(IDOK)}),
       {Line("OVERLAY", "\"C:\\Users\\Public\\form.zpo\"") + Line("OVERLAYFRONT", "OFF") + Line("OVERLAYPAGE", "OFF")},
       {"WATERMARK =", "WMKPOSITION", "WMKIMAGE"}},
      {"overlay front", u"Form", 0, Do({ui::Check(3929, BST_CHECKED)}), {Line("OVERLAYFRONT", "ON")}, {}},
      {"overlay first page", u"Form", 0, Do({ui::Select(3930, 1)}),
       {Line("OVERLAYPAGE", "ON") + Line("OVERLAYSTARTPAGE", "1") + Line("OVERLAYENDPAGE", "1")}, {}},
  };
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    const std::string unmarked = RunAndPrint(printer, [](HWND) { return Actions{ui::Click(IDOK)}; });
    for (const Step& step : steps) {
      if (step.colour_only && std::u16string(printer) != kSecondPrinter) continue;
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + step.what);
      std::string named;
      const std::string job = RunAndPrint(printer, [&](HWND page) {
        Actions actions;
        if (step.entry) {
          // The list and its Edit... button take part once Watermark is on.
          actions.push_back(ui::Check(kOnOff, BST_CHECKED));
          actions.push_back(ui::Select(kList, RowOf(page, step.entry)));
          actions.push_back(ui::Click(kEdit));
        } else {
          actions.push_back(ui::Click(step.button));
        }
        actions.push_back(InDialog(step.dialog, named));
        return actions;
      });
      EXPECT_NE(job, unmarked);
      for (std::string line : step.lines) {
        if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, named);
        EXPECT_NE(job.find(line), std::string::npos) << line << "\nin\n" << job;
      }
      for (const std::string& left_out : step.absent)
        EXPECT_EQ(job.find(left_out), std::string::npos) << left_out << "\nin\n" << job;
    }
  }
}

// The copy guard: switched on, then each setting of its dialog changed in a sheet of its own from
// the printer's defaults: the job carries the switch and the setting's line.
TEST_F(WatermarkPropertiesToPrinter, EachCopyGuardSettingHasItsLine) {
  const std::string on = Line("COPYPROTECT", "ON");
  const struct Step {
    const char* what;
    DialogScript dialog;
    std::vector<std::string> lines;  // "%s": the entry the dialog's list named
    bool colour_only;                // the setting is offered by the colour printer alone
  } steps[] = {
      {"switched on", Do({}), {on, Line("COPYPROTECTCOLOR", "BLACK") + Line("COPYPROTECTDENSITY", "3")}, false},
      {"device guard", Do({ui::Check(4026, BST_CHECKED)}), {Line("COPYGUARD", "ON")}, false},
      // The mono printer's list offers black alone.
      {"colour", Do({ui::Select(2937, 3)}), {Line("COPYPROTECTCOLOR", "YELLOW")}, true},
      {"density", Do({ui::Type(4027, u"5")}), {Line("COPYPROTECTDENSITY", "5")}, false},
      {"mask", Do({ui::Check(4029, BST_CHECKED)}), {Line("COPYPROTECTMASK", "ON") + Line("COPYPROTECTMASKPATTERN", "1")}, false},
      {"mask pattern", Do({ui::Check(4029, BST_CHECKED), ui::Select(4031, 2)}), {Line("COPYPROTECTMASKPATTERN", "3")}, false},
      {"switch", Do({ui::Check(4032, BST_CHECKED)}), {Line("COPYPROTECTSWITCH", "ON")}, false},
      {"text", Do({ui::Type(4033, u"VOID \"COPY\"")}), {Line("COPYPROTECTTEXT", "\"VOID 'COPY'\"")}, false},
      {"font", PickLast(2948), {Line("COPYPROTECTFONT", "\"%s\"")}, false},
      {"style", Do({ui::Select(4034, 1)}), {Line("COPYPROTECTFONTSTYLE", "BOLD")}, false},
      {"position", Do({ui::Select(4035, 3)}), {Line("COPYPROTECTPOSITION", "TOPRIGHT")}, false},
      {"size", Do({ui::Type(4036, u"48")}), {Line("COPYPROTECTFONTSIZE", "48")}, false},
      {"angle", Do({ui::Type(4038, u"30")}), {Line("COPYPROTECTANGLE", "30")}, false},
      {"space", Do({ui::Type(4040, u"120")}), {Line("COPYPROTECTLINEPITCH", "120")}, false},
      {"tile", Do({ui::Check(4042, BST_CHECKED)}), {Line("COPYPROTECTREPEAT", "ON")}, false},
      {"return", Do({ui::Check(4043, BST_CHECKED)}), {Line("COPYPROTECTREVERSE", "ON")}, false},
      {"outline", Do({ui::Check(4044, BST_CHECKED)}), {Line("COPYPROTECTOUTLINE", "ON")}, false},
      {"white background", Do({ui::Check(4045, BST_CHECKED)}), {Line("COPYPROTECTWHITEBACK", "ON")}, false},
  };
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    const bool colour = std::u16string(printer) == kSecondPrinter;
    const std::string unguarded = RunAndPrint(printer, [](HWND) { return Actions{ui::Click(IDOK)}; });
    EXPECT_EQ(unguarded.find("COPYPROTECT"), std::string::npos);
    for (const Step& step : steps) {
      if (step.colour_only && !colour) continue;
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + step.what);
      std::string named;
      const std::string job = RunAndPrint(printer, [&](HWND) {
        return Actions{ui::Check(kCopyGuard, BST_CHECKED), ui::Click(kCopyGuardSettings),
                       ui::Call([&step, &named](HWND d) {
                         Actions all = step.dialog(d, named);
                         for (auto action : {ui::Click(IDOK), ui::Click(IDOK)}) all.push_back(action);
                         winsim::testing::QueueUiActions(std::move(all));
                       })};
      });
      EXPECT_NE(job.find(on), std::string::npos) << job;
      for (std::string line : step.lines) {
        if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, named);
        EXPECT_NE(job.find(line), std::string::npos) << line << "\nin\n" << job;
      }
    }
  }
}

}  // namespace watermark_properties_print_test
}  // namespace zema
