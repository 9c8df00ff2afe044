// The two context caches: two slots each, guarded by cache section 1 and 2. A released context
// waits here for the next call of the same printer, name and caller class; an entry expires
// 500 ms after it was stored, or as soon as a store is written (by any handle or process): the
// context holds the stored settings as its creation read them. Each printer handle is its own
// caller's (a job opens one for its device context and closes it at the end), so a context also
// goes to another handle of its printer whose settings files are the ones it read (the same user,
// caller class, driver file and settings INI: PathSettingsFilesKey), bound to that handle.
#include <algorithm>
#include <cstddef>
#include <string>

#include "context/context_open.h"
#include "context/context_parts.h"
#include "context/driver_context.h"
#include "items/unnamed_items.h"
#include "system/memory.h"
#include "system/services.h"
#include "items/item_access.h"
#include "model/model_cache.h"
#include "storage/paths.h"

namespace zema {
namespace {

constexpr int kSlots = 2;
constexpr int kCaches = 2;

// Room for every part of a settings-files key at its longest (names, and paths of at most
// MAX_PATH characters, each ended by a NUL).
constexpr std::size_t kKeyChars = 2048;

// Plain data: the slots are process-wide and must not be destroyed at exit before a library's
// detach empties them.
struct CacheSlot {
  DriverContext* context;
  DWORD tick;
  // What decided the context's settings files when it was stored (`key_chars` characters); none
  // when it could not be told, and the context then goes to its own handle alone.
  std::size_t key_chars;
  char16_t files_key[kKeyChars];
};

// Process-wide: cache 1 (index 0) and cache 2 (index 1), each guarded by its own section.
CacheSlot cache_slots[kCaches][kSlots];

void EmptySlot(CacheSlot& slot) {
  slot.context = nullptr;
  slot.tick = 0;
  slot.key_chars = 0;
}

int CacheIndexForClass(std::uint32_t caller_class) { return caller_class == kClassCapabilities ? 0 : 1; }

// Milliseconds since an entry was stored; the unsigned difference stays right across a wrap of
// the tick count.
DWORD Age(DWORD now, DWORD stored) { return static_cast<DWORD>(now - stored); }

// An entry is kept while its age is at most the lifetime: at exactly 500 ms it is still served.
bool Expired(DWORD now, DWORD stored) { return Age(now, stored) > kCacheLifetimeMs; }

// `any_handle`: the context may be of another handle of the printer.
bool Matches(const DriverContext* context, HANDLE printer, std::uint32_t mode, std::uint32_t caller_class,
             std::uint32_t match, const char16_t* name, bool any_handle) {
  const UiWork* work = context->work;
  if (!work) return false;
  if (!any_handle && context->printer != printer) return false;
  if (mode != 0 && !(mode & kModeReuseCached)) return false;
  if (work->caller_class != caller_class) return false;
  if (lstrcmpW(work->printer_name, name) != 0) return false;
  if (caller_class == kClassDocumentNoUi && match == 2 && work->fmode != 2) return false;
  return true;
}

// The name the cache matches by, as creation would store it.
bool LookupName(HANDLE printer, const PRINTER_INFO_2W* info, char16_t* name) {
  if (SysIsVistaOrLater()) {
    PRINTER_INFO_2W* fetched = info ? nullptr : static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
    const PRINTER_INFO_2W* record = info ? info : fetched;
    const bool found = record && record->pPrinterName;
    if (found) {
      lstrcpynW(name, record->pPrinterName, kPrinterNameChars);
      PathRebuildConnectionName(printer, name, kPrinterNameChars);
    }
    MemFree(fetched);
    return found;
  }
  if (info && info->pPrinterName) {
    lstrcpynW(name, info->pPrinterName, kPrinterNameChars);
    return true;
  }
  char16_t* copy = SysDupPrinterName(printer);
  if (copy) lstrcpynW(name, copy, kPrinterNameChars);
  MemFree(copy);
  return copy != nullptr;
}

}  // namespace

void ContextCacheClear() {
  for (auto& cache : cache_slots)
    for (auto& slot : cache) EmptySlot(slot);
}

namespace {

// ContextCachePurge, with the generation of a look just taken (null: each entry looks anew).
int Purge(int all, const ULONGLONG* looked) {
  const DWORD now = SysGetTickCount();
  DriverContext* taken[kCaches * kSlots] = {};
  int count = 0;
  for (int c = 0; c < kCaches; ++c) {
    CacheLock hold(c + 1);
    for (CacheSlot& slot : cache_slots[c]) {
      if (!slot.context || (!all && !Expired(now, slot.tick) && ContextFreshStateIsCurrent(slot.context, looked)))
        continue;
      taken[count++] = slot.context;
      EmptySlot(slot);
    }
  }
  for (int i = 0; i < count; ++i) ContextDestroy(taken[i], kReleaseDestroy);
  return count;
}

}  // namespace

int ContextCachePurge(int all) { return Purge(all, nullptr); }

DriverContext* ContextCacheLookup(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                  std::uint32_t match, const PRINTER_INFO_2W* printer_info, const ULONGLONG* looked) {
  Purge(0, looked);
  char16_t name[kPrinterNameChars] = {};
  if (!LookupName(printer, printer_info, name)) return nullptr;
  const int c = CacheIndexForClass(caller_class);
  DriverContext* found = nullptr;
  bool other_handle = false;
  std::u16string kept_key;
  {
    CacheLock hold(c + 1);
    // A context of this handle first; then one of another handle, whose key is checked below.
    for (const bool any_handle : {(mode & kModeAnyPrinterHandle) != 0, true}) {
      for (CacheSlot& slot : cache_slots[c]) {
        if (!slot.context || (any_handle && !(mode & kModeAnyPrinterHandle) && slot.key_chars == 0) ||
            !Matches(slot.context, printer, mode, caller_class, match, name, any_handle))
          continue;
        found = slot.context;
        other_handle = any_handle && !(mode & kModeAnyPrinterHandle) && found->printer != printer;
        if (other_handle) kept_key.assign(slot.files_key, slot.key_chars);
        EmptySlot(slot);
        break;
      }
      if (found) break;
    }
  }
  if (found && (other_handle || (mode & kModeAnyPrinterHandle))) {
    found->printer = printer;
    found->printer2 = printer2;
  }
  if (found && other_handle) {
    // Bound to the new handle, the context must find the files it read: the user, or what the
    // handle answers of the system, may differ. One that does not is of no use to this caller.
    std::u16string key;
    if (!PathSettingsFilesKey(found, &key) || key != kept_key) {
      ContextDestroy(found, kReleaseDestroy);
      return nullptr;
    }
  }
  // The model description is a file of the driver's package, which may be replaced by means the
  // store watch does not see. A handle keeps the image it was opened with, as it keeps its
  // driver; a new handle reads the file as it is now, so a context holding the image of an
  // earlier file is not handed to it.
  if (found && other_handle && found->image && ModelCacheLoadImage(found) != found->image) {
    ContextDestroy(found, kReleaseDestroy);
    return nullptr;
  }
  // The next caller gets the context as it was made, not as the last caller left it.
  if (found) ContextRestoreFreshState(found);
  return found;
}

DriverContext* ContextCacheStore(DriverContext* context, int mode) {
  if (!context) return nullptr;
  if (mode != kReleaseCache && mode != kReleaseCache1) return context;
  if (ItemGetValue(context, item::kJobBindingMode, nullptr) & 1) return context;
  const int c = mode == kReleaseCache1 ? 0 : 1;
  // Taken while the context's handle is still open: what its settings files are depends on it.
  std::u16string files_key;
  if (!PathSettingsFilesKey(context, &files_key) || files_key.size() > kKeyChars) files_key.clear();
  const DWORD now = SysGetTickCount();
  CacheLock hold(c + 1);
  CacheSlot* target = nullptr;
  for (CacheSlot& slot : cache_slots[c]) {
    if (!slot.context) {
      target = &slot;
      break;
    }
  }
  DriverContext* evicted = nullptr;
  if (!target) {
    // The entry stored earliest goes, by age, so a wrap of the tick count does not make the
    // newest entry look the oldest; on equal ages the first slot goes.
    target = &cache_slots[c][0];
    for (CacheSlot& slot : cache_slots[c])
      if (Age(now, slot.tick) > Age(now, target->tick)) target = &slot;
    evicted = target->context;
  }
  target->context = context;
  target->tick = now;
  target->key_chars = files_key.size();
  std::copy(files_key.begin(), files_key.end(), target->files_key);
  return evicted;
}

}  // namespace zema
