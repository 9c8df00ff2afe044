// The two exports that work on a printer name without an object: the path of the printer's
// settings INI, and the printer's driver devmode as an ANSI devmode.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/devmode_export.h"
#include "api/devmode_steps.h"
#include "constraint/exc_exports.h"
#include "constraint/exc_hand_out.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "devmode/public_layout.h"
#include "storage/paths.h"
#include "system/services.h"
#include "winsim/spooler.h"
#include "winsim/text.h"

namespace zema {
namespace {

constexpr int kSharedFolder = 0, kUserFolder = 1;
// The ANSI devmode: the two 32-character names narrowed to 32 bytes each.
constexpr std::uint32_t kNarrowed = 64;
constexpr std::uint32_t kAnsiNameBytes = 32;
constexpr std::uint32_t kAnsiSpecVersion = 32, kAnsiSize = 36, kAnsiFormName = 70, kAnsiLogPixels = 102;
constexpr std::uint32_t kLogPixels = dm::kFormName + 2 * dm::kFormNameChars;

// The printer opened by its ANSI name; a name longer than a printer name can be is refused
// instead of cut to another printer's name.
class NamedPrinter {
 public:
  explicit NamedPrinter(const char* ansi_name) {
    if (ansi_name == nullptr) return;
    const std::u16string name = SysAnsiToWideText(ansi_name);
    if (name.empty() || name.size() > kExcMaxPrinterName) return;
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, nullptr)) printer_ = nullptr;
  }
  ~NamedPrinter() {
    if (printer_ != nullptr) ClosePrinter(printer_);
  }
  NamedPrinter(const NamedPrinter&) = delete;
  NamedPrinter& operator=(const NamedPrinter&) = delete;
  HANDLE get() const { return printer_; }

 private:
  HANDLE printer_ = nullptr;
};

// The context of a call, released into the cache and the cache emptied when the call ends.
class CallContext {
 public:
  explicit CallContext(HANDLE printer) : context_(ContextOpen(printer, printer, kClassConstraintApi)) {}
  ~CallContext() {
    if (context_ == nullptr) return;
    ContextClose(context_);
    ContextCachePurge(1);
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;
  DriverContext* get() const { return context_; }

 private:
  DriverContext* context_;
};

// The driver devmode repacked with ANSI names; the private part unchanged.
void Repack(const std::uint8_t* wide, const char* printer_name, std::uint8_t* ansi) {
  const std::uint32_t size = DevmodeGetSize();
  std::memset(ansi, 0, size - kNarrowed);
  const std::size_t name = std::min<std::size_t>(std::strlen(printer_name), kAnsiNameBytes - 1);
  std::memcpy(ansi, printer_name, name);
  std::memcpy(ansi + kAnsiSpecVersion, wide + dm::kSpecVersion, dm::kFormName - dm::kSpecVersion);
  WriteU16(ansi, kAnsiSize, static_cast<std::uint16_t>(ReadU16(wide, dm::kSize) - kNarrowed));
  char16_t form[dm::kFormNameChars + 1] = {};
  std::memcpy(form, wide + dm::kFormName, 2 * dm::kFormNameChars);
  char narrowed[kAnsiNameBytes + 1] = {};
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(form), -1, narrowed, kAnsiNameBytes, nullptr, nullptr);
  narrowed[kAnsiNameBytes - 1] = '\0';
  std::memcpy(ansi + kAnsiFormName, narrowed, kAnsiNameBytes);
  std::memcpy(ansi + kAnsiLogPixels, wide + kLogPixels, size - kLogPixels);
}

}  // namespace
}  // namespace zema

using namespace zema;

std::int32_t ExcGetIniFileName(const char* printer_name, std::int32_t size, char* buffer, std::int32_t* needed) try {
  if (needed != nullptr) *needed = 0;
  NamedPrinter printer(printer_name);
  if (printer.get() == nullptr) return -1;
  char16_t path[MAX_PATH] = {};
  const int folder = SysIsTerminalServerCached(printer.get()) ? kUserFolder : kSharedFolder;
  if (!PathGetSettingsIniOf(path, MAX_PATH, folder, printer.get())) return -1;
  char ansi[MAX_PATH + 1] = {};
  if (path[0] != u'\0' && !SysWideToAnsi(ansi, path, MAX_PATH)) return -1;
  const std::size_t length = std::strlen(ansi);
  return ExcHandOut(length == 0 ? std::string_view() : std::string_view(ansi, length + 1), size, buffer, needed);
} catch (...) {
  return -1;
}

std::int32_t ExcGetDriverDevmode(const char* printer_name, std::int32_t flags, std::int32_t size, void* buffer,
                                 std::int32_t* needed) try {
  const auto bytes = static_cast<std::int32_t>(DevmodeGetSize() - kNarrowed);
  if (needed != nullptr) *needed = bytes;
  if (buffer == nullptr || size < bytes) return 1;
  if (flags != 1) return -1;
  NamedPrinter printer(printer_name);
  if (printer.get() == nullptr) return -1;
  std::vector<std::uint8_t> work(DevmodeGetSize()), ansi(static_cast<std::size_t>(bytes));
  {
    CallContext context(printer.get());
    if (context.get() == nullptr || !DrvApiRefreshDevmode(context.get(), printer.get(), kRequestRebuild)) return -1;
    DrvApiCopyDevmodeOut(context.get(), work.data());
  }
  Repack(work.data(), printer_name, ansi.data());
  std::memcpy(buffer, ansi.data(), ansi.size());
  return 0;
} catch (...) {
  return -1;
}
