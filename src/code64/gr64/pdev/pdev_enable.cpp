// The DDI entries of the device instance: enable, complete, disable and reset.
#include <cstring>

#include "clients/plugin_registry.h"
#include "context/context_open.h"
#include "devmode/devmode_merge.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "fonts/device_fonts.h"
#include "pdev/job_carry_over.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "text/glyph_cache.h"

namespace zema::gr {
namespace {

constexpr std::uint32_t kEnableMergeFlags = 0x10008;

// The filter lists come from the global heap, not the instance's pool.
void FreeFilterLists(Pdev* pdev) {
  // PluginEnumerate made the list in filter_plugins. Both pointers are cleared after the free, so
  // the instance keeps no dangling ones.
  PluginFreeList(pdev->filter_plugins);
  pdev->filter_plugins = nullptr;
  PluginFreeIdList(pdev->filter_chain);
  pdev->filter_chain = nullptr;
}

// Undoes a half-built enable and yields the null that GDI reads as failure. The lists go first,
// because PdevDestroy takes the memory the instance itself lives in.
DHPDEV Fail(Pdev* pdev) {
  FreeFilterLists(pdev);
  PdevDestroy(pdev);
  return nullptr;
}

}  // namespace

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR, ULONG pattern_count, HSURF* patterns, ULONG gdiinfo_size,
                              ULONG* gdiinfo, ULONG devinfo_size, DEVINFO* devinfo, HDEV, LPWSTR, HANDLE printer) {
  Pdev* pdev = PdevCreate();
  if (!pdev) return nullptr;
  pdev->printer = printer;
  pdev->channel.printer = printer;
  pdev->module = GrModuleHandle();
  if (!pdev->module) return Fail(pdev);
  pdev->context = ContextOpen(printer, printer, kClassRenderingAsPassed);
  if (!pdev->context) return Fail(pdev);
  const auto* input = reinterpret_cast<const std::uint8_t*>(devmode);
  // This has to precede PdevReadSettings, which takes its values from the context rather than from
  // the caller's devmode.
  if (!DevmodeValidateAndMerge(pdev->context, input, kEnableMergeFlags)) return Fail(pdev);
  if (devmode) {
    // The public part and the driver's private part lie back to back: dmSize 220 with
    // dmDriverExtra 1000 copies 1220 bytes. The copy is needed later, when DrvResetPDEV compares
    // the devmodes of two instances.
    const std::size_t size = std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
    pdev->devmode_copy = static_cast<std::uint8_t*>(PdevPoolAlloc(pdev->pool, size));
    if (!pdev->devmode_copy) return Fail(pdev);
    std::memcpy(pdev->devmode_copy, devmode, size);
  }
  PdevReadSettings(pdev);
  // GDI lays every page out on what it is told here: an instance with no resolution, no
  // printable page or a page GDIINFO cannot hold is refused rather than handed on.
  if (!PdevHasDescribablePage(pdev)) return Fail(pdev);
  if (gdiinfo) PdevFillGdiInfo(pdev, gdiinfo_size, reinterpret_cast<GDIINFO*>(gdiinfo));
  // ulHTOutputFormat is the field right after ulHTPatternSize, so the test proves that the
  // caller's buffer holds the whole pattern size. A shorter or absent buffer gets the size
  // computed from the resolution.
  const ULONG pattern_size = gdiinfo && gdiinfo_size >= offsetof(GDIINFO, ulHTOutputFormat)
                                 ? reinterpret_cast<GDIINFO*>(gdiinfo)->ulHTPatternSize
                                 : HalftonePatternSize(pdev->resolution, pdev->resolution, false);
  // Without a caller's DEVINFO the fill still runs, into this scratch one, so its failure refuses
  // the instance either way.
  DEVINFO scratch{};
  if (!PdevFillDevInfo(pdev, devinfo ? devinfo_size : sizeof scratch, devinfo ? devinfo : &scratch, pattern_size))
    return Fail(pdev);
  // The printer's own fonts are offered only while the instance has their table.
  DevFontEnable(pdev);
  // The count is known only after DevFontEnable. iDitherFormat follows cFonts, so a buffer that
  // ends earlier is left alone.
  if (devinfo && devinfo_size >= offsetof(DEVINFO, iDitherFormat)) devinfo->cFonts = pdev->device_font_count;
  if (patterns && pattern_count) std::memset(patterns, 0, sizeof(HSURF) * pattern_count);
  if (!ClipCacheCreate(pdev)) return Fail(pdev);
  // GetVersionExW fails unless the structure's size is set first.
  pdev->os_version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  GetVersionExW(&pdev->os_version);
  return reinterpret_cast<DHPDEV>(pdev);
}

// DrvEnableSurface passes the handle kept here to EngAssociateSurface, so this call has to come
// before the surface is made.
void APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return;
  pdev->engine_device = hdev;
}

// Everything held outside the pool is released while the instance can still be read; PdevDestroy
// comes last.
void APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return;
  ClipCacheFree(pdev);
  DevFontTableFree(pdev, pdev->device_fonts);
  pdev->device_fonts = nullptr;
  FreeFilterLists(pdev);
  PdevDestroy(pdev);
}

// Hands a running job from the old instance to the new one, so that a devmode change between pages
// keeps the same output stream, page count and job id.
BOOL APIENTRY DrvResetPDEV(DHPDEV old_dhpdev, DHPDEV new_dhpdev) {
  auto* from = reinterpret_cast<Pdev*>(old_dhpdev);
  auto* to = reinterpret_cast<Pdev*>(new_dhpdev);
  if (!PdevIsValid(from) || !PdevIsValid(to)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The new instance goes on with the old one's glyph-cache generation, and the old one's glyphs
  // count as sent no more.
  GlyphCacheFlush(from);
  to->text_state = from->text_state;
  // With no document started there is no job to hand over, and the text state is all the new
  // instance takes.
  if (!(from->flags & kPdevDocStarted)) return TRUE;
  to->page_count = from->page_count;
  from->flags |= kPdevResetPending;
  // Marking the document as started lets a second reset, from this new instance, pass the check
  // above and carry the job on again.
  to->flags |= kPdevResetPending | kPdevDocStarted;
  to->job_id = from->job_id;
  // The old channel's pending data goes out before the new one takes over the same handle, which
  // keeps the stream in order.
  if (!ChannelFlush(&from->channel)) return FALSE;
  ChannelReset(&to->channel);
  to->channel.library = from->channel.library;
  to->channel.handle = from->channel.handle;
  to->channel.write = from->channel.write;
  to->spl_start_page = from->spl_start_page;
  to->spl_end_page = from->spl_end_page;
  to->spl_page_entries_looked_up = from->spl_page_entries_looked_up;
  // The filter's state and entry points are shared, but filter_plugins and filter_chain are not
  // copied: each instance frees its own lists.
  to->filter_active = from->filter_active;
  to->filter_table = from->filter_table;
  to->filter_get_interface = from->filter_get_interface;
  to->filter_dispose_interface = from->filter_dispose_interface;
  if (from->job_name && from->job_name_length != 0) {
    // One more byte takes the terminator along: a length of 7 copies 8 bytes. The name is
    // duplicated into the new pool because the old one dies with its instance. If that allocation
    // fails, the reset still succeeds without the name.
    const std::size_t bytes = static_cast<std::size_t>(from->job_name_length) + 1;
    if (auto* name = static_cast<char*>(PdevPoolAlloc(to->pool, bytes))) {
      std::memcpy(name, from->job_name, bytes);
      to->job_name = name;
      to->job_name_length = from->job_name_length;
    }
  }
  // The colour transforms GDI asked for stay the job's.
  to->icm_transform = from->icm_transform;
  to->icm_dest_profile = from->icm_dest_profile;
  std::memcpy(to->intent_transforms, from->intent_transforms, sizeof to->intent_transforms);
  if (to->raster_mode) JobSettingsCarryOver(to->context, from->context);
  to->take_over = from->take_over;
  // When the merge reports success, the old job's two modes replace those PdevReadSettings chose
  // for the new instance.
  if (to->take_over == 1 && JobSettingsMergeDevmodes(from->devmode_copy, to->devmode_copy)) {
    to->quillet_mode = from->quillet_mode;
    to->print_method = from->print_method;
  }
  return TRUE;
}

}  // namespace zema::gr
