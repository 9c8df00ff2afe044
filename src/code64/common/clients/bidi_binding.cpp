// Binding the port monitor's library and the exchange with the device: the support and model
// check switches, the library bound by full path for one operation and released whatever
// happened, the model check against the driver's model list, the request and the query
// convention every answer goes through.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "clients/bidi_client.h"
#include "clients/export_as.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "modules/build_features.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr int kOpenPort2Feature = 31;
// No model list is longer; a list without end is a driver INI out of order.
constexpr int kLongestModelList = 1024;

// A switch of the settings INI: on only when its value is exactly 1.
bool SwitchOn(DriverContext* context, const char16_t* key) {
  if (!context || SysIsConnection(context)) return false;
  const char16_t* ini = PathGetSettingsIni(context);
  if (!ini || !ini[0] || ini[1] != u':') return false;
  return IniReadInt(ContextGetLanguageCode(context), key, 1, ini) == 1;
}

// A table the driver can call: every entry it uses is there.
bool TableIsSound(const bidi::FunctionTable& table) {
  return table.close_port && table.start_request && table.begin_extended && table.get_model_name && table.query &&
         table.extended_query;
}

// The driver's own device model name: the "Models" entry under the driver's name.
bool ReadModelEntry(DriverContext* context, const char16_t* section, char16_t* out) {
  out[0] = 0;
  ContextGetDriverName(context);
  const char16_t* ini = PathGetDriverIni(context);
  if (!context->work || !ini || !ini[0]) return false;
  IniReadString(section, context->work->driver_name, u"", out, bidi::kModelNameChars, ini);
  return out[0] != 0;
}

std::atomic<BidiFailureRecorder> g_failure_recorder{nullptr};

// Read at the failure itself, before releasing the library can change the thread's error.
void RecordFailure(DriverContext* context) {
  if (BidiFailureRecorder recorder = g_failure_recorder.load(std::memory_order_relaxed)) recorder(context);
}

// Model names compare exactly, case and all.
bool Same(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == std::u16string_view(b); }

}  // namespace

void BidiSetFailureRecorder(BidiFailureRecorder recorder) {
  g_failure_recorder.store(recorder, std::memory_order_relaxed);
}

bool BidiIsSupportOn(DriverContext* context) { return SwitchOn(context, u"bIsBIDISupportForZEMA"); }
bool BidiIsModelCheckOn(DriverContext* context) { return SwitchOn(context, u"bIsBIDISupportForZEMAModel"); }

bool BidiBind(DriverContext* context, std::uint16_t flags, BidiSession* session) {
  if (!context || !session) return false;
  *session = BidiSession{};
  // Both names are loaded by full path from the driver folder, never from the search path.
  const char16_t* name = (flags & kBidiAllow9xName) && SysIsWin9x() ? bidi::kLibrary9xFileName : bidi::kLibraryFileName;
  char16_t path[MAX_PATH] = {};
  const char16_t* joined = PathDriverFile(context, name);
  if (!joined || !joined[0] || lstrlenW(joined) >= MAX_PATH) return false;
  lstrcpynW(path, joined, MAX_PATH);
  session->module = LoadLibraryW(path);
  if (!session->module) return false;
  const auto initialize = ExportAs<bidi::InitializeFn>(GetProcAddress(session->module, bidi::kInitializeName));
  if (!initialize) return false;
  initialize(&session->table);
  if (!TableIsSound(session->table)) return false;
  const char16_t* printer = ContextGetPrinterName(context);
  BOOL opened = FALSE;
  HANDLE port = nullptr;
  DWORD usable = 0;
  if (SysIsBuildFeatureOn(kOpenPort2Feature)) {
    const auto open2 = ExportAs<bidi::OpenPort2Fn>(GetProcAddress(session->module, bidi::kOpenPort2Name));
    if (!open2) return false;
    opened = open2(printer, &port, &usable, 1, 0);
  } else if (session->table.open_port) {
    opened = session->table.open_port(printer, &port, &usable);
  }
  if (!opened || !port) return false;
  session->port = port;
  session->port_open = true;
  session->usable = usable;
  return true;
}

void BidiRelease(BidiSession* session) {
  if (!session) return;
  if (session->port_open && session->table.close_port) session->table.close_port(session->port);
  if (session->module) FreeLibrary(session->module);
  *session = BidiSession{};
}

bool BidiCanOpenPort(DriverContext* context, std::uint16_t flags) {
  BidiSession session;
  const bool usable = BidiBind(context, flags, &session) && session.usable != 0;
  if (!usable) RecordFailure(context);
  BidiRelease(&session);
  return usable;
}

bool BidiQueryDevice(DriverContext* context, std::uint16_t flags) {
  if (!context || !context->work) return false;
  char16_t own_model[bidi::kModelNameChars] = {};
  if (!ReadModelEntry(context, u"Models", own_model)) return false;
  BidiSession session;
  bool done = false;
  do {
    if (!BidiBind(context, flags, &session) || !session.usable) break;
    char16_t device_model[bidi::kModelNameChars] = {};
    if (!session.table.get_model_name(session.port, 0, device_model, bidi::kModelNameChars)) break;
    device_model[bidi::kModelNameChars - 1] = 0;
    const bool check = BidiIsModelCheckOn(context);
    // The model list: "Models1", "Models2", … up to the first empty entry.
    bool listed = false, empty_list = false, refused = false;
    for (int number = 1;; ++number) {
      char16_t section[16];
      wsprintfW(section, u"Models%d", number);
      char16_t entry[bidi::kModelNameChars] = {};
      ReadModelEntry(context, section, entry);
      if (!entry[0]) {
        if (number == 1)
          empty_list = true;
        else
          refused = true;
        break;
      }
      if (check && Same(entry, device_model)) {
        listed = true;
        break;
      }
      if (number >= kLongestModelList) {
        refused = true;
        break;
      }
    }
    if (refused && !listed) break;
    if (check && empty_list && !Same(device_model, own_model)) break;
    DWORD request_flags = bidi::kRequestQuick;
    if (!(flags & kBidiQuick)) {
      request_flags = bidi::kRequestFull;
      if (SysIsBuildFeatureOn(kTwoColourFeature)) request_flags |= bidi::kRequestTwoColour;
      request_flags |= bidi::kRequestAlways;
      if (BidiUsesCustomPaper(context)) request_flags |= bidi::kRequestCustomPaper;
    }
    ULONG_PTR ignored = 0;
    SetLastError(0);
    if (!session.table.start_request(session.port, &session.request, request_flags, &ignored) &&
        GetLastError() != bidi::kErrorSemIsSet)
      break;
    done = (flags & kBidiQuick) ? BidiQueryQuickSet(session.table, session.port, &session.request, context)
                                : BidiQueryFullSet(session.table, session.port, &session.request, context);
  } while (false);
  if (!done) RecordFailure(context);
  BidiRelease(&session);
  return done;
}

BidiAnswer::~BidiAnswer() { MemFree(bytes); }

std::uint32_t BidiAnswer::Value32(std::uint32_t index) const {
  if (!bytes || index >= reported / 4) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, bytes + std::size_t{index} * 4, 4);
  return value;
}

namespace {

// The second call of the convention into a buffer of at least `minimum` bytes.
bool TakeBuffer(DWORD needed, DWORD minimum, BidiAnswer* answer) {
  if (needed > bidi::kLargestAnswerBytes || minimum > bidi::kLargestAnswerBytes) return false;
  answer->size = std::max(needed, minimum);
  answer->reported = needed;
  answer->bytes = static_cast<std::uint8_t*>(MemAllocZero(answer->size));
  return answer->bytes != nullptr;
}

}  // namespace

bool BidiAsk(const bidi::FunctionTable& table, HANDLE request, DWORD id, DWORD minimum, BidiAnswer* answer) {
  DWORD needed = 0;
  table.query(request, id, nullptr, 0, &needed);
  if (needed == 0) {
    answer->nothing = true;
    return true;
  }
  if (!TakeBuffer(needed, minimum, answer)) return false;
  DWORD again = 0;
  answer->result = table.query(request, id, answer->bytes, answer->size, &again);
  return true;
}

bool BidiAskExtended(const bidi::FunctionTable& table, HANDLE request, DWORD id, DWORD minimum, BidiAnswer* answer) {
  DWORD needed = 0;
  SetLastError(0);
  if (!table.extended_query(request, bidi::kExtendedCategory, id, nullptr, 0, &needed) &&
      GetLastError() != ERROR_ACCESS_DENIED)
    return false;
  if (needed == 0) {
    answer->nothing = true;
    return true;
  }
  if (!TakeBuffer(needed, minimum, answer)) return false;
  DWORD again = 0;
  answer->result = table.extended_query(request, bidi::kExtendedCategory, id, answer->bytes, answer->size, &again);
  return true;
}

}  // namespace zema
