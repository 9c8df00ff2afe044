// The bidirectional client: what the driver learns from the printer itself through the port
// monitor's library of the driver folder (bidi_interface.h), and where that knowledge is kept.
// - Binding and requests (bidi_binding.cpp): the two switches, the library bound by full path
//   for one operation, the port, the model check, the request and the query convention.
// - Results (bidi_results.cpp): each answer turned into setting items, every count, size and
//   text of an answer bounded before use.
// - Updates (bidi_update.cpp): the full and quick update, the check when a sheet opens and the
//   module events that carry the update.
// - State (bidi_state.cpp): printer data and the machine's shared bidirectional INI.
// - Print notification and the printer's address (print_notification.cpp).
#pragma once

#include <cstdint>

#include "clients/bidi_interface.h"
#include "winsim/win32.h"

namespace zema {

// The build feature that asks the device for its two-colour function.
inline constexpr int kTwoColourFeature = 19;

struct DriverContext;

// Operation flags of the updates.
inline constexpr std::uint16_t kBidiShowProgress = 0x1;
inline constexpr std::uint16_t kBidiQuick = 0x2;
inline constexpr std::uint16_t kBidiFullSilent = 0x4;
inline constexpr std::uint16_t kBidiAllow9xName = 0x8;

// Strings of the progress dialog and of the failure warning.
inline constexpr unsigned kBidiProgressString = 7001;
inline constexpr unsigned kBidiUpdateFailedString = 7002;

// Module events of the exchange (the chapter trays' events 8-10 are the chapter module's).
inline constexpr int kEventBidiUpdate = 17;
inline constexpr int kEventBidiTrayDetails = 21;
inline constexpr int kEventBidiQueried = 22;
inline constexpr int kEventBidiRequery = 65;

// Argument of event 17: the window to show progress over, and the update's answer.
struct BidiUpdateEvent {
  HWND window;
  std::int32_t answer;
};

// BidiFunc summary bits.
inline constexpr std::uint8_t kBidiFuncCover = 0x01;
inline constexpr std::uint8_t kBidiFuncBypass = 0x02;
inline constexpr std::uint8_t kBidiFuncChapter1 = 0x04;
inline constexpr std::uint8_t kBidiFuncChapter2 = 0x08;
inline constexpr std::uint8_t kBidiFuncChapter3 = 0x10;
inline constexpr std::uint8_t kBidiFuncReverseCover = 0x40;

// Switches.
bool BidiIsSupportOn(DriverContext* context);
bool BidiIsModelCheckOn(DriverContext* context);

// One bound library with an open port for one operation; everything is released by
// BidiRelease, whatever happened.
struct BidiSession {
  HMODULE module = nullptr;
  bidi::FunctionTable table{};
  HANDLE port = nullptr;
  bool port_open = false;
  DWORD usable = 0;
  HANDLE request = nullptr;
};
bool BidiBind(DriverContext* context, std::uint16_t flags, BidiSession* session);
void BidiRelease(BidiSession* session);

bool BidiCanOpenPort(DriverContext* context, std::uint16_t flags);
bool BidiQueryDevice(DriverContext* context, std::uint16_t flags);

// The query convention: the needed size first, then the values into a zero-filled buffer of at
// least `minimum` bytes. An answer is refused (false) when its needed size is beyond the
// largest answer or a buffer cannot be had; `nothing` says the device reported nothing.
struct BidiAnswer {
  std::uint8_t* bytes = nullptr;
  DWORD size = 0;      // the buffer's size
  DWORD reported = 0;  // the needed size the device reported, at most `size`
  DWORD result = 0;    // the second call's result
  bool nothing = false;
  ~BidiAnswer();
  // The 32-bit value at `index`, or 0 past what the device reported.
  std::uint32_t Value32(std::uint32_t index) const;
};
bool BidiAsk(const bidi::FunctionTable& table, HANDLE request, DWORD id, DWORD minimum, BidiAnswer* answer);
// The same for an extended query; false when the sizing call failed (ERROR_ACCESS_DENIED counts
// as success).
bool BidiAskExtended(const bidi::FunctionTable& table, HANDLE request, DWORD id, DWORD minimum, BidiAnswer* answer);

// Results: one query each, true unless a buffer cannot be had or the answer is out of contract.
bool BidiQueryTrays(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryOptions(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryMemory(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQuerySystemVersion(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryTwoColour(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryMarking(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryCustomPaper(const bidi::FunctionTable& table, HANDLE request, DriverContext* context);
bool BidiQueryExtended(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context);
bool BidiQueryExtendedQuick(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context);
// Whether the custom paper-type query applies (and its request flag is added).
bool BidiUsesCustomPaper(DriverContext* context);
// The full and the quick query set over a started request.
bool BidiQueryFullSet(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context);
bool BidiQueryQuickSet(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context);

std::uint32_t BidiPickPreferredTray(const std::uint32_t* trays, int count);
int BidiMapTrayCode(std::uint32_t tray);
void BidiApplyDefaultTrays(DriverContext* context);

// Updates.
bool BidiUpdate(DriverContext* context, HWND window, std::uint16_t flags);
int BidiUpdateSilent(DriverContext* context);
int BidiUpdateWithProgress(DriverContext* context, HWND window);
int BidiQuickUpdate(DriverContext* context, HWND window);
int BidiCheckOnOpen(DriverContext* context, HWND window);
int BidiMarkQueried(DriverContext* context);
int BidiRequestUpdate(DriverContext* context, HWND window);
int BidiAskRequery(DriverContext* context);
void BidiShowUpdateFailed(DriverContext* context, HWND window);
HWND BidiShowProgress(DriverContext* context, HWND window);
void BidiCloseProgress(HWND window, HWND dialog);

// What a failed exchange does with the thread's Windows error: the settings-API library records
// it as the caller's last error; the other libraries leave it unread. Null records nothing.
using BidiFailureRecorder = void (*)(DriverContext* context);
void BidiSetFailureRecorder(BidiFailureRecorder recorder);

// State in printer data.
bool BidiIsFlagOn(DriverContext* context);
bool BidiSetFlag(DriverContext* context, DWORD value);
bool BidiSetFunc(DriverContext* context, std::uint8_t value);
std::uint8_t BidiGetFunc(DriverContext* context);
bool BidiSetExFlag(DriverContext* context, DWORD value);
int BidiCanWriteFlag(DriverContext* context);
// State in the shared bidirectional INI.
bool BidiIniHasFlag(DriverContext* context);
bool BidiIniGetFlag(DriverContext* context);
void BidiIniSetFlag(DriverContext* context);
// After a failed full update the stored device information is no longer known to be current:
// "BidiFlag" goes to 0 in the printer data and in the printer's shared INI section where either
// says 1 (in the INI also when the printer data could not be written), so the next sheet asks the
// device again instead of trusting the old answers.
void BidiMarkStale(DriverContext* context);
// Whether the stored device information is current: the shared INI's flag when the INI holds the
// printer and the printer is not a connection to a server printer, else the printer-data flag.
// What a sheet says of the device's answers follows this, as its check on opening does.
bool BidiIsStateCurrent(DriverContext* context);
bool BidiIniHasExFlag(DriverContext* context);
bool BidiIniGetExFlag(DriverContext* context);
void BidiIniSetExFlag(DriverContext* context);
void BidiIniLoadFunc(DriverContext* context);
void BidiIniSetFunc(DriverContext* context, std::uint8_t value);
int BidiIniImportSection(DriverContext* context);
int BidiIniImportFrom(const char16_t* ini, DriverContext* context);
int BidiIniSaveSection(DriverContext* context);
int BidiIniDeleteSection(DriverContext* context);
void BidiIniCreateFile(DriverContext* context);
// The shared INI's full path into `path` (MAX_PATH); false when it cannot be formed.
bool BidiIniPath(DriverContext* context, char16_t* path);
// Combined.
bool BidiIsExFlagOn(DriverContext* context);
void BidiStoreExFlagOn(DriverContext* context);
void BidiStoreFuncData(DriverContext* context, int item, bool on);
// The context's summary byte.
std::uint8_t ContextGetBidiFunc(const DriverContext* context);
void ContextSetBidiFunc(DriverContext* context, std::uint8_t value);

// Print notification and the printer's address.
void BidiGetPrintNotification(DriverContext* context, int flags);
bool BidiGetPrinterAddress(DriverContext* context, char* buffer, DWORD size);
// The printer's web page from an address as the library gave it: "http://" and the address
// when it is a host name or an IP address (with an optional port), or the address itself when
// it already is such an http or https address; false, and nothing written, for anything else.
bool BidiMakeWebPageAddress(const char* address, char16_t* out, int capacity);
// The web-page button: the printer's page opened with the shell; false, and nothing opened, when
// the library gives no address or one that is not a web address of a host.
bool BidiOpenPrinterWebPage(DriverContext* context, HWND window);

}  // namespace zema
