// Entries of the DDI table whose own work comes with the colour room: colour transforms are left
// to the system until the driver matches colours itself.
#include "entry/gr_entries.h"

namespace zema::gr {

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV, LPVOID, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG, DWORD) {
  return nullptr;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV, HANDLE) { return TRUE; }

}  // namespace zema::gr
