// Writes seed inputs of the fuzz targets as the system itself makes them: devmodes of both sample
// models and of another driver, a settings file and the printer's settings INI saved by the core,
// the hive, spooler store and stored security descriptor winsim writes for an installed printer,
// a resource library's table, and the job streams of test pages printed through the rendering
// library (vector, and with the printer's fonts; a raster page is tens of megabytes, far past what
// a seed should be). Run as `make_seeds <folder>`; each seed lands in
// <folder>/<target>/<name>, the form fuzz/corpus/ keeps them in.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "driver_fixture.h"
#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "internal/resource_table.h"
#include "internal/security.h"
#include "registry/hive.h"
#include "features/admin_lock/lock_categories.h"
#include "features/admin_lock/lock_files.h"
#include "features/admin_lock/lock_module.h"
#include "features/chapters/chapter_entries.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/font_tables.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/settings_file.h"
#include "storage/printer_data.h"
#include "storage/user_lists.h"
#include "clients/job_code_client.h"
#include "clients/job_code_interface.h"
#include "clients/outside_clients.h"
#include "clients/plugin_registry.h"
#include "clients/user_code.h"
#include "system/memory.h"
#include "system/services.h"
#include "commands.h"
#include "tables/fixed_tables.h"
#include "winsim/gdi.h"

namespace {

namespace fs = std::filesystem;
using zema::testing::DriverMachine;

fs::path g_out;

void Write(const std::string& target, const std::string& name, const void* bytes, std::size_t size) {
  fs::create_directories(g_out / target);
  std::ofstream(g_out / target / name, std::ios::binary).write(static_cast<const char*>(bytes), size);
}
void Write(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  Write(target, name, bytes.data(), bytes.size());
}
// A seed made of a leading selector byte and the bytes of a real input.
void WriteWithSelector(const std::string& target, const std::string& name, std::uint8_t selector,
                       const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> seed{selector};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  Write(target, name, seed);
}
std::vector<std::uint8_t> Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// `bytes` cut at the first line end past `at`.
std::vector<std::uint8_t> CutAtLine(std::vector<std::uint8_t> bytes, std::size_t at) {
  for (; at < bytes.size(); ++at)
    if (bytes[at] == '\n') {
      bytes.resize(at + 1);
      break;
    }
  return bytes;
}
std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow.push_back(static_cast<char>(*text));
  return narrow;
}
// `count` letters and digits, varied by `seed`: a text that fills a field past its limit.
std::string Letters(std::size_t count, std::size_t seed) {
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(kAlphabet[(i * 7 + seed) % (sizeof kAlphabet - 1)]);
  return text;
}
// `bytes` with every line "key=old" (`all`) or the first one given the value `value`.
std::vector<std::uint8_t> WithValue(const std::vector<std::uint8_t>& bytes, const std::string& key,
                                    const std::string& old, const std::string& value, bool all = false) {
  std::string text(bytes.begin(), bytes.end());
  const std::string from = key + "=" + old + "\r\n", to = key + "=" + value + "\r\n";
  for (std::size_t at = text.find(from); at != std::string::npos; at = all ? text.find(from, at + to.size()) : std::string::npos)
    text.replace(at, from.size(), to);
  return {text.begin(), text.end()};
}
std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// The devmode a context of `printer` hands out, with the job password set when `with_secret`.
std::vector<std::uint8_t> DevmodeOf(HANDLE printer, bool with_secret) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context || !context->working_devmode) return {};
  if (with_secret)
    if (zema::ModelItem* item = zema::ItemFind(context, zema::item::zdmSavePrintPassword))
      zema::ItemDescSetString(context, item, u"1234");
  return {context->working_devmode, context->working_devmode + zema::DevmodeGetSize()};
}

void DevmodeSeeds(DriverMachine& machine, HANDLE sample, HANDLE other) {
  const std::vector<std::uint8_t> own = DevmodeOf(sample, false);
  const std::vector<std::uint8_t> with_secret = DevmodeOf(sample, true);
  const std::vector<std::uint8_t> other_model = DevmodeOf(other, false);
  // Another driver's devmode: the public part with a private part of its own size and bytes.
  std::vector<std::uint8_t> foreign(own.begin(), own.begin() + zema::DevmodeGetPublicSize());
  const char16_t kForeign[] = u"Another Printer";
  std::memcpy(foreign.data(), kForeign, sizeof kForeign);
  zema::WriteU16(foreign.data(), zema::dm::kDriverExtra, 96);
  for (int i = 0; i < 96; ++i) foreign.push_back(static_cast<std::uint8_t>(i * 7));
  // A public part alone, as an application builds one.
  std::vector<std::uint8_t> public_only(own.begin(), own.begin() + zema::DevmodeGetPublicSize());
  zema::WriteU16(public_only.data(), zema::dm::kDriverExtra, 0);

  struct Named {
    const char* name;
    const std::vector<std::uint8_t>* devmode;
  } devmodes[] = {{"own", &own}, {"own-with-password", &with_secret}, {"other-model", &other_model},
                  {"other-driver", &foreign}, {"public-only", &public_only}};
  for (const auto& [name, devmode] : devmodes) {
    if (devmode->empty()) continue;
    // Even first byte: the devmode as it is, merged with the flags of the byte's other bits.
    WriteWithSelector("devmode_merge_fuzz", name, 0, *devmode);
    WriteWithSelector("devmode_merge_fuzz", std::string(name) + "-defaults", 6, *devmode);
    // Byte 0 bit 3: the bytes as they are, converted to the driver's layout into 2 kB.
    std::vector<std::uint8_t> convert{8, 0x00, 0x08, 0};
    convert.insert(convert.end(), devmode->begin(), devmode->end());
    Write("convert_devmode_fuzz", std::string("devmode-") + name, convert);
    convert[0] |= 16;  // the printer with settings of its own
    Write("convert_devmode_fuzz", std::string("devmode-") + name + "-settings", convert);
    WriteWithSelector("document_properties_fuzz", name, 0, *devmode);
    WriteWithSelector("document_properties_fuzz", std::string(name) + "-without-in-buffer", 1, *devmode);
    WriteWithSelector("document_properties_fuzz", std::string(name) + "-sheets", 2, *devmode);
    Write("enable_pdev_fuzz", name, *devmode);
    // A list and a names answer of DeviceCapabilities, and the spooler's form check and match.
    for (const auto& [call, what] : {std::pair<std::uint8_t, const char*>{1, "papers"}, {6, "paper-names"},
                                     {12, "form-check"}, {13, "form-match"}}) {
      std::vector<std::uint8_t> caps{call, 64};
      caps.insert(caps.end(), devmode->begin(), devmode->end());
      Write("device_caps_fuzz", std::string(what) + "-" + name, caps);
    }
    // The settings API's merge of the devmode, then a names answer from the settings it made.
    std::vector<std::uint8_t> api{0, 11, 0};
    api.insert(api.end(), devmode->begin(), devmode->end());
    Write("api_devmode_fuzz", std::string("apply-") + name, api);
  }
  // The API's refreshes (rebuild with the preset refresh, defaults, validate), each followed by
  // a list answer of the settings they made.
  for (const auto& [request, what] : {std::pair<std::uint8_t, const char*>{3 | 0x40, "rebuild"}, {4, "defaults"},
                                      {5, "validate"}}) {
    std::vector<std::uint8_t> api{request, 18, 0};
    api.insert(api.end(), own.begin(), own.end());
    Write("api_devmode_fuzz", what, api);
  }
  // The patch form: two patches on the printer's own devmode (copies and scale).
  Write("devmode_merge_fuzz", "patches", std::vector<std::uint8_t>{1, 0x36, 0, 3, 0x58, 0, 50});
  (void)machine;
}

void StoreSeeds(DriverMachine& machine, HANDLE printer) {
  const char16_t kValue[] = u"seed";
  // Values set after the store was written whole go on as records of their own.
  const DWORD number = 7;
  SetPrinterDataExW(printer, u"PrinterDriverData", u"FuzzSeed", REG_SZ,
                    reinterpret_cast<LPBYTE>(const_cast<char16_t*>(kValue)), sizeof kValue);
  SetPrinterDataExW(printer, u"PrinterDriverData\\Sub", u"Number", REG_DWORD,
                    reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&number)), sizeof number);
  Write("spooler_store_fuzz", "installed-printer", Read(machine.root() / "spooler/spooler.db"));
  RegSetValueExW(HKEY_CURRENT_USER, u"Printers", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof kValue);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zema\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Zema\\Fuzz");
  }
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zema", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExW(key, u"Seed", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof kValue);
    RegCloseKey(key);
  }
  Write("registry_hive_fuzz", "user", Read(winsim::internal::UserHivePath()));
  const auto machine_hive = Read(winsim::internal::MachineHivePath());
  if (machine_hive.size() < 64 * 1024) Write("registry_hive_fuzz", "machine", machine_hive);
  // The descriptor of a file as the system answers it, and of a new kernel object.
  std::vector<std::uint8_t> descriptor(4096);
  DWORD needed = 0;
  if (GetFileSecurityW(u"C:\\seeds\\saved.zst", OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                           DACL_SECURITY_INFORMATION, descriptor.data(), 4096, &needed) && needed <= 4096) {
    descriptor.resize(needed);
    Write("security_descriptor_fuzz", "file", descriptor);
  }
  Write("security_descriptor_fuzz", "new-object", winsim::internal::NewObjectDescriptor(nullptr, GENERIC_ALL));
  (void)machine;
}

void SettingsSeeds(DriverMachine& machine, HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  zema::ItemSetValue(context, zema::item::dmCopies, 3);
  CreateDirectoryW(u"C:\\seeds", nullptr);
  if (zema::SettingsFileSave(printer, u"C:\\seeds\\saved.zst", 0, context)) {
    // Its header, public fields and first items, cut at a line's end: the whole file has every
    // item, far more than a seed needs.
    const auto saved = CutAtLine(Read(machine.root() / "drive/c/seeds/saved.zst"), 3072);
    // The INI calls read a file whole for every query: a short one keeps their targets fast.
    const auto short_saved = CutAtLine(saved, 640);
    WriteWithSelector("settings_file_fuzz", "saved", 0, saved);
    WriteWithSelector("settings_file_fuzz", "saved-locked", 0x80, saved);
    Write("ini_memory_fuzz", "saved", saved);
    Write("profile_fuzz", "saved", short_saved);
    std::vector<std::uint8_t> write = short_saved;
    for (const char* field : {"", "COMMON", "Copies", "3"}) write.insert(write.end(), field, field + std::strlen(field) + 1);
    WriteWithSelector("ini_write_fuzz", "saved", 0, write);
    WriteWithSelector("ini_write_fuzz", "saved-section", 3, write);
  }
  // A preset's settings file as the settings-file status names it: the status row (0, status 1)
  // and the file's opening with its preset name and comment lines.
  zema::ItemDescSetString(context, zema::ItemFind(context, zema::item::wdmPresetName), u"Seed preset");
  zema::ItemDescSetString(context, zema::ItemFind(context, zema::item::wdmPresetComment), u"Two\\nlines");
  // The get reads the texts from the printer's own section, which the file is given as well.
  if (zema::SettingsFileSave(printer, u"C:\\seeds\\preset.zst", 0, context) &&
      zema::IniWriteString(zema::ContextGetPrinterName(context), u"wdmPresetName", u"Seed preset", u"C:\\seeds\\preset.zst") &&
      zema::IniWriteString(zema::ContextGetPrinterName(context), u"wdmPresetComment", u"A plain comment", u"C:\\seeds\\preset.zst")) {
    const auto whole = Read(machine.root() / "drive/c/seeds/preset.zst");
    std::vector<std::uint8_t> seed{0, 0, 0, 0};
    const auto opening = CutAtLine(whole, 640);
    seed.insert(seed.end(), opening.begin(), opening.end());
    const std::string text(whole.begin(), whole.end());
    for (const char* key : {"wdmPresetName=", "wdmPresetComment="}) {
      const std::size_t at = text.find(key);
      if (at == std::string::npos || at < opening.size()) continue;
      const std::size_t end = text.find('\n', at);
      seed.insert(seed.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                  end == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(end + 1));
    }
    // The printer's section, written last.
    const std::size_t own = text.rfind("\n[");
    if (own != std::string::npos && own + 1 >= opening.size())
      seed.insert(seed.end(), text.begin() + static_cast<std::ptrdiff_t>(own + 1), text.end());
    Write("status_record_fuzz", "settings-file", seed);
    // The same with a name past the 36 characters the record's field holds and a comment past
    // its 512.
    Write("status_record_fuzz", "settings-file-long-texts",
          WithValue(WithValue(seed, "wdmPresetName", "Seed preset", Letters(44, 0), true), "wdmPresetComment",
                    "A plain comment", Letters(530, 1)));
  }
  // The user lists write the printer's settings INI, in the folder an installed printer has.
  char16_t ini[MAX_PATH] = {};
  zema::PathGetSettingsIniOf(ini, MAX_PATH, 0, printer);
  std::u16string folder(ini);
  folder.resize(folder.rfind(u'\\') == std::u16string::npos ? 0 : folder.rfind(u'\\'));
  CreateDirectoryW(folder.c_str(), nullptr);
  zema::UserListSaveStamp(context, 0);
  // A named custom size, so that a field its entry loses shows.
  zema::ItemDescSetString(context, zema::ItemFind(context, zema::item::wdmFreeSizeName), u"Ticket");
  zema::ItemSetValue(context, zema::item::wdmFreeSizeWidth, 2100);
  zema::ItemSetValue(context, zema::item::wdmFreeSizeLength, 990);
  zema::UserListSaveFreeSize(context, 0);
  zema::PresetAppendEntry(context, u"C:\\seeds\\saved.zst", u"Seed", u"A preset");
  if (ini[0]) {
    const auto settings = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
    if (!settings.empty()) {
      Write("profile_fuzz", "printer-settings", settings);
      Write("ini_section_fuzz", "printer-settings", settings);
      WriteWithSelector("user_lists_fuzz", "printer-settings", 0, settings);
      // The same entries as the administrator's defaults in the driver INI.
      WriteWithSelector("user_lists_fuzz", "driver-defaults", 8, settings);
      // Every text of the watermark, the custom size and the preset entry past what its item holds.
      std::vector<std::uint8_t> long_texts = settings;
      for (const auto& [key, old, length, variant] :
           {std::tuple<const char*, const char*, std::size_t, std::size_t>{"wdmWmChar", "", 300, 1},
            {"wdmWmCharName", "", 300, 3}, {"wdmWmImageName", "", 300, 4}, {"wdmWmFontName", "", 300, 5},
            {"wdmFreeSizeName", "Ticket", 300, 6}, {"PresetList0Name", "Seed", 300, 7},
            {"PresetList0Comment", "A preset", 600, 8}})
        long_texts = WithValue(long_texts, key, old, Letters(length, variant));
      WriteWithSelector("user_lists_fuzz", "printer-settings-long-texts", 0, long_texts);
      WriteWithSelector("user_lists_fuzz", "driver-defaults-long-texts", 8, long_texts);
      // The same file as the print-server sync fetches it from a server of the same printer.
      Write("server_sync_lists_fuzz", "printer-settings", settings);
    } else {
      std::fprintf(stderr, "make_seeds: no settings INI was written\n");
    }
  }
  // The administrator's defaults as the printer's default section: its header and first items and
  // its last lines, the printer options (the INI calls read the whole file for every item, so the
  // whole section would make a slow seed).
  if (ini[0] && zema::SettingsFileWriteDefaultSection(context)) {
    const auto settings = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
    const std::string text(settings.begin(), settings.end());
    const std::size_t at = text.find(".DefaultSection]");
    const std::size_t start = at == std::string::npos ? 0 : text.rfind('[', at);
    const std::size_t end = text.find("\n[", at);
    const std::string section = text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    // The printer options follow the settings at the section's end: keep its last lines too.
    const std::size_t tail = section.size() > 4096 ? section.find('\n', section.size() - 2048) : std::string::npos;
    std::vector<std::uint8_t> seed =
        CutAtLine(std::vector<std::uint8_t>(section.begin(), section.end()), 2048);
    if (tail != std::string::npos) seed.insert(seed.end(), section.begin() + static_cast<std::ptrdiff_t>(tail + 1), section.end());
    Write("default_section_fuzz", "default-section", seed);
  }
  // The printer's section of the bidirectional INI as the driver saves it there, with the summary
  // of the device's functions, which the same target imports from the same file.
  {
    const char16_t* bidi = u"C:\\seeds\\bidi.ini";
    CreateDirectoryW(u"C:\\seeds", nullptr);
    if (zema::SettingsFileSave(printer, bidi, zema::kZstPrinterOptions, context) == 1 &&
        zema::IniWriteString(zema::ContextGetPrinterName(context), u"BidiFunc", u"5", bidi))
      Write("default_section_fuzz", "bidi-section", Read(zema::fuzzing::HostPathOnDriveC(machine.root(), bidi)));
  }
  // The name a rename was handled for, as a user who may not write printer data records it in the
  // settings INI under the old name: that section alone, which the same target reads.
  if (ini[0]) {
    if (auto* info = static_cast<PRINTER_INFO_2W*>(zema::SysGetPrinter(printer, 2))) {
      PRINTER_INFO_2W renamed = *info;
      renamed.pPrinterName = const_cast<LPWSTR>(u"Renamed Printer");
      if (zema::PrnDataWriteRenameRecord(printer, &renamed, u"Old Printer")) {
        const auto settings = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
        const std::string text(settings.begin(), settings.end());
        const std::size_t start = text.find("[Old Printer]");
        const std::size_t end = start == std::string::npos ? start : text.find("\n[", start);
        if (start != std::string::npos)
          Write("default_section_fuzz", "rename-record",
                std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(start),
                                          end == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(end + 1)));
      }
      zema::MemFree(info);
    }
  }
  // The administrator's copy of watermark 0 as the lock's commit saves it: that section alone.
  if (ini[0] && zema::LockSaveStampCopies(context)) {
    char16_t section[zema::kIniSectionChars] = {};
    zema::LockFormatStampCopySection(context, 0, section);
    const std::string name = "[" + std::string(section, section + std::char_traits<char16_t>::length(section)) + "]";
    const auto settings = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
    const std::string text(settings.begin(), settings.end());
    const std::size_t start = text.find(name);
    const std::size_t end = start == std::string::npos ? start : text.find("\n[", start);
    if (start != std::string::npos)
      Write("default_section_fuzz", "stamp-copy",
            std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(start),
                                      end == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(end + 1)));
    else
      std::fprintf(stderr, "make_seeds: no watermark copy was saved\n");
  }
  // A user's copy of the printer's settings on a terminal server, made before the corrections: a
  // preset of the list still in the settings folder; the first byte picks the correction.
  if (ini[0]) {
    const std::u16string shared_preset = folder + u"\\zema0001.zsr";
    std::ofstream(zema::fuzzing::HostPathOnDriveC(machine.root(), shared_preset.c_str()), std::ios::binary) << "[x]\r\n";
    zema::PresetAppendEntry(context, shared_preset.c_str(), u"Shared", u"");
    const auto copy = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
    WriteWithSelector("user_corrections_fuzz", "user-copy", 0, copy);
    WriteWithSelector("user_corrections_fuzz", "local-low", 1, copy);
  }
  // Paths as settings and data files name them.
  for (const auto& [name, path] :
       {std::pair{"settings", std::u16string(ini)}, std::pair{"relative", std::u16string(u"..\\presets\\.\\a.zsd")},
        std::pair{"unc", std::u16string(u"\\\\server\\share\\x\\..\\y.zst")}})
    Write("paths_fuzz", name, Utf16(path));
}

// Whole settings files of the template context, the context the settings-file target loads into:
// a plain file (loaded plain, and into the context with every group locked), a preset and a
// quality set. Each loads whole, so the target's round trip (saved again, loaded again, the same
// settings) starts from its first input: the context starts as the target's does (its defaults,
// whose language the file's header must name). A few settings differ from the template's, so a
// value the loader drops shows against the file at once.
void TemplateSettingsSeeds(DriverMachine& machine) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  if (!context) return;
  zema::DevmodeInitDefaults(context);
  zema::ItemSetValue(context, zema::item::dmCopies, 3);
  zema::ItemSetValue(context, zema::item::dmOrientation, 2);
  zema::ItemSetValue(context, zema::item::zdmDuplexType, 2);
  CreateDirectoryW(u"C:\\seeds", nullptr);
  // The seed's first byte: the place of the load flags in the target's list, bit 7 the locks.
  const struct {
    const char* name;
    std::uint32_t flags;
    std::uint8_t selector;
  } files[] = {{"template", 0, 0}, {"template-locked", 0, 0x80}, {"template-preset", zema::kZstPreset, 2},
               {"template-quality", zema::kZstQuality, 4}};
  for (const auto& file : files) {
    DeleteFileW(u"C:\\seeds\\template.zst");
    if (!zema::SettingsFileSave(nullptr, u"C:\\seeds\\template.zst", file.flags, context)) {
      std::fprintf(stderr, "make_seeds: the template's %s file was not saved\n", file.name);
      continue;
    }
    WriteWithSelector("settings_file_fuzz", file.name, file.selector,
                      Read(machine.root() / "drive/c/seeds/template.zst"));
  }
}

// A preset and a quality set as the driver saves them, and each again after the administrator
// locked every group: the lock wrote its values into them, the users' own under the Lock keys.
// The seed's first byte is the locks the lock target puts on, its second the kind of file.
void LockSeeds(DriverMachine& machine, HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  zema::ItemSetValue(context, zema::item::zdmMediaType, 2);
  zema::ItemSetValue(context, zema::item::zdmFuncSelectDuplex, 1);
  CreateDirectoryW(u"C:\\seeds", nullptr);
  const char16_t* ini = zema::PathGetSettingsIni(context);
  const char16_t* section = zema::ContextGetPrinterSection(context);
  if (!zema::SettingsFileSave(nullptr, u"C:\\seeds\\locks.zsd", zema::kZstPreset, context) ||
      !zema::SettingsFileSave(nullptr, u"C:\\seeds\\locks.zsq", zema::kZstQuality, context) ||
      !zema::PresetAppendEntry(context, u"C:\\seeds\\locks.zsd", u"Locks", u"") ||
      !zema::IniWriteString(section, u"QualityList0", u"C:\\seeds\\locks.zsq", ini) ||
      !zema::IniWriteString(section, u"QualityCount", u"1", ini)) {
    std::fprintf(stderr, "make_seeds: no preset or quality set for the locks\n");
    return;
  }
  // The section lines, the header and the keys the locks read and write: the whole file has every
  // preset item, and each key the locks read parses the file again.
  std::vector<std::string> names;
  for (const zema::LockCategory& category : zema::LockPresetCategories())
    for (const zema::LockTarget& target : category.targets) names.push_back(Narrow(zema::ItemGetName(context, target.item)));
  for (int item : {zema::item::zdmDstResolutionBoth, zema::item::zdmDstResolutionW, zema::item::zdmDstResolutionH})
    names.push_back(Narrow(zema::ItemGetName(context, item)));
  const auto kept = [&](const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> lines;
    for (std::size_t at = 0; at < file.size();) {
      std::size_t end = at;
      while (end < file.size() && file[end] != '\n') ++end;
      const std::string line(file.begin() + at, file.begin() + std::min(end + 1, file.size()));
      const std::string key = line.substr(0, line.find('='));
      bool keep = line[0] == '[' || key.rfind("Zst", 0) == 0;
      for (const std::string& name : names) keep = keep || key == name || key == name + "Lock";
      if (keep) lines.insert(lines.end(), line.begin(), line.end());
      at = end + 1;
    }
    return lines;
  };
  const auto preset = [&] { return kept(Read(machine.root() / "drive/c/seeds/locks.zsd")); };
  const auto quality = [&] { return kept(Read(machine.root() / "drive/c/seeds/locks.zsq")); };
  const auto seed = [](std::uint8_t locks, std::uint8_t kind, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> bytes{locks, kind};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
  };
  Write("lock_files_fuzz", "preset", seed(0x7F, 0, preset()));
  Write("lock_files_fuzz", "preset-unlocked", seed(0, 0, preset()));
  Write("lock_files_fuzz", "quality", seed(0x80, 1, quality()));
  Write("lock_files_fuzz", "quality-unlocked", seed(0, 1, quality()));
  for (const zema::LockCategory& category : zema::LockPresetCategories()) zema::ItemSetValue(context, category.lock_bit, 1);
  zema::ItemSetValue(context, zema::item::zdmLock000InfoBitResolution, 1);
  zema::ItemSetValue(context, zema::item::zdmMediaType, 0);
  zema::ItemSetValue(context, zema::item::zdmFuncSelectDuplex, 0);
  zema::LockApplyToPresets(context);
  zema::LockApplyToQualitySets(context);
  Write("lock_files_fuzz", "preset-locked", seed(0x7F, 0, preset()));
  Write("lock_files_fuzz", "preset-locked-lifted", seed(0, 0, preset()));
  Write("lock_files_fuzz", "quality-locked", seed(0, 1, quality()));
}

// Chapter entries as the driver saves them into the printer's settings INI: a chapter with a tray,
// a page mark and a designated range, the count and limit in the seed's first two bytes.
void ChapterSeeds(DriverMachine& machine, HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  constexpr int kMax = 10;
  zema::ItemSetValue(context, zema::item::wdmChapterMax, kMax);
  zema::ItemSetValue(context, zema::item::wdmChapterNum, 3);
  const zema::ChapterEntry entries[] = {{3, 2, 0, 1, u"3"}, {5, 0, 1, 0, u"5"}, {7, 4, 3, 1, u"7-9"}};
  std::uint8_t* array = zema::ChapterArray(context);
  if (!array) return;
  for (int i = 0; i < 3; ++i) zema::ChapterEntryWrite(array + i * zema::kChapterEntryBytes, entries[i]);
  char16_t ini[MAX_PATH] = {};
  zema::PathGetSettingsIniOf(ini, MAX_PATH, 0, printer);
  zema::ChapterSaveEntries(context, ini);
  const auto settings = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
  std::vector<std::uint8_t> seed{3, kMax << 1};
  seed.insert(seed.end(), settings.begin(), settings.end());
  Write("chapter_entries_fuzz", "printer-settings", seed);
}

// The font tables as the driver writes the model's into printer data: byte 0 the table, bytes
// 1-2 its count, then the table's value or its entries' names one after another.
void FontTableSeeds(HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  zema::PrnDataWriteModelFontTables(printer, context);
  zema::PrnDataEnsureDefaultFontTable(printer, context);
  auto value = [&](const std::u16string& name) {
    std::vector<std::uint8_t> bytes(1 << 16);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, bytes.data(),
                        static_cast<DWORD>(bytes.size()), &needed) != ERROR_SUCCESS)
      return std::vector<std::uint8_t>{};
    bytes.resize(needed);
    return bytes;
  };
  const struct {
    const char* seed;
    std::uint8_t which;
    const char16_t* count;
    const char16_t* table;
    const char16_t* names[2];
  } tables[] = {{"device-fonts", 0, u"DeviceFontNum", u"DeviceFont", {}},
                {"option-fonts", 1, u"OptionFontNum", u"OptionFont", {}},
                {"substitutes", 2, u"FontTableNum", nullptr, {u"TTFontTable", u"DevFontTable"}},
                {"default-substitutes", 3, u"DefFontTableNum", nullptr, {u"TTFontDefTable", u"DevFontDefTable"}}};
  for (const auto& t : tables) {
    const auto count = value(t.count);
    if (count.size() != 2) continue;
    // Four entries at most: the target reads at most fifteen, and a few show the form.
    const int entries = std::min(count[0] | count[1] << 8, t.table ? 0xFFFF : 4);
    std::vector<std::uint8_t> seed{t.which, static_cast<std::uint8_t>(entries), static_cast<std::uint8_t>(entries >> 8)};
    if (t.table) {
      const auto rows = value(t.table);
      seed.insert(seed.end(), rows.begin(), rows.end());
    } else {
      for (int i = 1; i <= entries; ++i)
        for (const char16_t* prefix : t.names) {
          const std::string digits = std::to_string(i);
          const auto name = value(prefix + std::u16string(digits.begin(), digits.end()));
          seed.insert(seed.end(), name.begin(), name.end());
        }
    }
    if (seed.size() > 3) Write("font_tables_fuzz", t.seed, seed);
  }
}

// Printer-data values of stored items as the driver wrote them: bytes 0-1 the item's place
// among the stored items, byte 2 the value's type, then its data.
void PrinterDataSeeds(HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  zema::PrnDataSaveItems(printer, context, 2, zema::kSaveForced);
  const auto stored = zema::fuzzing::StoredItems(context);
  int written = 0;
  for (std::size_t i = 0; i < stored.size() && written < 4; ++i) {
    std::vector<std::uint8_t> value(4096);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(stored[i]->value_name), &type, value.data(), 4096, &needed) !=
            ERROR_SUCCESS ||
        needed > 4096)
      continue;
    const std::uint8_t kind = type == REG_SZ ? 0 : type == REG_BINARY ? 1 : type == REG_DWORD ? 2 : 3;
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                   static_cast<std::uint8_t>(kind | (written % 2 ? 0x80 : 0))};
    seed.insert(seed.end(), value.begin(), value.begin() + needed);
    Write("item_persistence_fuzz", "stored-" + std::to_string(written++), seed);
  }
}

// The printer-data values the driver reads beside its stored items, as it writes them: byte 0
// picks the value, byte 1 its type (0 REG_BINARY, 1 REG_DWORD, 2 REG_SZ; for the custom media table also
// its records), then the data.
void PrinterValueSeeds(HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  auto value = [printer](const char16_t* name) {
    std::vector<std::uint8_t> data(1 << 16);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, data.data(), static_cast<DWORD>(data.size()),
                        &needed) != ERROR_SUCCESS)
      needed = 0;
    data.resize(needed);
    return data;
  };
  auto seed = [](std::uint8_t pick, std::uint8_t type, std::vector<std::uint8_t> data) {
    data.insert(data.begin(), {pick, type});
    return data;
  };
  // A table of three records with two types in use, one named (the sample model keeps none).
  const zema::CustomMediaRow* media = zema::ModelGetCustomMediaTable();
  zema::ItemSetValue(context, zema::item::wdmCustomMediaMaxNum, 3);
  zema::ItemSetValue(context, zema::item::wdmCustomMediaDataNum, 2);
  zema::ItemSetValue(context, media[0].base_item, 5);
  zema::ItemDescSetString(context, zema::ItemFind(context, media[0].name_item), u"Heavy card");
  zema::ItemSetValue(context, media[1].base_item, 6);
  zema::ItemSetValue(context, media[1].charset_item, 128);
  if (zema::PrnDataWriteCustomMedia(printer, context)) {
    std::vector<std::uint8_t> table = value(u"CustomMediaDataNum");
    const std::vector<std::uint8_t> records = value(u"CustomMediaData");
    table.insert(table.end(), records.begin(), records.end());
    Write("printer_data_values_fuzz", "custom-media", seed(0, 3 << 3, table));
  }
  // Every slot of the table in use, each with a character set and a name filling its field, so
  // that a field the reader passes over shows.
  {
    int slots = 0;
    for (const zema::CustomMediaRow* row = media; row->slot != 0; ++row) ++slots;
    std::vector<std::uint8_t> full{static_cast<std::uint8_t>(slots), 0};
    for (int i = 0; i < slots; ++i) {
      const std::int32_t fields[2] = {1 + i, 128 + i};
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(fields);
      full.insert(full.end(), bytes, bytes + sizeof fields);
      for (int c = 0; c < 259; ++c) full.push_back(static_cast<std::uint8_t>('A' + (c * 7 + i) % 26));
      full.push_back(0);
    }
    Write("printer_data_values_fuzz", "custom-media-full", seed(0, static_cast<std::uint8_t>(slots << 3), full));
  }
  if (context->work && context->work->lock_default_devmode) {
    std::memcpy(context->work->lock_default_devmode, context->working_devmode, zema::DevmodeGetWorkSize());
    if (zema::PrnDataWriteLockDefaultData(printer, context))
      Write("printer_data_values_fuzz", "default-copy", seed(1, 0, value(u"LockDefaultData")));
    // Its last bytes set, so that a copy that stops short of the end shows.
    std::vector<std::uint8_t> last = value(u"LockDefaultData");
    for (std::size_t i = 0; i < 64 && i < last.size(); ++i) last[last.size() - 1 - i] = 0x5A;
    if (!last.empty()) Write("printer_data_values_fuzz", "default-copy-last-bytes", seed(1, 0, last));
  }
  Write("printer_data_values_fuzz", "lock-info-bit", seed(2, 0, {0x81}));
  Write("printer_data_values_fuzz", "authentication-mode", seed(4, 1, {2, 0, 0, 0}));
  Write("printer_data_values_fuzz", "customize-popup", seed(5, 1, {1, 0, 0, 0}));
  Write("printer_data_values_fuzz", "admin-change", seed(6, 1, {1, 0, 0, 0}));
  // The tray the driver itself locks: the sample model's own tray, written as the lock writes it.
  zema::ItemSetValue(context, zema::item::zdmLock000InfoBitTray, 1);
  if (zema::PrnDataWriteLocks(printer, context))
    Write("printer_data_values_fuzz", "tray-lock", seed(7, 1, value(u"LockTrayData")));
  zema::ItemSetValue(context, zema::item::zdmLock000InfoBitTray, 0);
  Write("printer_data_values_fuzz", "server-sync-state", seed(8, 1, {1, 0, 0, 0}));
  // The help file's name; one filling the reader's 40 characters with its end, one without it.
  Write("printer_data_values_fuzz", "help-file-name", seed(10, 2, Utf16(u"C:\\Program Files\\Zema\\ZEMAHELP.HLP")));
  Write("printer_data_values_fuzz", "help-file-name-full", seed(10, 0, Utf16(std::u16string(39, u'H'))));
  std::vector<std::uint8_t> unended = Utf16(std::u16string(40, u'H'));
  unended.resize(80);
  Write("printer_data_values_fuzz", "help-file-name-unended", seed(10, 0, unended));
  // The header and footer font the administrator locked, written as the lock writes it.
  zema::ItemDescSetString(context, zema::ItemFind(context, zema::item::zdmHFFontName), u"Seed Font Narrow");
  zema::ItemSetValue(context, zema::item::zdmLock001InfoBitHeaderFooter, 1);
  if (zema::PrnDataWriteLocks(printer, context)) {
    const std::vector<std::uint8_t> font = value(u"LockHFChoiceFontDataName");
    if (!font.empty()) Write("printer_data_values_fuzz", "header-footer-font", seed(9, 2, font));
  }
  // A name another program stored: longer than the font name, in characters the code page lacks or
  // holds only as its best fit.
  {
    const std::u16string name = u"\u0100rial \u00DCnic\u00F6de \u65E5\u672C Gothic \u03A9 Extra Long Face Name";
    std::vector<std::uint8_t> bytes(260, 0);
    std::memcpy(bytes.data(), name.data(), name.size() * sizeof(char16_t));
    Write("printer_data_values_fuzz", "header-footer-font-wide", seed(9, 2, bytes));
  }
  zema::ItemSetValue(context, zema::item::zdmLock001InfoBitHeaderFooter, 0);
  zema::ContextClose(context);
}

void TextSeeds() {
  // Code page seeds: byte 0 picks the page (1252, 932, UTF-8).
  const std::string western = "Caf\xe9 \xc0 la carte";
  const std::string japanese = "\x88\xf3\x8d\xfc\x90\xdd\x92\xe8";  // a double-byte text
  const std::string utf8 = "A4 \xe2\x86\x92 A3 \xc3\xa9";
  WriteWithSelector("codepage_fuzz", "western", 0, {western.begin(), western.end()});
  WriteWithSelector("codepage_fuzz", "japanese", 1, {japanese.begin(), japanese.end()});
  WriteWithSelector("codepage_fuzz", "utf8", 2, {utf8.begin(), utf8.end()});
  // Message texts as the resource libraries hold them, with inserts and escapes.
  Write("format_message_fuzz", "inserts", Utf16(u"The file %1 cannot be read (%2!d!).%n%3!s!%%"));
  Write("format_message_fuzz", "plain", Utf16(u"Printing Preferences%0"));
}

// Plug-in lists as a package registers them: one plug-in in the registry (its line: flags byte,
// then identifier, name, install path and the two numbers, tab-separated), two in the INI of the
// driver folder, one of them also in the registry.
void PluginSeeds() {
  const std::string registry = std::string(1, '\0') + "Alpha\tAlpha filter\tC:\\Windows\\System32\\spool\\drivers\\x64\\3\\alpha.dll\t" +
                               std::string("\1\0\0\0", 4) + "\t" + std::string("\0\0\0\0", 4);
  const std::string ini = std::string("[") + zema::kPluginCategoryFilter +
                          "]\nCount=2\nPluginID0=gamma\nPluginID1=ALPHA\n"
                          "[gamma]\nName=Gamma\nInstallPath=gamma.dll\nForceRAW=1\nPerPrinter=1\n";
  std::vector<std::uint8_t> seed{2, static_cast<std::uint8_t>(registry.size())};
  seed.insert(seed.end(), registry.begin(), registry.end());
  seed.insert(seed.end(), ini.begin(), ini.end());
  Write("plugin_registry_fuzz", "filters", seed);
  const std::string pages = std::string("[") + zema::kPluginCategoryTabPage +
                            "]\nCount=1\nPluginID0=Tab\n[Tab]\nName=A page\nInstallPath=tab.dll\n";
  seed = {0, 0};
  seed.insert(seed.end(), pages.begin(), pages.end());
  Write("plugin_registry_fuzz", "tab-pages", seed);
}

// The user-code INI as the driver writes it, a code sealed in it; and a code to seal (UTF-16).
void UserCodeSeeds(DriverMachine& machine, HANDLE printer) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassSheets);
  if (!context) return;
  char16_t ini[MAX_PATH] = {};
  zema::PathJoinSettingsDir(ini, MAX_PATH, zema::kUserCodeIniName, context);
  zema::ItemSetValue(context, zema::item::zdmLogCodeUse, 1);
  zema::ItemDescSetString(context, zema::ItemFind(context, zema::item::zdmLogCode), u"4711");
  zema::UserCodeWriteIni(context);
  const auto written = Read(zema::fuzzing::HostPathOnDriveC(machine.root(), ini));
  if (written.empty()) {
    std::fprintf(stderr, "make_seeds: no user-code INI was written\n");
    return;
  }
  WriteWithSelector("user_code_ini_fuzz", "read", 0, written);
  WriteWithSelector("user_code_ini_fuzz", "settle", 1, written);
  WriteWithSelector("user_code_ini_fuzz", "write-back", 3, written);
  std::vector<std::uint8_t> sealed{2, 0};
  const auto code = Utf16(u"4711ABCD");
  sealed.insert(sealed.end(), code.begin(), code.end());
  Write("user_code_ini_fuzz", "sealed", sealed);
  sealed[1] = 1 | (20 << 2);  // a bit of the sealed bytes flipped
  Write("user_code_ini_fuzz", "sealed-changed", sealed);
}

// Job-code fields as the library of the driver folder stores them: the plain ones as the registry
// holds them (written straight into it), the secret ones as the bytes the library was given.
void JobCodeSeeds() {
  zema::JobCodeClientState client{};
  if (zema::JobCodeBindFile(&client, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ORVJC64.DLL") != 0 ||
      !client.iface) {
    std::fprintf(stderr, "make_seeds: no job-code library\n");
    return;
  }
  zema::jobcode::Session session = 0;
  const struct {
    std::uint8_t index;  // the field's place among the ten the import walks
    DWORD field;
    const char16_t* key;
    std::u16string text;
  } fields[] = {{0, 1, nullptr, u"12345678"},           {1, 2, u"JCOwnerID", u"An Owner Name Longer Than Sixteen"},
                {2, 3, nullptr, u"job-secret-3"},       {3, 4, u"JCUserID", u"uid42"},
                {4, 5, u"JCJobID", u"Minutes"},         {5, 8, nullptr, u"stored-secret-8"},
                {6, 16, u"JCBillingCode", u"BILL-7"},   {7, 9, nullptr, u"alice"}};
  std::vector<std::uint8_t> seed;
  if (client.iface->open_session(zema::testing::kSamplePrinter, &session) == 0) {
    for (const auto& f : fields) {
      std::vector<std::uint8_t> value = Utf16(f.text);
      value.push_back(0);
      value.push_back(0);
      client.iface->set_field(session, f.field, zema::jobcode::kValueText, value.data(),
                              static_cast<DWORD>(value.size()));
      if (f.key) {
        const std::u16string key = std::u16string(u"SOFTWARE\\ORVEN\\JOBCODE\\") + f.key;
        std::vector<std::uint8_t> stored(512);
        DWORD size = static_cast<DWORD>(stored.size()), type = 0;
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
          if (RegQueryValueExW(opened, zema::testing::kSamplePrinter, nullptr, &type, stored.data(), &size) ==
                  ERROR_SUCCESS &&
              type == REG_SZ)
            value.assign(stored.begin(), stored.begin() + size);
          RegCloseKey(opened);
        }
      }
      seed.push_back(f.index);
      seed.push_back(f.key ? 0x80 : 0);  // REG_SZ; straight into the registry for a plain field
      seed.push_back(static_cast<std::uint8_t>(value.size()));
      seed.insert(seed.end(), value.begin(), value.end());
      client.iface->delete_field(session, f.field);
    }
    client.iface->close_session(session);
  }
  zema::JobCodeUnbind(&client, nullptr);
  Write("job_code_store_fuzz", "fields", seed);
}

// The resource table of the smaller of the driver's resource libraries.
// The dialog templates and bitmaps of the resource libraries: the templates as the window manager
// reads them, the bitmaps as the files a user would save them as (a file header before the packed
// picture). A few of each kind, spread over their sizes: the fuzzer grows them, and a long seed
// list only slows every run's first pass.
void PictureAndDialogSeeds(const fs::path& bin) {
  constexpr std::size_t kEach = 6;
  std::vector<std::vector<std::uint8_t>> dialogs, bitmaps;
  for (const char* name : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) {
    void* library = dlopen((bin / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    const auto* bytes = static_cast<const BYTE*>(dlsym(library, winsim::internal::kResourceTableSymbol));
    const auto* size = static_cast<const std::size_t*>(dlsym(library, winsim::internal::kResourceTableSizeSymbol));
    const auto table = bytes && size ? winsim::internal::ParseResourceTable(bytes, *size) : std::nullopt;
    if (!table) continue;
    for (const auto& entry : table->entries) {
      std::vector<std::uint8_t> data(entry.data, entry.data + entry.size);
      if (entry.type.id == 5) dialogs.push_back(std::move(data));
      if (entry.type.id == 2 && entry.size >= 40) {
        const std::uint32_t header = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24;
        const std::uint16_t bits = static_cast<std::uint16_t>(data[14] | data[15] << 8);
        std::uint32_t colours = data[32] | data[33] << 8 | data[34] << 16 | std::uint32_t{data[35]} << 24;
        if (colours == 0 && bits <= 8) colours = 1u << bits;
        const std::uint32_t offset = 14 + header + colours * 4;
        const std::uint32_t file_size = 14 + entry.size;
        std::vector<std::uint8_t> file{'B', 'M'};
        for (std::uint32_t word : {file_size, 0u, offset})
          for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
        file.insert(file.end(), data.begin(), data.end());
        bitmaps.push_back(std::move(file));
      }
    }
  }
  for (auto* kind : {&dialogs, &bitmaps})
    std::sort(kind->begin(), kind->end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  for (std::size_t i = 0; i < dialogs.size() && i < kEach; ++i)
    Write("dialog_template_fuzz", "template-" + std::to_string(i), dialogs[i * dialogs.size() / kEach]);
  for (std::size_t i = 0; i < bitmaps.size() && i < kEach; ++i)
    Write("bitmap_file_fuzz", "bitmap-" + std::to_string(i), bitmaps[i * bitmaps.size() / kEach]);
}

// The pictures of the language library and the printer fonts of the rendering library, as the
// resource-library target takes them: a selector byte, then the resources split by "\n--\n".
void ResourceLibrarySeeds(const fs::path& bin) {
  using winsim::internal::ResourceEntry;
  auto table_of = [&bin](const char* name) -> std::optional<winsim::internal::ResourceTable> {
    void* library = dlopen((bin / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto* bytes = library ? static_cast<const BYTE*>(dlsym(library, winsim::internal::kResourceTableSymbol)) : nullptr;
    const auto* size =
        library ? static_cast<const std::size_t*>(dlsym(library, winsim::internal::kResourceTableSizeSymbol)) : nullptr;
    if (!bytes || !size) return std::nullopt;
    return winsim::internal::ParseResourceTable(bytes, *size);
  };
  auto find = [](const winsim::internal::ResourceTable& table, WORD type, WORD name) -> const ResourceEntry* {
    for (const auto& entry : table.entries)
      if (entry.type.id == type && entry.name.id == name) return &entry;
    return nullptr;
  };
  auto seed = [](std::uint8_t selector, const std::vector<const ResourceEntry*>& parts) {
    std::vector<std::uint8_t> bytes{selector};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) bytes.insert(bytes.end(), {'\n', '-', '-', '\n'});
      bytes.insert(bytes.end(), parts[i]->data, parts[i]->data + parts[i]->size);
    }
    return bytes;
  };
  int bitmaps = 0, icons = 0;
  for (const char* library : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) {
    const auto pictures = table_of(library);
    if (!pictures) continue;
    for (const auto& entry : pictures->entries) {
      // A bitmap cut to the bytes its header claims, so that one byte less no longer fits.
      if (entry.type.id == 2 && bitmaps < 3 && entry.size >= 40) {
        std::vector<std::uint8_t> bytes = seed(0, {&entry});
        const std::uint8_t* info = bytes.data() + 1;
        auto u32 = [info](int at) { return std::uint32_t{info[at]} | info[at + 1] << 8 | info[at + 2] << 16 | std::uint32_t{info[at + 3]} << 24; };
        const std::uint64_t width = u32(4), height = u32(8), bits = info[14] | info[15] << 8;
        std::uint64_t colours = u32(32);
        if (colours == 0 && bits <= 8) colours = 1ull << bits;
        const std::uint64_t fits = u32(0) + colours * 4 + (width * bits + 31) / 32 * 4 * height;
        if (u32(0) == 40 && height < 0x8000 && fits <= entry.size) bytes.resize(1 + fits);
        Write("resource_library_fuzz", "bitmap-" + std::to_string(bitmaps++), bytes);
      }
      // An icon group with its images renumbered 1 up, as the target numbers them.
      if (entry.type.id == 14 && icons < 2 && entry.size >= 6) {
        const WORD count = static_cast<WORD>(entry.data[4] | entry.data[5] << 8);
        if (entry.size < 6u + 14u * count) continue;
        std::vector<const ResourceEntry*> images;
        for (WORD i = 0; i < count; ++i) {
          const WORD id = static_cast<WORD>(entry.data[6 + 14 * i + 12] | entry.data[6 + 14 * i + 13] << 8);
          if (const ResourceEntry* image = find(*pictures, 3, id)) images.push_back(image);
        }
        if (images.size() != count) continue;
        std::vector<std::uint8_t> bytes = seed(1, {&entry});
        for (WORD i = 0; i < count; ++i) {
          bytes[1 + 6 + 14 * i + 12] = static_cast<std::uint8_t>(i + 1);
          bytes[1 + 6 + 14 * i + 13] = 0;
        }
        for (const ResourceEntry* image : images) {
          bytes.insert(bytes.end(), {'\n', '-', '-', '\n'});
          bytes.insert(bytes.end(), image->data, image->data + image->size);
        }
        Write("resource_library_fuzz", "icon-" + std::to_string(icons++), bytes);
      }
    }
  }
  if (const auto fonts = table_of("zemagr.dll")) {
    std::vector<const ResourceEntry*> descriptors;
    for (WORD id = 1; id <= 4; ++id)
      if (const ResourceEntry* entry = find(*fonts, 258, id)) descriptors.push_back(entry);
    if (descriptors.size() == 4) Write("resource_library_fuzz", "font-table", seed(2, descriptors));
    // The smaller glyph set: the other (the Japanese fonts', near 100 kB) has the same form and
    // would slow every mutation of it.
    if (const ResourceEntry* entry = find(*fonts, 260, 3)) Write("resource_library_fuzz", "glyph-set", seed(3, {entry}));
  }
}

// A colour profile as the colour-matching list names it: the ICC header's size, colour space and
// signature, with the marks the driver's own header test looks for.
void ColourProfileSeeds() {
  std::vector<std::uint8_t> profile(132, 0);
  profile[3] = 132;
  const struct {
    std::size_t at;
    const char* text;
  } marks[] = {{4, "ZCMS"}, {12, "prtr"}, {16, "RGB "}, {20, "RGB "}, {36, "acsp"}, {48, "ORVE"}};
  for (const auto& mark : marks) std::memcpy(profile.data() + mark.at, mark.text, 4);
  Write("colour_profile_fuzz", "icc-profile", profile);
}

void ResourceSeeds(const fs::path& bin) {
  std::vector<std::uint8_t> best;
  for (const char* name : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) {
    void* library = dlopen((bin / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    const auto* table = static_cast<const std::uint8_t*>(dlsym(library, "winsim_resource_table"));
    const auto* size = static_cast<const std::size_t*>(dlsym(library, "winsim_resource_table_size"));
    if (table && size && (best.empty() || *size < best.size())) best.assign(table, table + *size);
  }
  if (!best.empty() && best.size() < 256 * 1024) Write("resource_table_fuzz", "library", best);
  PictureAndDialogSeeds(bin);
  ResourceLibrarySeeds(bin);
}

// A small test page: colour fills, a blit, a picture stretched, the shapes and the text of the
// host tool's test page.
bool DrawSeedPage(HDC dc) {
  const int width = GetDeviceCaps(dc, HORZRES);
  const int unit = width / 20;
  bool ok = PatBlt(dc, unit, unit, width - 2 * unit, unit / 4, BLACKNESS) != 0;
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  HGDIOBJ old = SelectObject(dc, brush);
  ok = PatBlt(dc, unit, unit * 2, unit * 2, unit * 2, PATCOPY) && ok;
  SelectObject(dc, old);
  DeleteObject(brush);
  BITMAPINFO info{};
  constexpr int kPicture = 16;
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kPicture, kPicture, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> ramp(kPicture * kPicture * 3);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<BYTE>(i * 5);
  ok = StretchDIBits(dc, unit * 4, unit * 2, unit * 2, unit * 2, 0, 0, kPicture, kPicture, ramp.data(), &info,
                     DIB_RGB_COLORS, SRCCOPY) != 0 && ok;
  ok = zemahost::DrawTestShapes(dc, unit * 6, unit * 5, unit / 2) && ok;
  ok = zemahost::DrawTestText(dc, unit * 10, unit) && ok;
  return ok;
}

// The job stream of a document of `pages` seed pages printed on `name` with `devmode` (empty: the
// printer's own settings).
std::vector<std::uint8_t> PrintedJob(DriverMachine& machine, const std::u16string& name,
                                     const std::vector<std::uint8_t>& devmode, int pages) {
  HDC dc = CreateDCW(nullptr, name.c_str(), nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!dc) return {};
  DOCINFOW doc{sizeof(DOCINFOW), u"Seed", nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  bool ok = job > 0;
  for (int page = 0; ok && page < pages; ++page) ok = StartPage(dc) > 0 && DrawSeedPage(dc) && EndPage(dc) > 0;
  if (job > 0) ok = (ok ? EndDoc(dc) : AbortDoc(dc)) > 0 && ok;
  DeleteDC(dc);
  if (!ok) return {};
  return Read(machine.root() / "spooler" / "jobs" / (std::to_string(job) + ".zjs"));
}

// The printer's settings with raster rendering or the printer's own fonts switched on.
std::vector<std::uint8_t> AdjustedDevmode(HANDLE printer, int item) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassRenderingAsPassed);
  if (!context) return {};
  zema::ItemSetValue(context, item, 1);
  std::vector<std::uint8_t> devmode(context->working_devmode, context->working_devmode + zema::DevmodeGetSize());
  auto* head = reinterpret_cast<DEVMODEW*>(devmode.data());
  head->dmSize = static_cast<WORD>(zema::DevmodeGetPublicSize());
  head->dmDriverExtra = static_cast<WORD>(zema::DevmodeGetPrivateSize());
  return devmode;
}

void JobStreamSeeds(DriverMachine& machine, HANDLE printer) {
  struct Job {
    const char* name;
    std::vector<std::uint8_t> devmode;
    int pages;
  } jobs[] = {{"vector", {}, 1}, {"device-fonts", AdjustedDevmode(printer, zema::item::zdmHidden2Func28), 1}};
  for (const auto& [name, devmode, pages] : jobs) {
    const auto stream = PrintedJob(machine, zema::testing::kSamplePrinter, devmode, pages);
    if (stream.empty())
      std::fprintf(stderr, "make_seeds: the %s job printed nothing\n", name);
    else
      Write("job_stream_fuzz", std::string(name) + ".zjs", stream);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  g_out = argv[1];
  DriverMachine machine;
  if (!machine.InstallStandIn("zemagr.dll") || !machine.InstallStandIn("zemaspl.dll") ||
      !machine.InstallStandIn("ORVJC64.DLL"))
    return 1;
  HANDLE administered = machine.InstallDriver() ? machine.AddPrinter() : nullptr;
  if (!administered) return 1;
  const std::u16string other_driver = u"ORVEN pelora TK H4810 ZEMA";
  if (!machine.InstallDriver(other_driver, "ZEMH4810") || !machine.AddPrinter(u"Zema Sample 4810", other_driver))
    return 1;
  HANDLE sample = machine.OpenPrinter();
  HANDLE other = machine.OpenPrinter(u"Zema Sample 4810");
  DevmodeSeeds(machine, sample, other);
  SettingsSeeds(machine, sample);
  TemplateSettingsSeeds(machine);
  LockSeeds(machine, sample);
  ChapterSeeds(machine, sample);
  FontTableSeeds(administered);
  PrinterDataSeeds(administered);
  PrinterValueSeeds(administered);
  StoreSeeds(machine, administered);
  TextSeeds();
  PluginSeeds();
  UserCodeSeeds(machine, sample);
  JobCodeSeeds();
  ResourceSeeds(ZEMA_BIN_DIR_PATH);
  ColourProfileSeeds();
  JobStreamSeeds(machine, sample);
  return 0;
}
