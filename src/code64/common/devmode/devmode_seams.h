// Calls of the devmode room into parts of the settings core that other rooms own and that are not
// in this build yet: user lists (custom-size slots and the default stamp font). Each
// body is the least behaviour; the owning room replaces it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// One custom-size slot as the devmode steps read it: sizes in 1/1200 inch.
struct CustomSizeSlot {
  std::int32_t width = 0;
  std::int32_t length = 0;
  std::int32_t tray = 0;
  std::int32_t orientation = 0;
  char name[64] = {};  // display name, ANSI
};

// User lists: load the custom-size slots into the work area (here: nothing to load).
void UserListLoadFreeSizes(DriverContext* context);
// The slot of a custom paper code; false when the code names none. Here: no slot is stored, so
// every custom code reads the custom-size items (width 342, length 343, tray 344, orientation 345).
bool UserListCaptureCustomSize(DriverContext* context, std::int32_t code, CustomSizeSlot* slot);
// Selects a captured slot as the source size (items 943 to 947) or output size (938 to 942).
void UserListSelectSourceFreeSize(DriverContext* context, const CustomSizeSlot& slot);
void UserListSelectFreeSize(DriverContext* context, const CustomSizeSlot& slot);
// The default stamp font name (here: none, the items keep their model default).
bool UserListGetDefaultStampFont(DriverContext* context, char16_t* name, int capacity);

}  // namespace zema
