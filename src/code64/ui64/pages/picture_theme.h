// The themed pane behind pictures: when the desktop draws themes, the key areas of a picture on
// a page show the tab pane's theme rather than a flat colour. The theme library is loaded by
// name when a picture needs it and may be missing; so may the common-controls library whose
// version (6.0 or later) the themed pane needs.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// Major × 100 + minor of "comctl32.dll" by its DllGetVersion; 0 when the library, the export or
// the call fails.
int SysGetComCtlVersion();

// Draws a picture as ResDrawDib does; on a page that is no modal sub-dialog, with variant 0 and
// the button face as the background, the key areas show the themed tab pane of the page
// (`control` is the picture's window) when the theme library is there and a theme is active,
// else the background colour. 1 when drawn.
int ResDrawThemedDib(UiPage* page, HWND control, HDC dc, int x, int y, const std::uint8_t* dib, std::size_t size,
                     std::uint32_t flags, int variant, COLORREF background);

// Switches visual styles off for one control (the theme library's SetWindowTheme with a single
// space for both names), so the driver paints it itself; nothing without the library.
void ResSwitchThemeOff(HWND control);

}  // namespace zema::ui
