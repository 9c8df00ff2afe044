// The colour-matching profiles over arbitrary bytes: a profile file the user names is outside
// input, so its header test accepts exactly the files whose 52-byte header carries the five marks
// and never reads past it; the profile list in the settings INI is outside input too, so any
// counts, names and files give counts inside the list's table, fields that end inside their
// bounds and a file field that is empty or a bare name of the colour folder.
//
// The same bytes are opened as a colour profile (from memory, by the bare name in the colour
// folder and by a full path), as the system opens any profile a user names: a profile is taken
// exactly when its ICC header checks out (at least 128 bytes, a big-endian size of 128 up to the
// bytes there are, "acsp" at byte 36), and one taken is closed again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "features/colour/colour_profiles.h"
#include "winsim/icm.h"
#include "printer_machine.h"
#include "storage/paths.h"
#include "winsim/win32.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr char16_t kProfileName[] = u"fuzzed.icc";
constexpr char16_t kProfilePath[] = u"C:\\Windows\\System32\\spool\\drivers\\color\\fuzzed.icc";
constexpr char16_t kUserPath[] = u"C:\\Users\\Public\\fuzzed.icc";

// The colour folder and the user's folder the files are written into, made once.
bool MakeFolders() {
  for (const char16_t* folder : {u"C:\\Windows\\System32\\spool\\drivers\\color", u"C:\\Users\\Public"})
    if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  return true;
}

bool WriteBytes(const char16_t* path, const std::uint8_t* data, std::size_t size) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
  CloseHandle(file);
  return ok;
}

// What the header test must answer, read straight from the bytes.
bool IsProfile(const std::uint8_t* data, std::size_t size) {
  const struct {
    std::size_t at;
    const char* text;
  } marks[] = {{4, "ZCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "ORVE"}};
  if (size < 52) return false;
  for (const auto& mark : marks)
    if (std::memcmp(data + mark.at, mark.text, 4) != 0) return false;
  return true;
}

// An INI value from the bytes: one character a byte, without the line ends and NULs a value
// cannot hold.
std::u16string Value(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != 0 && data[i] != '\r' && data[i] != '\n') text += static_cast<char16_t>(data[i]);
  return text;
}

// What opening a profile must answer, read straight from the bytes.
bool IsIccProfile(const std::uint8_t* data, std::size_t size) {
  if (size < 128) return false;
  const std::uint32_t declared = std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                                 std::uint32_t{data[2]} << 8 | data[3];
  return declared >= 128 && declared <= size && std::memcmp(data + 36, "acsp", 4) == 0;
}

// Opens the profile `profile` names, which holds `data`.
void CheckOpenProfile(PROFILE profile, const std::uint8_t* data, std::size_t size) {
  HPROFILE handle = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  Check((handle != nullptr) == IsIccProfile(data, size));
  if (handle) Check(CloseColorProfile(handle));
}

void CheckOpenProfiles(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);  // exactly the input's size, for the sanitizer
  CheckOpenProfile({PROFILE_MEMBUFFER, bytes.data(), static_cast<DWORD>(bytes.size())}, data, size);
  CheckOpenProfile({PROFILE_FILENAME, const_cast<char16_t*>(kProfileName), 0}, data, size);
  CheckOpenProfile({PROFILE_FILENAME, const_cast<char16_t*>(kUserPath), 0}, data, size);
}

bool Ends(const char16_t* text, int capacity) {
  return std::find(text, text + capacity, u'\0') != text + capacity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zema;
  DriverContext* context = fuzzing::SheetsContext();
  static const bool folders = MakeFolders();
  Check(folders);

  // The header test, by the bare name in the colour folder and by the user's full path.
  const bool expected = IsProfile(data, size);
  Check(WriteBytes(kProfilePath, data, size));
  Check(ColorCheckIccProfile(kProfileName) == (expected ? 1 : 0));
  Check(WriteBytes(kUserPath, data, size));
  Check(ColorCheckIccProfile(kUserPath) == (expected ? 1 : 0));
  CheckOpenProfiles(data, size);

  // The list: the first bytes give the counts, the rest a name and a file split at the first
  // "|", written over every profile section the list may name.
  if (size < 3) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  char16_t language[64] = {};
  ColorFormatProfileSection(context, language, 0);
  const std::u16string section = std::u16string(language).substr(std::char_traits<char16_t>::length(u"ColorMatching0"));
  if (section.empty()) return 0;
  const auto number = [](std::uint8_t byte) {
    const std::string text = std::to_string(static_cast<int>(static_cast<std::int8_t>(byte)));
    return std::u16string(text.begin(), text.end());
  };
  WritePrivateProfileStringW(section.c_str(), u"CmmCount", number(data[0]).c_str(), ini);
  WritePrivateProfileStringW(section.c_str(), u"CmmMax", number(data[1]).c_str(), ini);
  WritePrivateProfileStringW(section.c_str(), u"CmmDefault", number(data[2]).c_str(), ini);
  const std::uint8_t* rest = data + 3;
  const std::size_t rest_size = size - 3;
  const std::uint8_t* bar = static_cast<const std::uint8_t*>(std::memchr(rest, '|', rest_size));
  const std::size_t name_size = bar ? static_cast<std::size_t>(bar - rest) : rest_size;
  const std::u16string name = Value(rest, name_size);
  const std::u16string file = bar ? Value(bar + 1, rest_size - name_size - 1) : u"";
  for (int i = 0; i < 17; ++i) {
    char16_t profile[64] = {};
    ColorFormatProfileSection(context, profile, i);
    WritePrivateProfileStringW(profile, u"zdmColorMatchingMode", name.c_str(), ini);
    WritePrivateProfileStringW(profile, u"wdmColorProfilePath", file.c_str(), ini);
  }

  const int max = ColorGetProfileMax(context);
  const int count = ColorGetProfileCount(context);
  const int builtin = ColorGetBuiltinCount(context);
  Check(max >= 0 && max <= 16 && count >= 0 && count <= max && builtin >= 0 && builtin <= 16);
  for (int index = -1; index <= 17; ++index) {
    ColorLoadProfile(context, index);
    const char16_t* loaded_name = ColorFieldName(context);
    const char16_t* loaded_path = ColorFieldPath(context);
    if (!loaded_name || !loaded_path) continue;
    Check(Ends(loaded_name, kProfileTextChars) && Ends(loaded_path, kProfileTextChars));
    Check(loaded_path[0] == u'\0' || ColorIsBareProfileName(loaded_path));
    if (index < 0) Check(loaded_name[0] == u'\0' && loaded_path[0] == u'\0');
  }
  for (std::int32_t value : {-1, 0, 199, 200, 200 + count - 1, 200 + count, 215, 216})
    Check(ColorProfileIndexOf(context, value) >= -1 && ColorProfileIndexOf(context, value) < std::max(count, 1));
  return 0;
}
