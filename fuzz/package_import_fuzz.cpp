// A settings package's main file over arbitrary bytes through its loaders and its preset and
// quality import: a package is outside input, so every count stays bounded, the preset list never
// holds more than its sixteen entries, and no listed name places a file outside the folders the
// driver keeps its files in. The context's working image and the printer's settings folder (its
// settings INI and the preset and quality files an import copies in) are put back after every
// input, so each input imports into the same printer and a finding reproduces on its own.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "install/package_load.h"
#include "driver_fixture.h"
#include "host_file.h"
#include "printer_machine.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0x1, 0x101, 0x2, 0x1002, 0x102, 0x11, 0x21};

namespace fs = std::filesystem;

// The printer's settings folder as it was before the first input: its files and their bytes.
struct Fixture {
  zema::fuzzing::FixedContext fixed;
  fs::path folder;
  std::map<fs::path, std::string> files;

  Fixture() {
    folder = zema::fuzzing::HostPathOnDriveC(zema::fuzzing::PrinterMachine().root(),
                                             zema::PathGetSettingsIni(fixed.get()))
                 .parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.is_regular_file()) files[entry.path()] = *zema::fuzzing::ReadHostFile(entry.path());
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
  fixture.PutBack();
  return 0;
}
