// A settings package's main file over arbitrary bytes through its loaders and its preset and
// quality import: a package is outside input, so every count stays bounded, the preset list never
// holds more than its sixteen entries, and no listed name places a file outside the folders the
// driver keeps its files in. The context's working image and the printer's settings folder (its
// settings INI and the preset and quality files an import copies in) are put back after every
// input, so each input imports into the same printer and a finding reproduces on its own.
// The same file goes through the installer's whole list import too (the printer section, the
// presets and the quality sets, as a list), with the same bounds; every preset-list entry it
// leaves reads ended inside its buffer and answered exactly when not empty; and a preset entry
// read from the package names a file with no part that climbs out of its folder. Last, the package
// named as the printer's default refreshes the preset list, within the same bounds, and a second
// refresh changes nothing the first left. The flags include those of a package named where its
// export wrote it (its files taken from beside it, 0x200), with a file beside it of the name of
// every file of the driver folder: no import, list import or refresh changes a file outside the
// folder presets and quality sets are kept in, nor makes one in the driver folder or the system's
// folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "install/package_load.h"
#include "driver_fixture.h"
#include "features/presets/preset_list.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "printer_machine.h"
#include "storage/ini_access.h"
#include "storage/package_import.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0x1, 0x101, 0x2, 0x1002, 0x102, 0x11, 0x21, 0x302, 0x202};

namespace fs = std::filesystem;

// What tells a file's contents apart cheaply enough for every input: its size and its time.
using FileStamp = std::pair<std::uintmax_t, fs::file_time_type>;

// Every file of drive C outside `kept` (the settings folder) but the package's own main file.
std::map<fs::path, FileStamp> OutsideFiles(const fs::path& drive, const fs::path& kept, const fs::path& package) {
  std::map<fs::path, FileStamp> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(drive, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->path() == kept) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(error) || it->path() == package) continue;
    files[it->path()] = {it->file_size(error), it->last_write_time(error)};
  }
  return files;
}

// The printer's settings folder as it was before the first input: its files and their bytes.
struct Fixture {
  zema::fuzzing::FixedContext fixed;
  fs::path folder;
  std::map<fs::path, std::string> files;
  fs::path drive, package;
  std::map<fs::path, FileStamp> outside;

  Fixture() {
    const fs::path root = zema::fuzzing::PrinterMachine().root();
    folder = zema::fuzzing::HostPathOnDriveC(root, zema::PathGetSettingsIni(fixed.get())).parent_path();
    drive = root / "drive/c";
    package = drive / "Z0000011.zsb";
    std::error_code error;
    fs::create_directories(folder, error);
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.is_regular_file()) files[entry.path()] = *zema::fuzzing::ReadHostFile(entry.path());
    // Beside the package, a file of every name the driver folder holds and one it does not: a
    // package taken from its own folder finds a source for any of them it lists.
    const fs::path driver_folder = drive / "Windows/System32/spool/drivers/x64/3";
    for (const auto& entry : fs::directory_iterator(driver_folder, error))
      if (entry.is_regular_file()) std::ofstream(drive / entry.path().filename(), std::ios::binary) << "not the driver's";
    std::ofstream(drive / "evil.dll", std::ios::binary) << "not the driver's";
    outside = OutsideFiles(drive, folder, package);
  }
  // Every file outside the settings folder is as it was, and no folder a listed name can reach
  // outside it (the driver folder, the Windows and system folders) has a file more.
  void CheckOutside() const {
    const std::map<fs::path, FileStamp> now = OutsideFiles(drive, folder, package);
    for (const auto& [path, stamp] : outside) {
      const auto found = now.find(path);
      zema::fuzzing::Check(found != now.end() && found->second == stamp,
                           "no file outside the preset and quality folders changes");
    }
    for (const auto& [path, stamp] : now) {
      const fs::path parent = path.parent_path();
      const bool reachable = parent == drive / "Windows/System32/spool/drivers/x64/3" || parent == drive / "Windows" ||
                             parent == drive / "Windows/System32" || parent == drive;
      zema::fuzzing::Check(!reachable || outside.contains(path), "no file is made outside the preset and quality folders");
    }
  }
  // The folder back as it was: what an input added goes, what it changed gets its bytes back.
  void PutBack() {
    std::error_code error;
    std::vector<fs::path> added;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (!files.contains(entry.path())) added.push_back(entry.path());
    for (const fs::path& path : added) fs::remove_all(path, error);
    for (const auto& [path, bytes] : files)
      if (zema::fuzzing::ReadHostFile(path) != bytes) zema::fuzzing::PutBackHostFile(path, bytes);
    fixed.Restore();
  }
};

Fixture& Fixed() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

// Every part of every preset-list entry, in order.
std::vector<std::u16string> PresetList(zema::DriverContext* context) {
  std::vector<std::u16string> parts;
  for (int row = 0; row < zema::PresetGetCount(context); ++row)
    for (int part = zema::kPresetPartPath; part <= zema::kPresetPartComment; ++part) {
      std::u16string out(zema::kPresetValueChars, u'\0');
      zema::PresetReadListEntry(context, row, part, out.data());
      parts.emplace_back(out.c_str());
    }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& fixture = Fixed();
  zema::DriverContext* context = fixture.fixed.get();
  const auto root = zema::fuzzing::PrinterMachine().root();
  std::ofstream(root / "drive/c/Z0000011.zsb", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::uint32_t flags = kFlagChoices[size ? data[size - 1] % std::size(kFlagChoices) : 0];
  const char16_t* package = u"C:\\Z0000011.zsb";
  const char16_t* language = zema::ContextGetLanguageCode(context);
  zema::InstallLoadPackageSettings(package, language, context);
  zema::InstallLoadPackageFreeSizes(package, language, context);
  zema::InstallLoadPackageStamps(package, language, context);
  zema::InstallImportPackagePresets(package, language, flags, context);
  zema::InstallImportPackageQualities(package, language, flags, context);
  if (zema::PresetGetCount(context) > zema::kListEntries) std::abort();
  // A name that climbs out of its folder would have made this file.
  if (std::filesystem::exists(root / "drive/c/escaped.zsd")) std::abort();
  fixture.CheckOutside();
  fixture.PutBack();

  zema::InstallImportPackageLists(package, language, flags, context);
  zema::fuzzing::Check(zema::PresetGetCount(context) <= zema::kListEntries, "a list import keeps the preset list's bound");
  zema::fuzzing::Check(!std::filesystem::exists(root / "drive/c/escaped.zsd"), "a list import places no file outside");
  for (int row = 0; row < zema::kListEntries; ++row)
    for (int part = zema::kPresetPartPath; part <= zema::kPresetPartComment; ++part) {
      std::u16string out(zema::kPresetValueChars + 8, u'\xA5A5');
      const int read = zema::PresetReadListEntry(context, row, part, out.data());
      for (std::size_t i = zema::kPresetValueChars; i < out.size(); ++i)
        zema::fuzzing::Check(out[i] == u'\xA5A5', "a preset-list entry read writes nothing past its buffer");
      const std::size_t length = std::u16string(out.c_str()).size();
      zema::fuzzing::Check(length < zema::kPresetValueChars && read == (length > 0 ? 1 : 0),
                           "a preset-list entry is ended inside its buffer and answered when not empty");
    }
  fixture.CheckOutside();
  fixture.PutBack();
  for (UINT u = 1; u <= 3; ++u) {
    char16_t file[MAX_PATH] = {};
    if (!zema::InstallReadPackagePresetEntry(package, language, u, file, context)) continue;
    // A bare name after at most one of the driver's folder macros: no part of it climbs out.
    const std::u16string taken(file);
    bool climbs = false;
    for (std::size_t at = 0; at <= taken.size();) {
      const std::size_t end = std::min(taken.find_first_of(u"\\/", at), taken.size());
      const std::u16string part = taken.substr(at, end - at);
      climbs = climbs || part == u"..";
      at = end + 1;
    }
    zema::fuzzing::Check(!climbs && taken.back() != u'\\', "a package's preset entry names a file that stays in its folder");
  }
  // The preset refresh by the package the printer's settings name: the same bounds, and a second
  // refresh by the same package finds every preset it would add or drop already so.
  zema::IniWriteString(zema::ContextGetPrinterSection(context), u"DefaultZst", package,
                       zema::PathGetSettingsIni(context));
  zema::InstallRefreshPackagePresets(context, 0);
  zema::fuzzing::Check(zema::PresetGetCount(context) <= zema::kListEntries, "a refresh keeps the preset list's bound");
  zema::fuzzing::Check(!std::filesystem::exists(root / "drive/c/escaped.zsd"), "a refresh places no file outside");
  const std::vector<std::u16string> refreshed = PresetList(context);
  zema::InstallRefreshPackagePresets(context, 0);
  zema::fuzzing::Check(PresetList(context) == refreshed,
                       "a second refresh by the same package changes no preset entry");
  fixture.CheckOutside();
  fixture.PutBack();
  return 0;
}
