// The updates the rest of the driver asks for: the full update with its bookkeeping (what is
// kept where after success, what is cleared after failure), the quick update of the version
// data, the check when a document sheet opens, and the module events that carry an update to
// the module that shows its progress.
#include "clients/bidi_client.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "texts/messages.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// The two version blobs, zero-filled, for the failure path; a blob without a buffer stays.
struct VersionBlanks {
  // Both buffers are made up front, sized from the model's items, so a caller can test them before
  // it talks to the device. A null buffer means the allocation failed.
  explicit VersionBlanks(DriverContext* context) {
    system = Blank(context, item::zdmSystemVersion);
    emulation = Blank(context, item::zdmEmulationVersion);
  }
  ~VersionBlanks() {
    MemFree(system);
    MemFree(emulation);
  }
  void Clear(DriverContext* context) const {
    if (system) ItemSetValue(context, item::zdmSystemVersion, reinterpret_cast<ItemValue>(system));
    if (emulation) ItemSetValue(context, item::zdmEmulationVersion, reinterpret_cast<ItemValue>(emulation));
  }
  static void* Blank(DriverContext* context, int id) {
    const ModelItem* item = ItemFind(context, id);
    // An item the model lacks still gets one byte, so its absence is not mistaken for a failed
    // allocation.
    return MemAllocZero(item ? ItemSize(*item) : 1);
  }
  void* system = nullptr;
  void* emulation = nullptr;
};

// The Exc variant gets neither the progress dialog nor the failure message.
bool ShowsDialogs() { return GetCoreVariant() != CoreVariant::Exc; }

// Asks the device, with the progress dialog over `window` when asked for.
bool Exchange(DriverContext* context, HWND window, std::uint16_t flags, bool progress) {
  HWND dialog = progress ? BidiShowProgress(context, window) : nullptr;
  const bool done = BidiQueryDevice(context, flags);
  // Closed on success and on failure alike, before the result goes back.
  if (dialog) BidiCloseProgress(window, dialog);
  return done;
}

}  // namespace

bool BidiUpdate(DriverContext* context, HWND window, std::uint16_t flags) {
  if (!context || !context->work) return false;
  // State 1 with either feature on counts as success: the device is not asked and nothing stored
  // changes.
  if ((SysIsBuildFeatureOn(0) || SysIsBuildFeatureOn(7)) && ServerSyncGetState(context) == 1) return true;
  const VersionBlanks blanks(context);
  bool done = false;
  if (blanks.system && blanks.emulation) {
    // Without support there is nothing to fetch, so this is no failure: only the queried mark is
    // cleared, and stored answers and items stay.
    if (!BidiIsSupportOn(context)) {
      ContextSetBidiQueriedOff(context);
      return true;
    }
    if (SysIsBidiEnabled(context) && BidiCanOpenPort(context, flags))
      done = Exchange(context, window, flags, (flags & kBidiShowProgress) != 0);
  }
  if (done) {
    // The flag must be written before BidiCanWriteFlag runs: that test reads "BidiFlag" first and
    // gives 0 when the value is absent, as it may be on a first update.
    BidiSetFlag(context, 1);
    BidiSetFunc(context, ContextGetBidiFunc(context));
    ContextSetBidiQueriedOn(context);
    // Once printer data holds the new state, the INI section has to go, because readers of a local
    // printer prefer it and would keep seeing its old values. If printer data is not writable, a
    // local printer gets the section instead.
    if (BidiCanWriteFlag(context))
      BidiIniDeleteSection(context);
    else if (ContextGetEnvFlag(context, EnvFlag::RemotePrinter) != 1)
      BidiIniSaveSection(context);
    return true;
  }
  // Also reached when a blank could not be allocated, the port could not be opened or bidi is
  // disabled.
  ContextSetBidiQueriedOff(context);
  BidiMarkStale(context);
  blanks.Clear(context);
  if (SysIsBuildFeatureOn(kTwoColourFeature)) {
    // The item and its stored copy are cleared separately; clearing one leaves the other on.
    ItemSetValue(context, item::zdmBidiFuncDataTwoColorPrint, 0);
    BidiStoreFuncData(context, item::zdmBidiFuncDataTwoColorPrint, false);
  }
  ItemSetValue(context, item::zdmBidiFuncDataMarking, 0);
  BidiStoreFuncData(context, item::zdmBidiFuncDataMarking, false);
  return false;
}

// A result of 1 does not prove the device answered: BidiUpdate also succeeds when support is off.
int BidiUpdateSilent(DriverContext* context) {
  const std::uint16_t flags = GetCoreVariant() == CoreVariant::Exc ? kBidiAllow9xName : kBidiFullSilent;
  return BidiUpdate(context, nullptr, flags) ? 1 : 0;
}

int BidiUpdateWithProgress(DriverContext* context, HWND window) {
  return BidiUpdate(context, window, kBidiShowProgress) ? 1 : 0;
}

// Unlike BidiUpdate, this leaves the stored flags, the INI section and the queried mark alone; a
// failure blanks just the two version items.
int BidiQuickUpdate(DriverContext* context, HWND window) {
  if (!context || !context->work) return 0;
  const VersionBlanks blanks(context);
  bool done = false;
  if (blanks.system && blanks.emulation) {
    if (!BidiIsSupportOn(context)) return 1;
    if (SysIsBidiEnabled(context) && BidiCanOpenPort(context, kBidiQuick))
      done = Exchange(context, window, kBidiQuick, true);
  }
  if (!done) blanks.Clear(context);
  return done ? 1 : 0;
}

int BidiCheckOnOpen(DriverContext* context, HWND window) {
  if (!BidiIsSupportOn(context)) return 1;
  // For a local printer an INI flag settles the matter. With "BidiFlag" 1 in printer data but 0 in
  // the INI, an update is requested and the requery question is not asked.
  if (ContextGetEnvFlag(context, EnvFlag::RemotePrinter) != 1 && BidiIniHasFlag(context))
    return BidiIniGetFlag(context) ? BidiMarkQueried(context) : BidiRequestUpdate(context, window);
  // Modules are asked about a requery only when the flag is on; with it off the update is
  // requested at once.
  if (!BidiIsFlagOn(context) || BidiAskRequery(context)) return BidiRequestUpdate(context, window);
  const int marked = BidiMarkQueried(context);
  // Brings the stored summary byte into the context, since no exchange has filled it here.
  ContextSetBidiFunc(context, BidiGetFunc(context));
  return marked;
}

int BidiMarkQueried(DriverContext* context) {
  if (BidiIsSupportOn(context))
    ContextSetBidiQueriedOn(context);
  else
    ContextSetBidiQueriedOff(context);
  return 1;
}

int BidiRequestUpdate(DriverContext* context, HWND window) {
  // The answer starts at 0, which is the result if no module sets it. The event is a local, so a
  // handler must not keep its address.
  BidiUpdateEvent update{window, 0};
  ModuleBroadcastEvent(context, kEventBidiUpdate, &update);
  return update.answer;
}

int BidiAskRequery(DriverContext* context) {
  std::int32_t answer = 0;
  ModuleBroadcastEvent(context, kEventBidiRequery, &answer);
  return answer;
}

void BidiShowUpdateFailed(DriverContext* context, HWND window) {
  if (ShowsDialogs()) ResMessageBoxOk(context, window, kBidiUpdateFailedString);
}

// Null also means that no dialog is wanted, so callers carry on without one.
HWND BidiShowProgress(DriverContext* context, HWND) {
  return ShowsDialogs() ? ResShowProgress(context, kBidiProgressString) : nullptr;
}

void BidiCloseProgress(HWND, HWND dialog) {
  if (dialog) ResCloseProgress(dialog);
}

// This is the context's working copy of the summary byte; BidiUpdate copies it to storage after a
// successful exchange.
std::uint8_t ContextGetBidiFunc(const DriverContext* context) { return ContextGetEnvFlag(context, EnvFlag::BidiFunc); }
void ContextSetBidiFunc(DriverContext* context, std::uint8_t value) {
  ContextSetEnvFlag(context, EnvFlag::BidiFunc, value);
}

}  // namespace zema
