// Tab controls and tree views. A tab control's kind-6 block lists its tabs, each with a caption
// and the controls of the page it shows; selecting a tab shows those controls and hides the
// ones of every other tab, and leaves controls of no tab as they are. A tree view lists the
// pages of the context and under each its controls with their values; a feature module that
// fills a tree itself answers its init first.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "items/item_access.h"
#include "system/services.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr char16_t kFullWidthColon = u'\xFF1A';

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, HTREEITEM after, std::u16string text, LPARAM data) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = text.data();
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

}  // namespace

int ControlShowTabPage(UiPage* page, UiControl* control, int index) {
  if (!control || !control->params) return 0;
  const auto* block = static_cast<const ControlTabBlock*>(control->params);
  if (block->kind != 6) return block->kind;
  if (!page || !page->window || !block->tabs || index < 0 || index >= block->count) return 0;
  for (int tab = 0; tab < block->count; ++tab) {
    if (tab == index) continue;
    for (int i = 0; i < block->tabs[tab].count; ++i)
      if (HWND window = GetDlgItem(page->window, block->tabs[tab].controls[i])) ShowWindow(window, SW_HIDE);
  }
  for (int i = 0; i < block->tabs[index].count; ++i)
    if (HWND window = GetDlgItem(page->window, block->tabs[index].controls[i])) ShowWindow(window, SW_SHOW);
  return block->tabs[index].count;
}

INT_PTR ControlTabInit(DriverContext* context, UiPage* page, UiControl* control) {
  const auto* block = reinterpret_cast<const ControlTabBlock*>(ControlGetParams(control, 6));
  if (!block || !block->tabs || !control->window) return 0;
  for (int tab = 0; tab < block->count; ++tab) {
    char16_t caption[kTextChars] = {};
    ResLoadString(context, block->tabs[tab].caption, caption, kTextChars);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = caption;
    item.lParam = reinterpret_cast<LPARAM>(context);
    SendMessageW(control->window, TCM_INSERTITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
  }
  ControlShowTabPage(page, control, 0);
  return 0;
}

INT_PTR ControlTabMessage(DriverContext*, UiPage* page, UiControl* control, UINT message, WPARAM, LPARAM lparam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  if (message != WM_NOTIFY || !header || header->hwndFrom != control->window || header->code != TCN_SELCHANGE)
    return 0;
  ControlShowTabPage(page, control, static_cast<int>(SendMessageW(control->window, TCM_GETCURSEL, 0, 0)));
  return 0;
}

INT_PTR ControlTreeInit(DriverContext* context, UiPage*, UiControl* control) {
  const PageTable* pages = ContextPages(context);
  if (!control->window || !pages) return 0;
  SendMessageW(control->window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const auto data = reinterpret_cast<LPARAM>(context);
  for (int p = 0; p < pages->count; ++p) {
    const UiPage& shown = pages->rows[p];
    HTREEITEM root = InsertTreeItem(control->window, nullptr, TVI_ROOT, SysAnsiToWideText(shown.name ? shown.name : ""), data);
    for (int i = 0; i < shown.control_count; ++i) {
      const UiControl& child = shown.controls[i];
      const ModelSymbol* symbol = ModelFindSymbol(child.symbol);
      std::u16string text = symbol ? SysAnsiToWideText(symbol->name()) : u"none";
      text += kFullWidthColon;
      const std::int32_t value = child.item ? ItemGetUiValueOfControl(context, &child) : 0;
      for (char digit : std::to_string(value)) text += static_cast<char16_t>(digit);
      InsertTreeItem(control->window, root, TVI_LAST, text, data);
    }
  }
  return 0;
}

INT_PTR ControlTreeMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace zema::ui
