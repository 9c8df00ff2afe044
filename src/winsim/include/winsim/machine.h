// The simulated machine: a root folder on the host that holds the drives, the registry hives,
// the spooler's store and the kernel-object locks, and the profile in its machine.ini.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

namespace winsim {

// What machine.ini says about the machine. The defaults describe a current 64-bit workstation
// with an English user who is an administrator.
struct MachineProfile {
  DWORD major_version = 10;
  DWORD minor_version = 0;
  DWORD build_number = 19045;
  DWORD platform_id = VER_PLATFORM_WIN32_NT;
  std::u16string csd_version;  // "Service Pack 1"; empty when none
  WORD service_pack_major = 0;
  WORD service_pack_minor = 0;
  WORD suite_mask = 0;
  BYTE product_type = VER_NT_WORKSTATION;
  UINT ansi_code_page = 1252;  // 932 for the double-byte Japanese machine
  std::string user_name = "zemauser";
  bool administrator = true;
  bool terminal_server = false;
  // Visual styles: the theme library (UxTheme.DLL) is in System32 and a theme is active. Without
  // it a program that loads the library by name finds none and draws the classic way.
  bool themes = false;
  LCID locale = 0x0409;
  LANGID ui_language = 0x0409;
  int country = 1;                // LOCALE_ICOUNTRY: the international dialling code
  LONG utc_bias_minutes = 0;      // UTC = local time + bias, as in TIME_ZONE_INFORMATION
  std::string computer_name = "ZEMAPC";
  // The fonts the machine has installed: font files of the host's font packages, separated by
  // ';'. Only these reach GDI, so text looks the same on every host with the packages.
  std::string fonts =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf;/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf;"
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf;/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf;"
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf;/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

  bool operator==(const MachineProfile&) const = default;
};

// The machine root: WINSIM_ROOT, or empty when the process runs without a machine.
WINSIM_API std::filesystem::path MachineRoot();

// The profile of the current machine, read from <root>/machine.ini once per root.
// A missing file or key keeps the default; an unreadable value keeps the default too.
WINSIM_API const MachineProfile& CurrentProfile();

// Makes `root` the machine of this process (sets WINSIM_ROOT so child processes inherit it)
// and forgets everything cached about the previous machine.
WINSIM_API void SetMachineRoot(const std::filesystem::path& root);

// Creates the folders of a machine under `root` and writes its machine.ini.
WINSIM_API bool CreateMachine(const std::filesystem::path& root, const MachineProfile& profile);

// A value of machine.ini that does not read, or is out of the range Windows has for it, keeps
// its default; so does a user name that is not valid.
WINSIM_API MachineProfile ReadMachineProfile(const std::filesystem::path& machine_ini);
// What is wrong with machine.ini, one sentence per value ("utc_bias_minutes=2000 is out of
// range (-840 to 720)"); empty when nothing is (a missing file or key is no fault).
WINSIM_API std::vector<std::string> MachineProfileProblems(const std::filesystem::path& machine_ini);

// Whether Windows takes `name` (UTF-8) as a user name: 1 to 20 characters, none of
// \ / : * ? " < > | or a control character, no "..", no blank or dot at either end. Only such a
// name can name the user's hive and folders inside the machine root.
WINSIM_API bool ValidUserName(std::string_view name);
WINSIM_API bool WriteMachineProfile(const std::filesystem::path& machine_ini, const MachineProfile& profile);

// Renders the profile as machine.ini text (what `zemahost` and the demo print).
WINSIM_API std::string FormatMachineProfile(const MachineProfile& profile);

}  // namespace winsim
