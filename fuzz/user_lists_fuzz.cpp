// The printer's settings INI as the user lists and the preset list read it: the file is shared by
// the printer's users and kept where they can write, so its entries are outside input. Whatever
// the file holds, counting the lists and applying their entries (a preset, a quality, a stamp,
// a custom size) stays inside the file and the context's buffers. A file name an entry gives is
// only read: applying the lists creates, changes or removes no file outside the folders the
// driver keeps its settings files in (the settings, per-user and shared folders), wherever the
// entries point.
//
// The driver INI holds the administrator's default watermark and custom-size entries in the same
// sections: a default entry loaded from it reads back the same when it is saved as the user's
// entry and loaded from the settings INI again.
//
// Input: byte 0 picks the entry each list applies (bits 0-2) and, in bit 3, the driver INI rather
// than the settings INI as the file of the input; the rest is that file. The settings INI is
// removed and the driver INI put back after the input.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver_fixture.h"
#include "host_file.h"
#include "set_apart.h"
#include "items/item_ids.h"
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
  fs::path driver_ini;          // the driver INI on the host, and what it holds (none: no file)
  std::optional<std::string> driver_ini_bytes;
  fs::file_time_type driver_ini_time;
  std::vector<fs::path> owned;  // the folders the driver keeps settings files in, on the host
  std::map<fs::path, FileState> outside;
  Fixture() {
    char16_t ini[MAX_PATH] = {};
    if (!printer || !PathGetSettingsIniOf(ini, MAX_PATH, 0, printer)) std::abort();
    host = fuzzing::PrinterMachineFileOnDriveC(ini);
    driver_ini = fuzzing::PrinterMachineFileOnDriveC(PathGetDriverIni(fixed.get()));
    driver_ini_bytes = fuzzing::ReadHostFile(driver_ini);
    if (driver_ini_bytes) driver_ini_time = fs::last_write_time(driver_ini);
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

// The working bytes of a custom-size entry's fields: name, width, length, tray and orientation.
std::vector<std::uint8_t> FreeSizeFields(DriverContext* context) {
  std::vector<std::uint8_t> bytes;
  for (int id : {item::wdmFreeSizeName, item::wdmFreeSizeWidth, item::wdmFreeSizeLength, item::wdmFreeSizeTray,
                 item::wdmFreeSizeOrient}) {
    const ModelItem* item = ItemFind(context, id);
    const std::uint8_t* at = item ? ItemDescGetValuePtr(context, item) : nullptr;
    if (at) bytes.insert(bytes.end(), at, at + ItemSize(*item));
  }
  return bytes;
}

// Every field of a custom size reads back from the user's entry: each set apart from the one the
// load left (a number with its lowest bit turned, the name a full-length one), saved and loaded
// on the settings as they were. A field the load passes over keeps what was there, which a save
// and load of the load's own result would not show.
void CheckFreeSizeFieldsRead(Fixture& fixture, int entry) {
  DriverContext* context = fixture.fixed.get();
  constexpr int kFields[] = {item::wdmFreeSizeName, item::wdmFreeSizeWidth, item::wdmFreeSizeLength,
                             item::wdmFreeSizeTray, item::wdmFreeSizeOrient};
  std::vector<std::u16string> written;
  for (int id : kFields) {
    ModelItem* item = ItemFind(context, id);
    if (!item) return;
    fuzzing::SetApart(context, *item, id);
    written.push_back(fuzzing::ValueOf(context, *item));
  }
  fuzzing::Check(UserListSaveFreeSize(context, entry) == 1, "a custom size set apart is saved");
  fixture.fixed.Restore();
  fuzzing::Check(UserListLoadFreeSize(context, entry) == 1, "a custom size set apart and saved loads");
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (fuzzing::ValueOf(context, *ItemFind(context, kFields[i])) == written[i]) continue;
    std::fprintf(stderr, "fuzz check failed: custom-size item %d was saved and not read back\n", kFields[i]);
    __builtin_trap();
  }
}

// A default entry loaded from the driver INI, saved as the user's entry and loaded from the
// settings INI: the working image the default load made.
void CheckDefaultsReadBack(Fixture& fixture, int entry) {
  DriverContext* context = fixture.fixed.get();
  const std::uint8_t* image = context->working_devmode;
  const std::size_t size = DevmodeGetWorkSize();
  if (UserListLoadDefaultStamp(context, entry) == 1) {
    // Loading the user's entry also makes it the chosen watermark.
    ItemSetUiValue(context, item::zdmWmID, entry);
    const std::vector<std::uint8_t> loaded(image, image + size);
    fuzzing::Check(UserListSaveStamp(context, entry) == 1, "a default watermark entry is saved as the user's");
    fixture.fixed.Restore();
    fuzzing::Check(UserListLoadStamp(context, entry) == 1, "a saved watermark entry loads");
    fuzzing::Check(std::memcmp(image, loaded.data(), size) == 0,
                   "a default watermark entry reads back as the user's entry the same");
    fixture.fixed.Restore();
  }
  if (UserListLoadDefaultFreeSize(context, entry) == 1) {
    const std::vector<std::uint8_t> loaded = FreeSizeFields(context);
    fuzzing::Check(UserListSaveFreeSize(context, entry) == 1, "a default custom size is saved as the user's");
    fixture.fixed.Restore();
    fuzzing::Check(UserListLoadFreeSize(context, entry) == 1, "a saved custom size loads");
    // The user's load also fills the size's paper slot, which the default load leaves to its
    // caller: the entry's own fields are what must read back.
    fuzzing::Check(FreeSizeFields(context) == loaded, "a default custom size reads back as the user's entry the same");
    CheckFreeSizeFieldsRead(fixture, entry);
    fixture.fixed.Restore();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const int entry = data[0] & 7;
  const bool defaults = data[0] & 8;
  std::ofstream(defaults ? fixture.driver_ini : fixture.host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  if (defaults) {
    CheckDefaultsReadBack(fixture, entry);
    fuzzing::PutBackHostFile(fixture.driver_ini, fixture.driver_ini_bytes);
    if (fixture.driver_ini_bytes) fs::last_write_time(fixture.driver_ini, fixture.driver_ini_time);
  } else {
    UserListLoadSourceFreeSize(context, entry);
  }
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
