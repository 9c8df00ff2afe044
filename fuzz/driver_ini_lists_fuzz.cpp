// The driver INI's lists (custom sizes, watermark entries, the settings version, the printer
// information) copied into the printer's settings INI at install and at every refresh: the settings
// INI lies where the printer's users write, and the driver INI is the driver package's, so the
// bytes of both are outside input. Whatever either holds, a second copy changes no byte of what the
// first one left: neither the settings INI nor the driver INI (which a copy marks as done).
//
// Input: byte 0 bit 0 picks the file the rest is (the driver INI, or the settings INI beside the
// driver INI as installed), bit 1 the copy (the lists at install, or the settings version at a
// refresh). Both files are put back after each input (the machine's driver package has no driver
// INI of its own: the seeds bring one).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "driver_fixture.h"
#include "host_file.h"
#include "install/driver_ini_lists.h"
#include "storage/paths.h"

namespace {

using namespace zema;
namespace fs = std::filesystem;

struct Fixture {
  fuzzing::FixedContext fixed;
  fs::path driver_host, settings_host;
  std::optional<std::string> driver, settings;  // as installed; none when there is none
  Fixture() {
    DriverContext* context = fixed.get();
    const char16_t* driver_ini = PathGetDriverIni(context);
    if (!driver_ini || !driver_ini[0]) std::abort();
    driver_host = fuzzing::PrinterMachineFileOnDriveC(driver_ini);
    const char16_t* settings_ini = PathGetSettingsIni(context);
    if (!settings_ini || !settings_ini[0]) std::abort();
    settings_host = fuzzing::PrinterMachineFileOnDriveC(settings_ini);
    driver = fuzzing::ReadHostFile(driver_host);
    settings = fuzzing::ReadHostFile(settings_host);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzing::PutBackHostFile((data[0] & 1) ? fixture.settings_host : fixture.driver_host, bytes);
  const int mode = (data[0] & 2) ? kDriverIniListsRefresh : kDriverIniListsInstall;
  InstallCopyDriverIniListsTo(context->printer, mode, kDriverIniTargetContext, context, nullptr, nullptr, nullptr);
  const std::optional<std::string> copied = fuzzing::ReadHostFile(fixture.settings_host);
  const std::optional<std::string> marked = fuzzing::ReadHostFile(fixture.driver_host);
  InstallCopyDriverIniListsTo(context->printer, mode, kDriverIniTargetContext, context, nullptr, nullptr, nullptr);
  fuzzing::Check(fuzzing::ReadHostFile(fixture.settings_host) == copied, "a second copy changes nothing in the settings INI");
  fuzzing::Check(fuzzing::ReadHostFile(fixture.driver_host) == marked, "a second copy changes nothing in the driver INI");
  fuzzing::PutBackHostFile(fixture.driver_host, fixture.driver);
  fuzzing::PutBackHostFile(fixture.settings_host, fixture.settings);
  fixture.fixed.Restore();
  return 0;
}
