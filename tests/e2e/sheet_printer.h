// A machine with the built driver and its stand-ins installed and the sample printer added (and,
// on request, a printer of the second sample model), for tests that run the document sheet
// through DocumentPropertiesW and then print with the devmode it hands back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "../ui64/sheet_script.h"
#include "print_page.h"
#include "winsim/gdi.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {

class SheetPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "zemagr.dll", "zemaspl.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override { winsim::testing::ResetUserScript(); }

  // In place of SetUp: the machine as the driver package installs it, its INI with the default
  // settings package there before both sample printers are added; with `device_libraries` also
  // the libraries that talk to the printer behind a queue, which answer from its device profile.
  void SetUpInstalledPackage(bool device_libraries = false) {
    for (const char* file : {"zemaui.dll", "zemagr.dll", "zemaspl.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    if (device_libraries) {
      ASSERT_TRUE(machine_.InstallDeviceLibraries());
    }
    ASSERT_TRUE(machine_.InstallDriverIni());
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    AddSecondModel();
    winsim::testing::ResetUserScript();
  }

  // Installs the second sample model and adds its printer; the printer's name.
  const char16_t* AddSecondModel() {
    EXPECT_TRUE(machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"));
    EXPECT_NE(machine_.AddPrinter(kSecondPrinter, u"ORVEN pelora TK H4810 ZEMA"), nullptr);
    return kSecondPrinter;
  }

  // Fits the fan-fold unit to `printer` as a person does on its device sheet: the unit's line of
  // the Options dialog's list of installed options ticked, the dialog and the sheet confirmed.
  void FitFanFoldUnit(const char16_t* printer) {
    namespace ui = winsim::testing::ui;
    constexpr int kOptionsButton = 2160, kOptionList = 2164;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kOptionsButton));
      winsim::testing::QueueUiActions({ui::Click(kOptionsButton), ui::Call([](HWND dialog) {
        HWND list = GetDlgItem(dialog, kOptionList);
        const auto entries = ListBoxEntries(list);
        const auto unit = std::find(entries.begin(), entries.end(), u"Fan-fold unit");
        ASSERT_NE(unit, entries.end());
        RECT line{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(unit - entries.begin()), reinterpret_cast<LPARAM>(&line));
        const POINT box{line.left + 4, (line.top + line.bottom) / 2};
        winsim::testing::QueueUiActions(
            {ui::Mouse(kOptionList, WM_LBUTTONDOWN, box), ui::Click(IDOK), ui::Click(IDOK)});
      })});
    })});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
  }

  // When the person clicks the dialog's Landscape button for a size: not at all, before typing
  // its length and width, or after.
  enum class Landscape { kNo, kFirst, kAfterTyping };

  // Names the third size of the Custom Paper Size dialog on the device sheet of `printer` as a
  // person does: `name`, 20 by 10 inches (the sample machine shows inches) and, unless `tray` is
  // -1, fed from that entry of the dialog's tray list, made landscape as `landscape` says; the
  // dialog and the sheet close with OK. The named sizes are kept in the machine's settings file,
  // which every printer shares.
  void NameThirdCustomSize(const char16_t* printer, const std::u16string& name, int tray = -1,
                           Landscape landscape = Landscape::kNo) {
    namespace ui = winsim::testing::ui;
    constexpr int kCustomSizesButton = 3608, kSlotList = 2364, kSizeName = 2365, kLength = 2220, kWidth = 2224,
                  kTrayList = 2217, kLandscapeButton = 2680;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kCustomSizesButton));
      PumpMessages();
      std::vector<winsim::testing::UiAction> dialog{ui::Select(kSlotList, 2), ui::Type(kSizeName, name)};
      if (landscape == Landscape::kFirst) dialog.push_back(ui::Click(kLandscapeButton));
      dialog.push_back(ui::Type(kLength, u"20.00"));
      dialog.push_back(ui::Type(kWidth, u"10.00"));
      if (landscape == Landscape::kAfterTyping) dialog.push_back(ui::Click(kLandscapeButton));
      if (tray >= 0) dialog.push_back(ui::Select(kTrayList, tray));
      dialog.push_back(ui::Click(IDOK));
      winsim::testing::QueueUiActions(std::move(dialog));
      SendMessageW(GetDlgItem(CurrentPage(sheet), kCustomSizesButton), BM_CLICK, 0, 0);
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
    })});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
  }

  // Installs the driver INI and its default settings package, then adds a printer of each sample
  // model, which so start with the package's presets ("Standard", "Two-sided", "Landscape", ...).
  void AddPrintersWithPresets() {
    ASSERT_TRUE(machine_.InstallDriverIni());
    ASSERT_NE(machine_.AddPrinter(kWithPresets), nullptr);
    AddSecondModel();
  }

  // Runs the document sheet of `printer` with `actions` (which close it with OK) from its
  // defaults, or from the devmode `in` an application hands it; the devmode OK handed back.
  // Script errors fail the test.
  std::vector<BYTE> ConfirmedSheet(const char16_t* printer, std::vector<winsim::testing::UiAction> actions,
                                   const std::vector<BYTE>* in = nullptr) {
    winsim::testing::ResetUserScript();
    LPWSTR name = const_cast<LPWSTR>(printer);
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &handle, nullptr));
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(size > 0 ? size : 0), 0);
    winsim::testing::QueueUiActions(std::move(actions));
    auto* start = in ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in->data())) : nullptr;
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(devmode.data()), start,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    ClosePrinter(handle);
    return devmode;
  }

  // The entries of the list `control` in a document sheet of `printer` opened on its defaults (on
  // the first page that has the control) and closed with OK.
  std::vector<std::u16string> ListEntries(const char16_t* printer, int control) {
    std::vector<std::u16string> entries;
    ConfirmedSheet(printer, {winsim::testing::ui::Call([&](HWND sheet) {
                               ASSERT_TRUE(ShowPageWith(sheet, control)) << control;
                               PumpMessages();
                               entries = ComboEntries(GetDlgItem(CurrentPage(sheet), control));
                             }),
                             winsim::testing::ui::Click(IDOK)});
    return entries;
  }

  // Prints one page named `document` with `devmode` on `printer`; the job-start text of the job.
  std::string PrintJobStart(const std::vector<BYTE>& devmode, const char16_t* document,
                            const char16_t* printer = kSamplePrinter) {
    HDC dc = CreateDCW(nullptr, printer, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return "";
    const auto frames = ReadJobFrames(machine_.root(), PrintOnePage(dc, document));
    return frames.empty() ? "" : frames[0].Text();
  }

  static constexpr const char16_t* kSecondPrinter = u"Zema Sample 4810";
  static constexpr const char16_t* kWithPresets = u"Zema Sample 3210 Presets";
  DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

}  // namespace zema::testing
