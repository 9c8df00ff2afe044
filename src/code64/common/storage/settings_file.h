// Settings files: the values of setting items as text in one section of an INI-format file, a
// short header first. The same machinery reads and writes the user's ".zst" files, the preset,
// quality, watermark and custom-size entries, the administrator defaults, the settings template
// and the device setup of the default package; the flags word says which kind of file it is.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Of the keyed entries, a nameless item is written under its number only among the first 34; a
// later one is left out.
inline constexpr int kUnnamedKeyedEntries = 34;

// The flags word.
inline constexpr std::uint32_t kZstRead = 0x1;
inline constexpr std::uint32_t kZstWrite = 0x2;
inline constexpr std::uint32_t kZstPreset = 0x4;
inline constexpr std::uint32_t kZstPackage = 0x8;
inline constexpr std::uint32_t kZstQuality = 0x10;
inline constexpr std::uint32_t kZstStamp = 0x20;
inline constexpr std::uint32_t kZstFreeSize = 0x80;
inline constexpr std::uint32_t kZstPrinterOptions = 0x100;
inline constexpr std::uint32_t kZstSourceFreeSize = 0x200;
inline constexpr std::uint32_t kZstTemplate = 0x800;
inline constexpr std::uint32_t kZstArea3Only = 0x1000;
inline constexpr std::uint32_t kZstCopy = 0x2000;
inline constexpr std::uint32_t kZstQuiet = 0x8000;
inline constexpr std::uint32_t kZstLanguageSection = 0x10000;
inline constexpr std::uint32_t kZstPresetOnly = 0x20000;

// A transfer visits the first entries of the item table only, unless it carries PrinterOptions.
inline constexpr int kZstItemsOfPlainFiles = 1336;

// The load status of the last transfer (SettingsFileGetLastStatus).
inline constexpr std::uint32_t kZstStatusRan = 0;
inline constexpr std::uint32_t kZstStatusHeaderRefused = 1;
inline constexpr std::uint32_t kZstStatusUnreadable = 2;
inline constexpr std::uint32_t kZstStatusLocked = 3;

// Messages of the refusals, each formatted with the file path.
inline constexpr unsigned kMessageHeaderRefused = 10023;
inline constexpr unsigned kMessageLockedItem = 12041;

// Paths count only when absolute with a drive letter; each answers 1 or 0.
// Whether the file keeps its settings under the driver (model) name, as every plain save writes
// them; files of older drivers keep them under the printer's name.
bool SettingsFileIsModelLevel(DriverContext* context, const char16_t* path);
int SettingsFileLoad(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileSave(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileTransferItems(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileTransferPrinterItems(const char16_t* path, std::uint32_t flags, DriverContext* context, int first_id,
                                     int last_id);
int SettingsFileTransferRange(const char16_t* path, std::uint32_t flags, DriverContext* context,
                              const char16_t* section, int first_id, int last_id);
int SettingsFileTransferPrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileReadPrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileWritePrnSection(const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileSaveDeviceSetup(DriverContext* context);
int SettingsFileWriteTemplate(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context);
int SettingsFileTransferTemplate(HANDLE printer, const char16_t* path, std::uint32_t flags, DriverContext* context);

// Header and administrator locks.
bool ModelIsSameMajorVersion(std::uint32_t a, std::uint32_t b);
int SettingsFileCheckLocks(DriverContext* context, const char16_t* path, const char16_t* section, std::uint32_t flags);
int SettingsFileCheckLockedItem(DriverContext* context, const char16_t* path, const char16_t* section, int id);

// Item sets of the filters.
bool SettingsFileIsPrinterItem(int id);
bool SettingsFileIsCustomMediaItem(DriverContext* context, int id);
// Whether the transfer described by `flags` leaves out the table entry at `position` standing
// for item `id` (FreeSize and SourceFreeSize entries stand for other items).
bool SettingsFileSkipsItem(DriverContext* context, std::uint32_t flags, int position, int entry_id, int id);
// Whether applying a preset reads the item of the table entry at `position` from its file.
bool SettingsFilePresetReads(DriverContext* context, int position);

}  // namespace zema
