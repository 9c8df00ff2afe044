// The exports of zemagr.dll: DllMain, the driver-information query and the DDI handshake.
// Everything else is reached through the DDI table.
#include "library/attach.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "winsim/export.h"
#include "winsim/stays_loaded.h"
#include "winsim/win32.h"

using namespace zema::gr;

namespace {

constexpr ULONG kLowestEngine = 0x30000;
constexpr ULONG kEnableDataSize = 16;

}  // namespace

// Printing opens and closes the library once a job; kept loaded between jobs, it keeps its model
// images (each checked against its source file when used) instead of mapping itself,
// reading the model image and indexing its items again for every job.
WINSIM_STAYS_LOADED;

extern "C" WINSIM_API BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      GrSetModuleHandle(reinterpret_cast<HMODULE>(module));
      zema::CoreProcessAttach(zema::CoreVariant::Gr);
      break;
    case DLL_PROCESS_DETACH:
      zema::CoreProcessDetach();
      GrSetModuleHandle(nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}

extern "C" WINSIM_API BOOL APIENTRY DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed) {
  if (query != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(buffer) = 1;  // a user-mode rendering library
  return TRUE;
}

extern "C" WINSIM_API BOOL APIENTRY DrvEnableDriver(ULONG engine_version, ULONG size, DRVENABLEDATA* data) {
  if (engine_version < kLowestEngine) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (size < kEnableDataSize || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->iDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
  data->c = kDdiTableRows;
  data->pdrvfn = const_cast<DRVFN*>(GrDdiTable());
  return TRUE;
}

extern "C" WINSIM_API void APIENTRY DrvDisableDriver() {}
