#include "devmode/devmode_merge.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "clients/outside_clients.h"
#include "context/context_basic.h"
#include "items/binding_margins.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "library/switches.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "texts/languages.h"
#include "texts/strings.h"
#include "system/services.h"
#include "devmode/area_defaults.h"
#include "devmode/common_block.h"
#include "devmode/devmode_convert.h"
#include "devmode/field_apply.h"
#include "devmode/paper_items.h"
#include "devmode/private_devmode.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "items/builtin_items.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_locks.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "storage/user_lists.h"
#include "storage/version_convert.h"

namespace zema {
namespace {

constexpr int kEventMerged = 52;

// The environment bytes a merge never takes from the devmode handed in.
constexpr EnvFlag kKeptFlags[] = {EnvFlag::UserDefault,    EnvFlag::OsKind,        EnvFlag::BatchInstallDone,
                                  EnvFlag::InstallUserCode, EnvFlag::BidiQueried,  EnvFlag::NoPermission,
                                  EnvFlag::RemotePrinter,  EnvFlag::DeviceSheet,   EnvFlag::TerminalServer,
                                  EnvFlag::Administrator,  EnvFlag::BidiFunc};
constexpr std::uint32_t kHfBytes[] = {462, 463, 464, 466, 467, 468};

bool Meets(std::uint32_t flags, std::uint32_t group) { return (flags & group) != 0; }

// The classes of a private part: 0 this model's current layout (or newer), 1 an older layout
// that converts, 2 not usable.
int ClassifyPrivate(const std::uint8_t* copy, DriverContext* context) {
  if (!DevmodeIsPrivateValid(copy, context)) return 2;
  if (DevmodeIsCurrentVersion(copy)) return 0;
  // Another layout of this model is only read with this model's private size: a size field
  // that disagrees with the bytes the part has is not this model's private part.
  if (DevmodeIsSameModelAndSize(copy)) return DevmodeCheckVersion(copy);
  return 2;
}

// The rows of a context just made are not in the nearest cache yet: asking for a later row while
// this one is written hides most of the wait for it. A hint only: an address past the table is
// never read.
void PrefetchRowsAfter(const ModelItem* row) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(row) + 6 * sizeof(ModelItem)));
}

// What the working devmode keeps of its own across the merge.
struct KeptState {
  std::uint8_t flags[sizeof kKeptFlags / sizeof kKeptFlags[0]] = {};
  std::uint8_t lock_print_method = 0;
  bool header_footer = false;
  std::uint8_t hf[sizeof kHfBytes / sizeof kHfBytes[0]] = {};
  char hf_string[kHfStringBytes] = {};
  std::uint32_t front_func = 0;
  std::uint32_t support_func2 = 0;
};

KeptState SaveKept(DriverContext* context, const std::uint8_t* w, std::uint32_t flags) {
  KeptState s;
  for (std::size_t i = 0; i < sizeof kKeptFlags / sizeof kKeptFlags[0]; ++i) s.flags[i] = DevmodeGetEnvFlag(w, kKeptFlags[i]);
  if (IsFeatureLevel(2)) s.lock_print_method = DevmodeGetLockPrnMethod(w);
  s.header_footer = IsFeatureLevel(2) && (flags & kMergeKeepHeaderFooter) && ItemIsHeaderFooterLocked(context);
  if (s.header_footer) {
    for (std::size_t i = 0; i < sizeof kHfBytes / sizeof kHfBytes[0]; ++i) s.hf[i] = w[kHfBytes[i]];
    DevmodeGetHFString(w, s.hf_string);
  }
  s.front_func = DevmodeGetFrontFunc(w);
  s.support_func2 = DevmodeGetSupportFunc2Select(w);
  return s;
}

void RestoreKept(DriverContext* context, std::uint8_t* w, std::uint32_t flags, const KeptState& s) {
  for (std::size_t i = 0; i < sizeof kKeptFlags / sizeof kKeptFlags[0]; ++i) DevmodeSetEnvFlag(w, kKeptFlags[i], s.flags[i]);
  if (IsFeatureLevel(2) && ItemIsPrintTypeLocked(context) && ItemGetNumber(context, item::zdmFunc2SelectPreviewFlag) == 0 &&
      !(flags & kMergeKeepPrintType))
    DevmodeSetLockPrnMethod(w, s.lock_print_method);
  if (s.header_footer) {
    for (std::size_t i = 0; i < sizeof kHfBytes / sizeof kHfBytes[0]; ++i) w[kHfBytes[i]] = s.hf[i];
    DevmodeSetHFString(w, s.hf_string);
  }
  DevmodeSetFrontFunc(w, s.front_func);
  if (flags & kMergeKeepNotification) {
    DevmodeSetSupportFunc2SelectJobComplete(w, (s.support_func2 & 1) != 0);
    DevmodeSetSupportFunc2SelectJobErr(w, (s.support_func2 & 2) != 0);
  }
}

// The tab-page plug-in takes over some functions of the pages it replaces.
void ApplyTabPagePlugin(DriverContext* context, std::uint32_t flags) {
  if (!(SysIsBuildFeatureOn(8) && IsFeatureLevel(3) && Meets(flags, 0x1023000C))) return;
  const bool listed = PluginIsTabPageListed(context);
  const bool found = PluginFindTabPagePath(context, nullptr);
  if (!(listed && found)) {
    ItemSetNumber(context, item::zdmFunc2SelectTintBlockUI, 0);
    return;
  }
  ItemSetNumber(context, item::zdmFunc2SelectTintBlockUI, 1);
  ItemSetNumber(context, item::zdmFuncSelectCopyProtect, 1);
  ItemSetNumber(context, item::zdmFuncSelectWaterMark, 0);
  ItemSetNumber(context, item::zdmFuncSelectTonerSave, 0);
  const std::int32_t kind = ItemGetNumber(context, item::zdmNUPPOSTKind);
  if (kind == 10 || kind == 11) {
    ItemSetNumber(context, item::zdmFuncSelectNup, 0);
    ItemSetNumber(context, item::zdmNUPPOSTKind, 1);
    ItemSetNumber(context, item::zdmNUPType, ItemGetNumber(context, item::dmOrientation) == 1 ? 1 : 3);
  }
}

// Gives the face items `ids` the default stamp face.
void SetDefaultStampFace(DriverContext* context, std::initializer_list<int> ids) {
  char16_t font[32] = {};
  if (!UserListGetDefaultStampFont(context, font, 32)) return;
  for (int id : ids) ItemDescSetString(context, ItemFind(context, id), font);
}

}  // namespace

// The caller's devmode as far as it may be read: null when it cannot carry a public header,
// claims more bytes than the caller has or has no layout this driver can answer in.
const std::uint8_t* DevmodeUsableInput(const std::uint8_t* input, std::uint32_t input_size) {
  if (!input) return nullptr;
  if (input_size != 0 && input_size < dm::kHeaderBytes) return nullptr;
  const std::uint32_t size = DmSize(input);
  const std::uint32_t declared = size + DmDriverExtra(input);
  if (size < dm::kHeaderBytes) return nullptr;
  if (input_size != 0 && declared > input_size) return nullptr;
  // A header whose layout cannot be told (no dmSpecVersion and none of the known sizes) is not a
  // devmode the result can be written back in: it is refused whole, as if none were given.
  if (!DevmodeHasKnownLayout(input)) return nullptr;
  return input;
}

int DevmodeValidateAndMerge(DriverContext* context, const std::uint8_t* input, std::uint32_t flags,
                            std::uint32_t input_size) {
  if (!(flags & (kMergeInBuffer | kMergeDocumentSheets))) return 1;
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return 0;
  const bool rendering = GetCoreVariant() == CoreVariant::Gr;
  // The settings-API library takes the settings a caller hands over and nothing the caller's
  // devmode asks for beyond them: no common-settings request, no job-code fields.
  const bool settings_api = GetCoreVariant() == CoreVariant::Exc;
  // 1. The flags stay in the work record while later steps run.
  ItemSetMergeFlags(context, flags);
  if (!(flags & kMergeSettingsFile)) ItemSetNumber(context, item::wdmCtrlWorkPrompt, (flags & kMergeInPrompt) ? 1 : 0);
  // 2. The work copy.
  const std::uint32_t size = DevmodeGetSize();
  std::vector<std::uint8_t> copy(w, w + size);
  // 3. The caller's devmode converted in; its private part is kept only when it is this model's.
  const std::uint8_t* in = DevmodeUsableInput(input, input_size);
  if (in) {
    // The copy has this driver's layout whatever the working devmode's header says, so the
    // conversion never writes past it.
    WriteU16(copy.data(), dm::kSize, static_cast<std::uint16_t>(DevmodeGetPublicSize()));
    WriteU16(copy.data(), dm::kDriverExtra, static_cast<std::uint16_t>(DevmodeGetPrivateSize()));
    DevmodeConvert(in, copy.data());
    const int kind = ClassifyPrivate(copy.data(), context);
    if (kind == 1) {
      std::vector<std::uint8_t> backup(w, w + size);
      std::memcpy(w, copy.data(), size);
      DevmodeUpgradeVersion(w, context);
      std::memcpy(copy.data(), w, size);
      std::memcpy(w, backup.data(), size);
    } else if (kind == 2) {
      std::memcpy(copy.data() + 220, w + 220, DevmodeGetPrivateSize());
    }
  }
  // 4. A common-settings request of the devmode.
  if (ModelUsesCommonFeatures() && !rendering && !settings_api) {
    DevmodeImportCommonBlock(context, copy.data());
    if (ItemGetMergeFlags(context) & kMergeCommonImported) flags |= kMergeCommonImported;
  }
  // 5 to 7. The private part of the copy, with the context's own environment kept.
  const KeptState kept = SaveKept(context, w, flags);
  std::memcpy(w + 220, copy.data() + 220, DevmodeGetPrivateSize());
  DevmodeStampAreaOffsets(w);
  RestoreKept(context, w, flags, kept);
  // 8. Bits the model gives.
  const std::uint16_t quality_func = DevmodeGetQualityFunc(w);
  DevmodeSetQualityFunc(w, ModelGetItemDefault(item::zdmQualityFuncTextBitmapSupport, context) != 0
                               ? quality_func | 0x2000
                               : quality_func & ~0x2000);
  if (ModelGetItemDefault(item::wdmCustomFunc1, context) != 0)
    DevmodeSetHidden2Func(w, DevmodeGetHidden2Func(w) | 0x80);
  // 9. An image-form job prints unscaled on its own paper.
  if ((flags & kMergeImageForm) && ItemGetNumber(context, item::wdmImageFormJob) != 0) {
    ItemSetNumber(context, item::zdmFuncSelectScale, 0);
    ItemSetNumber(context, item::zdmOutPaperSize, 1024);
    ItemSetNumber(context, item::zdmExtOutput2A4Fit, 0);
  }
  // 10, 11. Plug-in pages and administrator locks.
  ApplyTabPagePlugin(context, flags);
  if (IsFeatureLevel(2) && Meets(flags, 0x0C220004) && !(settings_api && SysIsWin9x())) {
    PrnDataReadLocks(context->printer, context);
    if (SysIsConnection(context)) {
      ModuleBroadcastEvent(context, 60, nullptr);
      ModuleBroadcastEvent(context, 59, nullptr);
    }
  }
  // 12. The public fields. The tray is one of them: the administrator's tray is read again over
  // whatever the caller's fields, or without an input the working devmode's earlier tray, put
  // there, whichever caller merges.
  DevmodeMergeFields(w, copy.data(), context);
  if (IsFeatureLevel(2) && ItemIsTrayLocked(context)) PrnDataReadTrayLock(context->printer, context);
  // 13 to 18. Companion applications, outside states and stored sections.
  if (!rendering) {
    DevmodeSetEnvFlag(w, EnvFlag::QuilletInstalled, static_cast<std::uint8_t>(ContextIsCompanionAppInstalled(2, context)));
    DevmodeSetEnvFlag(w, EnvFlag::PreviewInstalled, static_cast<std::uint8_t>(ContextIsCompanionAppInstalled(8, context)));
    UserCodeQueryProvider(context);
    if ((flags & kMergeInPrompt) && !settings_api) JobCodeFetchFields(context, 30879);
  }
  if (!(flags & kMergeSettingsFile) && Meets(flags, 0x0C220004)) PrnDataReloadSection(context->printer, context, 1);
  UserCodeLoad(context);
  if (SysIsBuildFeatureOn(10) && IsFeatureLevel(4) && Meets(flags, 0x10220004)) PluginQueryUiControls(context);
  // 19 to 22. Strings, fields to items, the modules and the rules.
  ItemSanitizeStrings(context);
  DevmodeApplyMergedFields(w, copy.data(), context);
  // A caller's collate request decides whether the copies are sorted, before the rules settle
  // the sort setting: the sheet then shows it, and the refresh of the field from the setting
  // hands it back. The settings API keeps its own sort setting (its field follows it), and its
  // settings merged again come in as a copy whose field may predate a sort set since; a merge
  // without a devmode of the caller's has no request.
  if (in && !settings_api) DevmodeApplyCollate(w, context);
  ModuleBroadcastEvent(context, kEventMerged, &flags);
  ItemSetNumber(context, item::wdmUIStart, 0);
  if (Meets(flags, 0x1D220004)) {
    const std::int32_t asked = DmShort(w, dm::kPrintQuality);
    RuleRunAllItems(context);
    // The rules hold the resolution to one the model has and give the quality from it. The
    // balance macro's default was taken from the caller's quality: it follows the quality the
    // rules settled, which is the one a second merge of this devmode takes it from.
    const std::int32_t settled = DmShort(w, dm::kPrintQuality);
    if (settled != asked && !(flags & kMergeSettingsFile)) ModelSetDefaultBalanceMacro(settled, context);
  }
  // 23. The public fields and page items follow the items.
  if ((ItemGetMergeFlags(context) & kMergeCommonImported) || (flags & kMergeInPrompt)) {
    DevmodeRefreshFromItems(w, context, 2);
  } else {
    const std::int32_t paper = DmShort(w, dm::kPaperSize);
    if (ItemIsCustomSlotPaper(paper, context)) {
      UserListLoadFreeSizes(context);
      const int slot = UserListFreeSizeSlotOf(context, paper);
      UserListCaptureCustomSize(context, paper, slot);
      UserListSelectSourceFreeSize(context, slot);
    }
    DevmodeSetOutputPaperItems(ItemGetNumber(context, item::zdmOutPaperSize), item::zdmOutPaperSize, context, w);
    // dmDuplex says the duplex the rules settled, as the refresh above writes it: taken from the
    // settings before the rules held their duplex type, a simplex field went out beside duplex on,
    // and the next merge of the result turned duplex off.
    DevmodeSetDuplex(w, context);
  }
  // 24. A binding margin is measured on the page now laid out: one the paper cannot take, handed
  // in or kept from a larger paper, comes down to what it can.
  ItemHoldBindingMargins(context);
  return 1;
}

void DevmodeInitItemDefaults(DriverContext* context) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w || !context->items) return;
  // In the settings-API library a setting under an administrator lock keeps its value; the lock
  // bits are items too, so which settings stay is known before any default is written.
  struct KeptWhileLocked {
    int item;
    bool (*locked)(DriverContext*);
  };
  static constexpr KeptWhileLocked kKeptWhileLocked[] = {{item::dmDefaultSource, ItemIsTrayLocked},
                                                         {item::zdmMediaType, ItemIsMediaLocked},
                                                         {item::zdmNUPPOSTKind, ItemIsNupKindLocked},
                                                         {item::zdmFuncSelectDuplex, ItemIsDuplexLocked},
                                                         {item::zdmLockPrnMethod, ItemIsPrintTypeLocked},
                                                         {item::zdmLockDstResolutionBoth, ItemIsResolutionLocked},
                                                         {item::dmColor, ItemIsColorLocked},
                                                         {item::zdmColor, ItemIsColorLocked},
                                                         {item::zdmFuncSelectMargin, ItemIsHeaderFooterLocked}};
  int kept[std::size(kKeptWhileLocked)] = {};
  if (GetCoreVariant() == CoreVariant::Exc) {
    for (std::size_t k = 0; k < std::size(kKeptWhileLocked); ++k)
      if (kKeptWhileLocked[k].locked(context)) kept[k] = kKeptWhileLocked[k].item;
  }
  auto is_kept = [&](int id) { return std::find(std::begin(kept), std::end(kept), id) != std::end(kept); };
  DevmodeStampPrivateHeader(w, context);
  const ModelItemDefaults defaults(context);
  ResTextMemo texts;
  // Fixed list 2 names the font-table items, which take no model default.
  const BuiltinValueRow* untouched = ModelGetFixedList(2);
  for (int i = 0; i < context->items->count; ++i) {
    ModelItem* item = &context->items->rows[i];
    PrefetchRowsAfter(item);
    if (item->id == 0 || is_kept(item->id)) continue;
    if (item->id == item::zdmPresetNo) {
      ItemDescSetUiValue(context, item, defaults.Of(item::zdmPresetNo) - 119);
    } else if (!ModelIsInValueList(untouched, item->id)) {
      ItemDescSetUiValueOrString(context, item, defaults.Of(item->id), &texts);
    }
  }
  DevmodeInitMachineItems(context);
}

void DevmodeInitMachineItems(DriverContext* context) {
  ItemSetNumber(context, item::zdmLanguageID, ResGetDriverLanguage(context));
  ItemSetNumber(context, item::zdmDspLanguageID, ResGetDriverLanguage(context));
  // The stamp face: the header/footer's, the copy guard's and the text watermarks' (a stored entry
  // that names no face, as the package's built-in ones, prints the face its dialog shows).
  SetDefaultStampFace(context, {item::zdmHFFontName, item::zdmCopyProtectFontName, item::wdmWmFontName});
  ItemSetAuthCharsets(context, 3);
  ItemLoadDriverId(context);
  ItemSetCharsetCode(context, item::zdmCharSet);
}

void ItemSetDriverVersionText(DriverContext* context) {
  ModelItem* item = ItemFind(context, item::wdmDriverVersion);
  const char16_t* text = ModelGetContextRecord(context).model_data_version;
  if (item && text) ItemDescSetString(context, item, text);
}

void DevmodeInitArea3Defaults(DriverContext* context) {
  if (!context || !context->items) return;
  DevmodeWriteArea3Defaults(context);
  ItemSetDriverVersionText(context);
  // The text watermark's face lives in the work area, which no stored devmode carries: it starts
  // from the default face here too, so a watermark whose entry names no face, or that has no
  // entry stored at all, prints the face its dialog shows.
  SetDefaultStampFace(context, {item::wdmWmFontName});
}

void DevmodeRefreshAndStamp(DriverContext* context) {
  DevmodeFallbackPass(context, kPassModelDefaults);
  DevmodeRefreshItems(ContextGetDevmode(context), context, 1);
  DevmodeStampCommonBlock(context);
}

void ContextInitEnvFlags(DriverContext* context) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return;
  const char16_t* driver_file = nullptr;
  if (context->work && context->work->driver_info2) driver_file = context->work->driver_info2->pDriverPath;
  const int terminal = driver_file ? SysIsTerminalServerFor(context->printer, driver_file)
                                   : SysIsTerminalServer(context->printer);
  const struct {
    EnvFlag flag;
    int value;
  } kFlags[] = {{EnvFlag::UserDefault, 1},
                {EnvFlag::OsKind, SysIsPerUserMode() ? 2 : 1},
                {EnvFlag::TerminalServer, terminal},
                {EnvFlag::Administrator, SysIsAdminForContext(context)},
                {EnvFlag::BatchInstallDone, 1},
                {EnvFlag::InstallUserCode, 0},
                {EnvFlag::BidiQueried, 0},
                {EnvFlag::NoPermission, 0},
                {EnvFlag::UiModeChange, ItemGetNumber(context, item::zdmUIModeChange) != 0},
                {EnvFlag::BidiEnabled, SysIsBidiEnabled(context)},
                {EnvFlag::RemotePrinter, SysIsConnection(context)},
                {EnvFlag::UserCodeFix, ItemGetNumber(context, item::zdmLogCodeUse) != 0},
                {EnvFlag::ProviderUserCode, 0},
                {EnvFlag::DeviceSheet, 0},
                {EnvFlag::ProviderUserCode2, 0}};
  for (const auto& f : kFlags) DevmodeSetEnvFlag(w, f.flag, static_cast<std::uint8_t>(f.value != 0 ? f.value : 0));
  if (GetCoreVariant() == CoreVariant::Ui) {
    DevmodeSetEnvFlag(w, EnvFlag::QuilletInstalled, static_cast<std::uint8_t>(ContextIsCompanionAppInstalled(2, context)));
    DevmodeSetEnvFlag(w, EnvFlag::PreviewInstalled, static_cast<std::uint8_t>(ContextIsCompanionAppInstalled(8, context)));
  }
}

void DevmodeApplyPrinterDefault(DriverContext* context) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return;
  PRINTER_INFO_2W* fetched = nullptr;
  const PRINTER_INFO_2W* info = DevmodeGetPrinterRecord(context, &fetched);
  const auto* stored = info ? reinterpret_cast<const std::uint8_t*>(info->pDevMode) : nullptr;
  if (stored && DmSize(stored) != 0 && DmDriverExtra(stored) != 0 && DmDriverVersion(stored) != 0 &&
      DmSize(stored) == DmSize(w) && DmDriverExtra(stored) == DmDriverExtra(w) &&
      DmDriverVersion(stored) == DmDriverVersion(w) &&
      static_cast<std::uint32_t>(DmSize(stored)) + DmDriverExtra(stored) == DevmodeGetSize() &&
      DevmodeIsCurrentVersion(stored)) {
    std::memcpy(w, stored, DevmodeGetSize());
  }
  MemFree(fetched);
}

void DevmodeInitDefaults(DriverContext* context) {
  if (!ContextGetDevmode(context)) return;
  DevmodeInitItemDefaults(context);
  ItemSetDriverVersionText(context);
  DevmodeInitPublicFields(ContextGetDevmode(context), 1, context);
  DevmodeRefreshAndStamp(context);
  // The sort setting takes its default in the refresh, after the public fields were checked: the
  // collate field follows it there, or the printer's default devmode printed uncollated copies
  // while its own settings, and the sheet, said they are collated.
  DevmodeSetCollate(ContextGetDevmode(context), context);
  // The balance macro's default follows the default resolution, as every merge derives it: the
  // driver's default settings handed back in then come back as they are.
  ModelSetDefaultBalanceMacro(DmShort(ContextGetDevmode(context), dm::kPrintQuality), context);
  ContextInitEnvFlags(context);
  ItemSetNumber(context, item::zdmLanguageID, ResGetHelpLanguage(context));
  ItemSetNumber(context, item::zdmDspLanguageID, ResGetHelpLanguage(context));
}

std::uint8_t* DevmodeCreateDefault(DriverContext* context, int mode) {
  if (!context) return nullptr;
  auto* devmode = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
  if (!devmode) return nullptr;
  std::uint8_t* previous = context->working_devmode;
  context->working_devmode = devmode;
  if (DevmodeLoadPrinterDefault(context) && mode != 3) {
    DevmodeStampAreaOffsets(devmode);
    // The stored default carries no work area: its items (a watermark's size and density among
    // them) take the model defaults in every library, so the job a stored watermark entry does
    // not stand behind prints the values the dialog shows.
    DevmodeInitArea3Defaults(context);
    if (mode == 1 && GetCoreVariant() != CoreVariant::Gr) DevmodeRefreshItems(devmode, context, 1);
  } else {
    // A stored default that was not taken may have left its bytes behind.
    std::memset(devmode, 0, DevmodeGetWorkSize());
    DevmodeInitDefaults(context);
    DevmodeApplyPrinterDefault(context);
  }
  context->working_devmode = previous;
  return devmode;
}

}  // namespace zema
