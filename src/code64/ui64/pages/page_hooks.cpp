// The family's own page decisions (see page_hooks.h).
#include "pages/page_hooks.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "context/driver_context.h"
#include "controls/control_values.h"
#include "devmode/private_devmode.h"
#include "controls/control_types.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "pages/page_helpers.h"
#include "tables/model_tables.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// The text beside the billing-code label while no code is given.
constexpr unsigned kNoBillingCode = 13197;

// The field is looked up in the open dialog on every call, so nothing is written while the page is
// closed or when its dialog has no such control. The page itself must not be null.
void SetText(DriverContext* context, UiPage* page, int control_id, unsigned string_id) {
  HWND field = page->window ? GetDlgItem(page->window, control_id) : nullptr;
  if (!field) return;
  char16_t text[kTextChars] = {};
  ResLoadString(context, string_id, text, kTextChars);
  SetWindowTextW(field, text);
}


// Item session flags: the change categories a change of the item raises, and the measurement marks.
constexpr std::uint32_t kPaperCategories = 0x1030000, kMeasurement = 0x80000000, kSignedMeasurement = 0xC0000000,
                        kCategory100000 = 0x100000;

// Adds bits and keeps those already there, so an item named in several lists collects the flags of
// each. An id the model does not have is skipped.
void SetItemFlags(DriverContext* context, int id, std::uint32_t flags) {
  if (ModelItem* item = ItemFind(context, id)) item->runtime_flags |= flags;
}

// Clears the flags of the whole item table first and then builds them up from the lists, so a
// second run gives the same result. Flags set elsewhere before this call are lost. Item 10062
// stands in two lists: it gets 0x1030000, then 0x100000, and ends with 0x1130000.
void FixItemFlags(DriverContext* context) {
  ItemTable* table = context->items;
  for (int i = 0; table && i < table->count; ++i) table->rows[i].runtime_flags = 0;
  for (int id : {7, 8, 13, 46, 54, 55, 56, 58, 78, 91, 94, 209, 513, 10013, 10014, 10018, 10020, 10021, 10023, 10047,
                 10048, 10049, 10056, 10057, 10058, 10059, 10062, 10066, 10067, 10068, 10069, 10070, 10290})
    SetItemFlags(context, id, kPaperCategories);
  for (int id = 10143; id <= 10206; ++id) SetItemFlags(context, id, kPaperCategories);
  for (int id : {96, 97, 98, 99, 231, 693, 694, 706, 707, 708, 709}) SetItemFlags(context, id, kMeasurement);
  // The signed mark is 0xC0000000 and so includes the plain measurement bit 0x80000000; a test for
  // that bit finds these items as well.
  for (int id : {704, 705, 711}) SetItemFlags(context, id, kSignedMeasurement);
  for (int id : {10062, 10070}) SetItemFlags(context, id, kCategory100000);
}

constexpr int kNoArrowStepping[] = {2263, 2266, 2269, 2272, 2274, 2276, 2322, 2325, 2328, 2344, 2419,
                                    2421, 2470, 2602, 2649, 2935, 2953, 2956, 2965, 3031, 3034, 3037};
constexpr int kApplyPresetButtons[] = {2038, 2080, 2097, 2115, 2715, 2923, 3115, 3364};
constexpr int kKeepSpacesControls[] = {2243, 2423, 2532, 2988, 2996, 2999, 3003, 3006, 3058, 3059, 3107, 3235};
constexpr int kPictureEntries[] = {2085, 2087, 2100, 2102, 2895, 2941, 2457};
constexpr int kKeepListControls[] = {2164, 2036, 2078, 2095, 2921, 3112, 2109, 2713, 3362, 2134, 2384};

// The switch assigns and so replaces whatever flags the control had; the tests after it add bits.
// The switch therefore has to stay first, or it would wipe out the added bits. Control 2100 with
// type 47, for example, starts at 0x10000 and ends with 0x8010000.
void FixControlFlags(DriverContext* context, UiPage& page, UiControl& control) {
  const int id = control.control_id;
  switch (id) {
    case 2032: case 2041: control.flags = 0x100000; break;
    case 2100: control.flags = 0x10000; break;
    case 2102: control.flags = 0x20000; break;
    case 2895: control.flags = 0x1000000; break;
    default: break;
  }
  if (IdIn(kApplyPresetButtons, id)) control.flags |= 0x2000000;
  if (IdIn(kNoArrowStepping, id)) control.flags |= 0x200000;
  if (id == 2341 || id == 2586) control.flags |= 0x400000;
  if (IdIn(kKeepSpacesControls, id) || (id == 2667 && page.page_id == 1039)) control.flags |= 0x800000;
  // Each of these two controls counts on its own page alone; the same control id on another page
  // does not get the bit. The device sheet is asked for last, once a control has matched.
  if (((id == 2361 && page.page_id == 1025) || (id == 3085 && page.page_id == 4027)) &&
      ContextGetDeviceSheet(context) == 0)
    control.flags |= 0x20000000;
  if (control.type == 47 && IdIn(kPictureEntries, id)) control.flags |= 0x8000000;
  // Both the type range and the id list must match, so a listed id whose control is of another
  // type keeps its flags.
  if (control.type >= 42 && control.type <= 49 && IdIn(kKeepListControls, id)) control.flags |= 0x4000000;
  if (page.page_id == 4031 && control.lock_string && IsFeatureLevel(2)) control.flags2 |= 1;
}

// `to` becomes the same storage as `from` (its type word and place); nothing when either is missing.
void ShareStorage(ModelItem* from, ModelItem* to) {
  if (!from || !to || from == to) return;
  // Type and offset go together, because the offset says where the value lies and the type how it
  // is read there. The target keeps its id and the rest of its record.
  to->type = from->type;
  to->offset = from->offset;
}

// Sharing goes one way: the second item of each pair gives up its own place and uses that of the
// first. No source in the table is also a target, so the order of the rows does not matter; a new
// row that chained two pairs would make it matter. Pairs with an item the model lacks are skipped
// by ShareStorage.
void ShareItems(DriverContext* context) {
  struct Alias {
    int from;
    int to;
  };
  constexpr Alias kAliases[] = {{item::zdmNUPType, item::wdmNUPType},
                                {item::zdmDuplexType, item::wdmDuplexType},
                                {item::zdmPunchType, item::wdmPunchType},
                                {item::zdmStapleType, item::wdmStapleType},
                                {item::zdmFoldType, item::wdmFoldType},
                                {item::zdmCopyProtectTileMask, item::wdmCopyProtectTileMask},
                                {item::zdmPaperFreeSizeOrient, item::wdmPaperFreeSizeOrient2},
                                {item::zdmPaperFreeSizeOrient, item::wdmPaperFreeSizeOrient3},
                                {item::zdmPrintFreeSizeOrient, item::wdmPrintFreeSizeOrient2},
                                {item::zdmPrintFreeSizeOrient, item::wdmPrintFreeSizeOrient3},
                                {item::wdmFreeSizeOrient, item::wdmFreeSizeOrient2},
                                {item::wdmFreeSizeOrient, item::wdmFreeSizeOrient3}};
  for (const Alias& alias : kAliases) ShareStorage(ItemFind(context, alias.from), ItemFind(context, alias.to));
  // The custom-size dialog's other length and width fields edit the same sizes as the first ones.
  if (UiPage* sizes = PageFind(context, 1017)) {
    constexpr std::pair<int, int> kFields[] = {{2220, 2392}, {2221, 2393}, {2224, 2394}, {2225, 2395}};
    for (auto [from, to] : kFields) {
      UiControl* source = ControlFindOnPage(sizes, from);
      UiControl* target = ControlFindOnPage(sizes, to);
      if (!source || !target) continue;
      // A control may not have its item filled in yet, so the symbol serves as the fallback.
      // ShareStorage accepts a null result from either lookup.
      ModelItem* source_item = source->item ? source->item : ItemFindBySymbol(context, source->symbol);
      ModelItem* target_item = target->item ? target->item : ItemFindBySymbol(context, target->symbol);
      ShareStorage(source_item, target_item);
    }
  }
}

// An item already bound to the control wins over its symbol. Code that changes a control's symbol
// must therefore change the item too, as CopySymbol does. The result can be null.
ModelItem* ItemOfControl(DriverContext* context, const UiControl* control) {
  if (!control) return nullptr;
  return control->item ? control->item : ItemFindBySymbol(context, control->symbol);
}

UiControl* ControlOf(DriverContext* context, int page_id, int control_id) {
  return ControlFindOnPage(PageFind(context, page_id), control_id);
}

// The preset choice: "none" (-1) first, then the sixteen places of the preset list.
constexpr ItemValueEntry kPresetValues[] = {
    {-1, 118, 0}, {0, 119, 0},  {1, 120, 0},  {2, 121, 0},   {3, 122, 0},   {4, 123, 0},
    {5, 124, 0},  {6, 125, 0},  {7, 126, 0},  {8, 127, 0},   {9, 128, 0},   {10, 129, 0},
    {11, 130, 0}, {12, 131, 0}, {13, 132, 0}, {14, 133, 0},  {15, 134, 0},  {0, 0, 0}};

// The side record points straight at the static table, which must neither be freed nor be written
// through. An item without a side record keeps what it has.
void UsePresetValues(ModelItem* item) {
  if (item && item->side) item->side->values = kPresetValues;
}

// `to` follows the same model symbol as `from` (and so edits the same setting).
void CopySymbol(DriverContext* context, int from_page, int from_id, int to_page, int to_id) {
  UiControl* from = ControlOf(context, from_page, from_id);
  UiControl* to = ControlOf(context, to_page, to_id);
  if (!from || !to || from == to) return;
  // Both fields are copied because ItemOfControl looks at the bound item first; with the symbol
  // alone, a target bound earlier would go on editing its old setting. A source not bound yet
  // leaves the target's item null, to be found by symbol.
  to->symbol = from->symbol;
  to->item = from->item;
}

// Process-wide: the colour-balance sample's parameter block with the items it reads resolved.
std::uint16_t g_balance_sample[9];

// Words 3 to 8 of the nine-word block name controls of page 1038, and each is replaced by the id
// of that control's item. Words 0 to 2 are copied unchanged.
void ResolveBalanceSample(DriverContext* context) {
  UiPage* page = PageFind(context, 1038);
  UiControl* sample = ControlFindOnPage(page, 2249);
  const std::uint16_t* block = sample ? ControlGetParams(sample, 1) : nullptr;
  // A block resolved before names items already; resolving it again would lose them.
  if (!block || block == g_balance_sample) return;
  constexpr std::uint16_t kDefaults[6] = {item::zdmBrightness,    item::zdmContrast,      item::zdmSaturation,
                                          item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB};
  std::uint16_t copy[9];
  std::copy(block, block + 9, copy);
  for (int i = 0; i < 6; ++i) {
    std::uint16_t& word = copy[3 + i];
    const ModelItem* named = word ? ItemOfControl(context, ControlFindOnPage(page, word)) : nullptr;
    // Three cases: a zero word takes the default of its position, so a zero in word 3 becomes the
    // brightness item; a word naming a control with an item becomes that item's id; a name that
    // leads to no item becomes 0.
    word = word == 0 ? kDefaults[i] : named ? named->id : 0;
  }
  std::copy(copy, copy + 9, g_balance_sample);
  // From here on the control points into static storage. That pointer is also how a later run
  // recognises a block that is already resolved.
  sample->params = g_balance_sample;
}

// Process-wide: the watermark preview's parameter block with the items it reads resolved.
std::uint16_t g_watermark_preview[15];

// The printer picture's watermark preview names the watermark settings by their model symbols;
// the preview reads them as items. The font face is always the watermark font's item. The
// printer picture of every page and the two preset icon lists that draw it use the copy.
void ResolveWatermarkPreview(DriverContext* context) {
  // The block of this one control is the source for all the controls changed below. Once it is the
  // shared copy its words are item ids, and looking them up again as symbols would give wrong
  // results, hence the early return.
  UiControl* printer = ControlOf(context, 1002, 2039);
  const std::uint16_t* block = printer ? ControlGetParams(printer, 8) : nullptr;
  if (!block || block == g_watermark_preview) return;
  std::uint16_t copy[15];
  std::copy(block, block + 15, copy);
  for (int w = 1; w < 15; ++w) {
    // Word 0 lies outside the loop and stays as it is. Word 2 gets the font item whatever it held;
    // any other word that is zero, or whose symbol has no item, ends as 0.
    const ModelItem* named = w != 2 && copy[w] ? ItemFindBySymbol(context, copy[w]) : nullptr;
    copy[w] = w == 2 ? item::wdmWmFontName : named ? named->id : 0;
  }
  std::copy(copy, copy + 15, g_watermark_preview);
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p) {
    UiPage& page = pages->rows[p];
    for (int i = 0; i < page.control_count; ++i) {
      UiControl& control = page.controls[i];
      // Control 2039 matches on every page, while 2001 and 2139 match on their own page alone, as
      // control ids are looked up page by page.
      if (control.control_id == 2039 || (page.page_id == 1001 && control.control_id == 2001) ||
          (page.page_id == 1007 && control.control_id == 2139))
        control.params = g_watermark_preview;
    }
  }
}

// The preset lists and preset-name fields of every page edit the one preset setting of the
// preset page. The preset page's name and comment are kept with each preset (the preset group
// of their state words) whatever the model data says; they stay fields a person types into,
// as saving a preset reads its name from there.
void SharePresetControls(DriverContext* context) {
  UsePresetValues(ItemFind(context, item::zdmPresetNo));
  UsePresetValues(ItemOfControl(context, ControlOf(context, 1007, 2139)));
  // Control 2036 of page 1002 is the source; the listed lists take over its symbol and item. Pages
  // or controls the model lacks are skipped in CopySymbol.
  for (auto [page, id] : std::initializer_list<std::pair<int, int>>{
           {1003, 2078}, {1004, 2095}, {4016, 2921}, {4030, 3112}, {1005, 2109}, {1042, 2713}, {4036, 3362}})
    CopySymbol(context, 1002, 2036, page, id);
  ModelItem* name = ItemOfControl(context, ControlOf(context, 1007, 2145));
  // Bits 2 and 3 are cleared and bit 2 is set, so the two-bit field becomes 01 whatever it was: a
  // state of 0xF becomes 0x7. The other bits are kept.
  for (int id : {2145, 2146})
    if (ModelItem* item = ItemOfControl(context, ControlOf(context, 1007, id)))
      item->state = (item->state & ~std::uint64_t{0xC}) | 0x4;
  // Unlike ShareStorage, this moves the offset alone: these items read the preset name's place but
  // keep their own type word. Without a name item nothing is moved.
  for (auto [page, id] : std::initializer_list<std::pair<int, int>>{
           {1002, 2388}, {1003, 2389}, {1004, 2390}, {1005, 2391}, {4016, 2924}, {4030, 3113}, {1042, 2733}, {4036, 3365}})
    if (ModelItem* item = ItemOfControl(context, ControlOf(context, page, id)); item && name) item->offset = name->offset;
  // The preset name and comment fields of page 1007 also serve as the source for fields on pages
  // 1001 and 1032.
  CopySymbol(context, 1007, 2145, 1001, 2408);
  CopySymbol(context, 1007, 2145, 1032, 2452);
  CopySymbol(context, 1007, 2146, 1032, 2453);
  CopySymbol(context, 1021, 2281, 1033, 2455);
  // The last four calls include pairs within a single page, where two controls then edit one
  // setting.
  CopySymbol(context, 4004, 2289, 4004, 2385);
  CopySymbol(context, 1009, 2380, 1009, 2385);
  CopySymbol(context, 4004, 2290, 4004, 2384);
  CopySymbol(context, 1009, 2382, 1009, 2384);
}

// A control of a page.
struct PageControlRef {
  int page_id;
  int control_id;
};

// Pages without a window are passed over, so a refresh may be asked for at any time. A control
// missing from an open page is skipped as well.
void Reinit(DriverContext* context, std::initializer_list<PageControlRef> list) {
  for (const PageControlRef& ref : list) {
    UiPage* page = PageFind(context, ref.page_id);
    if (!page || !page->window) continue;
    if (UiControl* control = ControlFindOnPage(page, ref.control_id)) ControlInit(context, page, control);
  }
}

}  // namespace

// Without the item in the model, or without a field, the text already shown stays. The buffer
// starts zeroed, so a code that yields no characters counts as not given.
void PageShowBillingCode(DriverContext* context, HWND field) {
  const ModelItem* code = ItemFind(context, item::wdmBillingCode);
  if (!code || !field) return;
  char16_t text[kTextChars] = {};
  ItemDescGetString(context, code, text, kTextChars);
  // No code given yet says so rather than leaving the value beside its label blank.
  if (!text[0]) ResLoadString(context, kNoBillingCode, text, kTextChars);
  SetWindowTextW(field, text);
}

void PageSetFixedTexts(DriverContext* context, UiPage* page) {
  if (!context || !page || !page->window) return;
  switch (page->page_id) {
    case 1003: {
      // The caption is replaced when the page has the overlay control and the model does not hide
      // it; otherwise the dialog's own text stays.
      UiControl* overlay = ControlFindOnPage(page, 2407);
      if (overlay && !ModelNodeIsHidden(context, ControlNode(context, overlay), overlay->control_id))
        SetText(context, page, 2088, 563);
      if (SysIsBuildFeatureOn(6)) SetText(context, page, 2082, 13500);
      break;
    }
    case 1011: {
      // The two labels carry the same pair of texts in opposite order. With a nonzero setting 2173
      // shows 13724 and 2175 shows 13725; with zero they change places.
      const bool feed = ItemGetValue(context, item::zdmMachineTypeFeed, nullptr) != 0;
      SetText(context, page, 2173, feed ? 13724 : 13725);
      SetText(context, page, 2175, feed ? 13725 : 13724);
      break;
    }
    case 1001:
    case 1002: {
      // The billing field has a different control id on each of the two pages. The page's table is
      // asked first, so the field is left alone where the model does not list it.
      const int field = page->page_id == 1001 ? 3240 : 3238;
      if (ControlFindOnPage(page, field)) PageShowBillingCode(context, GetDlgItem(page->window, field));
      break;
    }
    case 1004:
      if (SysIsBuildFeatureOn(18)) SetText(context, page, 2101, 13814);
      break;
    case 1005:
      if (SysIsBuildFeatureOn(33)) SetText(context, page, 2111, 14208);
      break;
    default: break;
  }
}

// FixItemFlags resets the flags of every item, so anything that adds such flags has to come after
// it. The preset controls take their shared symbols and items before the preview blocks are
// replaced, and the control flags are set last, in one pass over every page. Without a page table
// nothing is changed, not even the items.
void PageFixupModel(DriverContext* context) {
  PageTable* pages = context ? ContextPages(context) : nullptr;
  if (!pages) return;
  FixItemFlags(context);
  ShareItems(context);
  SharePresetControls(context);
  ResolveBalanceSample(context);
  ResolveWatermarkPreview(context);
  for (int p = 0; p < pages->count; ++p) {
    UiPage& page = pages->rows[p];
    for (int i = 0; i < page.control_count; ++i) FixControlFlags(context, page, page.controls[i]);
  }
}

void PageRefreshTrayLists(DriverContext* context) { Reinit(context, {{1001, 2007}, {1002, 2007}}); }

void PageRefreshPaperLists(DriverContext* context) {
  Reinit(context, {{1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}});
}

void PageRefreshOutputTrayLists(DriverContext* context) { Reinit(context, {{1001, 2011}, {1002, 2066}}); }

void PageRefreshFinishLists(DriverContext* context) { Reinit(context, {{1003, 2085}, {1003, 2087}}); }

// An active watermark of -1 means there is none, and the list then stays as it is.
void PageReinitWatermarkList(DriverContext* context) {
  if (!context || ItemGetActiveWatermark(context) == -1) return;
  UiPage* page = PageFind(context, 1003);
  UiControl* list = page && page->window ? ControlFindOnPage(page, 2089) : nullptr;
  if (!list || !list->window) return;
  // The old entries are removed before the control is set up again, so they cannot remain beside
  // the new ones. The message works for a combo box, so control 2089 has to stay one.
  SendMessageW(list->window, CB_RESETCONTENT, 0, 0);
  ControlInit(context, page, list);
}

UiControl* ControlHitTest(UiPage* page, int screen_x, int screen_y) {
  // Going backwards lets the later of two overlapping controls win. A null page starts the index
  // at -1 and falls through to the null result.
  for (int i = page ? page->control_count - 1 : -1; i >= 0; --i) {
    UiControl& control = page->controls[i];
    if (!control.window || ControlIsHidden(&control)) continue;
    // GetWindowRect gives screen coordinates, so the point must be in them too. Should the call
    // fail, the zeroed rectangle has no width and contains no point.
    RECT r{};
    GetWindowRect(control.window, &r);
    if (screen_x >= r.left && screen_x < r.right && screen_y >= r.top && screen_y < r.bottom) return &control;
  }
  return nullptr;
}

void PageBuiltinUiHook(DriverContext* context, int page_id, int control, UINT message) {
  // Control 0 stands for the page itself. The page's window must already be recorded when this
  // runs, because PageSetFixedTexts returns at once without it.
  if (message == WM_INITDIALOG && control == 0 && context) PageSetFixedTexts(context, PageFind(context, page_id));
}

void SysEmptyHook(DriverContext*, std::uintptr_t) {}

void PageHookNoOp(DriverContext*) {}

void PageRestoreHostWndProcs(DriverContext* context, HWND dialog) {
  // Only these hosts subclass the controls of the dialogs they show.
  if (!FindWindowW(u"CorelDRAW 8.0", nullptr) && !FindWindowW(u"CorelDRAW 9.0", nullptr)) {
    SysEmptyHook(context, 0);
    return;
  }
  // The walk covers the direct children of the dialog, not windows nested inside them. A null
  // dialog gives an empty loop.
  for (HWND child = dialog ? GetTopWindow(dialog) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
    char16_t name[48] = {};
    if (GetClassNameW(child, name, 48) <= 0) continue;
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // The null instance asks for classes defined by the system. A control of a class not found
    // this way keeps its present procedure.
    if (!GetClassInfoExW(nullptr, name, &info) || !info.lpfnWndProc) continue;
    // This replaces whatever procedure is installed, so it has to run before the page subclasses
    // its controls; afterwards it would remove the page's own procedures too.
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(info.lpfnWndProc));
  }
}

// The saved procedures go together with the handles, since they belong to windows that no longer
// exist. Items, symbols and flags stay for the next time the page opens.
void PageForgetWindows(UiPage* page) {
  if (!page) return;
  page->window = nullptr;
  for (int i = 0; i < page->control_count; ++i) {
    page->controls[i].window = nullptr;
    page->controls[i].saved_procedure = nullptr;
  }
}

}  // namespace zema::ui
