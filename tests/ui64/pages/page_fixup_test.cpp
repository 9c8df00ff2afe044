// The pages' own corrections of a context's tables and their built-in hooks: every preset list
// offers the preset page's choices and edits its setting, the preset-name fields share one
// storage, a page's fixed texts come from the built-in hook, the margin dialog drops the
// finishing group it does not offer, and the host measure touches no control without its host.
#include <gtest/gtest.h>

#include <utility>

#include "../modules/feature_dialogs.h"
#include "clients/page_services.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "modules/ui_modules.h"
#include "pages/page_hooks.h"
#include "winsim/user_script.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;

// The driver as installed: beside the language library, the common one that holds the pictures
// every language shares (the check-list boxes among them).
class PageFixup : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    ASSERT_TRUE(CopyBuiltLibrary("ZEMAC2XX.DLL", machine_.DriverFolder()));
  }
};

UiControl* ControlOf(DriverContext* context, int page, int id) { return ui::ControlFindOnPage(PageFind(context, page), id); }

ModelItem* ItemOfControl(DriverContext* context, int page, int id) {
  UiControl* control = ControlOf(context, page, id);
  if (!control) return nullptr;
  return control->item ? control->item : ItemFindBySymbol(context, control->symbol);
}

TEST_F(PageFixup, PresetListsAndNameFieldsShareThePresetPagesSetting) {
  ui::PageFixupModel(context_);
  // The preset choice: "none" first, then the sixteen places of the list.
  ModelItem* preset = ItemFind(context_, item::zdmPresetNo);
  ASSERT_NE(preset, nullptr);
  for (auto [value, option] : {std::pair{-1, 118}, {0, 119}, {7, 126}, {15, 134}}) {
    EXPECT_EQ(ItemValueToUi(context_, preset, value), option) << value;
    EXPECT_EQ(ItemUiToValue(context_, preset, option), value) << option;
  }
  // Every page's preset list edits the Basic page's preset setting.
  const UiControl* basic = ControlOf(context_, 1002, 2036);
  ASSERT_NE(basic, nullptr);
  for (auto [page, id] : {std::pair{1003, 2078}, {1004, 2095}, {1005, 2109}})
    EXPECT_EQ(ControlOf(context_, page, id)->symbol, basic->symbol) << page;
  // The name and comment of the preset page are kept with each preset; the name fields of the
  // other pages keep their text where the preset page's name is kept.
  const ModelItem* name = ItemOfControl(context_, 1007, 2145);
  ASSERT_NE(name, nullptr);
  for (int id : {2145, 2146}) EXPECT_EQ((ItemOfControl(context_, 1007, id)->state >> 2) & 3, 1u) << id;
  for (auto [page, id] : {std::pair{1002, 2388}, {1003, 2389}})
    EXPECT_EQ(ItemOfControl(context_, page, id)->offset, name->offset) << page;
  // Fields that show another page's setting follow that setting's symbol.
  struct Copy {
    int from_page, from_id, to_page, to_id;
  } copies[] = {{1007, 2145, 1001, 2408}, {1007, 2145, 1032, 2452}, {1007, 2146, 1032, 2453}, {1021, 2281, 1033, 2455}};
  for (const Copy& c : copies)
    EXPECT_EQ(ControlOf(context_, c.to_page, c.to_id)->symbol, ControlOf(context_, c.from_page, c.from_id)->symbol)
        << c.to_page << "/" << c.to_id;
}

TEST_F(PageFixup, TheColourBalanceSampleReadsTheItemsOfItsControls) {
  UiControl* sample = ControlOf(context_, 1038, 2249);
  ASSERT_NE(sample, nullptr);
  // Words 3-8 name controls of the page; zero takes the default setting of its place.
  const std::uint16_t block[9] = {1, 0, 0, 2264, 0, 0, 0, 0, 0};
  sample->params = block;
  ui::PageFixupModel(context_);
  const auto* resolved = static_cast<const std::uint16_t*>(sample->params);
  ASSERT_NE(resolved, block);
  const ModelItem* named = ItemOfControl(context_, 1038, 2264);
  EXPECT_EQ(resolved[3], named ? named->id : 0);
  const std::uint16_t defaults[] = {item::zdmContrast, item::zdmSaturation, item::zdmColorBalanceR,
                                    item::zdmColorBalanceG, item::zdmColorBalanceB};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(resolved[4 + i], defaults[i]) << i;
  EXPECT_EQ(block[4], 0);  // the model's own block is left as it was
  // A second pass over the same context keeps the items it found.
  ui::PageFixupModel(context_);
  EXPECT_EQ(sample->params, resolved);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(resolved[4 + i], defaults[i]) << "again " << i;
}

// The printer picture's watermark preview names the watermark settings by their symbols; after
// the corrections it reads their items, its font face is the watermark font whatever the block
// says, and the preset icon lists that draw the printer picture read the same block.
TEST_F(PageFixup, TheWatermarkPreviewReadsTheItemsOfItsSymbols) {
  UiControl* printer = ControlOf(context_, 1002, 2039);
  ASSERT_NE(printer, nullptr);
  const auto* model_block = static_cast<const std::uint16_t*>(printer->params);
  ASSERT_NE(model_block, nullptr);
  ASSERT_EQ(model_block[0], 8);
  ui::PageFixupModel(context_);
  const auto* resolved = static_cast<const std::uint16_t*>(printer->params);
  ASSERT_NE(resolved, model_block);
  // The text, style, colour, density, image path and the last, unused word.
  struct Word {
    int at;
    int item;
  } words[] = {{1, 952}, {2, item::wdmWmFontName}, {3, 974}, {5, 970}, {6, 960}, {9, 953}, {13, 958}, {14, 0}};
  for (const Word& w : words) EXPECT_EQ(resolved[w.at], w.item) << "word " << w.at;
  for (int w = 1; w < 15; ++w) {
    const ModelItem* named = w != 2 && model_block[w] ? ItemFindBySymbol(context_, model_block[w]) : nullptr;
    EXPECT_EQ(resolved[w], w == 2 ? item::wdmWmFontName : named ? named->id : 0) << "word " << w;
  }
  for (auto [page, id] : {std::pair{1001, 2001}, {1007, 2139}})
    EXPECT_EQ(ControlOf(context_, page, id)->params, resolved) << page << "/" << id;
  // A second pass over the same context leaves the resolved block as it is.
  ui::PageFixupModel(context_);
  EXPECT_EQ(printer->params, resolved);
  EXPECT_EQ(resolved[1], 952);
}

TEST_F(PageFixup, TheBuiltinHookSetsTheOptionPagesOrientationTexts) {
  char16_t portrait[256] = {}, landscape[256] = {};
  ResLoadString(context_, 13724, portrait, 256);
  ResLoadString(context_, 13725, landscape, 256);
  std::u16string first, second;
  ItemSetValue(context_, item::zdmMachineTypeFeed, 1);
  Run(context_, 1011, {script::Call([&](HWND dialog) {
                         SetDlgItemTextW(dialog, 2173, u"");
                         SetDlgItemTextW(dialog, 2175, u"");
                         EXPECT_EQ(PageBuiltinHook(context_, 1011, 0, WM_INITDIALOG), 0);
                         char16_t text[256] = {};
                         GetDlgItemTextW(dialog, 2173, text, 256);
                         first = text;
                         GetDlgItemTextW(dialog, 2175, text, 256);
                         second = text;
                       }),
                       script::Click(IDCANCEL)});
  EXPECT_EQ(first, std::u16string(portrait));
  EXPECT_EQ(second, std::u16string(landscape));
}

TEST_F(PageFixup, TheMarginDialogLeavesOutTheFinishingGroup) {
  RECT anchor{}, ok{}, defaults{}, group{}, frame{};
  Run(context_, 1024, {script::Call([&](HWND dialog) {
                         auto client = [&](int id) {
                           RECT r{};
                           GetWindowRect(GetDlgItem(dialog, id), &r);
                           ui::WatermarkScreenToClientRect(dialog, &r);
                           return r;
                         };
                         anchor = client(3199), ok = client(IDOK), defaults = client(2357), group = client(3181);
                         GetClientRect(dialog, &frame);
                       }),
                       script::Click(IDCANCEL)});
  EXPECT_EQ(ok.top, anchor.top);
  EXPECT_EQ(defaults.top, anchor.top);
  EXPECT_EQ(group.right - group.left, 1);
  EXPECT_EQ(group.bottom - group.top, 1);
  // The buttons are the last row of the smaller dialog.
  EXPECT_GE(frame.bottom, ok.bottom);
  EXPECT_LT(frame.bottom - ok.bottom, ok.bottom - ok.top + 20);
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(PageFixup, ControlsKeepTheirProceduresWithoutTheHost) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  const LONG_PTR original = GetWindowLongPtrW(child, GWLP_WNDPROC);
  SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostProcedure));
  ui::PageRestoreHostWndProcs(context_, dialog);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(HostProcedure));

  // With the host running, the button gets its class's own procedure back.
  WNDCLASSEXW host{};
  host.cbSize = sizeof(host);
  host.lpfnWndProc = HostProcedure;
  host.lpszClassName = u"CorelDRAW 9.0";
  ASSERT_NE(RegisterClassExW(&host), 0);
  HWND running = CreateWindowExW(0, u"CorelDRAW 9.0", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(running, nullptr);
  ui::PageRestoreHostWndProcs(context_, dialog);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), original);
  DestroyWindow(running);
  DestroyWindow(dialog);
  UnregisterClassW(u"CorelDRAW 9.0", nullptr);
}

}  // namespace
}  // namespace zema::testing

namespace zema::testing {
namespace {

constexpr COLORREF kBoxInk = RGB(0x40, 0x40, 0x40);

// Draws one line of an owner-drawn list through the module hooks into a bitmap and answers how
// many pixels of `ink` the first `columns` columns hold.
long InkOfDrawnLine(DriverContext* context, int page, int list, ULONG_PTR data, COLORREF ink, int columns) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 24);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = static_cast<UINT>(list);
  draw.itemAction = ODA_DRAWENTIRE;
  draw.hDC = dc;
  draw.rcItem = RECT{0, 0, 200, 24};
  draw.itemData = data;
  ModuleDispatchControlMessage(context, page, list, WM_DRAWITEM, static_cast<WPARAM>(list),
                               reinterpret_cast<LPARAM>(&draw));
  long inked = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < columns; ++x) inked += GetPixel(dc, x, y) == ink;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return inked;
}

TEST_F(PageFixup, TheFunctionListsBoxShowsWhetherTheFunctionIsOn) {
  long off = -1, on = -1;
  Run(context_, 1011, {script::Call([&](HWND) {
                         ItemSetUiValue(context_, item::zdmSourceOptionTypeRoll, 0);
                         off = InkOfDrawnLine(context_, 1011, 2164, 13665, kBoxInk, 16);
                         ItemSetUiValue(context_, item::zdmSourceOptionTypeRoll, 1);
                         on = InkOfDrawnLine(context_, 1011, 2164, 13665, kBoxInk, 16);
                       }),
                       script::Click(IDCANCEL)});
  EXPECT_EQ(off, 4 * 12);  // the box's frame alone
  EXPECT_GT(on, off);      // and the tick inside it
}

TEST_F(PageFixup, TheQualitySetListShowsEachSetsPicture) {
  constexpr COLORREF kSetInk = RGB(0x20, 0x30, 0x80);
  UiPage* quality = PageFind(context_, 1006);
  ASSERT_NE(ui::ControlFindOnPage(quality, 2134), nullptr);
  long inked = -1;
  // The list draws only on a page that is open.
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD, 0, 0, 100, 100, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(2134)), nullptr, nullptr);
  quality->window = window;
  ui::ControlFindOnPage(quality, 2134)->window = list;
  inked = InkOfDrawnLine(context_, 1006, 2134, 135, kSetInk, 34);
  ui::PageForgetWindows(quality);
  DestroyWindow(window);
  EXPECT_GT(inked, 0);
}

}  // namespace
}  // namespace zema::testing
