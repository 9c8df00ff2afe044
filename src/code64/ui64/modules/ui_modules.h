// The feature modules' hooks in the property sheets: the control-message and event hooks of the
// user presets and watermark rows of the module table, which the user-interface library puts
// into its copy of the table at process attach.
#pragma once

#include "controls/ui_records.h"

namespace zema {
struct UiWork;
}  // namespace zema

namespace zema::ui {

// Puts the modules' dialog hooks into this library's module table; 1 when every row took them.
int UiInstallModuleHooks();

INT_PTR PresetControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                          void* data);
int PresetEventHook(DriverContext* context, int event, void* argument, void* data);
// Frees the printer-option values the manager's refresh kept.
void PresetForgetKeptValues(UiWork* work);

INT_PTR WatermarkControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                             LPARAM lparam, void* data);
// A rectangle in screen coordinates converted to the window's client coordinates, both corners.
void WatermarkScreenToClientRect(HWND window, RECT* rect);
// The header/footer and margin dialog's controls (also reached from the perfect-binding page)
// and the copy-guard dialog's font list and default button; 1 when consumed.
INT_PTR WatermarkMarginHook(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                            LPARAM lparam);
INT_PTR WatermarkCopyGuardHook(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                               LPARAM lparam);
int WatermarkEventHook(DriverContext* context, int event, void* argument, void* data);

int ChapterAction(DriverContext* context, int code, void* data);
INT_PTR ChapterControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                           void* data);
int ChapterEventHook(DriverContext* context, int event, void* argument, void* data);

INT_PTR FontSubstControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                             LPARAM lparam, void* data);
// The common font-substitution events, and whether the table editor shows the default table.
int FontSubstUiEventHook(DriverContext* context, int event, void* argument, void* data);
INT_PTR LockControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                        void* data);
// The common lock events, and a control the administrator has locked shown fixed.
int LockUiEventHook(DriverContext* context, int event, void* argument, void* data);

}  // namespace zema::ui
