// The printer's settings INI as the user lists and the preset list read it: the file is shared by
// the printer's users and kept where they can write, so its entries are outside input. Whatever
// the file holds, counting the lists and applying their entries (a preset, a quality, a stamp,
// a custom size) stays inside the file and the context's buffers. A file name an entry gives is
// only read: applying the lists creates, changes or removes no file outside the folders the
// driver keeps its settings files in (the settings, per-user and shared folders), wherever the
// entries point.
//
// Input: byte 0 picks the entry each list applies; the rest is the settings INI. The file is
// removed again after the input.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver_fixture.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace {

using namespace zema;

namespace fs = std::filesystem;

// A file on the machine's drive C: as a check sees it change.
using FileState = std::pair<std::uintmax_t, fs::file_time_type>;

struct Fixture {
  fuzzing::FixedContext fixed;
  HANDLE printer = fuzzing::PrinterMachine().OpenPrinter();
  fs::path host;                // the settings INI on the host
  std::vector<fs::path> owned;  // the folders the driver keeps settings files in, on the host
  std::map<fs::path, FileState> outside;
  Fixture() {
    char16_t ini[MAX_PATH] = {};
    if (!printer || !PathGetSettingsIniOf(ini, MAX_PATH, 0, printer)) std::abort();
    host = fuzzing::PrinterMachineFileOnDriveC(ini);
    using Folder = int (*)(char16_t*, int, DriverContext*);
    for (Folder folder : {Folder{PathGetSettingsDir}, Folder{PathGetUserDir}, Folder{PathGetSharedDir}}) {
      char16_t path[MAX_PATH] = {};
      if (folder(path, MAX_PATH, fixed.get()) > 0) owned.push_back(fuzzing::PrinterMachineFileOnDriveC(path));
    }
    if (owned.empty()) std::abort();
    // A folder of the user's own outside the driver's, where the seed's preset entry points.
    fs::create_directories(fuzzing::PrinterMachine().root() / "drive/c/seeds");
    outside = Outside();
  }
  bool Owned(const fs::path& file) const {
    for (const fs::path& folder : owned) {
      auto [end, at] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
      if (end == folder.end()) return true;
    }
    return false;
  }
  // Every file of drive C: outside the driver's folders, with its size and time.
  std::map<fs::path, FileState> Outside() const {
    std::map<fs::path, FileState> files;
    std::error_code error;
    const fs::path drive = fuzzing::PrinterMachine().root() / "drive/c";
    for (auto it = fs::recursive_directory_iterator(drive, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (Owned(it->path())) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files[it->path()] = {it->file_size(), it->last_write_time()};
    }
    return files;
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
  fuzzing::Check(fixture.Outside() == fixture.outside, "applying the lists wrote no file outside the driver's folders");
  std::error_code error;
  std::filesystem::remove(fixture.host, error);
  fixture.fixed.Restore();
  return 0;
}
