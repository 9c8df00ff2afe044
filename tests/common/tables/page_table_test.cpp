// The page table of the template and the dialogs of the English UI resource library agree: every
// page has a dialog template under its page id, every control of a page is an item of that
// template with the same id, and every item of a template that has an id is a control of its
// page. The controls the sheets' code finds by id are where it looks for them, with their type
// and setting item, and the texts it loads by id exist.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tables/model_tables.h"
#include "texts/strings.h"
#include "tables/template_tables.h"
#include "../resource_fixture.h"
#include "winsim/win32.h"

namespace zema {
namespace {

using testing::ResourceTest;

constexpr WORD kDsSetFont = 0x40;

// The item ids of a dialog template, read as the dialog manager walks it; an empty set with
// `ok` false when the template runs past its size.
struct TemplateIds {
  DWORD style = 0;
  std::set<int> ids;
  bool ok = false;
};

TemplateIds ReadTemplateIds(const BYTE* data, size_t size) {
  TemplateIds result;
  size_t pos = 0;
  auto fits = [&](size_t n) { return pos + n <= size; };
  auto word = [&]() {
    WORD value = 0;
    if (fits(2)) std::memcpy(&value, data + pos, 2);
    pos += 2;
    return value;
  };
  auto skip_name = [&]() {  // an ordinal (0xFFFF and a word) or a zero-ended string
    const WORD first = word();
    if (first == 0xFFFF) {
      word();
      return;
    }
    for (WORD c = first; c != 0 && fits(2); c = word()) {
    }
  };
  if (!fits(18)) return result;
  DWORD style = 0;
  std::memcpy(&style, data, 4);
  result.style = style;
  pos = 8;
  const WORD count = word();
  pos += 8;     // x, y, cx, cy
  skip_name();  // menu
  skip_name();  // class
  skip_name();  // title
  if (style & kDsSetFont) {
    word();
    skip_name();  // face
  }
  for (WORD i = 0; i < count; ++i) {
    pos = (pos + 3) & ~size_t{3};
    pos += 8 + 8;  // style, extended style, x, y, cx, cy
    const WORD id = word();
    skip_name();  // class
    skip_name();  // title
    pos += word();  // creation data
    if (!fits(0)) return result;
    if (id != 0xFFFF) result.ids.insert(id);
  }
  result.ok = true;
  return result;
}

class PageTableTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    InstallEnglish();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    module_ = ResGetLanguageModule(context_);
    ASSERT_NE(module_, nullptr);
  }

  static const UiPage* Page(int page_id) {
    for (int i = 0; i < tables::template_pages.count; ++i) {
      if (tables::template_pages.rows[i].page_id == page_id) return &tables::template_pages.rows[i];
    }
    return nullptr;
  }
  static const UiControl* Control(const UiPage* page, int control_id) {
    for (int i = 0; page && i < page->control_count; ++i) {
      if (page->controls[i].control_id == control_id) return &page->controls[i];
    }
    return nullptr;
  }

  TemplateIds Template(int page_id) {
    HRSRC info = FindResourceW(module_, MAKEINTRESOURCEW(page_id), RT_DIALOG);
    if (!info) return {};
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module_, info)));
    return data ? ReadTemplateIds(data, SizeofResource(module_, info)) : TemplateIds{};
  }

  DriverContext* context_ = nullptr;
  HMODULE module_ = nullptr;
};

TEST_F(PageTableTest, EveryPageHasATemplateHoldingExactlyItsControls) {
  ASSERT_EQ(tables::template_pages.count, 95);
  for (int i = 0; i < tables::template_pages.count; ++i) {
    const UiPage& page = tables::template_pages.rows[i];
    SCOPED_TRACE(std::string(page.name) + " " + std::to_string(page.page_id));
    const TemplateIds items = Template(page.page_id);
    ASSERT_TRUE(items.ok) << "no dialog template, or one that runs past its size";
    std::set<int> controls;
    for (int c = 0; c < page.control_count; ++c) {
      const int id = page.controls[c].control_id;
      EXPECT_TRUE(controls.insert(id).second) << "control " << id << " twice in the table";
      EXPECT_TRUE(items.ids.count(id)) << "control " << id << " is not in the template";
    }
    for (int id : items.ids) EXPECT_TRUE(controls.count(id)) << "template item " << id << " is not in the table";
  }
}

// The sheets take their pages by the page flags: the six document pages, the four device pages
// and the pages of the detailed and quality-set sheets are child dialogs a property sheet can
// hold; every other page is a dialog of its own.
TEST_F(PageTableTest, SheetPagesAreChildDialogsAndTheOthersPopUps) {
  std::vector<int> document, device;
  for (int i = 0; i < tables::template_pages.count; ++i) {
    const UiPage& page = tables::template_pages.rows[i];
    if (page.flags & 0x1) document.push_back(page.page_id);
    if (page.flags & 0x2) device.push_back(page.page_id);
    const bool sheet_page = page.flags & 0x33;
    EXPECT_EQ((Template(page.page_id).style & WS_CHILD) != 0, sheet_page) << page.page_id;
    EXPECT_EQ((Template(page.page_id).style & WS_POPUP) != 0, !sheet_page) << page.page_id;
  }
  EXPECT_EQ(document, (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1006}));
  EXPECT_EQ(device, (std::vector<int>{1010, 1045, 4019, 1076}));
}

// The ids that the page hooks, the preset and quality modules, the lock page and the option page
// look up, with the control type and the setting item they expect there.
TEST_F(PageTableTest, ControlsTheSheetsLookUpAreWhereTheyExpectThem) {
  struct Case {
    int page;
    int control;
    int type;
    int item;  // through the control's symbol; 0 for none
    int action = 0;
    std::uint32_t flags = 0;
  };
  const Case cases[] = {
      {1001, 2001, 50, 37},    // the preset icon list, zdmPresetNo
      {1001, 2007, 48, 13},    // input tray, dmDefaultSource
      {1001, 2017, 48, 8},     // dmPaperSize
      {1001, 2023, 48, 46},    // zdmOutPaperSize
      {1001, 2011, 48, 53},    // zdmOutputTrayID
      {1001, 2026, 41, 7},     // portrait, dmOrientation
      {1001, 3240, 1, 0},      // billing code text
      {1002, 2036, 43, 37},    // preset combo
      {1002, 2039, 2, 1631},   // the printer picture with the watermark preview
      {1002, 2053, 48, 46},    // output size
      {1002, 2066, 48, 53},    // output tray
      {1002, 2388, 61, 948},   // preset name, wdmPresetName
      {1002, 2038, 21, 0},     // save preset
      {1003, 2085, 47, 92},    // N-up pictures, zdmNUPType
      {1003, 2087, 47, 94},    // duplex pictures, zdmDuplexType
      {1003, 2088, 22, 60},    // watermark on/off
      {1003, 2089, 43, 118},   // watermark list, zdmWmID
      {1004, 2100, 47, 0},     // staple pictures
      {1004, 2895, 47, 0},     // fold pictures
      {1005, 3241, 21, 0},     // save settings file
      {1005, 3242, 21, 0},     // load settings file
      {1006, 2122, 41, 177},   // standard quality, zdmPrintMacro
      {1006, 2133, 22, 176},   // zdmUseUserMacro
      {1006, 2134, 47, 179},   // zdmUserPrintMacro
      {1007, 2139, 50, 1632},  // the preset manager's list
      {1011, 2164, 47, 1633},  // function list
      {1011, 2166, 105, 1634},  // tray table
      {1011, 2168, 48, 1635},  // paper of the selected tray
      {1011, 2175, 41, 1637},  // landscape of the selected tray
      {1011, 2551, 22, 1640},  // tray lock
      {4031, 3141, 22, 10419},  // lock of the paper source
      {1030, 2440, 43, 125},   // cover tray
      {1030, 2462, 1, 13},     // main tray status line
      {1011, 1, 21, 0},        // OK of a sub-dialog
      {1017, 2217, 43, 941},   // custom-size tray
      {1017, 2220, 63, 940, 0, 0x80000000},  // length in mm, a size field
      {1017, 2221, 23, 940},   // and its spin bar
      {1017, 2679, 41, 942, 205},  // orientation, with the custom-size action
      {1021, 2632, 43, 1641, 107},  // quality mode
      {1021, 2258, 43, 137, 100},   // dithering
      {1038, 2273, 82, 0},     // colour balance slider, red
      {1038, 2635, 41, 129, 104},  // text objects
      {1022, 2310, 61, 954},   // text watermark name
      {1023, 2339, 61, 955},   // picture watermark name
      {1037, 2586, 61, 953},   // overlay file
      {4010, 2827, 21, 0},     // add a colour profile
      {4011, 2825, 61, 0},     // colour profile path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " control " + std::to_string(c.control));
    const UiControl* control = Control(Page(c.page), c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->type, c.type);
    const ModelSymbol* symbol = control->symbol ? ModelFindSymbol(control->symbol) : nullptr;
    EXPECT_EQ(symbol ? symbol->item : 0, c.item);
    EXPECT_EQ(control->action, c.action);
    EXPECT_EQ(control->flags, c.flags);
    EXPECT_EQ(control->item, nullptr) << "bound per context when its pages are set up";
  }
}

TEST_F(PageTableTest, TheTextsThePagesLoadByIdExist) {
  // Captions the page hooks and the sheet set-up set at run time.
  for (unsigned id : {372u, 373u, 563u, 564u, 854u, 13187u, 13189u, 13190u, 13191u, 13192u, 13193u, 13194u,
                      13195u, 13196u, 13197u, 13500u, 13724u, 13725u, 13814u, 14208u}) {
    char16_t text[256] = {};
    EXPECT_GT(ResLoadString(context_, id, text, 256), 0) << id;
  }
}

}  // namespace
}  // namespace zema
