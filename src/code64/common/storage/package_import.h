// The import of a settings package's preset and quality files, and the one-time refresh of a
// printer's preset list against its package. A package is outside input: what it lists is taken
// only as a bare file name inside the folder it names, and every count is bounded by the list it
// fills.
#pragma once

#include <cstdint>

#include "storage/preset_entries.h"
#include "winsim/win32.h"

namespace zema {

// The default a package's count key is read with: a count the package does not give.
inline constexpr UINT kPackageNoList = 0xFFFF;

struct DriverContext;

// Import flags of the package preset and quality imports (the checked import, 0x40, is the
// preset entries' own).
inline constexpr std::uint32_t kImportList = 0x1;
inline constexpr std::uint32_t kImportPlace = 0x2;
inline constexpr std::uint32_t kImportRewriteCopies = 0x10;
inline constexpr std::uint32_t kImportDeleteCopies = 0x20;
inline constexpr std::uint32_t kImportMerge = 0x80;
inline constexpr std::uint32_t kImportMarked = 0x100;
// The listed files are placed from the folder the package's main file lies in (a package named
// where its export wrote it carries them there) rather than from the driver folder.
inline constexpr std::uint32_t kImportFromPackageFolder = 0x200;
inline constexpr std::uint32_t kImportKeepCopies = 0x1000;

// One entry of a printer's preset list as it was before a refresh: its registered path, the
// same path with the package extension, its texts, and whether the refresh drops it.
struct RememberedPreset {
  char16_t package_form[MAX_PATH];
  char16_t path[MAX_PATH];
  char16_t name[513];
  char16_t comment[513];
  bool dropped;
};

// A package's preset ("Deficonfiles%u") and quality ("Defqualityfiles%u") files of its language
// section: placed, copied and registered as the flags say. An entry is taken only as a bare file
// name, optionally after one leading path macro, of the list's own kind (".zsd" presets, ".zsq"
// quality sets) that lies in the settings folder, or in the driver folder for a package read
// there (kImportFromPackageFolder writes nothing into the driver folder); anything else is passed
// over by its name, and the rest of the list still imports. With kImportMerge
// the presets are added to the list as it stands, passing over those the remembered list already
// holds. 1; 0 when the settings INI's path has no drive letter; with kImportPlace the last
// entry's placement.
int InstallImportPackagePresets(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                DriverContext* context, int remembered_count = 0,
                                const RememberedPreset* remembered = nullptr);
int InstallImportPackageQualities(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                  DriverContext* context);
// Entry u (from 1) of the package's preset list, expanded into `file` (MAX_PATH); false when it
// is absent or refused as the import refuses it.
bool InstallReadPackagePresetEntry(const char16_t* package, const char16_t* language, UINT u, char16_t* file,
                                   DriverContext* context);
// Both imports always run; true when both succeeded.
bool InstallImportPackageLists(const char16_t* package, const char16_t* language, std::uint32_t flags,
                               DriverContext* context);

// True (and its index in `found`) when a remembered entry's file name starts with the same eight
// characters as the copy's, or its name with the same 36 characters as `name` (letter case
// ignored).
bool InstallFindOldPreset(const char16_t* copy, const char16_t* name, int count, const RememberedPreset* remembered,
                          int* found);

// The preset file as the preset-selection rule sees it: loaded into the context (its working
// settings put back after), false only when the rule of the preset control then raises an alert.
// A file of another model or one that would override a lock counts as allowed.
bool PresetIsFileAllowed(const char16_t* file, DriverContext* context);

// Drops from the preset list what the model no longer allows (package presets whose conditions
// fail, other presets the preset rule refuses), after asking when `ask` is set, then adds the
// package's presets the list does not hold yet. 0 when nothing was done or the user cancelled.
int InstallRefreshPackagePresets(DriverContext* context, int ask);

// Opens a page of the page table as a dialog of its own (the property sheets' sub-dialog).
using InstallPageOpener = INT_PTR (*)(DriverContext* context, int mode, int page_id, HWND owner);
// The preset refresh a printer gets once ("PresetRefresh" of its settings-INI section): mode 1
// refreshes, mode 2 (device sheets) tells the user first unless a package install did it, mode 0
// (document sheets) also lets the user pick the options on the option page, which needs
// `open_page`; without it that mode does nothing. 1, or 0 when the refresh is refused.
int InstallRefreshPresetsOnce(DriverContext* context, int mode, InstallPageOpener open_page = nullptr);

}  // namespace zema
