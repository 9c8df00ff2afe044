// The installation INIs as the settings core reads them at install and upgrade: the system
// install INI (the printer's section: its default settings package and its "DrvInstSet" mark)
// and the printer's settings INI (its default package and the settings-file version). Both lie
// where other programs write, so their bytes are outside input. Whatever a file holds, a read
// stays inside its buffer (a path of at most 260 characters, ended), changes no byte of the
// file, and a mark written reads back as written while the default package reads as before.
// The system install INI also presets the printer's user code and identity: once applied, every
// line of the user-code, user-ID and owner keys has left the file, a user ID of at most 8 letters
// and digits and an owner of at most 16 plain characters are the printer's, and any other value
// leaves the setting as it was. Its folder keys (the shared folder, the connections' folder, the
// spool folder) are applied too: every line of each leaves the file, and a spool folder the
// printer takes is the file's value naming an existing folder of a drive, with no "." or ".."
// part.
//
// Input: byte 0 bit 0 picks the file (system install INI or settings INI), bits 1-2 the mark
// written; the rest is the file. The machine and context are made once; the file is removed
// after each input.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "install/install_folders.h"
#include "install/system_ini.h"
#include "items/item_access.h"
#include "items/item_ids.h"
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
  fuzzing::FixedContext fixed{context};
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

std::u16string TextOf(DriverContext* context, int id) {
  char16_t text[64] = {};
  if (const ModelItem* item = ItemFind(context, id)) ItemDescGetString(context, item, text, 64);
  return text;
}

// A preset value as the file holds it, read into the applier's buffer of `chars`.
std::u16string PresetValue(const char16_t* ini, const char16_t* section, const char16_t* key, int chars) {
  std::u16string buffer(static_cast<std::size_t>(chars), u'\0');
  GetPrivateProfileStringW(section, key, u"", buffer.data(), static_cast<DWORD>(chars), ini);
  return buffer.c_str();
}

bool Ascii(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// The folder keys applied from the install INI `ini`, through a handle that may write the
// printer's data (the context's own is a user's).
void ApplyFolders(DriverContext* context, const char16_t* ini, const char16_t* section) {
  static HANDLE admin = [] {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &printer, &rights)) std::abort();
    return printer;
  }();
  const std::u16string spool = PresetValue(ini, section, u"SpoolDirectory", MAX_PATH + 1);
  DeletePrinterDataW(admin, const_cast<LPWSTR>(u"SpoolDirectory"));
  HANDLE own = context->printer;
  context->printer = admin;
  InstallApplyDirectoryKeys(admin, section, ini, nullptr, 0);
  InstallApplySpoolDirectory(ini, section, context, 0);
  context->printer = own;
  for (const char16_t* key : {u"ZEMADirectory", u"ZEMADirectoryClient", u"SpoolDirectory", u"SpoolDirectoryAll"}) {
    char16_t value[4] = {};
    GetPrivateProfileStringW(section, key, u"\x1", value, 4, ini);
    Check(value[0] == u'\x1', "a folder key applied leaves the install INI, every line of it");
  }
  char16_t taken[MAX_PATH + 1] = {};
  DWORD type = 0, bytes = 0;
  if (GetPrinterDataW(admin, const_cast<LPWSTR>(u"SpoolDirectory"), &type, reinterpret_cast<BYTE*>(taken),
                      sizeof taken - sizeof(char16_t), &bytes) != ERROR_SUCCESS)
    return;
  const std::u16string folder(taken);
  Check(spool.starts_with(u'%') || folder == spool, "a spool folder taken is the install INI's value");
  Check(folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\' &&
            (GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) &&
            GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES,
        "a spool folder taken is an existing folder of a drive");
  for (std::size_t start = 3; start <= folder.size();) {
    std::size_t end = folder.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = folder.size();
    const std::u16string part = folder.substr(start, end - start);
    Check(part != u"." && part != u"..", "a spool folder taken has no dot part");
    start = end + 1;
  }
}

// The user-code and identity keys applied from the system install INI `ini`. A value outside
// ASCII is taken as the machine's code page holds it, which is the code page's to say: only ASCII
// values are held to what is taken.
void ApplyPresets(DriverContext* context, const char16_t* ini, const char16_t* section) {
  const std::u16string user_id = PresetValue(ini, section, u"SetUserID", 10);
  const std::u16string owner = PresetValue(ini, section, u"SetOwnerID", 18);
  const std::u16string id_before = TextOf(context, item::zdmUserID), owner_before = TextOf(context, item::zdmOwnerName);
  int changed = 0;
  InstallApplySetUserCode(ini, section, &changed, context);
  InstallApplySetIdentityKeys(ini, section, context);
  for (const char16_t* key : {u"SetUserCode", u"SetUserID", u"SetOwnerID"}) {
    char16_t value[4] = {};
    GetPrivateProfileStringW(section, key, u"\x1", value, 4, ini);
    Check(value[0] == u'\x1', "a preset key applied leaves the install INI, every line of it");
  }
  ApplyFolders(context, ini, section);
  const bool id_taken = !user_id.empty() && user_id.size() <= 8 &&
                        std::all_of(user_id.begin(), user_id.end(), [](char16_t c) { return c < 0x80 && std::isalnum(c); });
  if (Ascii(user_id))
    Check(TextOf(context, item::zdmUserID) == (id_taken ? user_id : id_before),
          "a user ID preset is taken exactly when it is at most 8 letters and digits");
  if (Ascii(owner))
    Check(TextOf(context, item::zdmOwnerName) == (!owner.empty() && owner.size() <= 16 ? owner : owner_before),
          "an owner preset is taken exactly when it fits 16 characters");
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

  if (system) ApplyPresets(context, ini, section);

  std::error_code error;
  std::filesystem::remove(host, error);
  fixture.fixed.Restore();
  return 0;
}
