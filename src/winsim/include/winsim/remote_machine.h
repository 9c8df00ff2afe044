// Another simulated machine, reached as a network service of a driver package reaches a print
// server: the files under its drives by Windows path and the stored devmode and printer data of
// the printer it shares under a name. The other machine is a machine root of its own (a host
// folder); nothing here writes to it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/types.h"

namespace winsim {

struct RemoteValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RemotePrinter {
  std::u16string name;
  std::vector<BYTE> devmode;        // the printer's default devmode; empty when it has none
  std::vector<RemoteValue> values;  // the values of the key asked for
};

// The host file of a Windows path on the machine at `root`: "%SystemDrive%" and "%SystemRoot%"
// stand for that machine's folders, each component matches an existing host name without regard
// to case, and a "." or ".." component is refused (ERROR_INVALID_NAME), so the answer stays under
// the root. The last component need not exist. 0 or the Windows error.
WINSIM_API DWORD RemoteHostPath(const std::filesystem::path& root, std::u16string_view path,
                                std::filesystem::path& host);

// The printer of the machine at `root` shared as `share` (else named so), with the values of its
// printer-data key `key`. ERROR_BAD_NETPATH when the root holds no machine, ERROR_INVALID_PRINTER_NAME
// when no such printer, ERROR_INVALID_DATA for a damaged store.
WINSIM_API DWORD ReadRemotePrinter(const std::filesystem::path& root, std::u16string_view share, std::u16string_view key,
                                   RemotePrinter& printer);

}  // namespace winsim
