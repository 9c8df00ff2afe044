// Two small clients of outside libraries of the driver package, each loaded by full path for one
// call: the print-notification library of the system folder (can the printer tell the user that
// a job finished or failed, and what did the user choose) and the port monitor's library of the
// driver folder (the printer's network address, from which the web-page button forms the address
// of the printer's own page). The address is outside input: only a host name or an IP address,
// with an optional port, becomes a web address.
#include <cctype>
#include <cstring>
#include <string>

#include "clients/bidi_client.h"
#include "clients/export_as.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/paths.h"
#include "system/services.h"
#include "winsim/shell.h"

namespace zema {
namespace {

// The web-page button hands the library this many bytes.
constexpr DWORD kAddressBytes = 64;
constexpr std::size_t kLongestHostName = 253;

bool IsIpv4(const std::string& host) {
  int parts = 0;
  std::size_t i = 0;
  while (i <= host.size()) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (i < host.size() && std::isdigit(static_cast<unsigned char>(host[i])) && digits < 4) {
      value = value * 10 + static_cast<unsigned>(host[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == host.size()) break;
    if (host[i] != '.') return false;
    ++i;
  }
  return parts == 4;
}

bool IsIpv6(const std::string& host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  int colons = 0;
  for (std::size_t i = 1; i + 1 < host.size(); ++i) {
    const char c = host[i];
    if (c == ':')
      ++colons;
    else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.')
      return false;
  }
  return colons >= 2 && colons <= 7;
}

// Labels of letters, digits and '-', neither starting nor ending with '-', joined by dots; the
// last label is not all digits (that would be a malformed IP address).
bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > kLongestHostName) return false;
  const std::size_t last = host.rfind('.') == std::string::npos ? 0 : host.rfind('.') + 1;
  if (host.find_first_not_of("0123456789", last) == std::string::npos) return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    const bool end = i == host.size() || host[i] == '.';
    if (end) {
      if (label == 0 || label > 63 || host[i - 1] == '-' || host[i - label] == '-') return false;
      label = 0;
      continue;
    }
    if (!std::isalnum(static_cast<unsigned char>(host[i])) && host[i] != '-') return false;
    ++label;
  }
  return true;
}

bool IsPort(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

void BidiGetPrintNotification(DriverContext* context, int flags) {
  if (!context) return;
  char16_t path[MAX_PATH] = {};
  DWORD capability = 0;
  bool answered = false;
  HMODULE module = nullptr;
  if (PathJoinSystemDir(path, MAX_PATH, bidi::kNotificationFileName) && path[0]) module = LoadLibraryW(path);
  const auto ask_capability = module ? ExportAs<bidi::NotificationCapabilityFn>(
                                           GetProcAddress(module, bidi::kNotificationCapabilityName))
                                     : nullptr;
  const auto ask_value =
      module ? ExportAs<bidi::NotificationValueFn>(GetProcAddress(module, bidi::kNotificationValueName)) : nullptr;
  if (ask_capability && ask_value) {
    char name[bidi::kAnsiPrinterNameBytes] = {};
    SysWideToAnsi(name, ContextGetPrinterName(context), bidi::kAnsiPrinterNameBytes);
    name[bidi::kAnsiPrinterNameBytes - 1] = 0;
    answered = ask_capability(name, &capability) == 0;
  }
  if (answered) {
    ItemSetValue(context, item::zdmSupportFunc2SelectJobComplete, (capability & bidi::kNotifyJobComplete) ? 1 : 0);
    ItemSetValue(context, item::zdmSupportFunc2SelectJobErr, (capability & bidi::kNotifyJobError) ? 1 : 0);
    DWORD value = 0;
    if (!(flags & 1) && ask_value(&value) == 0) {
      ItemSetValue(context, item::zdmFunc2SelectJobComplete, (value & bidi::kNotifyJobComplete) ? 1 : 0);
      ItemSetValue(context, item::zdmFunc2SelectJobErr, (value & bidi::kNotifyJobError) ? 1 : 0);
    }
  } else {
    ItemSetValue(context, item::zdmSupportFunc2SelectJobComplete, 0);
    ItemSetValue(context, item::zdmSupportFunc2SelectJobErr, 0);
  }
  if (module) FreeLibrary(module);
}

bool BidiGetPrinterAddress(DriverContext* context, char* buffer, DWORD size) {
  if (!context || !buffer || size == 0) return false;
  char16_t path[MAX_PATH] = {};
  const char16_t* joined = PathDriverFile(context, bidi::kLibraryFileName);
  if (!joined || !joined[0]) return false;
  lstrcpynW(path, joined, MAX_PATH);
  HMODULE module = LoadLibraryW(path);
  if (!module) return false;
  const auto address = ExportAs<bidi::PrinterAddressFn>(GetProcAddress(module, bidi::kPrinterAddressName));
  if (!address) {
    FreeLibrary(module);
    return false;
  }
  char name[bidi::kAnsiPrinterNameBytes] = {};
  SysWideToAnsi(name, ContextGetPrinterName(context), bidi::kAnsiPrinterNameBytes);
  name[bidi::kAnsiPrinterNameBytes - 1] = 0;
  address(name, 0, size, buffer, 0);
  // Whatever the library wrote, the caller reads a terminated text.
  buffer[size - 1] = 0;
  FreeLibrary(module);
  return true;
}

bool BidiMakeWebPageAddress(const char* address, char16_t* out, int capacity) {
  if (!address || !out || capacity <= 0) return false;
  std::string text(address, strnlen(address, kAddressBytes));
  std::string scheme = "http://";
  if (StartsWithNoCase(text, "http://")) {
    text.erase(0, 7);
  } else if (StartsWithNoCase(text, "https://")) {
    scheme = "https://";
    text.erase(0, 8);
  }
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string host = text, port;
  const std::size_t colon = text.rfind(':');
  const bool bracketed = !text.empty() && text.front() == '[';
  if (colon != std::string::npos && (!bracketed || (colon > 0 && text[colon - 1] == ']'))) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (!IsPort(port)) return false;
  }
  if (!(IsIpv4(host) || IsIpv6(host) || IsHostName(host))) return false;
  const std::string full = scheme + host + (port.empty() ? "" : ":" + port) + "/";
  if (full.size() + 1 > static_cast<std::size_t>(capacity)) return false;
  for (std::size_t i = 0; i < full.size(); ++i) out[i] = static_cast<unsigned char>(full[i]);
  out[full.size()] = 0;
  return true;
}

bool BidiOpenPrinterWebPage(DriverContext* context, HWND window) {
  char address[kAddressBytes] = {};
  char16_t page[kAddressBytes + 16] = {};
  if (!BidiGetPrinterAddress(context, address, sizeof address)) return false;
  // A text that fills the buffer may have been cut: a shorter host is not the printer's.
  if (strnlen(address, sizeof address) >= sizeof address - 1) return false;
  if (!BidiMakeWebPageAddress(address, page, static_cast<int>(std::size(page)))) return false;
  return reinterpret_cast<INT_PTR>(ShellExecuteW(window, u"open", page, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace zema
