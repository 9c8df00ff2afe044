// The one-time refresh of a printer's preset list against its settings package: after an
// upgrade or a change of the printer's options some presets no longer suit the model, and the
// package may offer presets the list does not hold yet. The list as it was is remembered first,
// so a refusal or a cancelled question leaves it exactly as it stood.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "clients/install_services.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "features/presets/preset_list.h"
#include "items/control_lookup.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "pages/page_ids.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/package_check.h"
#include "storage/package_import.h"
#include "storage/paths.h"
#include "storage/preset_conditions.h"
#include "storage/preset_files.h"
#include "storage/printer_data.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "texts/messages.h"

namespace zema {
namespace {

constexpr unsigned kMessageDropPresets = 10017, kMessageRefreshOnce = 7004;
// The install switch that turns the refresh on, and the load flags of the preset rule's look.
constexpr int kRefreshSwitch = 1;
constexpr std::uint32_t kAllowedLoadFlags = kZstQuiet | kZstPreset;
// Bit 0 of the build option word would keep terminal-server users without administrator rights
// from refreshing; this build's word (2) has it clear.
constexpr std::uint32_t kBuildOptionWord = 2;
constexpr int kOldNameChars = 8, kOldTitleChars = 36;

const char16_t* FileNameOf(const char16_t* path) {
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') name = p + 1;
  return name;
}

// The extension after the file name's last dot; the end of the text when it has none.
const char16_t* ExtensionOf(const char16_t* path) {
  const char16_t* name = FileNameOf(path);
  const char16_t* dot = nullptr;
  for (const char16_t* p = name; *p; ++p)
    if (*p == u'.') dot = p;
  return dot ? dot + 1 : name + lstrlenW(name);
}

// The first `chars` characters of each (or all of a shorter one) are the same, letter case
// ignored.
bool SameStart(const char16_t* a, const char16_t* b, int chars) {
  char16_t start_a[kOldTitleChars + 1] = {}, start_b[kOldTitleChars + 1] = {};
  lstrcpynW(start_a, a, std::min(chars, kOldTitleChars) + 1);
  lstrcpynW(start_b, b, std::min(chars, kOldTitleChars) + 1);
  return lstrcmpiW(start_a, start_b) == 0;
}

// The printer's list as it stands; false when a value is longer than a remembered record holds
// (the list is then left alone rather than rebuilt short of a part).
bool RememberList(DriverContext* context, std::vector<RememberedPreset>& list) {
  const int count = PresetGetCount(context);
  list.assign(static_cast<std::size_t>(count < 0 ? 0 : count), RememberedPreset{});
  std::vector<char16_t> value(kPresetValueChars);
  for (int i = 0; i < count; ++i) {
    RememberedPreset& entry = list[static_cast<std::size_t>(i)];
    struct {
      int part;
      char16_t* out;
      int capacity;
    } parts[] = {{kPresetPartPath, entry.path, MAX_PATH},
                 {kPresetPartName, entry.name, 513},
                 {kPresetPartComment, entry.comment, 513}};
    for (const auto& part : parts) {
      PresetReadListEntry(context, i, part.part, value.data());
      if (lstrlenW(value.data()) >= part.capacity) return false;
      lstrcpynW(part.out, value.data(), part.capacity);
    }
    PathSetPresetExtension(entry.package_form, entry.path, MAX_PATH);
  }
  return true;
}

// The file names of every preset the package lists; false when one is absent or refused.
bool ReadPackageNames(const char16_t* package, const char16_t* language, DriverContext* context,
                      std::vector<std::u16string>& names) {
  const UINT listed = IniReadInt(language, u"NumDeficonfiles", static_cast<INT>(kPackageNoList), package);
  if (listed == kPackageNoList) return false;
  for (UINT u = 1; u <= listed && u < kPackageNoList; ++u) {
    char16_t file[MAX_PATH] = {};
    if (!InstallReadPackagePresetEntry(package, language, u, file, context)) return false;
    names.emplace_back(FileNameOf(file));
  }
  return true;
}

bool CameFromPackage(const RememberedPreset& entry, const std::vector<std::u16string>& names) {
  const char16_t* name = FileNameOf(entry.package_form);
  for (const std::u16string& listed : names)
    if (lstrcmpiW(name, listed.c_str()) == 0) return true;
  return false;
}

// Marks what the model no longer allows; true when anything is marked.
bool MarkDropped(DriverContext* context, std::vector<RememberedPreset>& list,
                 const std::vector<std::u16string>& names) {
  bool any = false;
  for (RememberedPreset& entry : list) {
    if (lstrcmpiW(ExtensionOf(entry.path), u"zsr") == 0) {
      entry.dropped = CameFromPackage(entry, names) && (!PresetCheckConditions(entry.path, context) ||
                                                        !PresetCheckWatermarkRule(entry.path, context));
    } else {
      entry.dropped = !PresetIsFileAllowed(entry.path, context);
    }
    any = any || entry.dropped;
  }
  return any;
}

void MarkRefreshed(DriverContext* context) {
  IniWriteString(ContextGetPrinterSection(context), u"PresetRefresh", u"1", PathGetSettingsIni(context));
  const DWORD mark = 1;
  PrnDataWriteValue(context->printer, &mark, sizeof mark, REG_BINARY, u"PresetRefresh");
}

int Refresh(DriverContext* context) {
  InstallRefreshPackagePresets(context, 0);
  MarkRefreshed(context);
  return 1;
}

}  // namespace

bool InstallFindOldPreset(const char16_t* copy, const char16_t* name, int count, const RememberedPreset* remembered,
                          int* found) {
  if (found) *found = -1;
  if (!copy || !remembered) return false;
  const bool by_title = SysIsBuildFeatureOn(16) != 0 && name && name[0];
  for (int i = 0; i < count; ++i) {
    const RememberedPreset& entry = remembered[i];
    if (SameStart(FileNameOf(entry.path), FileNameOf(copy), kOldNameChars) ||
        (by_title && SameStart(entry.name, name, kOldTitleChars))) {
      if (found) *found = i;
      return true;
    }
  }
  return false;
}

bool PresetIsFileAllowed(const char16_t* file, DriverContext* context) {
  if (!file || !context || !context->working_devmode) return true;
  const std::uint32_t size = DevmodeGetSize();
  std::vector<std::uint8_t> kept(context->working_devmode, context->working_devmode + size);
  SettingsFileLoad(context->printer, file, kAllowedLoadFlags, context);
  bool allowed = true;
  const std::uint32_t status = SettingsFileGetLastStatus(context);
  if (status != kZstStatusHeaderRefused && status != kZstStatusLocked) {
    const ItemControlRow* row = ItemFindMainControl(item::zdmPresetNo);
    UiPage* page = row ? PageFind(context, row->page_id) : nullptr;
    UiControl* control = page ? ControlFind(context, page, row->control_id) : nullptr;
    ImageRecord node = control ? ControlNode(context, control) : ImageRecord{};
    allowed = !node || RuleGetItemAlert(node, context) == 0;
  }
  std::memcpy(context->working_devmode, kept.data(), size);
  return allowed;
}

int InstallRefreshPackagePresets(DriverContext* context, int ask) {
  if (!context || !context->work) return 0;
  std::vector<RememberedPreset> list;
  if (!RememberList(context, list)) return 0;
  char16_t package[MAX_PATH] = {};
  if (!InstallGetSettingsIniDefaultPackage(package, context)) return 0;
  PathResolveInDriverDir(package, MAX_PATH, context);
  // A package changed since its export is no list to drop presets by or add them from.
  if (PackageCheckVerify(package) == PackageCheckResult::kDamaged) return 0;
  const char16_t* language = ContextGetLanguageCode(context);
  std::vector<std::u16string> names;
  if (!language || !language[0] || !ReadPackageNames(package, language, context, names)) return 0;
  if (MarkDropped(context, list, names) && ask &&
      ResMessageBoxOkCancel(context, GetActiveWindow(), kMessageDropPresets) != IDOK)
    return 0;
  PresetClearList(context);
  for (const RememberedPreset& entry : list)
    if (!entry.dropped) PresetAppendEntry(context, entry.path, entry.name, entry.comment);
  return InstallImportPackagePresets(package, language, kImportList | kImportChecked | kImportMerge, context,
                                     static_cast<int>(list.size()), list.data());
}

int InstallRefreshPresetsOnce(DriverContext* context, int mode, InstallPageOpener open_page) {
  if (!context || !context->work) return 0;
  if (!InstallIsSwitchOn(kRefreshSwitch)) return 1;
  if ((kBuildOptionWord & 1) && ContextGetTerminalServer(context) && !ContextGetAdministrator(context)) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  const bool package_installed = IniReadInt(section, u"PackInstallDone", 0, ini) == 1;
  if (mode == 2 && package_installed) return 1;
  if (mode == 0 && (ContextGetEnvFlag(context, EnvFlag::BidiQueried) || package_installed)) mode = 1;
  if (IniReadInt(section, u"PresetRefresh", 0, ini) != 0) return 1;
  if (mode == 1) return Refresh(context);
  if (SysIsTerminalServer(context->printer)) return 1;
  const HWND owner = GetActiveWindow();
  if (mode == 2) {
    ResMessageBoxStyled(context, owner, kMessageRefreshOnce, MB_ICONINFORMATION, MB_OK);
    return Refresh(context);
  }
  if (!open_page) return 1;
  UiWork* work = context->work;
  work->one_time_preset_refresh = 1;
  ResMessageBoxStyled(context, owner, kMessageRefreshOnce, MB_ICONINFORMATION, MB_OK);
  work->sub_dialog_ok = 0;
  open_page(context, 4, page::ZPD_IDD_DIALOG_OPTION, owner);
  work->one_time_preset_refresh = 0;
  if (!work->sub_dialog_ok) return 1;
  PrnDataSaveItems(context->printer, context, 2, 0);
  return Refresh(context);
}

}  // namespace zema
