// The cleanup of a session-relative printer's leftovers: the values of a job-code key (written by
// the job-code library and any program of the user) whose names begin with "\\CSR|", and the
// sections of an INI file that begin so. Whatever the key and the file hold, the cleanup stays
// inside its buffers and removes exactly those values: every other value keeps its name, type and
// data. Of a file whose every "[" opens a line (the cleanup walks the bytes, and a "[" inside a
// line starts or ends what it removes), exactly those sections go: every other section keeps its
// entries, in their order.
//
// Input: byte 0 bit 0 the INI file (else the key's values); the rest is the file, or the values
// as lines ("name=data", the name widened byte by byte, at most 64 values).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host_file.h"
#include "install/csr_cleanup.h"
#include "machine_cleanup.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\ORVEN\\JOBCODE\\Fuzz";
constexpr char16_t kFile[] = u"C:\\fuzz.ini";
constexpr std::u16string_view kCsr = u"\\\\CSR|";

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

bool IsCsr(std::u16string_view name) { return name.substr(0, kCsr.size()) == kCsr; }

struct Value {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const Value&) const = default;
};

// The key's values by name, as the registry enumerates them.
std::map<std::u16string, Value> Values() {
  std::map<std::u16string, Value> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD index = 0;; ++index) {
    char16_t name[16384] = {};
    DWORD chars = 16384, type = 0, size = 4096;
    Value value;
    value.data.resize(size);
    if (RegEnumValueW(key, index, name, &chars, nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) break;
    value.type = type;
    value.data.resize(size);
    values.emplace(std::u16string(name, chars), value);
  }
  RegCloseKey(key);
  return values;
}

void Key(std::string_view lines) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  for (int count = 0; !lines.empty() && count < 64; ++count) {
    const std::string_view line = lines.substr(0, lines.find('\n'));
    lines.remove_prefix(std::min(line.size() + 1, lines.size()));
    const std::size_t equals = std::min(line.find('='), line.size());
    std::u16string name;
    for (char c : line.substr(0, std::min<std::size_t>(equals, 64))) name.push_back(static_cast<unsigned char>(c));
    const std::string_view data = line.substr(std::min(equals + 1, line.size()));
    RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
  }
  RegCloseKey(key);
  std::map<std::u16string, Value> expected = Values();
  std::erase_if(expected, [](const auto& value) { return IsCsr(value.first); });
  zema::fuzzing::Check(zema::RegStripCsrValues(u"Fuzz", HKEY_CURRENT_USER), "a job-code key that opens is cleaned");
  zema::fuzzing::Check(Values() == expected, "exactly the values named as a session's leftovers go");
}

// The file's sections by name (in order) with their entries.
std::vector<std::pair<std::u16string, std::u16string>> Sections() {
  std::vector<char16_t> names(1 << 16, u'\0');
  const DWORD length = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), kFile);
  std::vector<std::pair<std::u16string, std::u16string>> sections;
  for (DWORD at = 0; at < length && names[at];) {
    const std::u16string name(names.data() + at);
    at += static_cast<DWORD>(name.size()) + 1;
    std::vector<char16_t> entries(1 << 16, u'\0');
    const DWORD used = GetPrivateProfileSectionW(name.c_str(), entries.data(), static_cast<DWORD>(entries.size()), kFile);
    sections.emplace_back(name, std::u16string(entries.data(), used));
  }
  return sections;
}

// Whether the file is one the byte walk of the cleanup reads as the system reads sections: every
// "[" opens a line, no byte is one a double-byte code page would take as a lead byte, and no
// other section's name is a leftover's in other letter case (the system reads the first of them).
bool PlainSections(std::string_view bytes, const std::vector<std::pair<std::u16string, std::u16string>>& sections) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    if (bytes[i] == '[' && i > 0 && bytes[i - 1] != '\n') return false;
  }
  for (const auto& [name, entries] : sections) {
    std::u16string upper = name;
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (!IsCsr(name) && IsCsr(upper)) return false;
  }
  return true;
}

void File(std::string_view bytes) {
  const std::filesystem::path host = Machine().root() / "drive/c/fuzz.ini";
  zema::fuzzing::PutBackHostFile(host, std::string(bytes));
  std::vector<std::pair<std::u16string, std::u16string>> expected = Sections();
  const bool plain = PlainSections(bytes, expected);
  std::erase_if(expected, [](const auto& section) { return IsCsr(section.first); });
  if (!zema::IniStripCsrSections(kFile) || !plain) return;
  zema::fuzzing::Check(Sections() == expected, "exactly the sections named as a session's leftovers go");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Machine();
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    File(rest);
  } else {
    Key(rest);
  }
  return 0;
}
