// The administrator locks in the user's preset and quality-set files over arbitrary file text: a
// preset or quality file is the user's (or a package's) file, so whatever it holds, a lock put on
// and lifted again gives every setting the value it had, and leaves no value kept under a Lock key
// (an empty Lock key the file brought keeps nothing, and stays); a preset
// without a setting stays without it; and a pass that locks nothing over a file that keeps no
// value under a Lock key changes no byte of it.
//
// Input: byte 0 the locks put on (bits 0-6 the preset categories in their order, bit 7 the
// resolution lock of the quality sets), byte 1 bit 0 a quality-set file (else a preset file), then
// the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "printer_machine.h"
#include "context/context_open.h"
#include "features/admin_lock/lock_categories.h"
#include "features/admin_lock/lock_files.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/settings_file.h"

namespace {

using zema::fuzzing::Check;

constexpr char16_t kPresetFile[] = u"C:\\fuzz\\locks\\preset.zsd";
constexpr char16_t kQualityFile[] = u"C:\\fuzz\\locks\\quality.zsq";
// A value as the lock code reads it: at most this many characters.
constexpr int kValueChars = 261;

// A key of the file, with a missing key told apart from an empty one.
struct Key {
  std::u16string value;
  bool present = false;
  bool operator==(const Key&) const = default;
};

Key Read(const char16_t* file, const char16_t* section, const std::u16string& key) {
  constexpr char16_t kMissing[] = u"\x1";
  char16_t value[kValueChars] = {};
  zema::IniReadString(section, key.c_str(), kMissing, value, kValueChars, file);
  if (value[0] == kMissing[0] && value[1] == 0) return {};
  return {value, true};
}

// One setting a lock keeps in the file: its key and its Lock key as they were before the pass.
struct Setting {
  int item;
  bool text;
  bool keep_on_unlock;
  bool locked;
  std::u16string name;
  Key own, lock;
};

struct Fixture {
  zema::DriverContext* context = zema::fuzzing::SheetsContext();
  zema::fuzzing::FixedContext fixed{context};
  std::filesystem::path preset = zema::fuzzing::PrinterMachineFileOnDriveC(kPresetFile);
  std::filesystem::path quality = zema::fuzzing::PrinterMachineFileOnDriveC(kQualityFile);
};

// The printer's lists name one preset and one quality set, each a file the driver saved.
Fixture& Fixed() {
  static Fixture* fixture = [] {
    auto* made = new Fixture();
    zema::DriverContext* context = made->context;
    // The lists live in the printer's settings INI, in the folder an installed printer has.
    const char16_t* ini = zema::PathGetSettingsIni(context);
    std::filesystem::create_directories(
        zema::fuzzing::HostPathOnDriveC(zema::fuzzing::PrinterMachine().root(), ini).parent_path());
    if (!zema::SettingsFileSave(nullptr, kPresetFile, zema::kZstPreset, context) ||
        !zema::SettingsFileSave(nullptr, kQualityFile, zema::kZstQuality, context) ||
        !zema::PresetAppendEntry(context, kPresetFile, u"Fuzz", u"Locks"))
      std::abort();
    const char16_t* section = zema::ContextGetPrinterSection(context);
    if (!zema::IniWriteString(section, u"QualityList0", kQualityFile, ini) ||
        !zema::IniWriteString(section, u"QualityCount", u"1", ini))
      std::abort();
    made->fixed = zema::fuzzing::FixedContext(context);
    return made;
  }();
  return *fixture;
}

std::u16string LockKey(zema::DriverContext* context, int item) {
  char16_t key[kValueChars] = {};
  return zema::LockFormatKey(context, item, key, kValueChars) ? key : u"";
}

void Report(const char* what, const Setting& setting) {
  std::fprintf(stderr, "fuzz check failed: %s (item %d, locked %d, before: %s%zu characters, Lock key %s)\n", what,
               setting.item, setting.locked ? 1 : 0, setting.own.present ? "" : "absent, ", setting.own.value.size(),
               setting.lock.present ? "present" : "absent");
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  zema::DriverContext* context = fixture.context;
  const bool quality = data[1] & 1;
  const char16_t* file = quality ? kQualityFile : kPresetFile;
  const std::filesystem::path& host = quality ? fixture.quality : fixture.preset;
  zema::fuzzing::PutBackHostFile(host, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  const std::optional<std::string> before = zema::fuzzing::ReadHostFile(host);
  const char16_t* section = zema::ContextGetPrinterName(context);

  // The settings the pass may touch, their lock bits set from the input.
  std::vector<Setting> settings;
  if (quality) {
    const bool on = data[0] & 0x80;
    zema::ItemSetValue(context, zema::item::zdmLock000InfoBitResolution, on ? 1 : 0);
    for (int item : {zema::item::zdmDstResolutionBoth, zema::item::zdmDstResolutionW, zema::item::zdmDstResolutionH})
      settings.push_back({item, false, false, on, zema::ItemGetName(context, item), {}, {}});
  } else {
    int bit = 0;
    for (const zema::LockCategory& category : zema::LockPresetCategories()) {
      const bool on = (data[0] >> bit++) & 1;
      zema::ItemSetValue(context, category.lock_bit, on ? 1 : 0);
      for (const zema::LockTarget& target : category.targets)
        settings.push_back({target.item, target.text, target.keep_on_unlock, on, zema::ItemGetName(context, target.item), {}, {}});
    }
  }
  bool any_lock_key = false;
  for (Setting& setting : settings) {
    setting.own = Read(file, section, setting.name);
    setting.lock = Read(file, section, LockKey(context, setting.item));
    any_lock_key |= setting.lock.present && !setting.lock.value.empty();
  }

  // The locks put on, then lifted.
  const auto pass = [&] { quality ? zema::LockApplyToQualitySets(context) : zema::LockApplyToPresets(context); };
  pass();
  // A quality set that has the combined resolution is locked by it, the width and height along
  // with it only where it changes; one without it is locked by its width and height.
  const bool by_combined = quality && settings[0].own.present;
  for (const Setting& setting : settings) {
    if (!setting.locked || setting.lock.present || !setting.own.present || setting.text) continue;
    if (setting.own.value.find_first_of(u"\r\n") != std::u16string::npos) continue;
    if (by_combined && setting.item != zema::item::zdmDstResolutionBoth) continue;
    if (Read(file, section, LockKey(context, setting.item)) != setting.own)
      Report("a lock keeps the setting's own value under its Lock key", setting);
  }
  if (quality) {
    zema::ItemSetValue(context, zema::item::zdmLock000InfoBitResolution, 0);
  } else {
    for (const zema::LockCategory& category : zema::LockPresetCategories()) zema::ItemSetValue(context, category.lock_bit, 0);
  }
  pass();

  // A file that kept no value under a Lock key is back as it was. Left out: a value longer than
  // the lock code reads (it keeps what it read), a value holding a line break (a line that ends
  // in a carriage return without a line feed; no key can be written with one), an empty value
  // (kept under the Lock key as empty, which stands for no kept value, so the locked value
  // stays), and the texts a lock adds where there was none or keeps on purpose.
  if (!any_lock_key) {
    for (const Setting& setting : settings) {
      if (setting.text && (!setting.own.present || setting.keep_on_unlock)) continue;
      if (setting.own.present && setting.own.value.empty() && setting.locked) continue;
      if (setting.own.value.size() >= kValueChars - 1) continue;
      if (setting.own.value.find_first_of(u"\r\n") != std::u16string::npos) continue;
      if (Read(file, section, setting.name) != setting.own) Report("a lock put on and lifted gives the setting back", setting);
      // A lifted lock leaves no kept value. An empty Lock key keeps none: a lock neither takes it
      // as kept nor lifts it, so one the file brought stays as it was, locked or not.
      const Key lock = Read(file, section, LockKey(context, setting.item));
      if (lock.present && (!lock.value.empty() || !setting.lock.present))
        Report("a lifted lock leaves no Lock key", setting);
    }
    if (!(data[0] & (quality ? 0x80 : 0x7F)))
      Check(zema::fuzzing::ReadHostFile(host) == before, "a pass that locks nothing changes no byte of the file");
  }
  return 0;
}
