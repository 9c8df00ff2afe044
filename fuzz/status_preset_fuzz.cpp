// The preset selection's status (56) as another application sets it through the settings API: the
// preset asked is the caller's choice, and the preset list (its count and the settings file each
// entry names) comes from the per-printer settings INI, which lies where the user and other
// programs write, as do the settings files themselves. The set applies the preset by its key: it
// reads the entry's file (preset 0's when the entry names none) into the handle's settings and
// saves them to the printer's data. Whatever both hold:
// - a preset past the list's count (or 0) is refused and leaves the handle's settings as they were;
// - a preset inside the count is taken, and the handle's selected preset is the one asked;
// - the set leaves the settings file it read byte for byte as it was.
//
// Input: byte 0 the preset count written (as its decimal text, up to past the list's room); byte 1
// the preset asked; byte 2 bit 0 whether the entries name the fuzzer's settings file (else they
// name none), bit 1 the same for preset 0's entry; the rest is the settings file. The keys are
// removed, the handle's settings put back and saved again (undoing the set's save) after every
// input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api_handle.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "driver_fixture.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "printer_machine.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "winsim/profile.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr std::uint32_t kStatus = 56;
constexpr std::size_t kRecordSize = 824, kPresetNumberOffset = 816;
constexpr std::uint32_t kVersion = 2;
constexpr int kMostWritten = kPresetEntries + 3;  // past the list's room, which the count must not follow
constexpr char16_t kFile[] = u"C:\\fuzz\\presets\\asked.zst";
// The area and flags the set saves the settings with.
constexpr int kSavedArea = 3;
constexpr std::uint32_t kSaveFlags = 2;

struct Fixture {
  std::uint32_t handle = fuzzing::ApiHandle();
  fuzzing::FixedContext fixed{DrvApiFindHandle(handle)};
  std::filesystem::path file = fuzzing::PrinterMachineFileOnDriveC(kFile);
  Fixture() { std::filesystem::create_directories(file.parent_path()); }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::u16string EntryKey(int index, int part) {
  char16_t key[64] = {};
  PresetFormatKey(key, index, part);
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const char16_t* section = ContextGetPrinterSection(context);
  const char16_t* ini = PathGetSettingsIni(context);
  const int written = data[0] % (kMostWritten + 1);
  const std::uint32_t asked = data[1];
  const std::string file_bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  fuzzing::PutBackHostFile(fixture.file, file_bytes);
  for (int i = 0; i < written; ++i) {
    const bool names_file = i == 0 ? (data[2] & 2) != 0 : (data[2] & 1) != 0;
    WritePrivateProfileStringW(section, EntryKey(i, 0).c_str(), names_file ? kFile : u"", ini);
    WritePrivateProfileStringW(section, EntryKey(i, 1).c_str(), u"Fuzz", ini);
  }
  const std::string count = std::to_string(written);
  WritePrivateProfileStringW(section, u"Count", std::u16string(count.begin(), count.end()).c_str(), ini);
  const int listed = PresetGetCount(context);
  Check(listed >= 0 && listed <= kPresetEntries, "the preset count stays inside the list's room");

  std::vector<std::uint8_t> record(kRecordSize, 0);
  std::memcpy(record.data(), &kVersion, sizeof kVersion);
  std::memcpy(record.data() + kPresetNumberOffset, &asked, sizeof asked);
  std::vector<std::uint8_t> changed(64, 0);
  const std::uint8_t* work = ContextGetDevmode(context);
  const std::vector<std::uint8_t> before(work, work + DevmodeGetWorkSize());
  const std::int32_t answer = ZEMADrvSetStatus(fixture.handle, kStatus, record.data(), changed.data(), 0);
  const bool inside = asked >= 1 && asked <= static_cast<std::uint32_t>(listed);
  Check((answer != -1) == inside, "a preset set is taken exactly when the preset is inside the list");
  if (answer == -1) {
    work = ContextGetDevmode(context);
    Check(std::equal(before.begin(), before.end(), work), "a refused preset set leaves the settings as they were");
  } else {
    Check(ItemGetValue(context, item::zdmPresetNo, nullptr) == static_cast<std::int32_t>(asked - 1),
          "a taken preset set selects the preset asked");
  }
  Check(fuzzing::ReadHostFile(fixture.file) == file_bytes, "a preset set leaves the settings file it read as it was");

  for (int i = 0; i < written; ++i) {
    WritePrivateProfileStringW(section, EntryKey(i, 0).c_str(), nullptr, ini);
    WritePrivateProfileStringW(section, EntryKey(i, 1).c_str(), nullptr, ini);
  }
  WritePrivateProfileStringW(section, u"Count", nullptr, ini);
  fixture.fixed.Restore();
  // The set saved what it applied to the printer's data: the settings put back are saved over it.
  if (answer != -1) PrnDataSaveItems(context->printer, context, kSavedArea, kSaveFlags);
  return 0;
}
