// The printer's web page (see web_page.h).
#include "controls/web_page.h"

#include "winsim/shell.h"

namespace zema::ui {
namespace {

constexpr std::size_t kAddressBytes = 64;

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == ':' || c == '[' || c == ']';
}

// A host name, IPv4 or bracketed IPv6 address with an optional port: no path, no user part,
// no scheme of its own, no spaces or control characters.
bool IsPlainHost(std::string_view text) {
  if (text.empty() || text.size() >= kAddressBytes || text.front() == '-' || text.front() == '.') return false;
  for (char c : text)
    if (!IsHostChar(c)) return false;
  const std::size_t open = text.find('['), close = text.find(']');
  if (open != std::string_view::npos || close != std::string_view::npos) {
    if (open != 0 || close == std::string_view::npos || text.find('[', 1) != std::string_view::npos) return false;
    const std::string_view rest = text.substr(close + 1);
    return rest.empty() || (rest[0] == ':' && rest.size() > 1 && rest.find(':', 1) == std::string_view::npos);
  }
  // Without brackets at most one colon, the port's.
  return text.find(':') == text.rfind(':') && text.back() != ':';
}

}  // namespace

std::u16string ControlWebPageAddress(std::string_view address) {
  const std::size_t end = address.find('\0');
  if (end != std::string_view::npos) address = address.substr(0, end);
  std::u16string url = u"http://";
  if (IsPlainHost(address))
    for (char c : address) url += static_cast<char16_t>(c);
  return url;
}

void ControlOpenPrinterWebPage(DriverContext*, HWND) {
  // The address comes from the port monitor's library of the printer; without a client that
  // reads it the buffer stays empty and the bare scheme opens, as for a printer whose address
  // cannot be read.
  char address[kAddressBytes] = {};
  const std::u16string url = ControlWebPageAddress(std::string_view(address, sizeof address));
  ShellExecuteW(nullptr, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zema::ui
