// The document and page sequence: the channel opened and closed around a document, and the
// frames that bracket each page's display list (job-start text and first-page block on the
// first page, page-start text, the page's records, page-end text).
#include <algorithm>
#include <cstring>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "devmode/devmode_merge.h"
#include "dlist/records.h"
#include "draw/blit.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "items/item_access.h"
#include "model/rule_eval.h"
#include "text/name_ansi.h"
#include "output/pjl_block.h"
#include "output/stream_format.h"
#include "items/item_ids.h"
#include "pdev/job_settings.h"
#include "pdev/pdev.h"
#include "text/glyph_cache.h"
#include "pdev/pdev_pool.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema::gr {
namespace {

constexpr std::uint32_t kStartDocMergeFlags = 0x20008;

void FreeJobName(Pdev* pdev) {
  PdevPoolFree(pdev->pool, pdev->job_name);
  pdev->job_name = nullptr;
  pdev->job_name_length = 0;
}

// The job name: the spooled document's own name with EMF spooling, else the one GDI passed.
void TakeJobName(Pdev* pdev, const char16_t* document) {
  JOB_INFO_2W* job = nullptr;
  if (pdev->emf_spool) {
    DWORD needed = 0;
    GetJobW(pdev->printer, pdev->job_id, 2, nullptr, 0, &needed);
    if (needed > 0 && needed <= 0x100000) {
      job = static_cast<JOB_INFO_2W*>(PdevPoolAlloc(pdev->pool, needed));
      if (job && GetJobW(pdev->printer, pdev->job_id, 2, reinterpret_cast<LPBYTE>(job), needed, &needed) &&
          job->pDocument && *job->pDocument)
        document = job->pDocument;
    }
  }
  if (document && *document) {
    const std::size_t chars = std::char_traits<char16_t>::length(document);
    const std::size_t bytes = (chars + 1) * 2;
    if (auto* name = static_cast<char*>(PdevPoolAllocZero(pdev->pool, bytes))) {
      // Every character takes at most two bytes, so the name is never cut.
      const std::uint32_t length = TextNameToAnsi(name, static_cast<std::uint32_t>(bytes), document,
                                                  static_cast<std::uint32_t>(chars), static_cast<std::uint32_t>(chars));
      pdev->job_name = name;
      pdev->job_name_length = static_cast<std::int16_t>(std::min<std::uint32_t>(length, 0x7FFF));
    }
  }
  PdevPoolFree(pdev->pool, job);
}

// The stored print method differs from the devmode's: the devmode is merged again. The stored
// value is a value, so it is compared with the item's value; the merge takes the devmode the
// instance was enabled with, so the document keeps its duplex, copies, paper and resolution.
bool RefreshPrintMethod(Pdev* pdev) {
  DriverContext* context = pdev->context;
  ModelItem* method = ItemFind(context, item::zdmPrnMethod);
  if (!method || !method->value_name) return true;
  const UINT stored = IniReadInt(ContextGetPrinterName(context), method->value_name, 0, PathGetSettingsIni(context));
  if (static_cast<ItemValue>(stored) == ItemGetValue(context, item::zdmPrnMethod, nullptr)) return true;
  return DevmodeValidateAndMerge(context, pdev->devmode_copy, kStartDocMergeFlags) != 0;
}

// The working devmode as the job hook receives it.
bool WriteSettingsBlob(Pdev* pdev) {
  const std::uint8_t* devmode = ContextGetDevmode(pdev->context);
  if (!devmode) return false;
  const std::uint32_t own = std::uint32_t{ReadU16(devmode, kDmSizeOffset)} + ReadU16(devmode, kDmSizeOffset + 2);
  const std::uint32_t length = std::min(std::max(own, DevmodeGetSize()), DevmodeGetWorkSize());
  if (!ChannelWriteFrameHeader(&pdev->channel, kFrameSettings, length)) return false;
  // The hook receives the user's own output size, scale and scale type, not the automatic fit;
  // the fit is made again for the pages.
  DriverContext* context = pdev->context;
  const ItemValue front = ItemGetValue(context, item::zdmFrontFunc, nullptr);
  if (front & kFrontFuncFitA) JobTrayRestoreA(context);
  if (front & kFrontFuncFitB) JobTrayRestoreB(context);
  // A failed write of the bytes does not fail the page; its flag fails the next one.
  ChannelWrite(&pdev->channel, devmode, length);
  if ((front & kFrontFuncFitA) && JobTrayIsSavedA(context)) {
    JobTrayAutoFitA(context);
    JobTraySetSavedA(context, false);
  }
  if ((front & kFrontFuncFitB) && JobTrayIsSavedB(context)) {
    JobTrayAutoFitB(context);
    JobTraySetSavedB(context, false);
  }
  return true;
}

bool WriteJobStart(Pdev* pdev, bool first_page) {
  ChannelReset(&pdev->channel);
  if (!ChannelWriteJobStart(&pdev->channel, pdev->context)) return false;
  if (first_page && !PjlWriteFirstPageBlock(pdev)) return false;
  return !pdev->job_hook || WriteSettingsBlob(pdev);
}

void ClearStateCache(Pdev* pdev) {
  ClipCacheClear(pdev);
  pdev->state_cache = StateCache{};
}

}  // namespace

BOOL APIENTRY DrvStartDoc(SURFOBJ* so, LPWSTR document_name, DWORD job_id) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return FALSE;
  if (job_id != 0) pdev->job_id = job_id;
  JobSettingsRefresh(pdev->context, pdev->devmode_copy, kStartDocMergeFlags, pdev->printer, pdev->job_id);
  pdev->api_use = static_cast<std::uint32_t>(ItemGetValue(pdev->context, item::zdmAPIUseFlag, nullptr));
  // The model's first judge hook tells whether the job hands its settings to a job hook.
  pdev->job_hook = RuleEvalJudgeHookCore(pdev->context, item::wdmJudgeHookCore00) != 0 ? 1 : 0;
  if (pdev->split_bitmaps && (pdev->api_use || pdev->job_hook)) pdev->split_bitmaps = 0;
  if (!RefreshPrintMethod(pdev)) return FALSE;
  const bool reset = (pdev->flags & kPdevResetPending) != 0;
  if (!reset && !ChannelOpen(pdev)) return FALSE;
  pdev->flags |= kPdevDocStarted;
  if (!reset) {
    pdev->page_count = 0;
    pdev->flags &= ~kPdevPageOpen;
    FreeJobName(pdev);
  }
  TakeJobName(pdev, document_name);
  return TRUE;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* so, FLONG flags) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return FALSE;
  // A job that stops before its completion says so as its last frame, so that whatever reads
  // the stream can tell it from one cut by a fault and drop the page it was in. Records still
  // buffered are not sent. After a failed write the stream may end inside a frame, where a
  // frame header would be taken for its bytes: nothing is added then.
  if ((flags & ED_ABORTDOC) && (pdev->flags & kPdevDocStarted) && !(pdev->flags & kPdevWriteError))
    ChannelWriteFrameHeader(&pdev->channel, kFrameAborted, 0);
  ChannelClose(pdev);
  pdev->channel.page_start_pending = false;
  FreeJobName(pdev);
  pdev->flags &= ~(kPdevDocStarted | kPdevResetPending);
  return TRUE;
}

// The page's frames and opening records; false at the first step that fails.
static bool OpenPage(Pdev* pdev, SURFOBJ* so) {
  const bool first_page = pdev->page_count == 1;
  if (first_page || (pdev->flags & kPdevResetPending)) {
    pdev->flags &= ~kPdevResetPending;
    if (!WriteJobStart(pdev, first_page)) return false;
  }
  const bool binder_first = PdevIsBinderFirstPage(pdev);
  // A page that may be skipped as blank writes its page-start text with its first records.
  if (!binder_first && pdev->skip_blank_pages) {
    pdev->channel.page_start_pending = true;
  } else if (!binder_first && !ChannelWritePageStart(&pdev->channel, pdev->context)) {
    return false;
  }
  ClearStateCache(pdev);
  if (!binder_first && !DListPutPageStart(&pdev->channel, static_cast<std::uint32_t>(pdev->printable_size[0]),
                                          static_cast<std::uint32_t>(pdev->printable_size[1]), pdev->resolution,
                                          pdev->resolution))
    return false;
  if (pdev->raster_mode && pdev->whole_page_bitmap && so->pvBits) std::memset(so->pvBits, 0xFF, so->cjBits);
  if (!DListPutTimeComment(&pdev->channel, "StartPage : ")) return false;
  pdev->page_open_marks = pdev->channel.marks;
  return true;
}

// A page of a job that skips blank pages, on which nothing was drawn since it opened: its
// opening records are dropped and nothing of it reaches the job.
static bool IsSkippedBlankPage(const Pdev* pdev) {
  return pdev->skip_blank_pages && (pdev->flags & kPdevPageOpen) && pdev->channel.page_start_pending &&
         pdev->channel.marks == pdev->page_open_marks;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* so) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return FALSE;
  pdev->start_page_called = 1;
  ChannelStartPage(pdev);
  if (pdev->flags & kPdevWriteError) return FALSE;
  if (pdev->flags & kPdevPageOpen) return TRUE;
  // A page that cannot be opened leaves the document as it was: the next DrvStartPage starts
  // the same page again, with its job-start frames when it is the first. Frames already written
  // stay written; records of the failed page are not kept for the next one.
  const std::uint32_t flags = pdev->flags;
  const std::int32_t page_count = pdev->page_count;
  pdev->flags |= kPdevPageOpen;
  ++pdev->page_count;
  if (OpenPage(pdev, so)) return TRUE;
  pdev->flags = flags | (pdev->flags & kPdevWriteError);
  pdev->page_count = page_count;
  pdev->channel.page_start_pending = false;
  ChannelFreeChunks(&pdev->channel);
  ChannelReset(&pdev->channel);
  return FALSE;
}

BOOL APIENTRY DrvSendPage(SURFOBJ* so) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return FALSE;
  // Every page is self-contained: its glyphs are sent again in full on the next one.
  GlyphCacheFlush(pdev);
  if (IsSkippedBlankPage(pdev)) {
    pdev->channel.page_start_pending = false;
    ChannelFreeChunks(&pdev->channel);
    ChannelReset(&pdev->channel);
    if (!ChannelEndPage(pdev)) return FALSE;
    pdev->flags &= ~kPdevPageOpen;
    return TRUE;
  }
  if (!DListPutTimeComment(&pdev->channel, "SendPage : ")) return FALSE;
  if (!ChannelEndPage(pdev)) return FALSE;
  if (pdev->raster_mode && pdev->whole_page_bitmap) {
    if (GrSendClip(pdev, nullptr) < 0 || !GrSendRop(pdev, 0xCC)) return FALSE;
    RECTL page{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    if (!GrBitmapBlit(pdev, nullptr, so, nullptr, nullptr, &page, &page, nullptr, nullptr, 0xCCCC, 0)) return FALSE;
  }
  const bool binder_first = PdevIsBinderFirstPage(pdev);
  if (!binder_first && !DListPutPageEnd(&pdev->channel)) return FALSE;
  if (!ChannelFlush(&pdev->channel)) return FALSE;
  if (!binder_first && !ChannelWritePageEnd(&pdev->channel, pdev->context)) return FALSE;
  if (!(pdev->flags & kPdevPageOpen)) ++pdev->page_count;
  pdev->flags &= ~kPdevPageOpen;
  return TRUE;
}

}  // namespace zema::gr
