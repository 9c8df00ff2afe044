// Another machine's files and shared printers, read from its root as a network service would
// reach them: the spooler store is read under that machine's own lock, so a writer there is
// never seen half done.
#include "winsim/remote_machine.h"

#include <system_error>

#include "internal/host_files.h"
#include "internal/unicode.h"
#include "spooler/store.h"
#include "winsim/errors.h"

namespace winsim {
namespace {

using internal::EqualNoCase;

// The folders every simulated machine has where the environment names them.
struct Macro {
  std::u16string_view name;
  std::u16string_view value;
};
constexpr Macro kMacros[] = {{u"%SystemDrive%", u"C:"}, {u"%SystemRoot%", u"C:\\Windows"}};

// Replaces a macro only at the start of the path and without regard to case:
// "%systemroot%\System32" becomes "C:\Windows\System32".
std::u16string Expand(std::u16string_view path) {
  for (const Macro& macro : kMacros)
    if (path.size() >= macro.name.size() && EqualNoCase(path.substr(0, macro.name.size()), macro.name))
      return std::u16string(macro.value) + std::u16string(path.substr(macro.name.size()));
  return std::u16string(path);
}

// The host entry of `folder` named `name` without regard to case; the name as written when none.
std::filesystem::path Component(const std::filesystem::path& folder, std::u16string_view name) {
  // With the error code given, a folder that cannot be opened yields an empty listing, so the name
  // as written is used.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (EqualNoCase(internal::Utf8ToUtf16(entry.path().filename().string()), name)) return entry.path();
  }
  return folder / internal::Utf16ToUtf8(name);
}

}  // namespace

// Turns "C:\Temp\a.txt" into root/drive/c/Temp/a.txt, taking the host's spelling of each part
// where one matches. A path without a drive letter and a slash after the colon is refused. Success
// does not mean that the file exists, and `host` is set only then.
DWORD RemoteHostPath(const std::filesystem::path& root, std::u16string_view path, std::filesystem::path& host) {
  const std::u16string full = Expand(path);
  if (full.size() < 3 || full[1] != u':' || (full[2] != u'\\' && full[2] != u'/')) return ERROR_INVALID_NAME;
  const char16_t letter = full[0];
  if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) return ERROR_INVALID_NAME;
  // Setting bit 0x20 makes an ASCII letter lower case, 0x43 'C' becoming 0x63 'c'; this holds only
  // because other characters were refused above.
  std::filesystem::path at = root / "drive" / std::string(1, static_cast<char>(letter | 0x20));
  std::u16string_view rest = std::u16string_view(full).substr(3);
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(u"\\/");
    const std::u16string_view part = rest.substr(0, end);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    // Doubled or trailing separators give empty parts, which are skipped.
    if (part.empty()) continue;
    // Refused so that the path cannot climb out of the drive's folder.
    if (part == u"." || part == u"..") return ERROR_INVALID_NAME;
    at = Component(at, part);
  }
  host = at;
  return ERROR_SUCCESS;
}

DWORD ReadRemotePrinter(const std::filesystem::path& root, std::u16string_view share, std::u16string_view key,
                        RemotePrinter& printer) {
  printer = RemotePrinter{};
  std::error_code error;
  if (root.empty() || !std::filesystem::is_regular_file(root / "machine.ini", error)) return ERROR_BAD_NETPATH;
  const std::filesystem::path folder = root / "spooler";
  std::vector<BYTE> bytes;
  {
    // Held only while the file is read; parsing works on the copied bytes.
    internal::HostFileLock lock(folder / "spooler.lock", false);
    if (DWORD failed = lock.error()) return failed;
    const DWORD read = internal::ReadHostFile(folder / "spooler.db", bytes);
    // A machine without a store file simply has no printers, so the share is reported as unknown.
    if (read == ERROR_FILE_NOT_FOUND) return ERROR_INVALID_PRINTER_NAME;
    if (read) return read;
  }
  spooler::State state;
  if (!spooler::ParseState(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), state))
    return ERROR_INVALID_DATA;
  // A share name wins over a printer name, which is tried only if no share matches. Connections
  // are passed over, and of several matches the last one counts.
  const spooler::PrinterRecord* found = nullptr;
  for (const auto& record : state.printers)
    if (record.server.empty() && !record.share.empty() && EqualNoCase(record.share, share)) found = &record;
  if (!found)
    for (const auto& record : state.printers)
      if (record.server.empty() && EqualNoCase(record.name, share)) found = &record;
  if (!found) return ERROR_INVALID_PRINTER_NAME;
  printer.name = found->name;
  printer.devmode = found->devmode;
  // A key that the printer lacks leaves `values` empty, and the call still succeeds.
  for (const auto& data_key : found->keys) {
    if (!EqualNoCase(data_key.name, key)) continue;
    for (const auto& [name, value] : data_key.values) printer.values.push_back({name, value.type, value.data});
  }
  return ERROR_SUCCESS;
}

}  // namespace winsim
