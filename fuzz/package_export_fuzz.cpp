// A settings file saved with its batch-install package: the export reads the printer's preset and
// quality lists (each entry's file, name and comment) and the list slots' sections from the
// per-printer settings INI, the condition and watermark-lock sections from each preset's file, and
// the earlier package's main file from the list file beside the saved file. All of them lie where
// the user and other programs write. Whatever they hold:
// - an export deletes no folder and no file outside the shared folder's "zema" folder, whatever
//   main file the earlier list names (a canary package outside it stays whole);
// - a package written carries each preset's name and comment and each quality set's name as the
//   settings INI holds them (cut to a path's length);
// - the package's deletion, by the list the export wrote, removes the package's folder; by a list
//   naming any other main file, it deletes nothing outside the shared folder's "zema" folder.
//
// Input: byte 0 the presets listed (modulo 5), byte 1 the quality sets (modulo 3), byte 2 bit 0
// whether a list file from an earlier export is there; then parts split at 0xFF bytes: the text of
// every preset and quality file, the names (each byte one character of a plain alphabet; entry i
// adds its own letter), the comment (the same), text appended to the settings INI (the slots'
// sections), and the main file the earlier list names. The settings folder, the saved and listed
// files and the shared folder's packages are put back after every input.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "context/context_open.h"
#include "driver_fixture.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "install/package_export.h"
#include "printer_machine.h"
#include "storage/folders.h"
#include "storage/package_names.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "winsim/profile.h"

namespace {

using namespace zema;
using fuzzing::Check;
namespace fs = std::filesystem;

constexpr char16_t kSaved[] = u"C:\\fuzz\\export\\saved.zst";
constexpr char16_t kList[] = u"C:\\fuzz\\export\\saved.lst";
constexpr char16_t kCanary[] = u"C:\\fuzz\\keep\\Z0000011.zsb";
constexpr char16_t kHeader[] = u"ScenarioInstallData";
constexpr int kPresets = 5, kQualities = 3;
constexpr char16_t kPlain[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.,";

struct Fixture {
  fuzzing::FixedContext fixed;
  fs::path root = fuzzing::PrinterMachine().root();
  fs::path settings_folder;
  std::map<fs::path, std::string> settings_files;
  fs::path shared_zema;
  fs::path canary = fuzzing::PrinterMachineFileOnDriveC(kCanary);
  fs::path export_folder = fuzzing::PrinterMachineFileOnDriveC(kSaved).parent_path();

  Fixture() {
    const fs::path ini = fuzzing::HostPathOnDriveC(root, PathGetSettingsIni(fixed.get()));
    settings_folder = ini.parent_path();
    std::error_code error;
    fs::create_directories(settings_folder, error);
    for (const auto& entry : fs::directory_iterator(settings_folder, error))
      if (entry.is_regular_file()) settings_files[entry.path()] = *fuzzing::ReadHostFile(entry.path());
    char16_t shared[MAX_PATH] = {};
    PathGetSharedDir(shared, MAX_PATH, fixed.get());
    shared_zema = fuzzing::HostPathOnDriveC(root, shared) / "zema";
  }
  void PutBack() {
    std::error_code error;
    std::vector<fs::path> added;
    for (const auto& entry : fs::directory_iterator(settings_folder, error))
      if (!settings_files.contains(entry.path())) added.push_back(entry.path());
    for (const fs::path& path : added) fs::remove_all(path, error);
    for (const auto& [path, bytes] : settings_files)
      if (fuzzing::ReadHostFile(path) != bytes) fuzzing::PutBackHostFile(path, bytes);
    fs::remove_all(shared_zema, error);
    fs::remove_all(export_folder, error);
    fs::create_directories(export_folder, error);
    fuzzing::PutBackHostFile(canary, "canary");
    fixed.Restore();
  }
};

Fixture& Fixed() {
  static Fixture* fixture = [] {
    auto* made = new Fixture();
    made->PutBack();
    return made;
  }();
  return *fixture;
}

std::u16string Plain(const std::string& bytes) {
  std::u16string text;
  for (const unsigned char c : bytes) text.push_back(kPlain[c % (std::size(kPlain) - 1)]);
  return text;
}

std::u16string Wide(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

// A key as the system's profile reader answers it, in a path's length.
std::u16string Profile(const char16_t* section, const std::u16string& key, const std::u16string& file) {
  char16_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(section, key.c_str(), u"", value, MAX_PATH, file.c_str());
  return value;
}

std::u16string Key(const char16_t* prefix, int index, const char16_t* part) {
  return prefix + Wide(std::to_string(index)) + part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  DriverContext* context = fixture.fixed.get();
  const char16_t* section = ContextGetPrinterSection(context);
  const char16_t* language = ContextGetLanguageCode(context);
  const std::u16string ini = PathGetSettingsIni(context);
  std::vector<std::string> parts(1);
  for (std::size_t at = 3; at < size; ++at) {
    if (data[at] == 0xFF && parts.size() < 5) parts.emplace_back();
    else parts.back().push_back(static_cast<char>(data[at]));
  }
  parts.resize(5);
  const int presets = data[0] % kPresets, qualities = data[1] % kQualities;

  // The lists' entries, each file holding the input's text, named as the input says.
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < (kind == 0 ? presets : qualities); ++i) {
      const std::u16string file = u"C:\\fuzz\\export\\" + Wide((kind == 0 ? "p" : "q") + std::to_string(i)) +
                                  (kind == 0 ? u".zsd" : u".zsq");
      fuzzing::PutBackHostFile(fuzzing::HostPathOnDriveC(fixture.root, file.c_str()), parts[0]);
      const std::u16string name = Plain(parts[1]) + static_cast<char16_t>(u'a' + i);
      const bool appended = kind == 0 ? PresetAppendEntry(context, file.c_str(), name.c_str(), Plain(parts[2]).c_str())
                                      : UserListAppendQuality(context, file.c_str(), name.c_str());
      Check(appended, "the harness appends a list entry");
    }
  }
  {
    std::ofstream(fuzzing::HostPathOnDriveC(fixture.root, ini.c_str()), std::ios::binary | std::ios::app)
        << "\r\n" << parts[3];
  }
  if (data[2] & 1)
    fuzzing::PutBackHostFile(fuzzing::HostPathOnDriveC(fixture.root, kList),
                             "[ScenarioInstallData]\r\nDefaultZst=" + parts[4] + "\r\n");

  const bool saved = InstallSaveSettingsWithPackage(context->printer, kSaved, context);
  Check(fuzzing::ReadHostFile(fixture.canary) == std::optional<std::string>("canary"),
        "an export deletes nothing outside the shared folder's zema folder");
  const std::u16string main = Profile(kHeader, u"DefaultZst", kList);
  const fs::path main_host = fuzzing::HostPathOnDriveC(fixture.root, main.c_str());
  const bool packaged = saved && !main_host.empty() && main_host.parent_path().parent_path() == fixture.shared_zema &&
                        fs::exists(main_host);
  if (packaged) {
    const std::u16string folder = main.substr(0, main.rfind(u'\\') + 1);
    const std::u16string six = main.substr(folder.size() + 1, 6);
    std::u16string quality_six = six;
    InstallNextPackageName(quality_six.data());
    for (int i = 0; i < presets; ++i) {
      const std::u16string file = folder + u"Z" + six + InstallPackageDigit(i) + u".zsd";
      Check(Profile(language, u"setname", file) == Profile(section, Key(u"PresetList", i, u"Name"), ini),
            "a packaged preset carries the name the settings INI holds");
      Check(Profile(language, u"setcomment", file) == Profile(section, Key(u"PresetList", i, u"Comment"), ini),
            "a packaged preset carries the comment the settings INI holds");
    }
    for (int i = 0; i < qualities; ++i) {
      const std::u16string file = folder + u"Z" + quality_six.c_str() + InstallPackageDigit(i) + u".zsq";
      Check(Profile(language, u"qualityname", file) == Profile(section, Key(u"QualityList", i, u"Name"), ini),
            "a packaged quality set carries the name the settings INI holds");
    }
    InstallDeleteBatchPackage(kSaved, context);
    Check(!fs::exists(main_host.parent_path()), "a package's deletion removes its folder");
  } else {
    InstallDeleteBatchPackage(kSaved, context);  // by whatever the list names
  }
  Check(fuzzing::ReadHostFile(fixture.canary) == std::optional<std::string>("canary"),
        "a package's deletion deletes nothing outside the shared folder's zema folder");
  fixture.PutBack();
  return 0;
}
