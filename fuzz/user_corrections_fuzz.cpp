// The one-time corrections of a user's copy of the printer's settings on a terminal server, over
// any bytes of that copy (the per-user settings INI lies in the user's own folder, where the user
// and the user's programs write). Whatever the copy holds, each call answers one of its answers;
// a correction it reports done reads back as done, and run again it changes no byte of the copy
// (its mark says it is done); the LocalLow correction marks itself done whatever it found. (The
// machine has no LocalLow folder to offer: the shell's known-folder call is not reached through
// a library this machine can load.)
//
// Input: byte 0 bit 0 the LocalLow correction (else the list repointing), then the copy.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "host_file.h"
#include "machine_cleanup.h"
#include "../tests/common/driver_machine.h"
#include "install/user_corrections.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/services.h"
#include "texts/languages.h"
#include "winsim/testing.h"

namespace {

using zema::fuzzing::Check;

constexpr char kUser[] = "zemauser";

winsim::MachineProfile TerminalServer() {
  winsim::MachineProfile profile;
  profile.terminal_server = true;
  profile.user_name = kUser;
  return profile;
}

std::filesystem::path HostPath(const std::filesystem::path& root, const std::u16string& windows) {
  std::string rest;
  for (char16_t c : windows.substr(3)) rest += c == u'\\' ? '/' : static_cast<char>(c);
  return root / "drive" / std::string(1, static_cast<char>(std::tolower(windows[0]))) / rest;
}

struct Fixture {
  zema::testing::DriverMachine machine{zema::CoreVariant::Ui, TerminalServer()};
  HANDLE printer = nullptr;
  PRINTER_INFO_2W* info = nullptr;
  std::u16string section = zema::testing::kSamplePrinter;
  std::u16string language;
  std::filesystem::path user_ini, user_folder;
};

// A terminal server with the sample printer installed and one user with a profile folder; the
// user's copy lies apart from the printer's settings folder.
Fixture& Fixed() {
  static Fixture* fixture = [] {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    auto* made = new Fixture();
    zema::fuzzing::RemoveAtExit(made->machine.root());
    std::filesystem::create_directories(made->machine.root() / "drive/c/Users" / kUser);
    if (!made->machine.InstallStandIn("ORVJC64.DLL") || !made->machine.InstallStandIn("orvtse.dll") ||
        !made->machine.InstallDriver())
      std::abort();
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(ZEMA_BIN_DIR_PATH) / "UserEnv.dll",
                               made->machine.root() / "drive/c/Windows/System32/UserEnv.dll",
                               std::filesystem::copy_options::overwrite_existing, error);
    // The stand-in libraries stay loaded for the process: the fuzzer keeps reading the coverage
    // counters of a library once loaded, and a library let go between inputs takes them along.
    if (!LoadLibraryW(u"C:\\Windows\\System32\\UserEnv.dll") ||
        !LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\orvtse.dll"))
      std::abort();
    made->printer = made->machine.AddPrinter();
    made->info = made->printer ? static_cast<PRINTER_INFO_2W*>(zema::SysGetPrinter(made->printer, 2)) : nullptr;
    char16_t user[MAX_PATH] = {}, shared[MAX_PATH] = {}, language[4] = {};
    if (error || !made->info || !zema::PathGetSettingsIniOf(user, MAX_PATH, 1, made->printer) ||
        !zema::PathGetSettingsIniOf(shared, MAX_PATH, 0, made->printer))
      std::abort();
    const std::u16string user_text = user, shared_text = shared;
    if (user_text.substr(0, user_text.rfind(u'\\')) == shared_text.substr(0, shared_text.rfind(u'\\'))) std::abort();
    zema::ResGetHelpLanguageCodeOf(made->printer, language);
    made->language = language;
    made->user_ini = HostPath(made->machine.root(), user_text);
    made->user_folder = made->user_ini.parent_path();
    return made;
  }();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& f = Fixed();
  // The user's folder holds this input's files alone.
  std::error_code error;
  std::filesystem::remove_all(f.user_folder, error);
  std::filesystem::create_directories(f.user_folder);
  zema::fuzzing::PutBackHostFile(f.user_ini, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const bool local_low = data[0] & 1;

  if (!local_low) {
    const int check = zema::InstallCheckTsIniCorrection(f.printer, f.info);
    Check(check >= zema::kCorrectionDone && check <= zema::kCorrectionRebuild, "the check answers one of its answers");
    const int corrected = zema::InstallCorrectTsIni(f.printer, f.info);
    Check(corrected == zema::kCorrectionDone || corrected == zema::kCorrectionFailed ||
              corrected == zema::kCorrectionRebuild,
          "the correction answers one of its answers");
    if (corrected != zema::kCorrectionDone) return 0;
    Check(zema::InstallCheckTsIniCorrection(f.printer, f.info) == zema::kCorrectionDone,
          "a correction done reads back as done");
    const std::optional<std::string> after = zema::fuzzing::ReadHostFile(f.user_ini);
    Check(zema::InstallCorrectTsIni(f.printer, f.info) == zema::kCorrectionDone, "a correction done is done again");
    Check(zema::fuzzing::ReadHostFile(f.user_ini) == after, "a correction run again changes no byte of the copy");
    return 0;
  }

  Check(zema::InstallCorrectLocalLow(f.printer, f.info) == 1, "the LocalLow correction answers 1");
  const char16_t* ini = nullptr;
  char16_t user[MAX_PATH] = {};
  if (zema::PathGetSettingsIniOf(user, MAX_PATH, 1, f.printer)) ini = user;
  Check(ini && zema::IniReadInt(f.section.c_str(), u"LocalLowCorrectDone", 0, ini) != 0,
        "the LocalLow correction marks the printer's section done");
  if (!f.language.empty())
    Check(zema::IniReadInt(f.language.c_str(), u"LocalLowCorrectDone", 0, ini) != 0,
          "the LocalLow correction marks the language's section done");
  const std::optional<std::string> after = zema::fuzzing::ReadHostFile(f.user_ini);
  Check(zema::InstallCorrectLocalLow(f.printer, f.info) == 1, "the LocalLow correction answers 1 again");
  Check(zema::fuzzing::ReadHostFile(f.user_ini) == after, "a LocalLow correction run again changes no byte of the copy");
  return 0;
}
