// The user-code INI "orvdrv.ini" of the settings folder: the user can write it, so its keys and
// the sealed codes in it are outside input. Whatever the file holds, reading it (as a sheet does),
// settling it (as the installation does) and writing it back leave a code of at most 8
// characters in the context; a sealed code opens only when it is exactly as it was sealed, and
// any change to the sealed bytes (a bit, a cut, a byte more) reads as no code, unless what is left
// is a text short enough to be the plain code of an older file. A read takes the file's own
// values, as the system's profile reader gives them: the "use" switch as the printer's "UserCode"
// number when that entry is a text, else off; the fix switch as "UserCodeFIX"; and a code stored
// as a text of at most 8 characters (the printer's, else the recent one) as that text.
//
// Input: byte 0 picks what runs (bits 0-1). 0: read the INI; 1: settle it; 3: read it, write the
// code back and read it again, which must give the same code. For these the rest is the INI.
// 2: the rest after byte 1 is sealed for the user and stored as the printer's code; byte 1 says
// how the sealed bytes are changed before they are stored (bits 0-1: none, a flipped bit, cut
// short, a byte more; bits 2-7 pick the place). The file is removed again after the input.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "driver_fixture.h"
#include "clients/user_code.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/paths.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr char16_t kCodeKey[] = u"UserCodeString";
// Longer than any code, so a code that overran its 8 characters shows.
constexpr int kWideCode = 64;

struct Fixture {
  fuzzing::FixedContext fixed;
  char16_t ini[MAX_PATH] = {};
  std::filesystem::path host;  // the INI on the host
  Fixture() {
    DriverContext* context = fixed.get();
    if (!PathJoinSettingsDir(ini, MAX_PATH, kUserCodeIniName, context)) std::abort();
    host = fuzzing::PrinterMachineFileOnDriveC(ini);
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::u16string CodeOf(DriverContext* context, int id) {
  char16_t code[kWideCode + 1] = {};
  if (const ModelItem* item = ItemFind(context, id)) ItemDescGetString(context, item, code, kWideCode + 1);
  return code;
}

// What a read of the user-code INI `file` must give, read from the file itself before the read.
struct InFile {
  ItemValue use = 0;
  bool fix = false;
  bool plain = false;  // the code is stored as a plain text, `code`
  std::u16string code;
};

InFile ReadInFile(DriverContext* context, const char16_t* file) {
  const char16_t* section = ContextGetPrinterSection(context);
  InFile in;
  char16_t text[1024] = {};
  const bool has_code = GetPrivateProfileStringW(section, u"UserCode", u"", text, 16, file) > 0;
  if (has_code) in.use = static_cast<int>(GetPrivateProfileIntW(section, u"UserCode", 0, file));
  in.fix = GetPrivateProfileIntW(section, u"UserCodeFIX", 0, file) != 0;
  const DWORD length = has_code ? GetPrivateProfileStringW(section, kCodeKey, u"", text, 1024, file)
                                : GetPrivateProfileStringW(u"ORVEN UserCode", u"MRUUserCode", u"", text, 1024, file);
  in.plain = length <= kUserCodeChars;
  if (in.plain) in.code = text;  // the code as the item holds it, up to its first zero
  return in;
}

void CheckReadAsFile(DriverContext* context, const InFile& in) {
  // Through the item's own store, so a switch the item holds in fewer bits compares as it holds it.
  const ItemValue use = ItemGetValue(context, item::zdmLogCodeUse, nullptr);
  ItemSetValue(context, item::zdmLogCodeUse, in.use);
  Check(ItemGetValue(context, item::zdmLogCodeUse, nullptr) == use, "the use switch read otherwise than the file holds it");
  Check((ContextGetUserCodeFix(context) != 0) == in.fix, "the fix switch read otherwise than the file holds it");
  if (in.plain) Check(CodeOf(context, item::zdmLogCode) == in.code, "a plain code read otherwise than the file holds it");
}

void CheckCodes(DriverContext* context) {
  Check(CodeOf(context, item::zdmLogCode).size() <= kUserCodeChars, "a code longer than 8 characters");
  Check(CodeOf(context, item::zdmDllLogCode).size() <= kUserCodeChars, "a supplied code longer than 8 characters");
}

// Seals `plain` as the system seals a code, changes the sealed bytes as `how` says and stores
// them as the printer's code; answers the code the stored value must read as.
std::u16string StoreSealed(DriverContext* context, const char16_t* file, std::uint8_t how,
                           const std::uint8_t* plain, std::size_t size) {
  std::vector<BYTE> bytes(plain, plain + size);
  DATA_BLOB in{static_cast<DWORD>(size), bytes.data()};
  DATA_BLOB sealed{};
  Check(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed) && sealed.pbData,
        "a code cannot be sealed");
  std::vector<BYTE> blob(sealed.pbData, sealed.pbData + sealed.cbData);
  LocalFree(sealed.pbData);
  const std::size_t at = (how >> 2) % blob.size();
  switch (how & 3) {
    case 1: blob[at] ^= static_cast<BYTE>(1u << (how >> 5)); break;
    case 2: blob.resize(at); break;
    case 3: blob.push_back(how); break;
    default: break;
  }
  std::u16string text;
  for (BYTE b : blob) {
    text.push_back(u"0123456789abcdef"[b >> 4]);
    text.push_back(u"0123456789abcdef"[b & 15]);
  }
  const char16_t* section = ContextGetPrinterSection(context);
  WritePrivateProfileStringW(section, u"UserCode", u"1", file);
  WritePrivateProfileStringW(section, kCodeKey, text.c_str(), file);
  // A text of at most 8 characters is the plain code of an older file, whatever it looks like.
  if (text.size() <= kUserCodeChars) return text;
  // An intact seal of a code of whole characters, short enough that its text is read whole, opens.
  const bool opens = (how & 3) == 0 && size % 2 == 0 && size / 2 <= kUserCodeChars && text.size() < 256;
  std::u16string expected;
  for (std::size_t i = 0; opens && i + 1 < size; i += 2)
    expected.push_back(static_cast<char16_t>(plain[i] | plain[i + 1] << 8));
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const char16_t* file = fixture.ini;
  const int mode = data[0] & 3;
  if (mode == 2) {
    if (size < 2) return 0;
    const std::u16string expected = StoreSealed(context, file, data[1], data + 2, size - 2);
    char16_t code[kUserCodeChars + 1];
    UserCodeReadStored(ContextGetPrinterSection(context), kCodeKey, code, file);
    Check(code[kUserCodeChars] == 0, "a stored code without its end");
    Check(std::memcmp(code, expected.data(), expected.size() * sizeof(char16_t)) == 0 &&
              (expected.size() == kUserCodeChars || code[expected.size()] == 0 || expected.empty()),
          "a sealed code read otherwise than it was sealed");
    if (expected.empty()) Check(code[0] == 0, "a changed seal opened");
    UserCodeReadIni(context);
    CheckCodes(context);
  } else {
    std::ofstream(fixture.host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (mode == 1) {
      UserCodeSettleIni(context);
    } else {
      const InFile in = ReadInFile(context, file);
      UserCodeReadIni(context);
      CheckReadAsFile(context, in);
    }
    CheckCodes(context);
    if (mode == 3) {
      const std::u16string read = CodeOf(context, item::zdmLogCode);
      UserCodeWriteIni(context);
      UserCodeReadIni(context);
      Check(CodeOf(context, item::zdmLogCode) == read, "a code written back reads otherwise");
    }
  }
  std::error_code error;
  std::filesystem::remove(fixture.host, error);
  fixture.fixed.Restore();
  return 0;
}
