// From the chapter page to the printer: chapters and a front cover set in the document sheet,
// kept by OK, go into the printed job as its chapter and cover lines; a page list the page
// refuses leaves the entries as they were.
#include <gtest/gtest.h>

#include <filesystem>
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
namespace chapter_print_test {

namespace ui = winsim::testing::ui;

constexpr int kCoverButton = 3533, kCoverOn = 2071, kChapterOn = 2726, kChapterButton = 3945;
constexpr int kPageEdit = 2776, kAdd = 3981, kList = 2800, kDelete = 2802, kDeleteAll = 3990, kKind = 3972;

class ChaptersToPrinter : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    // The printer's settings INI gives the list its room: ten entries over two trays.
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    ASSERT_NE(context, nullptr);
    std::u16string ini = PathGetSettingsIni(context);
    std::string relative;
    for (std::size_t i = 3; i < ini.size(); ++i) relative.push_back(ini[i] == u'\\' ? '/' : static_cast<char>(ini[i]));
    std::filesystem::create_directories((machine_.root() / "drive/c" / relative).parent_path());
    IniWriteString(ContextGetPrinterSection(context), u"ChapterMax", u"10", ini.c_str());
    IniWriteString(ContextGetPrinterSection(context), u"ChapterTrayMax", u"2", ini.c_str());
    ContextRelease(context, kReleaseDestroy);
    CoreProcessDetach();
  }

  // Runs the document sheet with `actions` on the cover and chapter pages; the devmode it hands out.
  std::vector<BYTE> RunSheet(std::vector<winsim::testing::UiAction> actions, std::vector<BYTE>* in = nullptr) {
    LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
    const LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(size > 0 ? size : 0), 0);
    winsim::testing::QueueUiActions({ui::Call([actions](HWND sheet) {
      EXPECT_TRUE(testing::ShowPageWith(sheet, kCoverButton));
      winsim::testing::QueueUiActions(actions);
    })});
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(devmode.data()),
                                  in ? reinterpret_cast<PDEVMODEW>(in->data()) : nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    return devmode;
  }
};

TEST_F(ChaptersToPrinter, TheJobCarriesTheChaptersAndCoverSetInTheSheet) {
  std::vector<BYTE> devmode = RunSheet({
      ui::Click(kCoverButton),  // the cover and mark-paper page
      ui::Check(kCoverOn, BST_CHECKED),
      ui::Check(kChapterOn, BST_CHECKED),
      ui::Click(kChapterButton),  // the chapter page
      ui::Type(kPageEdit, u"3-5,1"),
      ui::Click(kAdd),
      ui::Type(kPageEdit, u"9"),
      ui::Click(kAdd),
      ui::Click(IDOK),
      ui::Click(IDOK),
      ui::Click(IDOK),
  });
  const std::string job = PrintJobStart(devmode, u"Chapters");
  EXPECT_NE(job.find("@PJL SET COVER = ON \r\n@PJL SET COVERTRAY = Tray 1 \r\n"), std::string::npos) << job;
  std::string lines = "@PJL SET CHAPTER = ON \r\n@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n"
                      "@PJL SET CHAPTERPRINTDUPLEX1 = OFF \r\n";
  int n = 1;
  for (int page : {1, 3, 4, 5, 9}) {
    const std::string index = std::to_string(n++);
    lines += "@PJL SET CHAPTERPAGENUMBER" + index + " = " + std::to_string(page) + " \r\n@PJL SET CHAPTERPAGE" +
             index + " = BLANK \r\n@PJL SET CHAPTERPAGETRAY" + index + " = CHAPTERPRINTTRAY1 \r\n";
  }
  EXPECT_NE(job.find(lines), std::string::npos) << job;

  // The document's devmode opens the sheet again: a list the page refuses shows its message, and
  // Cancel of the chapter page keeps the list as its last OK left it.
  winsim::testing::QueueMessageBoxAnswers({IDOK});
  std::vector<winsim::testing::MessageBoxRecord> boxes;
  devmode = RunSheet({
      ui::Click(kCoverButton),
      ui::Click(kChapterButton),
      ui::Type(kPageEdit, u"7-"),
      ui::Click(kAdd),
      ui::Call([&boxes](HWND) { boxes = winsim::testing::MessageBoxLog(); }),
      ui::Type(kPageEdit, u"11"),
      ui::Click(kAdd),
      ui::Click(IDCANCEL),
      ui::Click(IDOK),
      ui::Click(IDOK),
  }, &devmode);
  ASSERT_EQ(boxes.size(), 1u) << "the refused list says why";
  EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(boxes[0].caption, testing::kSamplePrinter) << "captioned with the printer name";
  const std::string again = PrintJobStart(devmode, u"Chapters again");
  EXPECT_NE(again.find(lines), std::string::npos) << again;
  EXPECT_EQ(again.find("CHAPTERPAGENUMBER6"), std::string::npos) << again;
}

// The kind combo offers every entry kind; a page mark goes into the job as a break without a
// tray, a designated range as its first and last page with its tray.
TEST_F(ChaptersToPrinter, EachEntryKindReachesTheJob) {
  std::vector<std::u16string> kinds;
  std::vector<BYTE> devmode = RunSheet({
      ui::Click(kCoverButton),
      ui::Check(kChapterOn, BST_CHECKED),
      ui::Click(kChapterButton),
      ui::Call([&kinds](HWND dialog) { kinds = testing::ComboEntries(GetDlgItem(dialog, kKind)); }),
      ui::Type(kPageEdit, u"2"),
      ui::Click(kAdd),
      ui::Select(kKind, 1),
      ui::Type(kPageEdit, u"7"),
      ui::Click(kAdd),
      ui::Select(kKind, 2),
      ui::Type(kPageEdit, u"8"),
      ui::Click(kAdd),
      ui::Select(kKind, 3),
      ui::Type(kPageEdit, u"10-12"),
      ui::Click(kAdd),
      ui::Click(IDOK),
      ui::Click(IDOK),
      ui::Click(IDOK),
  });
  EXPECT_EQ(kinds, (std::vector<std::u16string>{u"Chapter", u"Mark 1", u"Mark 2", u"Page range"}));
  const std::string job = PrintJobStart(devmode, u"Kinds");
  const std::string lines =
      "@PJL SET CHAPTERPAGENUMBER1 = 2 \r\n@PJL SET CHAPTERPAGE1 = BLANK \r\n"
      "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
      "@PJL SET CHAPTERPAGENUMBER2 = 7 \r\n@PJL SET CHAPTERPAGE2 = BREAK \r\n"
      "@PJL SET CHAPTERPAGENUMBER3 = 8 \r\n@PJL SET CHAPTERPAGE3 = BREAK \r\n"
      "@PJL SET CHAPTERPAGESTART4 = 10 \r\n@PJL SET CHAPTERPAGEEND4 = 12 \r\n"
      "@PJL SET CHAPTERPAGETRAY4 = CHAPTERPRINTTRAY1 \r\n";
  EXPECT_NE(job.find(lines), std::string::npos) << job;
}

// Deleting the last entry moves the selection up one line; Delete-all asks first and a Cancel
// keeps the list; an empty line leaves the Delete button disabled.
TEST_F(ChaptersToPrinter, EntriesAreDeletedFromTheChapterPage) {
  std::vector<BYTE> devmode = RunSheet({
      ui::Click(kCoverButton),
      ui::Check(kChapterOn, BST_CHECKED),
      ui::Click(kChapterButton),
      ui::Type(kPageEdit, u"2,4,6"),
      ui::Click(kAdd),
      ui::Click(IDOK),
      ui::Click(IDOK),
      ui::Click(IDOK),
  });
  LRESULT selection = -1;
  bool empty_line_delete_enabled = true;
  winsim::testing::QueueMessageBoxAnswers({IDOK, IDCANCEL});
  devmode = RunSheet(
      {
          ui::Click(kCoverButton),
          ui::Click(kChapterButton),
          ui::Select(kList, 5),
          ui::Call([&](HWND) {
            HWND page = GetActiveWindow();
            empty_line_delete_enabled = IsWindowEnabled(GetDlgItem(page, kDelete)) != 0;
          }),
          ui::Select(kList, 2),
          ui::Click(kDelete),
          ui::Call([&](HWND) { selection = SendMessageW(GetDlgItem(GetActiveWindow(), kList), LB_GETCURSEL, 0, 0); }),
          ui::Click(kDeleteAll),
          ui::Click(IDOK),
          ui::Click(IDOK),
          ui::Click(IDOK),
      },
      &devmode);
  EXPECT_FALSE(empty_line_delete_enabled) << "a line without an entry cannot be deleted";
  EXPECT_EQ(selection, 1) << "deleting the last entry moves the selection up";
  const std::string job = PrintJobStart(devmode, u"Fewer chapters");
  EXPECT_NE(job.find("CHAPTERPAGENUMBER2 = 4 "), std::string::npos) << job;
  EXPECT_EQ(job.find("CHAPTERPAGENUMBER3"), std::string::npos) << job;
}

// The limits the printer's settings give are the printer's: the driver only reads them, so neither
// a conversion of the devmode nor a sheet confirmed without a look at the chapters writes the
// count of its own context over them.
TEST_F(ChaptersToPrinter, TheLimitsOutliveEveryCallerThatSavesSettings) {
  HMODULE ui = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
  ASSERT_NE(ui, nullptr);
  using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
  auto convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void (*)()>(GetProcAddress(ui, "DrvConvertDevMode")));
  ASSERT_NE(convert, nullptr);
  LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
  std::vector<BYTE> devmode(testing::kSheetDevmodeSize, 0);
  LONG size = static_cast<LONG>(devmode.size());
  EXPECT_TRUE(convert(name, nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size, CDM_DRIVER_DEFAULT));
  std::vector<BYTE> converted = devmode;
  EXPECT_TRUE(convert(name, reinterpret_cast<PDEVMODEW>(devmode.data()), reinterpret_cast<PDEVMODEW>(converted.data()),
                      &size, CDM_CONVERT));
  FreeLibrary(ui);
  RunSheet({ui::Click(IDOK)});

  DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  const std::u16string ini = PathGetSettingsIni(context);
  EXPECT_EQ(IniReadInt(ContextGetPrinterSection(context), u"ChapterMax", 0, ini.c_str()), 10u);
  EXPECT_EQ(IniReadInt(ContextGetPrinterSection(context), u"ChapterTrayMax", 0, ini.c_str()), 2u);
  ContextRelease(context, kReleaseDestroy);
  CoreProcessDetach();
}

}  // namespace chapter_print_test
}  // namespace zema
