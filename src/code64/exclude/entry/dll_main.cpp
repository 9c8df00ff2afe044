// The library entry of zemaexc: the settings core is attached as the settings-API variant when
// the process loads the library and detached when it unloads it.
#include "library/attach.h"
#include "winsim/export.h"
#include "winsim/modules.h"

extern "C" WINSIM_API BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) zema::CoreProcessAttach(zema::CoreVariant::Exc);
  if (reason == DLL_PROCESS_DETACH) zema::CoreProcessDetach();
  return TRUE;
}
