// A settings package's main file over arbitrary bytes through its loaders and its preset and
// quality import: a package is outside input, so every count stays bounded, the preset list never
// holds more than its sixteen entries, and no listed name places a file outside the folders the
// driver keeps its files in.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "install/package_load.h"
#include "printer_machine.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0x1, 0x101, 0x2, 0x1002, 0x102, 0x11, 0x21};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zema::DriverContext* context = zema::fuzzing::SheetsContext();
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
  return 0;
}
