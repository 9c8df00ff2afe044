// The printer's settings INI as the user lists and the preset list read it: the file is shared by
// the printer's users and kept where they can write, so its entries are outside input. Whatever
// the file holds, counting the lists and applying their entries (a preset, a quality, a stamp,
// a custom size) stays inside the file and the context's buffers, and a file name an entry
// gives opens nothing outside the folders the driver keeps them in.
//
// Input: byte 0 picks the entry each list applies; the rest is the settings INI. The file is
// removed again after the input.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_fixture.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace {

using namespace zema;

struct Fixture {
  fuzzing::FixedContext fixed;
  HANDLE printer = fuzzing::PrinterMachine().OpenPrinter();
  std::filesystem::path host;  // the settings INI on the host
  Fixture() {
    char16_t ini[MAX_PATH] = {};
    if (!printer || !PathGetSettingsIniOf(ini, MAX_PATH, 0, printer)) std::abort();
    host = fuzzing::PrinterMachineFileOnDriveC(ini);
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
  std::ofstream(fixture.host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const int entry = data[0] & 7;
  if (PresetGetCount(context) > entry) PresetApply(context, entry);
  if (UserListGetQualityCount(context) > entry) UserListApplyQuality(context, entry);
  if (UserListGetStampCount(context) > entry) UserListLoadStamp(context, entry);
  UserListLoadFreeSize(context, entry);
  std::error_code error;
  std::filesystem::remove(fixture.host, error);
  fixture.fixed.Restore();
  return 0;
}
