// Opening, releasing and caching driver contexts. Every entry point opens a context for its
// printer, works on it alone and hands it back; a released context waits up to 500 ms in one of
// two two-slot caches for the next call of the same printer, name and caller class.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct ModelListEntry;

// Mode word of context creation.
inline constexpr std::uint32_t kContextKindMask = 0x00FF;
inline constexpr std::uint32_t kModeNoSettingsLock = 0x0100;
inline constexpr std::uint32_t kModeNoAdminCheck = 0x0200;
inline constexpr std::uint32_t kModeLoadStoredSettings = 0x0400;
inline constexpr std::uint32_t kModeReuseCached = 0x0800;
inline constexpr std::uint32_t kModeAnyPrinterHandle = 0x1000;

// Caller classes.
inline constexpr std::uint32_t kClassSheets = 0x80000000;
inline constexpr std::uint32_t kClassDocumentNoUi = 0x2000000;
inline constexpr std::uint32_t kClassCapabilities = 0x1000000;
inline constexpr std::uint32_t kClassRendering = 0x20000000;
inline constexpr std::uint32_t kClassRenderingAsPassed = 0x10000;
inline constexpr std::uint32_t kClassConstraintApi = 0x100000;
inline constexpr std::uint32_t kClassDriverApi = 0x200000;
inline constexpr std::uint32_t kClassInstalling = 0x40000;

// Release modes.
inline constexpr int kReleaseCache = 0;      // keep in cache 2
inline constexpr int kReleaseCache1 = 4;     // keep in cache 1
inline constexpr int kReleaseDestroy = 5;    // destroy now
inline constexpr int kReleaseKeepFonts = 1;  // destroy now, leave the stored settings' font tables

inline constexpr DWORD kCacheLifetimeMs = 500;

// Set to 1 by the devmode conversion and the printer installation around their work: contexts
// made meanwhile keep their settings INI in the shared folder. Read without a lock.
void SetInstallationFlag(std::int32_t value);
std::int32_t GetInstallationFlag();

DriverContext* ContextCreate(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                             std::uint32_t match, const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                             const DRIVER_INFO_3W* driver3);
DriverContext* ContextOpen(HANDLE printer, HANDLE printer2, std::uint32_t caller_class);
DriverContext* ContextOpenMode(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class);
DriverContext* ContextOpenWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t caller_class,
                                   const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                   const DRIVER_INFO_3W* driver3);
DriverContext* ContextOpenModeWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                       const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                       const DRIVER_INFO_3W* driver3);
DriverContext* ContextOpenMatchWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t caller_class, std::uint32_t match,
                                        const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                        const DRIVER_INFO_3W* driver3);
DriverContext* ContextOpenMatch(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                std::uint32_t match, const PRINTER_INFO_2W* printer_info);

void ContextRelease(DriverContext* context, int mode);
void ContextClose(DriverContext* context);
void ContextCloseMode(DriverContext* context, int mode);

// The caches.
void ContextCacheClear();
int ContextCachePurge(int all);
// `looked`: the store watch's generation the caller's open looked at just before (null: none), which
// tells the kept entries' freshness without another look.
DriverContext* ContextCacheLookup(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                  std::uint32_t match, const PRINTER_INFO_2W* printer_info,
                                  const ULONGLONG* looked = nullptr);
// Answers the context to destroy (the given one when it is not cached, an evicted one, or null).
DriverContext* ContextCacheStore(DriverContext* context, int mode);

// Fills the work record's printer name, driver name, attributes and connection state from a
// printer record, each only while still unknown.
void ContextTakePrinterInfo(const PRINTER_INFO_2W* info, DriverContext* context);
// Fills the work record's driver name when it is still empty.
void ContextGetDriverName(DriverContext* context);
// On Windows Vista and later a connection name (two backslashes, server, name) is rebuilt from the
// printer's published short server name and printer name when both fit in `size` characters.
void PathRebuildConnectionName(HANDLE printer, char16_t* name, int size);

// Small getters.
int ModelGetListCount(const DriverContext* context);
const ModelListEntry* ModelGetListEntry(const DriverContext* context, int index);
const ModelListEntry* ModelFindByName(const DriverContext* context, const char16_t* name);
const char16_t* ContextGetPrinterName(DriverContext* context);
const char16_t* ContextGetPrinterSection(DriverContext* context);
const char16_t* ContextGetLanguageSection(DriverContext* context);
const char16_t* ContextGetPrinterSectionName(DriverContext* context);
const char16_t* ContextGetLanguageSectionName(DriverContext* context);

// Flag bytes of the working devmode that describe the context's environment.
void ContextSetUserDefaultOff(DriverContext* context);
void ContextSetUserDefaultOn(DriverContext* context);
void ContextSetOsKindNt4(DriverContext* context);
void ContextSetOsKindNt5(DriverContext* context);
void ContextSetBatchInstallDoneOff(DriverContext* context);
void ContextSetBatchInstallDoneOn(DriverContext* context);
void ContextSetInstallUserCodeOff(DriverContext* context);
void ContextSetInstallUserCodeOn(DriverContext* context);
int ContextGetInstallUserCode(const DriverContext* context);
void ContextSetBidiQueriedOff(DriverContext* context);
void ContextSetBidiQueriedOn(DriverContext* context);
void ContextSetNoPermissionOff(DriverContext* context);
void ContextSetNoPermissionOn(DriverContext* context);
void ContextSetUiModeChangeOff(DriverContext* context);
void ContextSetUiModeChangeOn(DriverContext* context);
void ContextSetBidiEnabledOff(DriverContext* context);
void ContextSetBidiEnabledOn(DriverContext* context);
void ContextSetRemotePrinterOff(DriverContext* context);
void ContextSetRemotePrinterOn(DriverContext* context);
void ContextSetUserCodeFixOff(DriverContext* context);
void ContextSetUserCodeFixOn(DriverContext* context);
void ContextSetProviderUserCodeOff(DriverContext* context);
void ContextSetProviderUserCodeOn(DriverContext* context);
int ContextGetUserCodeFix(const DriverContext* context);
int ContextGetProviderUserCode(const DriverContext* context);
void ContextSetQuilletInstalledOff(DriverContext* context);
void ContextSetQuilletInstalledOn(DriverContext* context);
void ContextSetPreviewInstalledOff(DriverContext* context);
void ContextSetPreviewInstalledOn(DriverContext* context);
void ContextSetDeviceSheetOff(DriverContext* context);
void ContextSetDeviceSheetOn(DriverContext* context);
void ContextSetProviderUserCode2Off(DriverContext* context);
void ContextSetProviderUserCode2On(DriverContext* context);
void ContextSetTerminalServer(DriverContext* context, int value);
int ContextGetTerminalServer(const DriverContext* context);
void ContextSetAdministrator(DriverContext* context, int value);
int ContextGetAdministrator(const DriverContext* context);

}  // namespace zema
