// Calls of the stored-settings code into parts of the core that other rooms own (public DEVMODE
// fields, devmode conversion and merge, common-settings block, administrator locks, user lists,
// presets and the property sheets). Each body is the least behaviour; the owning
// room replaces it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The devmode room's steps that the commit takes: public fields refreshed from the items, the
// spec version of a devmode, the working devmode merged into the caller's output, and the
// capability half of the common-settings block (devmode/field_apply.h, devmode_convert.h,
// common_block.h).
void DevmodeRefreshFromItems(std::uint8_t* devmode, DriverContext* context, int mode);
std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* devmode);
void DevmodeMerge(DriverContext* context, const std::uint8_t* in, std::uint8_t* out);
int DevmodeExportCommonCaps(DriverContext* context);
// Module event 11: every module checks its settings again.
void ModuleRevalidateAll(DriverContext* context);

// Administrator locks and printer values: the loaders that item loading runs (here: nothing
// is loaded) and the administrator's default settings (here: none, 0).
void ItemLoadUserInformation(DriverContext* context);
void ItemLoadDriverSettingsEnabled(DriverContext* context);
void ItemLoadPrinterInformation(DriverContext* context);
int PrnDataReadLockDefaultData(HANDLE printer, DriverContext* context);

// User lists: the custom sizes, watermark entries and quality sets a settings file refers to
// (here: no list, nothing is loaded or stored); "StampCount" (here: 0).
void UserListSaveFreeSize(DriverContext* context, int slot);
void UserListStoreFreeSize(DriverContext* context, int slot);
void UserListStoreSourceFreeSize(DriverContext* context, int slot);
void UserListSelectFreeSize(DriverContext* context, int slot);
void UserListLoadSourceFreeSize(DriverContext* context, int slot);
void UserListSaveStamp(DriverContext* context, int entry);
void UserListLoadStamp(DriverContext* context, int entry);
void UserListSaveQuality(DriverContext* context, int set);
void UserListApplyQuality(DriverContext* context, int set);
int UserListGetStampCount(DriverContext* context);

// User lists: a fresh preset file name (here: none, false and `out` empty); the re-save of every preset,
// quality set, watermark entry and custom size of the printer's lists (here: nothing).
bool PresetMakeFileName(DriverContext* context, char16_t* out /* MAX_PATH */);
void PresetRefreshAll(DriverContext* context);
void UserListRefreshQualities(DriverContext* context);
void UserListRefreshStamps(DriverContext* context);
void UserListRefreshFreeSizes(DriverContext* context);
// The driver INI's default custom size and watermark entry into their items (here: nothing, 0).
int UserListLoadDefaultFreeSize(DriverContext* context, int entry);
int UserListLoadDefaultStamp(DriverContext* context, int entry);
// Property sheets: whether the context has the sheet's result callback, telling it CPSUI_OK,
// and emptying the network-key control (here: no sheet, no callback).
bool SheetHasResultCallback(DriverContext* context);
void SheetSetResultOk(DriverContext* context);
void SheetClearNetworkKeyControl(DriverContext* context);

}  // namespace zema
