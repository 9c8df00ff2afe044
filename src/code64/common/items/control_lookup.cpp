/*
 * Walks a page table in row order and answers pointers into its rows, so a caller gets the live
 * page or control and not a copy. The id, window and symbol searches go through FirstControl and
 * differ only in the test they hand it. A miss, a missing table or a null control array gives
 * null.
 */
#include "items/control_lookup.h"

#include "context/driver_context.h"

namespace zema {
namespace {

PageTable* PagesOf(const DriverContext* context) {
  return ContextPages(context ? context : ModelGetTemplate());
}

// A given page confines the search: when it holds no match the answer is null, and the other pages
// are not tried.
template <class Match>
UiControl* FirstControl(const DriverContext* context, UiPage* page, Match match) {
  auto search = [&](UiPage& p) -> UiControl* {
    for (int i = 0; p.controls && i < p.control_count; ++i) {
      if (match(p.controls[i])) return &p.controls[i];
    }
    return nullptr;
  };
  if (page) return search(*page);
  PageTable* pages = PagesOf(context);
  for (int i = 0; pages && pages->rows && i < pages->count; ++i) {
    if (UiControl* found = search(pages->rows[i])) return found;
  }
  return nullptr;
}

}  // namespace

UiPage* PageFindByWindow(const DriverContext* context, HWND window) {
  if (!window) return nullptr;
  PageTable* pages = PagesOf(context);
  for (int i = 0; pages && pages->rows && i < pages->count; ++i) {
    if (pages->rows[i].window == window) return &pages->rows[i];
  }
  return nullptr;
}

UiControl* PageGetControl(UiPage* page, int index) {
  if (!page || !page->controls || index < 0 || index >= page->control_count) return nullptr;
  return &page->controls[index];
}

UiControl* ControlFind(const DriverContext* context, UiPage* page, int control_id) {
  return FirstControl(context, page, [&](const UiControl& c) { return c.control_id == control_id; });
}

UiControl* ControlFindByWindow(const DriverContext* context, UiPage* page, HWND window) {
  // Without this test a null window would match the first control whose window field is null.
  if (!window) return nullptr;
  return FirstControl(context, page, [&](const UiControl& c) { return c.window == window; });
}

UiControl* ControlFindBySymbol(const DriverContext* context, UiPage* page, int symbol) {
  return FirstControl(context, page, [&](const UiControl& c) { return c.symbol == symbol; });
}

UiControl* ControlFindBySymbolName(const DriverContext* context, UiPage* page, const char* name) {
  // The name is turned into its symbol number first, so an unknown name ends here.
  const ModelSymbol* symbol = ModelFindSymbolByName(name);
  if (!symbol) return nullptr;
  return ControlFindBySymbol(context, page, symbol->number);
}

}  // namespace zema
