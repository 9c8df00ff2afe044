// The device instance's record, its validity check and its life.
#include "pdev/pdev.h"

#include <cstring>

#include "context/context_open.h"
#include "pdev/pdev_pool.h"
#include "storage/paths.h"

namespace zema::gr {

bool PdevIsValid(const Pdev* pdev) {
  return pdev != nullptr && pdev->magic == kPdevMagic && pdev->magic_end == kPdevMagic;
}

bool PdevCheck(const Pdev* pdev) {
  if (PdevIsValid(pdev)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

Pdev* PdevFromSurface(SURFOBJ* so) { return so ? reinterpret_cast<Pdev*>(so->dhpdev) : nullptr; }

bool PdevIsOneBit(const Pdev* pdev) {
  if (pdev->color_process != 1 || pdev->color != 1) return false;
  return pdev->raster_mode != 0 || pdev->hidden_func30 != 0;
}

bool PdevIsBinderFirstPage(const Pdev* pdev) { return pdev->quillet_mode != 0 && pdev->page_count == 1; }

Pdev* PdevCreate() {
  PdevPool* pool = PdevPoolCreate();
  if (!pool) return nullptr;
  auto* pdev = static_cast<Pdev*>(PdevPoolAllocZero(pool, sizeof(Pdev)));
  if (!pdev) {
    PdevPoolDestroy(pool);
    return nullptr;
  }
  pdev->pool = pool;
  pdev->magic = pdev->magic_end = kPdevMagic;
  pdev->channel.pdev = pdev;
  ChannelReset(&pdev->channel);
  return pdev;
}

void PdevDestroy(Pdev* pdev) {
  if (!pdev) return;
  PdevPoolFree(pdev->pool, pdev->devmode_copy);
  pdev->devmode_copy = nullptr;
  pdev->module = nullptr;
  if (pdev->palette) EngDeletePalette(pdev->palette);
  pdev->palette = nullptr;
  // A settings INI named through an escape belonged to this instance; the cached context goes
  // to the next one as the printer's own.
  PathForgetNamedSettingsIni(pdev->context);
  if (pdev->context) ContextClose(pdev->context);
  pdev->context = nullptr;
  // The record itself lives in the pool: clear its marks so a stale handle fails the check.
  pdev->magic = pdev->magic_end = 0;
  PdevPoolDestroy(pdev->pool);
}

}  // namespace zema::gr
