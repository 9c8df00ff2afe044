// The INI write path of the system over arbitrary files and names: a settings file is outside
// input, and the driver writes its keys into whatever file it finds. Whatever the file holds, a
// write, a key or section deletion or a section replacement stays inside its buffers and leaves
// a file the reader takes; a plain key written (a name and value without separators, line
// breaks or edge blanks) reads back as written, whatever the file held before.
//
// Input: byte 0 picks the call; then the file's bytes, a zero byte, and the section, key and
// value (UTF-8), each ended by a zero byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine_cleanup.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    winsim::MachineProfile profile;
    profile.ansi_code_page = 932;  // a double-byte machine: lead bytes may hide a separator
    auto* made = new winsim::testing::TestMachine(profile);
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

const std::filesystem::path& File() {
  static const std::filesystem::path file = Machine().root() / "drive/c/fuzz.ini";
  return file;
}

// The next zero-ended field of the input, widened byte by byte (names stay short).
std::u16string Field(std::string_view& rest) {
  const std::size_t end = std::min(rest.find('\0'), rest.size());
  std::u16string field;
  for (char c : rest.substr(0, std::min<std::size_t>(end, 64))) field.push_back(static_cast<unsigned char>(c));
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return field;
}

bool Plain(const std::u16string& text) {
  if (text.empty() || text.front() == u' ' || text.back() == u' ') return false;
  for (char16_t c : text)
    if (c < 0x20 || c >= 0x7F || c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'"') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t file_end = std::min(rest.find('\0'), rest.size());
  // A file of this input alone, read afresh.
  std::ofstream(File(), std::ios::binary | std::ios::trunc).write(rest.data(), static_cast<std::streamsize>(file_end));
  rest.remove_prefix(std::min(file_end + 1, rest.size()));
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"C:\\fuzz.ini");
  const std::u16string section = Field(rest), key = Field(rest), value = Field(rest);

  switch (data[0] % 4) {
    case 0: {
      const BOOL written = WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), u"C:\\fuzz.ini");
      if (written && Plain(section) && Plain(key) && Plain(value)) {
        std::vector<WCHAR> back(value.size() + 2);
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", back.data(), static_cast<DWORD>(back.size()),
                                 u"C:\\fuzz.ini");
        if (std::u16string(back.data()) != value) {
          std::fprintf(stderr, "fuzz check failed: a plain key written does not read back\n");
          __builtin_trap();
        }
      }
      break;
    }
    case 1: WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, u"C:\\fuzz.ini"); break;
    case 2: WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, u"C:\\fuzz.ini"); break;
    default: {
      std::u16string lines = key + u'\0' + value + u'\0' + u'\0';
      WritePrivateProfileSectionW(section.c_str(), lines.c_str(), u"C:\\fuzz.ini");
      break;
    }
  }
  // The file as written reads through every query.
  std::vector<WCHAR> names(4096);
  GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), u"C:\\fuzz.ini");
  GetPrivateProfileSectionW(section.c_str(), names.data(), static_cast<DWORD>(names.size()), u"C:\\fuzz.ini");
  return 0;
}
