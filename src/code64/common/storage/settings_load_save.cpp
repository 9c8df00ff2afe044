// Loading a settings file into a context and saving a context into one: the section the file
// is kept under, the steps that bring the lists a setting refers to in line, and the settings
// mutex held for the whole of each.
#include <cstring>
#include <memory>

#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "items/unnamed_items.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "system/services.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_fields.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_helpers.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_files.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "devmode/field_apply.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr int kFirstSpecial = 1203, kSpecials = 16;
constexpr std::uint32_t kFieldIcmMethod = 0x00800000, kFieldIcmIntent = 0x01000000, kFieldMediaType = 0x02000000;
constexpr std::uint32_t kPostLoadMergeFlags = 0x10000008;
constexpr std::uint32_t kJobCodeFieldsOfFile = 0x789E;

bool IsPlainLoad(std::uint32_t flags) { return flags == 0 || flags == 1 || flags == 0x8000 || flags == 0x8001; }
bool IsPlainSave(std::uint32_t flags) { return flags == 0 || flags == 2 || flags == 0x8000 || flags == 0x8002; }

const char16_t* DriverName(DriverContext* context) {
  ContextGetDriverName(context);
  return context->work->driver_name;
}

// The steps after a plain load that bring the lists a loaded setting refers to in line.
void AfterPlainLoad(DriverContext* context, PrinterNameSlot& slot, bool model_level, std::int64_t os_kind,
                    const ItemValue* specials) {
  for (int i = 0; i < kSpecials; ++i) ItemSetValue(context, kFirstSpecial + i, specials[i]);
  if (const int slot_no = ItemGetOutputPaperSlot(context); slot_no >= 0) {
    UserListSaveFreeSize(context, slot_no);
    UserListStoreFreeSize(context, slot_no);
  }
  if (const int slot_no = ItemGetPaperSlot(context); slot_no >= 0) {
    UserListStoreSourceFreeSize(context, slot_no);
    UserListSelectFreeSize(context, slot_no);
    UserListSaveFreeSize(context, slot_no);
  }
  if (std::int32_t entry = ItemGetActiveWatermark(context); entry != -1) {
    const int count = UserListGetStampCount(context);
    if (entry >= count) {
      entry = count;
      ItemSetValue(context, item::zdmWmID, count);
    }
    UserListSaveStamp(context, entry);
  }
  if (os_kind == 0 || os_kind == 1) {
    ItemSetValue(context, item::dmICMMethod, 1);
    ItemSetValue(context, item::dmICMIntent, 1);
    ItemSetValue(context, item::dmFields,
                 ItemGetValue(context, item::dmFields, nullptr) & ~static_cast<ItemValue>(kFieldIcmMethod | kFieldIcmIntent));
    ItemSetValue(context, item::zdmColorMatching, 0);
    ItemSetUiValue(context, item::zdmICMType, ModelGetItemDefault(item::zdmICMType, context));
    ItemSetUiValue(context, item::zdmICMIntent, ModelGetItemDefault(item::zdmICMIntent, context));
  }
  const ItemValue fields = ItemGetValue(context, item::dmFields, nullptr);
  const bool media_type = os_kind == 0 || os_kind == 3;
  ItemSetValue(context, item::dmFields, media_type ? fields | kFieldMediaType : fields & ~static_cast<ItemValue>(kFieldMediaType));
  ItemSetValue(context, item::kOsKind, os_kind);

  slot.Restore();
  if (const std::int32_t set = ItemGetActiveUserMacro(context); set != -1) UserListSaveQuality(context, set);
  if (model_level) slot.Set(DriverName(context));

  // Loaded settings are no preset's: none is selected, and no preset's name or comment stays to
  // say otherwise.
  ItemSetValue(context, item::zdmPresetNo, 255);
  PresetApply(context, -1);
  const bool ui_mode_change = ItemGetValue(context, item::zdmUIModeChange, nullptr) == 1;
  if (ui_mode_change) ItemSetValue(context, item::zdmUIModeChange, 0);
  InstallApplyLocaleCountry(context);
  if (GetCoreVariant() == CoreVariant::Ui) {
    // The job-code store keeps its own values of the job texts; none comes from the file.
    slot.Restore();
    JobCodeOpen(context);
    JobCodeReadFields(context, kJobCodeUserCodeField);
    JobCodeWriteFields(context, kJobCodeFieldsOfFile);
    JobCodeClose(context);
    if (model_level) slot.Set(DriverName(context));
  }
  // A file is outside input whatever section it is kept under: every public field is checked,
  // whatever the dmFields the file gave, before the merge checks the rest.
  const bool adjust = GetCoreVariant() == CoreVariant::Exc && ItemGetValue(context, item::zdmAdjustMode, nullptr) == 1;
  if (adjust) ItemSetValue(context, item::zdmAdjustMode, 0);
  // The check gives a field the model does not describe (the sides among them) its default: the
  // fields that stand for an item take the item's value again before the merge reads them as a
  // request, or a two-sided file loaded one-sided.
  DevmodeValidatePublicFields(1, context);
  DevmodeFieldsFromItems(ContextGetDevmode(context), context);
  DevmodeValidateAndMerge(context, nullptr, kPostLoadMergeFlags);
  ModuleRevalidateAll(context);
  if (adjust) ItemSetValue(context, item::zdmAdjustMode, 1);
  if (ui_mode_change) ItemSetValue(context, item::zdmUIModeChange, 1);
}

// The working devmode and its changed flag as they were before a load, put back when the load
// fails: a file refused part-way (cut short, a key missing) leaves no setting of it behind.
class LoadUndo {
 public:
  explicit LoadUndo(DriverContext* context)
      : context_(context), size_(DevmodeGetWorkSize()),
        kept_(context->working_devmode ? static_cast<std::uint8_t*>(MemAllocUnfilled(size_)) : nullptr),
        changed_(context->work->changed) {
    if (kept_) std::memcpy(kept_.get(), context->working_devmode, size_);
  }
  bool Ready() const { return kept_ || !context_->working_devmode; }
  void Restore() {
    std::uint8_t* w = context_->working_devmode;
    if (kept_ && w) {
      // The in-process pointer slots hold what they hold now: what they pointed at before may
      // be gone.
      std::uint64_t slots[std::size(kListPointerItems)] = {};
      for (std::size_t i = 0; i < std::size(kListPointerItems); ++i)
        std::memcpy(&slots[i], DevmodeGetItemPointerSlot(w, kListPointerItems[i]), 8);
      std::memcpy(w, kept_.get(), size_);
      for (std::size_t i = 0; i < std::size(kListPointerItems); ++i)
        std::memcpy(DevmodeGetItemPointerSlot(w, kListPointerItems[i]), &slots[i], 8);
    }
    context_->work->changed = changed_;
  }

 private:
  DriverContext* context_;
  std::uint32_t size_;
  std::unique_ptr<std::uint8_t, MemFreer> kept_;
  decltype(UiWork::changed) changed_;
};

}  // namespace

bool SettingsFileIsModelLevel(DriverContext* context, const char16_t* path) {
  if (!context || !context->work || !PathIsAbsolute(path)) return false;
  char16_t version[16] = {};
  IniReadString(DriverName(context), u"ZstVersion", u"*", version, 16, path);
  return version[0] && !(version[0] == u'*' && version[1] == u'\0');
}

int SettingsFileLoad(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context) {
  if (!context || !context->work) return 0;
  SettingsLock lock(context);
  PrinterNameSlot slot(context);
  const bool plain = IsPlainLoad(flags);
  bool model_level = false;
  if ((plain || (flags & kZstPresetOnly)) && SettingsFileIsModelLevel(context, path)) {
    model_level = true;
    slot.Set(DriverName(context));
  }
  const std::int64_t os_kind = ItemGetValue(context, item::kOsKind, nullptr);
  ItemValue specials[kSpecials] = {};
  for (int i = 0; i < kSpecials; ++i) specials[i] = ItemGetValue(context, kFirstSpecial + i, nullptr);

  LoadUndo undo(context);
  if (!undo.Ready()) return 0;
  int result = SettingsFileTransferItems(printer, path, flags | kZstRead, context);
  const std::uint32_t status = SettingsFileGetLastStatus(context);
  // A refused file (wrong header or a locked value) changes nothing: neither its printer items
  // nor the steps that follow a load run.
  const bool refused = status == kZstStatusHeaderRefused || status == kZstStatusLocked;
  if (result != 1) {
    // Nor does a file whose items did not all load.
    undo.Restore();
    SettingsFileSetLastStatus(context, status);
    return 0;
  }
  if (!refused && !SettingsFileTransferPrinterItems(path, flags | kZstRead, context, item::zdmServerLogCode,
                                                    item::zdmLockDstResolutionBoth)) {
    undo.Restore();
    SettingsFileSetLastStatus(context, status);
    return 0;
  }
  // The public fields that stand for an item follow what the file gave the item: the sheet
  // shows the items, and a field left as the file (or the settings before it) held it would hand
  // the next merge a request that undoes them. The package's presets hold the collate field
  // uncollated beside sorted copies, and the job printed them uncollated.
  if (!refused) DevmodeFieldsFromItems(ContextGetDevmode(context), context);
  if (status == kZstStatusHeaderRefused && (flags & kZstQuality)) {
    char16_t source[MAX_PATH] = {};
    if (PresetMakeSharedQualityPath(source, path, MAX_PATH, context)) PresetCopyFile(path, source, kZstQuality, context);
  }
  if (plain && status == kZstStatusRan && PathIsAbsolute(path)) AfterPlainLoad(context, slot, model_level, os_kind, specials);
  SettingsFileSetLastStatus(context, status);
  return result;
}

int SettingsFileSave(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context) {
  if (!context || !context->work) return 0;
  PrinterNameSlot slot(context);
  if (flags & kZstLanguageSection) {
    slot.Set(ContextGetLanguageCode(context));
    flags &= ~kZstLanguageSection;
  } else if (IsPlainSave(flags)) {
    // A plain settings file keeps its section under the driver (model) name, so any printer of
    // the model reads it.
    slot.Set(DriverName(context));
  }
  SettingsLock lock(context);
  // The file is put in place once, whole, when every part of it is written: a save killed on the
  // way leaves the file as it was.
  IniWriteBatch batch;
  if (PathIsAbsolute(path)) batch.Hold(path);
  flags |= kZstWrite;
  if (flags & ~(kZstWrite | kZstPreset | kZstQuiet)) {
    const int items = SettingsFileTransferItems(printer, path, flags, context);
    const int printer_items =
        SettingsFileTransferPrinterItems(path, flags, context, item::zdmServerLogCode, item::zdmLockDstResolutionBoth);
    const bool committed = batch.Commit();
    return items && printer_items && committed ? 1 : 0;
  }
  const std::uint32_t size = DevmodeGetWorkSize();
  std::unique_ptr<std::uint8_t, MemFreer> kept(static_cast<std::uint8_t*>(MemAllocZero(size)));
  if (!kept || !context->working_devmode) return 0;
  std::memcpy(kept.get(), context->working_devmode, size);
  const char16_t* section = context->work->printer_name;
  char16_t section_name[kPrinterNameChars] = {};
  lstrcpynW(section_name, section, kPrinterNameChars);
  if (const int slot_no = ItemGetPaperSlot(context); slot_no >= 0)
    UserListLoadSourceFreeSize(context, slot_no);
  if (const int slot_no = ItemGetOutputPaperSlot(context); slot_no >= 0)
    UserListLoadFreeSize(context, slot_no);
  if (ItemGetActiveWatermark(context) != -1)
    UserListLoadStamp(context, static_cast<int>(ItemGetValue(context, item::zdmWmID, nullptr)));
  slot.Restore();
  if (const std::int32_t set = ItemGetActiveUserMacro(context); set != -1) UserListApplyQuality(context, set);
  slot.Set(section_name);
  ModuleRequestDeferredLoad(context);
  DevmodeRefreshFromItems(context->working_devmode, context, 0);
  const int items = SettingsFileTransferItems(printer, path, flags, context);
  const int printer_items =
      SettingsFileTransferPrinterItems(path, flags, context, item::zdmServerLogCode, item::zdmLockDstResolutionBoth);
  std::memcpy(context->working_devmode, kept.get(), size);
  const bool committed = batch.Commit();
  return items && printer_items && committed ? 1 : 0;
}

}  // namespace zema
