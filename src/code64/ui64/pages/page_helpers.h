// Small steps the pages, the control kinds and the feature modules' hooks all take: a setting's
// stored value as a number, the model's code, a text of the resource library, a dialog item of a
// page and the sheet's change mark for a page.
#pragma once

#include <cstdint>
#include <string>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "controls/control_values.h"
#include "items/item_access.h"
#include "tables/model_tables.h"
#include "texts/strings.h"
#include "winsim/win32.h"

namespace zema::ui {

// The stored value of item `id` as a number.
inline std::int32_t ItemNumber(DriverContext* context, int id) {
  return static_cast<std::int32_t>(ItemGetValue(context, id, nullptr));
}

// The model code of the context's model; 0 without a context or a model.
inline int ModelCodeOf(DriverContext* context) {
  const ModelRecord* record = context ? context->record : nullptr;
  return record ? record->model_code : 0;
}

// String `id` of the resource library; empty for id 0.
inline std::u16string ResText(DriverContext* context, unsigned id) {
  char16_t text[kTextChars] = {};
  if (id) ResLoadString(context, id, text, kTextChars);
  return text;
}

// The window of the page's dialog item `id`; null without the page's window.
inline HWND PageItemWindow(UiPage* page, int id) {
  return page && page->window ? GetDlgItem(page->window, id) : nullptr;
}

// Tells the sheet that the page has changes to apply.
inline void PageMarkChanged(UiPage* page) {
  if (!page || !page->window) return;
  if (HWND sheet = GetParent(page->window)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
}

// Whether `id` is one of `ids`.
template <std::size_t N>
bool IdIn(const int (&ids)[N], int id) {
  for (int each : ids)
    if (each == id) return true;
  return false;
}

}  // namespace zema::ui
