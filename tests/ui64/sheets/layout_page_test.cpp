// The Layout page of the document sheet on both sample printers: the page-order list offers the
// orders of the number of pages per sheet chosen (the two-page orders by the orientation) and
// OK hands the order picked back; the paper and output size captions name the sizes set on the
// Basic page and follow a change made there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/commdlg.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace layout_page_test {

namespace ui = winsim::testing::ui;

constexpr int kNupCheck = 3547, kPageOrder = 2085, kNupKind = 2083, kPaperCaption = 3557, kOutputCaption = 3559;
constexpr int kPaperCombo = 2017, kOutputCombo = 2053, kLandscape = 2027;
// Where the devmode keeps the number of pages per sheet (its kind) and the page order.
constexpr int kNupKindAt = 446, kNupOrderAt = 448;

int FindEntry(HWND combo, const std::u16string& text) {
  const std::vector<std::u16string> entries = ComboEntries(combo);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

std::u16string TextOf(HWND page, int id) {
  char16_t text[128] = {};
  GetDlgItemTextW(page, id, text, 128);
  return text;
}

std::string Show(const std::vector<std::u16string>& texts) {
  std::string out;
  for (const auto& t : texts) out += std::string(t.begin(), t.end()) + "; ";
  return out;
}

using LayoutPage = SheetScriptTest;

// Pages per sheet and orientation decide which orders the list offers; picking the last order
// offered and OK hand back the kind and that order.
TEST_F(LayoutPage, PageOrderListOffersTheOrdersOfThePagesPerSheet) {
  const struct Case {
    const char16_t* pages;
    bool landscape;
    std::vector<std::u16string> orders;
    int kind;
    int last_order;  // the order the last entry stands for
  } cases[] = {
      {u"2 pages per sheet", false, {u"Left to right", u"Right to left"}, 1, 2},
      {u"2 pages per sheet", true, {u"Top to bottom"}, 1, 3},
      {u"4 pages per sheet",
       false,
       {u"Across, then down", u"Across from the right, then down", u"Down, then across",
        u"Down, then across from the right"},
       2,
       38},
      {u"9 pages per sheet",
       true,
       {u"Across, then down", u"Across from the right, then down", u"Down, then across",
        u"Down, then across from the right"},
       3,
       70},
      {u"16 pages per sheet",
       false,
       {u"Across, then down", u"Across from the right, then down", u"Down, then across",
        u"Down, then across from the right"},
       4,
       102},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " " + std::string(c.pages, c.pages + 2) +
                   (c.landscape ? " landscape" : " portrait"));
      std::vector<std::u16string> offered;
      bool enabled = false;
      Buffer out;
      const LONG result = Run(p.handle, p.name, {ui::Call([&](HWND sheet) {
                                ASSERT_TRUE(ShowPageWith(sheet, kPaperCombo));
                                if (c.landscape) winsim::testing::QueueUiActions({ui::Click(kLandscape)});
                                winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
                                  ASSERT_TRUE(ShowPageWith(sheet, kPageOrder));
                                  HWND page = CurrentPage(sheet);
                                  const int kind = FindEntry(GetDlgItem(page, kNupKind), c.pages);
                                  ASSERT_GE(kind, 0);
                                  winsim::testing::QueueUiActions(
                                      {ui::Click(kNupCheck), ui::Select(kNupKind, kind), ui::Call([&](HWND sheet) {
                                         HWND list = GetDlgItem(CurrentPage(sheet), kPageOrder);
                                         PumpMessages();
                                         offered = ListBoxEntries(list);
                                         enabled = IsWindowEnabled(list) != 0;
                                         winsim::testing::QueueUiActions(
                                             {ui::Select(kPageOrder, static_cast<int>(offered.size()) - 1),
                                              ui::Click(IDOK)});
                                       })});
                                })});
                              })},
                              out);
      ASSERT_EQ(result, IDOK);
      EXPECT_EQ(offered, c.orders) << Show(offered);
      EXPECT_TRUE(enabled) << "the list is usable while pages are combined";
      EXPECT_EQ(out[kNupKindAt], c.kind);
      EXPECT_EQ(out[kNupOrderAt] | (out[kNupOrderAt + 1] << 8), c.last_order);
    }
  }
}

// Each watermark button opens its dialog: Edit the dialog of the selected entry's kind showing
// that entry (the first built-in entry, a text one, on a sheet opened from the defaults), the
// three New buttons their kind's dialog, empty. Cancel leaves the entry list as it was. Edit...
// takes part once Watermark is on.
TEST_F(LayoutPage, WatermarkButtonsOpenTheirDialogs) {
  constexpr int kOnOff = 2088, kEdit = 2090, kNewText = 2091, kNewPicture = 2092, kNewOverlay = 2407,
                kEntries = 2089;
  const struct Case {
    int button;
    int name_field;
    const char16_t* name;  // the entry name the dialog shows
  } cases[] = {
      {kEdit, 2310, u"Confidential"},
      {kNewText, 2310, u""},
      {kNewPicture, 2339, u""},
      {kNewOverlay, 2584, u""},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " button " + std::to_string(c.button));
      bool opened = false;
      std::vector<std::u16string> before, after;
      std::u16string name = u"?";
      Buffer out;
      Run(p.handle, p.name, {ui::Call([&](HWND sheet) {
            ASSERT_TRUE(ShowPageWith(sheet, c.button));
            PumpMessages();
            HWND page = CurrentPage(sheet);
            SendMessageW(GetDlgItem(page, kOnOff), BM_CLICK, 0, 0);
            PumpMessages();
            before = ComboEntries(GetDlgItem(page, kEntries));
            winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
              opened = true;
              PumpMessages();
              name = TextOf(dialog, c.name_field);
              winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
            })});
            SendMessageW(GetDlgItem(page, c.button), BM_CLICK, 0, 0);
            after = ComboEntries(GetDlgItem(page, kEntries));
            winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
          })},
          out);
      EXPECT_TRUE(opened);
      EXPECT_EQ(name, c.name);
      EXPECT_FALSE(before.empty());
      EXPECT_EQ(after, before) << "a cancelled dialog changes no entry";
    }
  }
}

// A bitmap file of one pixel, and one whose info header is of a kind the driver does not read.
std::vector<char> Bitmap(std::uint32_t info_size) {
  std::vector<char> out(14 + 40 + 4, 0);
  auto put = [&](size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<std::uint32_t>(out.size()), 4);
  put(10, 54, 4);
  put(14, info_size, 4);
  put(18, 1, 4);   // width
  put(22, 1, 4);   // height
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits per pixel
  return out;
}

// Browse in the picture and overlay watermark dialogs picks the entry's file through the file
// dialog: a file that passes its check fills the file field, a bitmap the driver cannot read is
// refused with its message, and a cancelled browse changes nothing.
TEST_F(LayoutPage, BrowseFillsTheWatermarkFileFieldWithACheckedFile) {
  constexpr int kNewPicture = 2092, kNewOverlay = 2407;
  const std::filesystem::path folder = machine_.root() / "drive/c/Users/Public";
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, const std::vector<char>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  write("mark.bmp", Bitmap(40));
  write("old.bmp", Bitmap(12));
  write("form.zpo", {'z', 'p', 'o'});
  const struct Case {
    int button;       // the New button that opens the dialog
    int browse;       // the dialog's Browse button
    int file_field;
    const char16_t* picked;  // nullptr: the file dialog is cancelled
    const char16_t* field_after;
    bool refused;     // a message box says why
  } cases[] = {
      {kNewPicture, 3811, 2341, u"C:\\Users\\Public\\mark.bmp", u"C:\\Users\\Public\\mark.bmp", false},
      {kNewPicture, 3811, 2341, u"C:\\Users\\Public\\old.bmp", u"", true},
      {kNewPicture, 3811, 2341, nullptr, u"", false},
      {kNewOverlay, 3933, 2586, u"C:\\Users\\Public\\form.zpo", u"C:\\Users\\Public\\form.zpo", false},
      {kNewOverlay, 3933, 2586, nullptr, u"", false},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " " + (c.picked ? std::string(c.picked, c.picked + 22) : "cancelled"));
      bool browsed = false;
      std::u16string field = u"?";
      size_t boxes = 0;
      Buffer out;
      Run(p.handle, p.name, {ui::Call([&](HWND sheet) {
            ASSERT_TRUE(ShowPageWith(sheet, c.button));
            HWND page = CurrentPage(sheet);
            winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
              const size_t before = winsim::testing::MessageBoxLog().size();
              std::vector<winsim::testing::UiAction> pick{ui::Call([&](HWND) { browsed = true; })};
              if (c.picked) {
                pick.push_back(ui::Type(edt1, c.picked));
                pick.push_back(ui::Click(IDOK));
              } else {
                pick.push_back(ui::Click(IDCANCEL));
              }
              winsim::testing::QueueUiActions(std::move(pick));
              SendMessageW(GetDlgItem(dialog, c.browse), BM_CLICK, 0, 0);
              boxes = winsim::testing::MessageBoxLog().size() - before;
              field = TextOf(dialog, c.file_field);
              winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
            })});
            SendMessageW(GetDlgItem(page, c.button), BM_CLICK, 0, 0);
            winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
          })},
          out);
      EXPECT_TRUE(browsed) << "the file dialog opened";
      EXPECT_EQ(field, c.field_after);
      EXPECT_EQ(boxes, c.refused ? 1u : 0u);
    }
  }
}

// The captions name the paper and output size of the Basic page, as they stand when the page is
// first shown and after a change there.
TEST_F(LayoutPage, SizeCaptionsNameThePaperAndOutputSizeSet) {
  const struct Case {
    const char16_t* paper;   // picked on the Basic page (nullptr: the default)
    const char16_t* output;  // likewise
    const char16_t* paper_caption;
    const char16_t* output_caption;
  } cases[] = {
      {nullptr, nullptr, u"A4", u"Same as paper size"},
      {u"A5", nullptr, u"A5", u"Same as paper size"},
      {u"Letter", u"A3", u"Letter", u"A3"},
      {u"Ledger", u"B5 (JIS)", u"Ledger", u"B5 (JIS)"},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + " " +
                   (c.paper ? std::string(c.paper, c.paper + std::char_traits<char16_t>::length(c.paper)) : "default"));
      std::u16string paper, output;
      Buffer out;
      const LONG result = Run(p.handle, p.name, {ui::Call([&](HWND sheet) {
                                // The Layout page shown first, so a change made afterwards must reach it.
                                ASSERT_TRUE(ShowPageWith(sheet, kPaperCaption));
                                PumpMessages();
                                // The Basic page: the one page with both size combo boxes.
                                ASSERT_TRUE(ShowPageWith(sheet, kOutputCombo));
                                HWND basic = CurrentPage(sheet);
                                if (c.paper) {
                                  const int at = FindEntry(GetDlgItem(basic, kPaperCombo), c.paper);
                                  ASSERT_GE(at, 0) << Show(ComboEntries(GetDlgItem(basic, kPaperCombo)));
                                  winsim::testing::QueueUiActions({ui::Select(kPaperCombo, at)});
                                }
                                if (c.output) {
                                  const int at = FindEntry(GetDlgItem(basic, kOutputCombo), c.output);
                                  ASSERT_GE(at, 0) << Show(ComboEntries(GetDlgItem(basic, kOutputCombo)));
                                  winsim::testing::QueueUiActions({ui::Select(kOutputCombo, at)});
                                }
                                winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
                                  ASSERT_TRUE(ShowPageWith(sheet, kPaperCaption));
                                  PumpMessages();
                                  paper = TextOf(CurrentPage(sheet), kPaperCaption);
                                  output = TextOf(CurrentPage(sheet), kOutputCaption);
                                  winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                                })});
                              })},
                              out);
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(paper, c.paper_caption);
      EXPECT_EQ(output, c.output_caption);
    }
  }
}

}  // namespace layout_page_test
}  // namespace zema::testing
