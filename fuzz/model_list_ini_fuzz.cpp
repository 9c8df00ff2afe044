// The model-list INI of the system folder, which other programs of the driver package read and
// may write: its bytes are outside input. Whatever the file holds, a refresh leaves the printer's
// model listed as the driver wants it (the library and version the install INI names, the
// model's resource library), and a second refresh changes no byte of what the first left.
//
// Input: the model-list INI. The file is removed after each input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_fixture.h"
#include "host_file.h"
#include "install/model_list_ini.h"
#include "context/model_record.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/services.h"

namespace {

using namespace zema;
namespace fs = std::filesystem;

constexpr char16_t kModel[] = u"Zema Sample";

struct Fixture {
  fuzzing::FixedContext fixed;
  char16_t list[MAX_PATH] = {};
  fs::path host;
  Fixture() {
    DriverContext* context = fixed.get();
    // The driver package of a single model: the driver INI names it and the install INI gives
    // its library and version, as the package's installer writes them.
    ContextGetDriverName(context);
    const char16_t* driver_ini = PathGetDriverIni(context);
    const char16_t* install_ini = PathGetInstallIni(context);
    if (!driver_ini || !install_ini) std::abort();
    const std::u16string driver(driver_ini), install(install_ini);
    IniWriteString(context->work->driver_name, u"Models", kModel, driver.c_str());
    IniWriteString(kModel, u"LoadDll32", u"ZEMAGR.DLL", install.c_str());
    IniWriteString(kModel, u"Version32", u"4.00.0001", install.c_str());
    if (!PathJoinSystemDir(list, MAX_PATH, u"orvdb.ini") || !ModelGetDeviceModelName(context)) std::abort();
    host = fuzzing::PrinterMachineFileOnDriveC(list);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  DriverContext* context = fixture.fixed.get();
  std::ofstream(fixture.host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (InstallRefreshModelListIni(context)) {
    char16_t wanted_dll[MAX_PATH] = {}, wanted_version[MAX_PATH] = {};
    char16_t dll[MAX_PATH] = {}, res[MAX_PATH] = {}, version[MAX_PATH] = {};
    InstallReadModelDllInfo(wanted_dll, MAX_PATH, wanted_version, MAX_PATH, context);
    InstallReadModelListEntry(dll, MAX_PATH, res, MAX_PATH, version, MAX_PATH, fixture.list, context);
    const char16_t* library = ModelGetContextRecord(context).model_data_library;
    fuzzing::Check(!wanted_dll[0] || SysEqualNoCase(dll, wanted_dll), "a refreshed list names the model's library");
    fuzzing::Check(!wanted_version[0] || SysEqualNoCase(version, wanted_version),
                   "a refreshed list names the model's version");
    fuzzing::Check(!library || !library[0] || SysEqualNoCase(res, library),
                   "a refreshed list names the model's resource library");
    const auto refreshed = fuzzing::ReadHostFile(fixture.host);
    InstallRefreshModelListIni(context);
    fuzzing::Check(fuzzing::ReadHostFile(fixture.host) == refreshed, "a second refresh changes nothing");
  }
  std::error_code error;
  fs::remove(fixture.host, error);
  return 0;
}
