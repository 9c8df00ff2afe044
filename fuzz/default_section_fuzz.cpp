// The administrator's default settings as the printer's default section of the settings INI
// ("<printer>.DefaultSection"), which the driver reads when it brings the two stores of those
// defaults in step: the INI is kept where the printer's users can write, so the section is outside
// input. Whatever the file holds, the read stays inside its buffers, and:
// - a section that is absent or refused (its header or the administrator's locks) leaves the
//   working settings as they were;
// - a section read is written again by the driver and read from that file to the same working
//   settings.
//
// Input: the settings INI. The INI is put back and the working settings restored after every
// input.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "host_file.h"
#include "storage/admin_defaults.h"
#include "storage/paths.h"

namespace {

using namespace zema;

struct Fixture {
  fuzzing::FixedContext fixed;
  std::filesystem::path ini;
  std::optional<std::string> ini_bytes;
  Fixture() {
    ini = fuzzing::PrinterMachineFileOnDriveC(PathGetSettingsIni(fixed.get()));
    ini_bytes = fuzzing::ReadHostFile(ini);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  std::ofstream(fixture.ini, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const DefaultSection read = SettingsFileReadDefaultSection(context);
  if (read != DefaultSection::kRead) {
    fuzzing::Check(fixture.fixed.Unchanged(), "a default section absent or refused leaves the settings as they were");
  } else {
    const std::vector<std::uint8_t> taken(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
    fuzzing::Check(SettingsFileWriteDefaultSection(context) == 1, "a default section read is written again");
    fixture.fixed.Restore();
    fuzzing::Check(SettingsFileReadDefaultSection(context) == DefaultSection::kRead, "a written default section is read");
    fuzzing::Check(std::memcmp(context->working_devmode, taken.data(), taken.size()) == 0,
                   "a default section written and read again gives the same settings");
  }
  fuzzing::PutBackHostFile(fixture.ini, fixture.ini_bytes);
  fixture.fixed.Restore();
  return 0;
}
