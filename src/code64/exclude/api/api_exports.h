// The exports of the numeric settings API, as another application calls them: check the API
// level of a printer, enable a handle for it, agree the level, query and set, read the last
// error, and disable the handle. Strings are ANSI in the system code page.
#pragma once

#include <cstdint>

#include "winsim/export.h"

WINSIM_BEGIN_C

WINSIM_API std::int32_t ZEMADrvCheckAPIVer(const char* printer_name);
WINSIM_API std::uint32_t ZEMADrvEnable(const char* printer_name);
// `info`: the caller's information record; its second 32-bit word is the caller's API level.
WINSIM_API std::int32_t ZEMADrvInit(std::int32_t flag, const void* info);
WINSIM_API std::int32_t ZEMADrvDisable(std::uint32_t handle);
WINSIM_API std::uint32_t ZEMADrvGetLastError(std::uint32_t handle);
WINSIM_API std::int32_t ZEMADrvGetCaps(std::uint32_t handle, std::uint32_t number, void* buffer);
WINSIM_API std::int32_t ZEMADrvSetStatus(std::uint32_t handle, std::uint32_t number, void* record, void* changed,
                                         std::int32_t mode);
WINSIM_API std::int32_t ZEMADrvGetStatus(std::uint32_t handle, std::uint32_t number, void* record,
                                         std::uint32_t version);
WINSIM_API std::int32_t ZEMADrvGetDevmode(std::uint32_t handle, std::int32_t request, void* devmode);
WINSIM_API std::int32_t ZEMADrvGetDevmodeEx(std::uint32_t handle, std::int32_t request, void* devmode,
                                            const void* input);
WINSIM_API std::int32_t ZEMADrvSaveQualityData(std::uint32_t handle);
WINSIM_API std::int32_t ZEMADrvRestoreQualityData(std::uint32_t handle);

WINSIM_END_C
