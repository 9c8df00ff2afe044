#include <unistd.h>

#include <cstdio>

#include "clients/server_sync_interface.h"
#include "commands.h"
#include "internal/unicode.h"
#include "winsim/machine.h"
#include "winsim/registry.h"

namespace zemahost {

int MachineInit(const std::filesystem::path& root, const Args& args) {
  winsim::MachineProfile profile;
  for (const std::string& arg : args) {
    if (arg == "--themes") {
      profile.themes = true;
    } else if (arg == "--terminal-server") {
      profile.terminal_server = true;
    } else {
      std::fprintf(stderr, "usage: zemahost machine init [--themes] [--terminal-server]\n");
      return 2;
    }
  }
  // A machine already there keeps its drives, registry and spooler, and so its drivers and
  // printers: only its profile is written anew. Say which happened, since a walk that expects an
  // empty machine fails later on what the old one holds.
  std::error_code exists_error;
  const bool existed = std::filesystem::exists(root / "machine.ini", exists_error);
  if (!winsim::CreateMachine(root, profile)) {
    std::fprintf(stderr, "zemahost: cannot make a machine under %s\n", root.c_str());
    return 1;
  }
  // The system's user-profile library, built beside zemahost: without it every user of the
  // machine would share one folder of their own settings.
  std::error_code ec;
  const auto user_profiles = PackageFolder() / "UserEnv.dll";
  if (std::filesystem::exists(user_profiles, ec))
    std::filesystem::copy_file(user_profiles, root / "drive/c/Windows/System32/UserEnv.dll",
                               std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "zemahost: cannot place UserEnv.dll in the machine's system folder\n");
    return 1;
  }
  winsim::SetMachineRoot(root);
  if (existed)
    std::printf("machine under %s kept with its drivers, printers and settings, its profile written anew"
                " (remove the folder for an empty machine)\n",
                root.c_str());
  else
    std::printf("machine made under %s\n", root.c_str());
  return 0;
}

int MachineShow() {
  std::fputs(winsim::FormatMachineProfile(winsim::CurrentProfile()).c_str(), stdout);
  return 0;
}

int MachineUser(const Args& args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--admin" && args[1] != "--no-admin")) {
    std::fprintf(stderr, "usage: zemahost machine user NAME [--admin|--no-admin]\n");
    return 2;
  }
  // The name names the user's folders and hive inside the machine root.
  if (!winsim::ValidUserName(args[0])) {
    std::fprintf(stderr, "zemahost: \"%s\" is not a user name Windows takes\n", args[0].c_str());
    return 1;
  }
  const std::filesystem::path root = winsim::MachineRoot();
  winsim::MachineProfile profile = winsim::ReadMachineProfile(root / "machine.ini");
  profile.user_name = args[0];
  if (args.size() == 2) profile.administrator = args[1] == "--admin";
  std::error_code ec;
  for (const char* sub : {"AppData/Local/Temp", "AppData/Roaming"})
    std::filesystem::create_directories(root / "drive/c/Users" / args[0] / sub, ec);
  if (ec || !winsim::WriteMachineProfile(root / "machine.ini", profile)) {
    std::fprintf(stderr, "zemahost: cannot log %s on\n", args[0].c_str());
    return 1;
  }
  winsim::SetMachineRoot(root);
  std::printf("user %s logged on (%s)\n", args[0].c_str(), profile.administrator ? "administrator" : "no administrator");
  return 0;
}

// Switches the print-server configuration service on and names the machine root that plays the
// print server SERVER, so a connection "\\SERVER\NAME" added later takes that server's
// configuration (on a terminal server).
int MachinePrintServer(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: zemahost machine print-server SERVER ROOT\n");
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path server_root = std::filesystem::absolute(args[1], ec);
  if (ec || !std::filesystem::exists(server_root / "machine.ini", ec)) {
    std::fprintf(stderr, "zemahost: no machine under %s to play the print server\n", args[1].c_str());
    return 1;
  }
  const std::u16string server_key = u"Software\\ORVEN\\ZMBIDISS\\Servers\\" + Wide(args[0]);
  const std::u16string root_text = Wide(server_root.string());
  const DWORD on = 1;
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, server_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (error == ERROR_SUCCESS) {
    error = RegSetValueExW(key, u"Root", 0, REG_SZ, reinterpret_cast<const BYTE*>(root_text.c_str()),
                           static_cast<DWORD>((root_text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  if (error == ERROR_SUCCESS)
    error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, zema::serversync::kFlagKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (error == ERROR_SUCCESS) {
    error = RegSetValueExW(key, zema::serversync::kFlag7, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
  }
  if (error != ERROR_SUCCESS) {
    std::fprintf(stderr, "zemahost: cannot set up the print server %s (%s)\n", args[0].c_str(),
                 ErrorText(static_cast<DWORD>(error)).c_str());
    return 1;
  }
  std::printf("print server %s is the machine under %s; the configuration service is on\n", args[0].c_str(),
              server_root.c_str());
  return 0;
}

std::filesystem::path PackageFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

std::u16string Wide(const std::string& text) { return winsim::internal::Utf8ToUtf16(text); }
std::string Narrow(const std::u16string& text) { return winsim::internal::Utf16ToUtf8(text); }

}  // namespace zemahost
