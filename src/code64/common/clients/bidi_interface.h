// The calling contract between the driver and two libraries of the driver package that are
// outside it: the port monitor's bidirectional library qv4man64.dll of the driver folder (its
// function table, exports, request flags and query ids) and the print-notification library
// ZMPNInf.dll of the system folder. This header is what both sides agree on, so the stand-ins
// build against it too. It holds declarations only.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::bidi {

// The library's file in the driver folder, and the name of its 32-bit sibling.
inline constexpr char16_t kLibraryFileName[] = u"qv4man64.dll";
inline constexpr char16_t kLibrary9xFileName[] = u"qvoman32.dll";

// The device's model name travels in a buffer of this many characters.
inline constexpr DWORD kModelNameChars = 33;
// No answer of a device is larger: a needed size beyond it is an answer out of contract.
inline constexpr DWORD kLargestAnswerBytes = 0x10000;

// Extended queries all belong to this category.
inline constexpr WORD kExtendedCategory = 15;

// The start-request entry may answer 0 with this last error and still have started.
inline constexpr DWORD kErrorSemIsSet = 102;

// Query ids.
inline constexpr DWORD kQueryTrays = 1;
inline constexpr DWORD kQueryOptions = 2;
inline constexpr DWORD kQuerySystemVersion = 8;
inline constexpr DWORD kQueryMemory = 11;
inline constexpr DWORD kQueryTrayPaper = 20;
inline constexpr DWORD kQueryTrayMedia = 21;
inline constexpr DWORD kQueryTrayAttributes = 23;
inline constexpr DWORD kQueryCustomCount = 80;
inline constexpr DWORD kQueryCustomTypes = 81;
inline constexpr DWORD kQueryCustomNames = 82;
inline constexpr DWORD kQueryCustomCharsets = 83;
inline constexpr DWORD kQueryTwoColour = 90;
inline constexpr DWORD kQueryMarking = 300;
// Extended query ids (category 15).
inline constexpr DWORD kExtendedEmulationVersion = 2;
inline constexpr DWORD kExtendedMemoryType = 258;
inline constexpr DWORD kExtendedOther = 259;

// Failure answers of single queries.
inline constexpr DWORD kMemoryFailed = 0xFFFFFFFF;
inline constexpr DWORD kFlagQueryFailed = 255;

// Request flags of the start-request entry.
inline constexpr DWORD kRequestQuick = 0x104;
inline constexpr DWORD kRequestFull = 0x2011C;
inline constexpr DWORD kRequestTwoColour = 0x4000000;
inline constexpr DWORD kRequestAlways = 0x8000000;
inline constexpr DWORD kRequestCustomPaper = 0x2000000;

// Tray attribute bits of query 23.
inline constexpr DWORD kTrayLocked = 0x1;
inline constexpr DWORD kTrayCoverDefault = 0x4;
inline constexpr DWORD kTrayBypassDefault = 0x8;
inline constexpr DWORD kTrayReverseCoverDefault = 0x200;

using OpenPortFn = BOOL(WINAPI*)(const char16_t* printer, HANDLE* port, DWORD* usable);
using ClosePortFn = void(WINAPI*)(HANDLE port);
using StartRequestFn = BOOL(WINAPI*)(HANDLE port, HANDLE* request, DWORD flags, ULONG_PTR* ignored);
using BeginExtendedFn = BOOL(WINAPI*)(HANDLE port, HANDLE* request, WORD category, DWORD one);
using GetModelNameFn = BOOL(WINAPI*)(HANDLE port, DWORD zero, char16_t* buffer, DWORD chars);
using QueryFn = DWORD(WINAPI*)(HANDLE request, DWORD id, void* buffer, DWORD size, DWORD* needed);
using ExtendedQueryFn = BOOL(WINAPI*)(HANDLE request, WORD category, DWORD id, void* buffer, DWORD size,
                                      DWORD* needed);

// The table the library's set-up export fills: a leading field the driver neither sets nor
// reads, then the entry points in this order.
struct FunctionTable {
  std::uint64_t reserved;
  OpenPortFn open_port;
  ClosePortFn close_port;
  StartRequestFn start_request;
  BeginExtendedFn begin_extended;
  GetModelNameFn get_model_name;
  void* unused;
  QueryFn query;
  ExtendedQueryFn extended_query;
};
static_assert(sizeof(FunctionTable) == 72, "an 8-byte field and eight pointer-sized entries");

// Exports of qv4man64.dll, looked up by these names.
inline constexpr char kInitializeName[] = "OrvenInitializeBidiApiV2W";
inline constexpr char kOpenPort2Name[] = "OrvenOpenPort2ExW";
inline constexpr char kPrinterAddressName[] = "PMGetWinPrnAddr";
using InitializeFn = BOOL(WINAPI*)(FunctionTable* table);
using OpenPort2Fn = BOOL(WINAPI*)(const char16_t* printer, HANDLE* port, DWORD* usable, DWORD one, DWORD zero);
using PrinterAddressFn = DWORD(WINAPI*)(const char* printer, DWORD zero, DWORD size, char* buffer, DWORD zero2);

// The print-notification library of the system folder and its two exports (0 on success).
inline constexpr char16_t kNotificationFileName[] = u"ZMPNInf.dll";
inline constexpr char kNotificationCapabilityName[] = "ZMGetPrintNotificationCapability";
inline constexpr char kNotificationValueName[] = "ZMGetPrintNotificationValue";
using NotificationCapabilityFn = DWORD(WINAPI*)(const char* printer, DWORD* bits);
using NotificationValueFn = DWORD(WINAPI*)(DWORD* bits);
// Both bit sets: bit 0 job complete, bit 1 job error.
inline constexpr DWORD kNotifyJobComplete = 0x1;
inline constexpr DWORD kNotifyJobError = 0x2;

// Printer names travel to the address and notification exports as 8-bit text of this size.
inline constexpr int kAnsiPrinterNameBytes = 260;

}  // namespace zema::bidi
