// The per-printer keys of the settings INI that installation and the full refresh keep: the
// job-merge and preview keys copied from the driver INI, the default and batch-install package
// names, the preset-refresh mark and the per-user folder keys; and the full refresh of the
// printer's stored lists.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Modes of PresetInitPrinterKeys.
inline constexpr int kPrinterKeysInstall = 0;    // driver INI keys as they are, the refresh mark
inline constexpr int kPrinterKeysDefault = 1;    // "DefaultZst" = value
inline constexpr int kPrinterKeysRefresh = 2;    // keys the driver INI has no value for are cleared
inline constexpr int kPrinterKeysPackages = 3;   // "DefaultZst" and "BatchInstZst" = value
inline constexpr int kPrinterKeysBatchInst = 4;  // "BatchInstZst" = value

// 1, or 0 when the settings INI or the printer name is unknown (or mode 1 has no value).
int PresetInitPrinterKeys(DriverContext* context, int mode, const char16_t* value);
int PresetResetPrinterKeys(DriverContext* context);
// "DrvDefJobMergePath" and "DrvDefPreviewPath" of the per-user settings INI: the user's "ZMP"
// and "PREVIEW" folders. 1 when the INI path was built.
int PresetWriteFolderKeys(HANDLE printer, const PRINTER_INFO_2W* info);
// Device items and font tables (not on a connection), the refresh keys, then every preset,
// quality set, watermark entry and custom size saved again. 1.
int UserListRefreshAll(HANDLE printer, DriverContext* context);

}  // namespace zema
