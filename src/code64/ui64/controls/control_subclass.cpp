// The common subclass procedure of the page controls. It hands every message to the window's
// own procedure, then gives the control record the events the framework acts on: the loss of
// the focus (a numeric edit commits its value) and a click on a picture or label, which changes
// the control that the picture or label is linked to.
#include "context/driver_context.h"
#include "controls/control_kinds.h"
#include "items/control_lookup.h"

namespace zema::ui {
namespace {

struct Where {
  DriverContext* context = nullptr;
  UiPage* page = nullptr;
};

Where PageOf(HWND window) {
  Where where;
  HWND parent = GetParent(window);
  where.context = parent ? reinterpret_cast<DriverContext*>(GetWindowLongPtrW(parent, DWLP_USER)) : nullptr;
  if (where.context && where.context->work) where.page = PageFindByWindow(where.context, parent);
  return where;
}

// The control a click on `control` changes: the linked control (by control id, else by model
// symbol), else the control itself.
UiControl* ClickTarget(UiPage* page, UiControl* control) {
  if (!control->linked_control) return control;
  if (UiControl* byId = ControlFindOnPage(page, static_cast<std::uint16_t>(control->linked_control))) return byId;
  for (int i = 0; i < page->control_count; ++i)
    if (page->controls[i].symbol == control->linked_control) return &page->controls[i];
  return nullptr;
}

bool IsLabelOrPicture(std::uint16_t type) { return type >= 1 && type <= 6 && type != 4; }

}  // namespace

LRESULT CALLBACK ControlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* control = reinterpret_cast<UiControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const auto saved = control ? reinterpret_cast<WNDPROC>(control->saved_procedure) : nullptr;
  const LRESULT answer = saved ? CallWindowProcW(saved, window, message, wparam, lparam)
                               : DefWindowProcW(window, message, wparam, lparam);
  if (!control || control->window != window) return answer;
  if (message == WM_KILLFOCUS) {
    const Where where = PageOf(window);
    if (where.page) ControlOnMessage(where.context, where.page, control, message, wparam, lparam);
  } else if (message == WM_LBUTTONUP && IsLabelOrPicture(control->type)) {
    const Where where = PageOf(window);
    UiControl* target = where.page ? ClickTarget(where.page, control) : nullptr;
    if (target && (target->state & 3) != 1 && ((target->state >> 2) & 3) != 1 &&
        ControlClick(where.context, where.page, target, message, wparam, lparam))
      PostMessageW(where.page->window, WM_PAINT, 0, 0);
  }
  return answer;
}

}  // namespace zema::ui
