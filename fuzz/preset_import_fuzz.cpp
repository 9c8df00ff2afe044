// A settings file the user picked to add to the preset list: whoever wrote the file chose every
// byte of it. Whatever it holds, the list never grows past its sixteen entries; an import the list
// refuses (it is full, or its count is not one a list can have) leaves the settings INI byte for
// byte as it was; an import it takes keeps every entry before it and adds one last entry naming
// the picked file, with the display name and comment the file gives (the file's own name without
// its extension where it gives no name).
//
// Input: byte 0 the list before the import (0 to 16 entries, or a count no list can have); byte 1
// the picked file's name; byte 2 bit 0 the rest is the file's bytes as they are, else the rest is
// a name and a comment (split at the first 0xFF byte, each byte one character of a plain
// alphabet) the target writes as the file's texts, bit 1 under another printer's section.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "features/presets/preset_list.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"

namespace {

using namespace zema;
using fuzzing::Check;
using fuzzing::Narrow;
namespace fs = std::filesystem;

// The list's counts no list can have.
constexpr const char16_t* kDamagedCounts[] = {u"-1", u"17", u"4096"};
constexpr int kStates = kPresetEntries + 1 + static_cast<int>(std::size(kDamagedCounts));

// The picked file's names and the display name each gives when the file gives none.
struct Picked {
  const char16_t* name;
  const char16_t* stem;
};
constexpr Picked kPicked[] = {
    {u"mine.zst", u"mine"}, {u"two.dots.zst", u"two.dots"}, {u"noext", u"noext"}, {u".zst", u""}};
constexpr char16_t kFolder[] = u"C:\\Users\\fuzz\\picked\\";

// What a name or comment the target writes is made of: nothing an INI line reads otherwise than
// as it is written (no blanks at its ends, no quotes, no line ends).
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,_-+()!#$%&=[]{}~";

std::u16string Number(int value) {
  const std::string text = std::to_string(value);
  return {text.begin(), text.end()};
}

struct Fixture {
  fuzzing::FixedContext fixed;
  fs::path settings_host;
  std::optional<std::string> settings_before;
  // The settings INI of each list state, made once.
  std::vector<std::optional<std::string>> states;

  Fixture() {
    DriverContext* context = fixed.get();
    const char16_t* ini = PathGetSettingsIni(context);
    if (!ini || !ini[0]) std::abort();
    settings_host = fuzzing::PrinterMachineFileOnDriveC(ini);
    settings_before = fuzzing::ReadHostFile(settings_host);
    fs::create_directories(fuzzing::PrinterMachineFileOnDriveC((std::u16string(kFolder) + u"x").c_str()).parent_path());
    const char16_t* section = ContextGetPrinterName(context);
    for (int state = 0; state < kStates; ++state) {
      fuzzing::PutBackHostFile(settings_host, settings_before);
      const int entries = state <= kPresetEntries ? state : kPresetEntries;
      for (int row = 0; row < entries; ++row) {
        const std::u16string n(1, static_cast<char16_t>(u'a' + row));
        const std::u16string parts[] = {u"C:\\Users\\fuzz\\kept" + n + u".zst", u"Kept " + n, u"kept " + n};
        for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) {
          char16_t key[32] = {};
          PresetFormatKey(key, row, part);
          IniWriteString(section, key, parts[part].c_str(), ini);
        }
      }
      const std::u16string count = state <= kPresetEntries ? Number(state) : kDamagedCounts[state - kPresetEntries - 1];
      IniWriteString(section, u"Count", count.c_str(), ini);
      states.push_back(fuzzing::ReadHostFile(settings_host));
    }
    fuzzing::PutBackHostFile(settings_host, settings_before);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::u16string Entry(DriverContext* context, int row, int part) {
  std::u16string out(kPresetValueChars, u'\0');
  PresetReadListEntry(context, row, part, out.data());
  return out.c_str();
}

std::u16string Plain(const std::uint8_t* from, const std::uint8_t* to) {
  std::u16string text;
  for (; from < to; ++from) text.push_back(static_cast<char16_t>(kAlphabet[*from % (sizeof kAlphabet - 1)]));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const int state = data[0] % kStates;
  const Picked& picked = kPicked[data[1] % std::size(kPicked)];
  const bool raw = data[2] & 1;
  const std::u16string path = std::u16string(kFolder) + picked.name;
  const fs::path file_host = fuzzing::PrinterMachineFileOnDriveC(path.c_str());
  fuzzing::PutBackHostFile(fixture.settings_host, fixture.states[static_cast<std::size_t>(state)]);

  const std::uint8_t* rest = data + 3;
  const std::uint8_t* end = data + size;
  std::u16string name, comment;
  std::string bytes;
  if (raw) {
    bytes.assign(rest, end);
  } else {
    const std::uint8_t* split = rest;
    while (split < end && *split != 0xFF) ++split;
    name = Plain(rest, split);
    comment = Plain(split < end ? split + 1 : end, end);
    const std::u16string section = (data[2] & 2) ? u"Other Printer" : ContextGetPrinterSection(context);
    bytes = "[" + Narrow(section) + "]\r\nwdmPresetName=" + Narrow(name) + "\r\nwdmPresetComment=" + Narrow(comment) +
            "\r\n";
    if (data[2] & 2) name.clear(), comment.clear();
  }
  fuzzing::PutBackHostFile(file_host, bytes);

  const int before_count = state <= kPresetEntries ? state : -1;
  std::vector<std::u16string> before;
  for (int row = 0; row < before_count; ++row)
    for (int part = kPresetPartPath; part <= kPresetPartComment; ++part) before.push_back(Entry(context, row, part));

  const int taken = PresetImportFile(context, path.c_str());
  Check(PresetGetCount(context) <= kPresetEntries, "an import keeps the preset list's bound");
  Check(fuzzing::ReadHostFile(file_host) == bytes, "an import leaves the picked file as it was");
  if (before_count < 0 || before_count == kPresetEntries) {
    Check(!taken, "a full list or a count no list can have refuses the import");
    Check(fuzzing::ReadHostFile(fixture.settings_host) == fixture.states[static_cast<std::size_t>(state)],
          "a refused import stores nothing");
  } else {
    Check(taken && PresetGetCount(context) == before_count + 1, "an import into a list with room adds one entry");
    std::size_t at = 0;
    for (int row = 0; row < before_count; ++row)
      for (int part = kPresetPartPath; part <= kPresetPartComment; ++part)
        Check(Entry(context, row, part) == before[at++], "an import keeps every entry before it");
    Check(Entry(context, before_count, kPresetPartPath) == path, "the imported entry names the picked file");
    if (raw) {
      // The file's texts as the file itself answers them.
      std::u16string given(kPresetValueChars, u'\0'), remark(kPresetValueChars, u'\0');
      IniReadString(ContextGetPrinterSection(context), u"wdmPresetName", u"", given.data(), kPresetValueChars,
                    path.c_str());
      IniReadString(ContextGetPrinterSection(context), u"wdmPresetComment", u"", remark.data(), kPresetValueChars,
                    path.c_str());
      name = given.c_str();
      comment = remark.c_str();
    }
    name = name.substr(0, kPresetValueChars - 1);
    comment = comment.substr(0, kPresetValueChars - 1);
    Check(Entry(context, before_count, kPresetPartName) == (name.empty() ? std::u16string(picked.stem) : name),
          "the imported entry has the file's name, or the file's own name where it gives none");
    Check(Entry(context, before_count, kPresetPartComment) == comment, "the imported entry has the file's comment");
  }
  fuzzing::PutBackHostFile(fixture.settings_host, fixture.settings_before);
  fuzzing::PutBackHostFile(file_host, std::nullopt);
  return 0;
}
