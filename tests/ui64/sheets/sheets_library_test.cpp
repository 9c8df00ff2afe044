// zemaui.dll's property sheets as the spooler and applications reach them: the library loaded
// through LoadLibraryW into a machine with a printer of each sample model, the document sheet
// opened through DocumentPropertiesW with a prompt and a script of a person's actions, the
// no-sheet document path with exact, short and missing buffers, the sheet-starting exports
// and the device sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../ui_library.h"
#include "../../common/stored_text.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace sheets_library_test {

namespace ui = winsim::testing::ui;

constexpr LONG kDevmodeSize = 1236;

struct SamplePrinter {
  const char16_t* driver;
  const char* model;
  const char16_t* printer;
};
const SamplePrinter kPrinters[] = {{kSampleDriver, kSampleModel, kSamplePrinter},
                                   {u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810", u"Zema Sample 4810"}};

using Buffer = std::vector<BYTE>;
DEVMODEW* Devmode(Buffer& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }

// The loaded library with the English UI resource libraries beside it and a printer of each
// sample model.
class SheetsLibrary : public UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    for (const char* file : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) ASSERT_TRUE(CopyBuilt(file)) << file;
    printers_.push_back(printer_);
    const SamplePrinter& second = kPrinters[1];
    ASSERT_TRUE(machine_.InstallDriver(second.driver, second.model));
    HANDLE printer = machine_.AddPrinter(second.printer, second.driver);
    ASSERT_NE(printer, nullptr) << GetLastError();
    printers_.push_back(printer);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override {
    winsim::testing::ResetUserScript();
    UiLibraryTest::TearDown();
  }

  bool CopyBuilt(const char* file) { return CopyBuiltLibrary(file, machine_.DriverFolder()); }

  static LPWSTR Name(const SamplePrinter& sample) { return const_cast<LPWSTR>(sample.printer); }

  // The printer's document settings without a prompt.
  Buffer Defaults(HANDLE printer, const SamplePrinter& sample) {
    Buffer out(kDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, Name(sample), Devmode(out), nullptr, DM_OUT_BUFFER), IDOK);
    return out;
  }

  // A sheet run with `actions` ending in `button`; the sheet's pages are counted on the way.
  LONG RunPromptedSheet(HANDLE printer, const SamplePrinter& sample, Buffer& out, Buffer& in, int button,
                        int* pages = nullptr) {
    std::vector<winsim::testing::UiAction> actions;
    if (pages) {
      actions.push_back(ui::Call([pages](HWND sheet) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        *pages = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
      }));
    }
    actions.push_back(ui::Click(button));
    winsim::testing::QueueUiActions(std::move(actions));
    return DocumentPropertiesW(nullptr, printer, Name(sample), Devmode(out), Devmode(in),
                               DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
  }

  std::vector<HANDLE> printers_;
};

// The public fields a sheet that changed nothing hands back as they came in.
void ExpectSameSettings(const DEVMODEW& got, const DEVMODEW& want) {
  EXPECT_EQ(std::u16string(got.dmDeviceName), std::u16string(want.dmDeviceName));
  EXPECT_EQ(got.dmSize + got.dmDriverExtra, kDevmodeSize);
  EXPECT_EQ(got.dmOrientation, want.dmOrientation);
  EXPECT_EQ(got.dmPaperSize, want.dmPaperSize);
  EXPECT_EQ(got.dmCopies, want.dmCopies);
  EXPECT_EQ(got.dmDefaultSource, want.dmDefaultSource);
  EXPECT_EQ(got.dmPrintQuality, want.dmPrintQuality);
  EXPECT_EQ(got.dmColor, want.dmColor);
  EXPECT_EQ(got.dmDuplex, want.dmDuplex);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&got) + got.dmSize, reinterpret_cast<const BYTE*>(&want) + want.dmSize, 4),
            0)
      << "the private part keeps its signature";
}

TEST_F(SheetsLibrary, DocumentSheetOkMergesAndCancelLeavesTheDevmodes) {
  for (size_t i = 0; i < printers_.size(); ++i) {
    SCOPED_TRACE(std::string(kPrinters[i].model));
    HANDLE printer = printers_[i];
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, Name(kPrinters[i]), nullptr, nullptr, 0), kDevmodeSize);
    Buffer in = Defaults(printer, kPrinters[i]);
    Devmode(in)->dmCopies = 3;
    const Buffer in_before = in;

    Buffer out(kDevmodeSize, 0);
    int pages = 0;
    EXPECT_EQ(RunPromptedSheet(printer, kPrinters[i], out, in, IDOK, &pages), IDOK);
    EXPECT_GT(pages, 0);
    ExpectSameSettings(*Devmode(out), *Devmode(in));
    EXPECT_EQ(in, in_before);

    Buffer untouched(kDevmodeSize, 0xCD);
    EXPECT_EQ(RunPromptedSheet(printer, kPrinters[i], untouched, in, IDCANCEL), IDCANCEL);
    EXPECT_EQ(untouched, Buffer(kDevmodeSize, 0xCD));
    EXPECT_EQ(in, in_before);
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
    EXPECT_EQ(winsim::testing::PendingUiActions(), 0u);
  }
}

// Each visible combo box of the page in front that has entries shows its item's current option (the
// sample printer's paper is A4): the initial page procedure filled them.
TEST_F(SheetsLibrary, PagesShowTheCurrentValues) {
  HANDLE printer = printers_[0];
  Buffer in = Defaults(printer, kPrinters[0]), out(kDevmodeSize, 0);
  int filled = 0, selected = 0;
  std::vector<std::u16string> shown;
  winsim::testing::QueueUiActions(
      {ui::Call([&](HWND sheet) {
         HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
         for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
           char16_t text[64] = {};
           GetClassNameW(child, text, 64);
           if (std::u16string(text) != u"ComboBox" || SendMessageW(child, CB_GETCOUNT, 0, 0) <= 0) continue;
           if (!IsWindowVisible(child)) continue;  // a combo box the rules hide is not shown again
           ++filled;
           const LRESULT current = SendMessageW(child, CB_GETCURSEL, 0, 0);
           if (current < 0) continue;
           ++selected;
           SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(text));
           shown.emplace_back(text);
         }
       }),
       ui::Click(IDOK)});
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, Name(kPrinters[0]), Devmode(out), Devmode(in),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_GT(filled, 0);
  EXPECT_EQ(selected, filled);
  EXPECT_NE(std::find(shown.begin(), shown.end(), u"A4"), shown.end());
}

// The no-sheet path of DrvDocumentPropertySheets: the size without a mode or an output buffer,
// the result devmode into a buffer of the exact size, nothing into a short one.
TEST_F(SheetsLibrary, NoSheetPathChecksTheOutputBuffer) {
  HANDLE printer = printers_[0];
  Buffer in = Defaults(printer, kPrinters[0]);
  Devmode(in)->dmCopies = 5;
  struct Case {
    const char* what;
    DWORD mode;
    bool output;
    DWORD cb_out;
    LONG answer;
    DWORD error;
    short copies;  // of the output; 0 = untouched
  } cases[] = {
      {"size query", 0, true, 0, kDevmodeSize, 0, 0},
      {"no output buffer", DM_OUT_BUFFER, false, kDevmodeSize, kDevmodeSize, 0, 0},
      {"exact buffer", DM_IN_BUFFER | DM_OUT_BUFFER, true, kDevmodeSize, 1, 0, 5},
      {"exact buffer, prompt", DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER, true, kDevmodeSize, 1, 0, 5},
      {"short buffer", DM_IN_BUFFER | DM_OUT_BUFFER, true, kDevmodeSize - 1, -1, ERROR_INSUFFICIENT_BUFFER, 0},
      {"null-sized buffer", DM_OUT_BUFFER, true, 0, -1, ERROR_INSUFFICIENT_BUFFER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buffer out(kDevmodeSize, 0);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = Name(kPrinters[0]);
    header.pdmIn = Devmode(in);
    header.pdmOut = c.output ? Devmode(out) : nullptr;
    header.cbOut = c.cb_out;
    header.fMode = c.mode;
    SetLastError(0);
    EXPECT_EQ(ui_.document_sheets(nullptr, reinterpret_cast<LPARAM>(&header)), c.answer);
    EXPECT_EQ(header.cbOut, static_cast<DWORD>(kDevmodeSize));
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (c.copies) {
      EXPECT_EQ(Devmode(out)->dmCopies, c.copies);
    } else {
      EXPECT_EQ(out, Buffer(kDevmodeSize, 0));
    }
  }
  EXPECT_EQ(ui_.document_sheets(nullptr, 0), -1);
}

// The sheet-starting exports: DrvDocumentProperties with and without a prompt, the advanced
// properties (always a prompt) and zemaui's own PrinterProperties.
TEST_F(SheetsLibrary, SheetStartingExportsShowTheSheetsThemselves) {
  HANDLE printer = printers_[0];
  LPWSTR name = Name(kPrinters[0]);
  Buffer in = Defaults(printer, kPrinters[0]);
  Devmode(in)->dmCopies = 4;
  Buffer out(kDevmodeSize, 0);
  EXPECT_EQ(ui_.document_properties(nullptr, printer, name, nullptr, nullptr, DM_OUT_BUFFER), kDevmodeSize);
  EXPECT_EQ(ui_.document_properties(nullptr, printer, name, Devmode(out), Devmode(in), 0), kDevmodeSize);
  EXPECT_EQ(ui_.document_properties(nullptr, printer, name, Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(Devmode(out)->dmCopies, 4);

  struct Case {
    int button;
    LONG document;
    LONG advanced;
  } cases[] = {{IDOK, IDOK, 1}, {IDCANCEL, IDCANCEL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    winsim::testing::QueueUiActions({ui::Click(c.button)});
    EXPECT_EQ(ui_.document_properties(nullptr, printer, name, Devmode(out), Devmode(in),
                                   DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              c.document);
    winsim::testing::QueueUiActions({ui::Click(c.button)});
    EXPECT_EQ(ui_.advanced_properties(nullptr, printer, name, Devmode(out), Devmode(in)), c.advanced);
  }
  EXPECT_EQ(ui_.advanced_properties(nullptr, printer, name, nullptr, Devmode(in)), kDevmodeSize);

  winsim::testing::QueueUiActions({ui::Click(IDOK)});
  EXPECT_TRUE(ui_.printer_properties(nullptr, printer));
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  EXPECT_EQ(winsim::testing::PendingUiActions(), 0u);
}

// The component is loaded from the system folder by its full path: without it no sheet starts,
// and each export answers as its contract says.
TEST_F(SheetsLibrary, WithoutTheCommonComponentNoSheetStarts) {
  std::filesystem::remove(machine_.root() / "drive/c/Windows/System32/compstui.dll");
  HANDLE printer = printers_[0];
  LPWSTR name = Name(kPrinters[0]);
  Buffer in = Defaults(printer, kPrinters[0]), out(kDevmodeSize, 0);
  EXPECT_EQ(ui_.document_properties(nullptr, printer, name, Devmode(out), Devmode(in), DM_IN_PROMPT | DM_OUT_BUFFER), -1);
  EXPECT_EQ(ui_.advanced_properties(nullptr, printer, name, Devmode(out), Devmode(in)), 0);
  EXPECT_TRUE(ui_.printer_properties(nullptr, printer));
}

// The device sheet through the spooler, for a printer's administrator: OK keeps the settings.
TEST_F(SheetsLibrary, DeviceSheetOpensAndCloses) {
  for (size_t i = 0; i < printers_.size(); ++i) {
    SCOPED_TRACE(std::string(kPrinters[i].model));
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(Name(kPrinters[i]), &admin, &rights));
    int pages = 0;
    for (int button : {IDOK, IDCANCEL}) {
      winsim::testing::QueueUiActions({ui::Call([&pages](HWND sheet) {
                                         HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                                         pages = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
                                       }),
                                       ui::Click(button)});
      EXPECT_TRUE(PrinterProperties(nullptr, admin));
      EXPECT_GT(pages, 0);
    }
    ClosePrinter(admin);
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  }
}

// The device page's tray list names each tray once: the page shows its labels as the template
// gives them, so two labels with one text would show one tray twice.
TEST_F(SheetsLibrary, TheDevicePageNamesEachTrayOnce) {
  const int kTrayLabels[] = {2410, 2412, 2413, 2538, 3622, 3623, 2411, 2539, 2540};
  for (size_t i = 0; i < printers_.size(); ++i) {
    SCOPED_TRACE(std::string(kPrinters[i].model));
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(Name(kPrinters[i]), &admin, &rights));
    std::vector<std::u16string> shown;
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
                                       HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                       for (int id : kTrayLabels) {
                                         HWND label = GetDlgItem(page, id);
                                         if (!label || !IsWindowVisible(label)) continue;
                                         char16_t text[128] = {};
                                         GetWindowTextW(label, text, 128);
                                         shown.emplace_back(text);
                                       }
                                     }),
                                     ui::Click(IDCANCEL)});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    ClosePrinter(admin);
    EXPECT_FALSE(shown.empty());
    std::vector<std::u16string> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "a tray label is shown twice among " << shown.size();
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  }
}

// The device page names the printer's memory and offers the printable areas. The memory line
// follows the stored memory setting, a size other than the model's default included (every
// size is an option of the line; the rules hide all but the one set); the option-memory lines,
// which neither sample model has, are hidden rather than shown empty. Picking another
// printable area warns that the pages move.
TEST_F(SheetsLibrary, TheDevicePageShowsMemoryAndPrintableArea) {
  constexpr int kMemory = 3615, kPrintArea = 2152;
  const int kOptionMemoryLines[] = {3617, 3618, 3619};
  const struct {
    size_t printer;
    DWORD stored_megabytes;  // 0: nothing stored, the model's default
    const char16_t* memory;
  } rows[] = {{0, 0, u"256 MB"}, {0, 128, u"128 MB"}, {1, 0, u"2048 MB"}, {1, 1024, u"1024 MB"}, {1, 128, u"128 MB"}};
  const std::vector<std::u16string> areas = {u"Printer default", u"Standard", u"Maximum"};
  for (const auto& row : rows) {
    const SamplePrinter& sample = kPrinters[row.printer];
    SCOPED_TRACE(std::string(sample.model) + " memory " + std::to_string(row.stored_megabytes));
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(Name(sample), &admin, &rights));
    if (row.stored_megabytes) {
      DWORD stored = row.stored_megabytes;
      ASSERT_EQ(SetPrinterDataExW(admin, u"PrinterDriverData", u"RAM", REG_BINARY, reinterpret_cast<BYTE*>(&stored),
                                  sizeof stored),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    std::u16string memory, picked_area;
    std::vector<std::u16string> listed;
    std::vector<bool> option_memory_shown;
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
                                       HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                       char16_t text[128] = {};
                                       GetWindowTextW(GetDlgItem(page, kMemory), text, 128);
                                       memory = text;
                                       HWND combo = GetDlgItem(page, kPrintArea);
                                       const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                                       for (LRESULT e = 0; e < count; ++e) {
                                         char16_t entry[64] = {};
                                         SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(e), reinterpret_cast<LPARAM>(entry));
                                         listed.emplace_back(entry);
                                       }
                                       const LRESULT picked = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                                       if (picked >= 0 && static_cast<size_t>(picked) < listed.size())
                                         picked_area = listed[static_cast<size_t>(picked)];
                                       for (int id : kOptionMemoryLines)
                                         option_memory_shown.push_back(IsWindowVisible(GetDlgItem(page, id)) != 0);
                                     }),
                                     ui::Select(kPrintArea, 2), ui::Select(kPrintArea, 2), ui::Click(IDCANCEL)});
    const size_t boxes_before = winsim::testing::MessageBoxLog().size();
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    ClosePrinter(admin);
    // Another area moves every page on the paper: the pick warns once, picking it again does not.
    const std::vector<winsim::testing::MessageBoxRecord> boxes = winsim::testing::MessageBoxLog();
    int warnings = 0;
    for (size_t b = boxes_before; b < boxes.size(); ++b) {
      if (boxes[b].text != u"Changing the print area changes where every page is placed on the paper.") continue;
      ++warnings;
      EXPECT_EQ(boxes[b].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(memory, row.memory);
    EXPECT_EQ(listed, areas);
    EXPECT_EQ(picked_area, u"Printer default");
    EXPECT_EQ(option_memory_shown, std::vector<bool>(3, false));
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  }
}

// The device's default trays applied when the sheet opened are kept in the stored settings and
// marked applied; the person's Cancel still answers IDCANCEL and leaves the caller's buffer.
TEST_F(SheetsLibrary, CancelAfterTheDefaultTraysIsStillCancel) {
  HANDLE printer = printers_[0];
  const DWORD on = 1, off = 0;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiFlag"), REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&on)), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiExFlag"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&off)), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  Buffer in = Defaults(printer, kPrinters[0]);
  Buffer untouched(kDevmodeSize, 0xCD);
  EXPECT_EQ(RunPromptedSheet(printer, kPrinters[0], untouched, in, IDCANCEL), IDCANCEL);
  EXPECT_EQ(untouched, Buffer(kDevmodeSize, 0xCD));
  DWORD type = 0, value = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiExFlag"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(value, 1u);
}

constexpr char kMarker[] = "Zq7mark";

// A caller's devmode that carries passwords (the job, stored-job, save-print and print-and-save
// ones, at their places in the private part) comes back without them from the no-sheet path;
// stored as the printer's default, none reaches the spooler's store. Every devmode handed out
// names the printer.
TEST_F(SheetsLibrary, DevmodesHandedOutCarryThePrinterNameAndNoSecret) {
  HANDLE printer = printers_[0];
  Buffer in = Defaults(printer, kPrinters[0]);
  EXPECT_EQ(std::u16string(Devmode(in)->dmDeviceName), kPrinters[0].printer);
  const std::vector<BYTE> driver_default = DefaultDevmode();
  ASSERT_GE(driver_default.size(), sizeof(DEVMODEW));
  EXPECT_EQ(std::u16string(reinterpret_cast<const DEVMODEW*>(driver_default.data())->dmDeviceName), kSamplePrinter);
  for (std::size_t at : {714u, 723u, 1108u, 1144u}) std::memcpy(in.data() + at, "Zq7mark", 8);  // 9-byte texts
  Buffer out(kDevmodeSize, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, Name(kPrinters[0]), Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_FALSE(testing::HoldsText(std::string(out.begin(), out.end()), kMarker));
  EXPECT_EQ(std::u16string(Devmode(out)->dmDeviceName), kPrinters[0].printer);

  // The application keeps what it got as the printer's default.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  Buffer record(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, record.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
  info->pDevMode = Devmode(out);
  ASSERT_TRUE(SetPrinterW(printer, 2, record.data(), 0));
  EXPECT_EQ(testing::FilesHolding(machine_.root(), kMarker), std::vector<std::string>{});
}

// Windows keeps 31 characters of a longer printer name in dmDeviceName, and a terminator.
TEST_F(SheetsLibrary, ALongPrinterNameIsCutInTheDevmode) {
  const std::u16string name = u"Zema Sample on the second floor in the east wing";
  HANDLE printer = machine_.AddPrinter(name, kSampleDriver);
  ASSERT_NE(printer, nullptr);
  Buffer out(kDevmodeSize, 0xEE);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()), Devmode(out), nullptr, DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(std::u16string(Devmode(out)->dmDeviceName), name.substr(0, 31));
  EXPECT_EQ(DefaultDevmode(name).size(), static_cast<std::size_t>(kDevmodeSize));
  EXPECT_EQ(std::u16string(reinterpret_cast<const DEVMODEW*>(DefaultDevmode(name).data())->dmDeviceName),
            name.substr(0, 31));
}

// Each allocation of the no-sheet path fails in turn: the call fails or answers with a whole
// devmode; a context that could not be built whole never reaches the sheet code.
TEST_F(SheetsLibrary, AFailedAllocationFailsTheNoSheetPathOrLeavesAWholeDevmode) {
  HANDLE printer = printers_[0];
  Buffer in = Defaults(printer, kPrinters[0]);
  // Each call opens a context of its own: the one before has left the context cache.
  winsim::testing::FreezeClock(1000);
  for (int skip = 0;; ++skip) {
    Buffer out(kDevmodeSize, 0);
    winsim::testing::AdvanceClock(60000);
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    const LONG answer =
        DocumentPropertiesW(nullptr, printer, Name(kPrinters[0]), Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER);
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    EXPECT_TRUE(answer == IDOK || answer < 0) << "allocation " << skip << " answered " << answer;
    if (answer == IDOK) {
      EXPECT_EQ(Devmode(out)->dmSize + Devmode(out)->dmDriverExtra, kDevmodeSize) << "allocation " << skip;
      EXPECT_EQ(std::memcmp(out.data() + 220, in.data() + 220, 4), 0) << "allocation " << skip;
    }
    if (!probe) break;  // the fault is still pending: every allocation of the call has failed once
  }
  winsim::testing::ThawClock();
}

}  // namespace sheets_library_test
}  // namespace zema::testing
