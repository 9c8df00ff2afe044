// The preset names another application gets through the settings API's capabilities (86): the
// names come from the printer's preset list in the per-printer settings INI, which lies where the
// user and other programs write. Whatever the list holds:
// - the names answer as many entries as the preset count (85) says, each ended inside its 64
//   bytes, and nothing is written past the entries counted;
// - a name of printable ASCII is answered as the INI holds it, cut to its entry's 63 characters.
//
// Input: byte 0 the preset count written (as its decimal text), then the names, one a line; each
// byte of a name is one character (so every character the code page has is tried). The list's
// keys are removed again after every input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api_handle.h"
#include "context/context_open.h"
#include "driver_fixture.h"
#include "fuzz_check.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "winsim/profile.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr std::uint32_t kCount = 85, kNames = 86;
constexpr std::size_t kWidth = 64;  // an entry of the names
constexpr int kMostWritten = 20;    // past the list's 16 entries, which the count must not follow

std::u16string NameKey(int index) {
  char16_t key[64] = {};
  PresetFormatKey(key, index, 1);
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint32_t handle = fuzzing::ApiHandle();
  DriverContext* context = DrvApiFindHandle(handle);
  const char16_t* section = ContextGetPrinterSection(context);
  const char16_t* ini = PathGetSettingsIni(context);
  std::vector<std::u16string> names;
  std::u16string name;
  for (std::size_t at = 1; at <= size && names.size() < kMostWritten; ++at) {
    if (at == size || data[at] == '\n') {
      names.push_back(name);
      name.clear();
    } else {
      name.push_back(static_cast<char16_t>(data[at]));
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    WritePrivateProfileStringW(section, NameKey(static_cast<int>(i)).c_str(), names[i].c_str(), ini);
  const std::string written = std::to_string(data[0]);
  WritePrivateProfileStringW(section, u"Count", std::u16string(written.begin(), written.end()).c_str(), ini);

  const std::int32_t count = ZEMADrvGetCaps(handle, kCount, nullptr);
  const std::int32_t answered = ZEMADrvGetCaps(handle, kNames, nullptr);
  Check(answered == count, "the names answer as many entries as the count says");
  if (answered > 0) {
    constexpr std::size_t kGuard = 64;
    std::vector<char> entries(static_cast<std::size_t>(answered) * kWidth + kGuard, '\xA5');
    Check(ZEMADrvGetCaps(handle, kNames, entries.data()) == answered, "the names filled answer their count");
    Check(std::all_of(entries.end() - kGuard, entries.end(), [](char c) { return c == '\xA5'; }),
          "the names write nothing past the entries counted");
    for (std::int32_t i = 0; i < answered; ++i) {
      const char* entry = entries.data() + static_cast<std::size_t>(i) * kWidth;
      Check(std::memchr(entry, '\0', kWidth) != nullptr, "a name is ended inside its entry");
      // What the INI holds for the entry, as the system's profile reader gives it.
      char16_t held[300] = {};
      GetPrivateProfileStringW(section, NameKey(i).c_str(), u"", held, 300, ini);
      const std::u16string text(held);
      if (!std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; })) continue;
      const std::string expected(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), kWidth - 1)));
      Check(std::string(entry) == expected, "a printable name is answered as the INI holds it");
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    WritePrivateProfileStringW(section, NameKey(static_cast<int>(i)).c_str(), nullptr, ini);
  WritePrivateProfileStringW(section, u"Count", nullptr, ini);
  return 0;
}
