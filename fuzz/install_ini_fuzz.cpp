// The installation INIs as the settings core reads them at install and upgrade: the system
// install INI (the printer's section: its default settings package and its "DrvInstSet" mark)
// and the printer's settings INI (its default package and the settings-file version). Both lie
// where other programs write, so their bytes are outside input. Whatever a file holds, a read
// stays inside its buffer (a path of at most 260 characters, ended), changes no byte of the
// file, and a mark written reads back as written while the default package reads as before.
//
// Input: byte 0 bit 0 picks the file (system install INI or settings INI), bits 1-2 the mark
// written; the rest is the file. The machine and context are made once; the file is removed
// after each input.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "clients/install_services.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "driver_fixture.h"
#include "printer_machine.h"
#include "storage/paths.h"

namespace {

using namespace zema;

using fuzzing::Check;

std::vector<std::uint8_t> ReadHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A default package as one of the readers answers it, with a guard past its 260 characters.
struct Package {
  bool found = false;
  std::u16string path;
};
template <class Reader>
Package ReadPackage(Reader reader, DriverContext* context) {
  constexpr std::size_t kChars = 260, kGuard = 64;
  std::u16string buffer(kChars + kGuard, u'\xBEEF');
  Package package;
  package.found = reader(buffer.data(), context);
  for (std::size_t i = kChars; i < buffer.size(); ++i) Check(buffer[i] == u'\xBEEF', "a package path stays in its 260 characters");
  const std::size_t end = buffer.find(u'\0');
  Check(end < kChars, "a package path is ended inside its buffer");
  package.path = buffer.substr(0, end);
  return package;
}

struct Fixture {
  DriverContext* context = fuzzing::SheetsContext();
  std::u16string system_ini = InstallGetSystemIniPath(context);
  std::u16string settings_ini;
  std::filesystem::path system_host, settings_host;
  Fixture() {
    char16_t ini[MAX_PATH] = {};
    if (!PathGetSettingsIniOf(ini, MAX_PATH, 0, context->printer)) std::abort();
    settings_ini = ini;
    system_host = fuzzing::PrinterMachineFileOnDriveC(system_ini.c_str());
    settings_host = fuzzing::PrinterMachineFileOnDriveC(settings_ini.c_str());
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
  DriverContext* context = fixture.context;
  const bool system = (data[0] & 1) == 0;
  const std::filesystem::path& host = system ? fixture.system_host : fixture.settings_host;
  const char16_t* ini = system ? fixture.system_ini.c_str() : fixture.settings_ini.c_str();
  const std::vector<std::uint8_t> file(data + 1, data + size);
  std::ofstream(host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  const auto reader = system ? InstallGetSystemIniDefaultPackage : InstallGetSettingsIniDefaultPackage;
  const Package before = ReadPackage(reader, context);
  Check(before.found == !before.path.empty(), "a package is found when its path is not empty");
  const char16_t* section = ContextGetPrinterSection(context);
  InstallIsDrvInstSet(ini, section);
  int missing = 0;
  InstallIsSettingsVersionChanged(ini, nullptr, &missing, context);
  Check(ReadHost(host) == file, "reading the installation INI changes no byte of it");

  // A mark written reads back as written, and leaves the default package as it read.
  const int mark = (data[0] >> 1) & 3;
  InstallSetDrvInstSet(ini, section, mark);
  Check(InstallIsDrvInstSet(ini, section) == (mark != 0 ? 1 : 0), "the DrvInstSet mark reads back as written");
  const Package after = ReadPackage(reader, context);
  Check(after.found == before.found && after.path == before.path, "writing the mark keeps the default package");

  std::error_code error;
  std::filesystem::remove(host, error);
  return 0;
}
