// The administrator's default settings as the printer's default section of the settings INI
// ("<printer>.DefaultSection"), which the driver reads when it brings the two stores of those
// defaults in step: the INI is kept where the printer's users can write, so the section is outside
// input. Whatever the file holds, the read stays inside its buffers, and:
// - a section that is absent or refused (its header or the administrator's locks) leaves the
//   working settings as they were;
// - a section read is written again by the driver and read from that file to the same working
//   settings;
// - a section the driver wrote with every setting it holds set apart from the one read (each number
//   with its lowest bit turned, each text a full-length one of its own) reads back every one of them: a
//   setting the read passes over, or a text it cuts short, keeps what the read began with.
// The same file is also imported as the printer's section of the bidirectional INI (the device's
// answers kept for a user who may not write printer data, in a folder every user writes):
// - an import refused (its header or the locks) leaves the working settings as they were;
// - an import taken whole is saved to the shared INI by the driver and imported from there to the
//   same working settings and the same summary of the device's functions ("BidiFunc").
// The same INI keeps the name a rename of the printer was handled for, under the section of the
// old name, where a user who may not write printer data records it:
// - a record read is ended inside its buffer and answered exactly when it is not empty;
// - a record read, written again for the same old name, reads back the same.
// And the administrator's copy of watermark 0 ("Stamp0<language>Lock"), read when a locked
// watermark is put back:
// - a copy refused leaves the settings as they were but for the watermark chosen;
// - a copy read chooses watermark 0 and, saved again under its section, reads back to the same
//   settings.
//
// Input: the settings INI. The INI and the shared INI are put back and the working settings
// restored after every input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clients/bidi_client.h"
#include "driver_fixture.h"
#include "features/admin_lock/lock_module.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "host_file.h"
#include "set_apart.h"
#include "storage/admin_defaults.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/settings_checks.h"
#include "system/memory.h"
#include "system/services.h"
#include "storage/settings_file.h"

namespace {

using namespace zema;
using fuzzing::ValueOf;

struct Fixture {
  fuzzing::FixedContext fixed;
  std::filesystem::path ini;
  std::optional<std::string> ini_bytes;
  std::filesystem::path shared;
  std::optional<std::string> shared_bytes;
  Fixture() {
    ini = fuzzing::PrinterMachineFileOnDriveC(PathGetSettingsIni(fixed.get()));
    ini_bytes = fuzzing::ReadHostFile(ini);
    char16_t path[MAX_PATH] = {};
    if (!BidiIniPath(fixed.get(), path)) std::abort();
    shared = fuzzing::PrinterMachineFileOnDriveC(path);
    shared_bytes = fuzzing::ReadHostFile(shared);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

// The old names a record is looked for under: one of the seeds' and the printer's own.
void RenameRecords(Fixture& fixture) {
  HANDLE printer = fixture.fixed.get()->printer;
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  if (!info) std::abort();
  for (const char16_t* stored : {u"Old Printer", static_cast<const char16_t*>(info->pPrinterName)}) {
    std::u16string buffer(kIniSectionChars + 8, u'\xA5A5');
    const bool read = PrnDataReadRenameRecord(printer, nullptr, stored, buffer.data());
    for (std::size_t i = kIniSectionChars; i < buffer.size(); ++i)
      fuzzing::Check(buffer[i] == u'\xA5A5', "a rename record read writes nothing past its buffer");
    const std::size_t length = std::u16string(buffer.c_str()).size();
    fuzzing::Check(length < kIniSectionChars, "a rename record read is ended inside its buffer");
    fuzzing::Check(read == (length > 0), "a rename record is answered exactly when it is not empty");
    if (!read) continue;
    const std::u16string name(buffer.c_str());
    PRINTER_INFO_2W renamed = *info;
    renamed.pPrinterName = const_cast<LPWSTR>(name.c_str());
    fuzzing::Check(PrnDataWriteRenameRecord(printer, &renamed, stored), "a rename record read is written again");
    std::u16string again(kIniSectionChars, u'\0');
    fuzzing::Check(PrnDataReadRenameRecord(printer, nullptr, stored, again.data()) &&
                       std::u16string(again.c_str()) == name,
                   "a rename record written again reads back the same");
  }
  MemFree(info);
}

void StampCopy(Fixture& fixture) {
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const std::int32_t chosen = ItemGetUiValue(context, item::zdmWmID, nullptr);
  LockLoadStampCopy(context, 0);
  const std::uint32_t status = SettingsFileGetLastStatus(context);
  if (status != kZstStatusRan) {
    ItemSetUiValue(context, item::zdmWmID, chosen);
    if (status == kZstStatusHeaderRefused || status == kZstStatusLocked)
      fuzzing::Check(fixture.fixed.Unchanged(), "a watermark copy refused leaves the settings as they were");
    return;
  }
  fuzzing::Check(ItemGetUiValue(context, item::zdmWmID, nullptr) == 0, "a watermark copy read chooses its watermark");
  const std::vector<std::uint8_t> taken(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  char16_t section[kIniSectionChars] = {};
  LockFormatStampCopySection(context, 0, section);
  {
    PrinterNameSlot slot(context);
    slot.Set(section);
    fuzzing::Check(SettingsFileSave(context->printer, PathGetSettingsIni(context), kZstStamp, context) == 1,
                   "a watermark copy read is saved again");
  }
  fixture.fixed.Restore();
  LockLoadStampCopy(context, 0);
  fuzzing::Check(SettingsFileGetLastStatus(context) == kZstStatusRan &&
                     std::memcmp(context->working_devmode, taken.data(), taken.size()) == 0,
                 "a watermark copy saved again reads back to the same settings");
}

void BidiImport(Fixture& fixture) {
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const std::uint8_t own = ContextGetBidiFunc(context);
  ContextSetBidiFunc(context, 0xA5);
  const int loaded = BidiIniImportFrom(PathGetSettingsIni(context), context);
  const std::uint32_t status = SettingsFileGetLastStatus(context);
  // The device's summary is taken from the printer's section whatever the settings' header says.
  if (status == kZstStatusHeaderRefused || status == kZstStatusLocked) {
    ContextSetBidiFunc(context, own);
    fuzzing::Check(fixture.fixed.Unchanged(), "a bidirectional INI refused leaves the settings as they were");
  }
  if (loaded != 1 || status != kZstStatusRan) return;
  const std::vector<std::uint8_t> taken(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  const std::uint8_t func = ContextGetBidiFunc(context);
  fuzzing::Check(BidiIniSaveSection(context) == 1, "a bidirectional INI imported is saved to the shared INI");
  fixture.fixed.Restore();
  ContextSetBidiFunc(context, static_cast<std::uint8_t>(~func));
  fuzzing::Check(BidiIniImportSection(context) == 1, "the shared INI's section is imported");
  fuzzing::Check(std::memcmp(context->working_devmode, taken.data(), taken.size()) == 0,
                 "a bidirectional INI saved and imported again gives the same settings");
  fuzzing::Check(ContextGetBidiFunc(context) == func, "the device's functions saved are imported again");
  ContextSetBidiFunc(context, static_cast<std::uint8_t>(~func));
  BidiIniLoadFunc(context);
  fuzzing::Check(ContextGetBidiFunc(context) == func, "the device's functions saved are read again on their own");
  fuzzing::PutBackHostFile(fixture.shared, fixture.shared_bytes);
}

// The keys of the default section as the file holds them, folded to upper case.
std::set<std::u16string> SectionKeys(DriverContext* context) {
  std::u16string section(ContextGetPrinterName(context));
  section += u".DefaultSection";
  IniSanitizeSection(section.data());
  std::vector<char16_t> lines(1 << 17, u'\0');
  IniReadSection(section.c_str(), lines.data(), static_cast<DWORD>(lines.size()), PathGetSettingsIni(context));
  std::set<std::u16string> keys;
  for (const char16_t* line = lines.data(); *line; line += std::char_traits<char16_t>::length(line) + 1) {
    std::u16string key(line, std::u16string_view(line).find(u'='));
    for (char16_t& c : key) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    keys.insert(key);
  }
  return keys;
}

// The key an item is kept under in a settings-file section: its name, or for the unnamed rows at
// the head of the table its number.
std::u16string KeyOf(DriverContext* context, int at) {
  const int id = context->items->rows[at].id;
  const char16_t* name = ItemGetName(context, id);
  std::u16string key;
  if (name && *name) {
    key = name;
  } else {
    for (const char c : std::to_string(id)) key.push_back(static_cast<char16_t>(c));
  }
  for (char16_t& c : key) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return key;
}

// Items a settings-file read does not take as written: the preset number (a read marks it as
// none), the lock summary (written in place of the lock value) and the font tables (the printer's
// own, written as 0 and kept on a read, the installed options' fonts among them).
bool KeptByRead(int id) {
  return id == item::zdmPresetNo || id == item::zdmLockInfoLockInfo ||
         (id >= item::zdmFontTableNum && id <= item::zdmInstOptionFont);
}

// Whether the default section's read takes the item at row `at` from the section, by the reader's
// own rules: a settings row the settings file's rules do not pass over, or a printer option.
bool TakenByRead(DriverContext* context, int at) {
  const int id = context->items->rows[at].id;
  if (KeptByRead(id) || ItemIsSecret(id)) return false;
  if ((id >= 10004 && id <= 10442) || (id >= 1540 && id <= 1630)) return true;
  return at < kZstItemsOfPlainFiles && !(id >= 720 && id <= 937) && !SettingsFileSkipsItem(context, kZstRead, at, id, id);
}

// Sets every item a settings file may hold apart from its value. The language stays: a file is
// read only for the language its header names, which is the settings' own.
void SetApart(DriverContext* context) {
  for (std::int16_t at = 0; at < context->items->count; ++at) {
    ModelItem& item = context->items->rows[at];
    if (ItemIsSecret(item.id) || KeptByRead(item.id) || item.id == item::zdmLanguageID) continue;
    fuzzing::SetApart(context, item, at);
  }
}

// The section read is set apart, written by the driver and read again on the settings as they
// were: every item the written section holds reads back as it was written.
void ReadsEverySetting(Fixture& fixture) {
  DriverContext* context = fixture.fixed.get();
  SetApart(context);
  std::vector<std::u16string> written(static_cast<std::size_t>(context->items->count));
  for (std::int16_t at = 0; at < context->items->count; ++at) written[at] = ValueOf(context, context->items->rows[at]);
  fuzzing::Check(SettingsFileWriteDefaultSection(context) == 1, "a default section set apart is written");
  const std::set<std::u16string> keys = SectionKeys(context);
  fixture.fixed.Restore();
  fuzzing::Check(SettingsFileReadDefaultSection(context) == DefaultSection::kRead,
                 "a default section set apart and written is read");
  for (std::int16_t at = 0; at < context->items->count; ++at) {
    const ModelItem& item = context->items->rows[at];
    if (!TakenByRead(context, at) || !keys.count(KeyOf(context, at))) continue;
    if (ValueOf(context, item) != written[at]) {
      std::fprintf(stderr, "fuzz check failed: item %d was written to the default section and not read back\n",
                   item.id);
      __builtin_trap();
    }
  }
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
    ReadsEverySetting(fixture);
  }
  // The input again, as the default section's round trip rewrote the file.
  std::ofstream(fixture.ini, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  BidiImport(fixture);
  RenameRecords(fixture);
  StampCopy(fixture);
  fuzzing::PutBackHostFile(fixture.ini, fixture.ini_bytes);
  fixture.fixed.Restore();
  return 0;
}
