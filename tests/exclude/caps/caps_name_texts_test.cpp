// The names the settings API answers come from the settings INI, preset files and the colour
// module, which any program of the user can write: a name answer never carries a control
// character (a terminal's escape sequence, a bell, a line break), whichever answer it is, and
// keeps every other character in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "features/colour/colour_profiles.h"
#include "status/status_items.h"
#include "storage/paths.h"

namespace zema::testing {
namespace {

class CapsNameTextsTest : public StatusItemTest {
 protected:
  std::vector<std::string> Names(std::uint32_t number, int width) {
    const std::int32_t count = ZEMADrvGetCaps(handle_, number, nullptr);
    if (count <= 0) return {};
    std::vector<char> entries(static_cast<std::size_t>(count) * width, '\x55');
    const std::int32_t written = ZEMADrvGetCaps(handle_, number, entries.data());
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < written; ++i) {
      const char* entry = entries.data() + static_cast<std::size_t>(i) * width;
      names.emplace_back(entry, strnlen(entry, static_cast<std::size_t>(width)));
    }
    return names;
  }
  void WriteIni(const char16_t* section, const char16_t* key, const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value.c_str(), PathGetSettingsIni(Context())));
  }
};

struct NameCase {
  const char* what;
  std::u16string stored;
  std::string answered;
};

const NameCase kNameCases[] = {
    {"colour escape and bell", u"Std\x1b[31m\x07", "Std[31m"},
    {"bell and escape at the end", u"Proof\a\x1b", "Proof"},
    {"tabs", u"One\tTwo\x0bThree", "OneTwoThree"},
    // The code page reads its unassigned byte 0x9D as the 8-bit control of the same value.
    {"delete and an 8-bit control",
     u"A\x7f"
     u"B\u009d2J",
     "AB2J"},
    {"only controls", u"\x1b\x07", ""},
    {"quotes and code-page letters stay", u"\"Caf\u00e9\" 50%", "\"Caf\xe9\" 50%"},
};

// Preset names (capability 86 and the preset status 56) and the user's colour-profile names
// (capability 282), each stored with control characters.
TEST_P(CapsNameTextsTest, NameAnswersLeaveOutControlCharacters) {
  WritePresets(-1);
  DriverContext* context = Context();
  const char16_t* section = ContextGetPrinterSection(context);
  ASSERT_EQ(ColorSetProfileCount(context, 1), 1);
  char16_t profile[64] = {};
  ColorFormatProfileSection(context, profile, 0);
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    WriteIni(section, u"PresetList1Name", c.stored);
    WriteIni(section, u"PresetList1Comment", u"first\\n" + c.stored);
    WriteIni(profile, u"zdmColorMatchingMode", c.stored);

    const std::vector<std::string> presets = Names(86, 64);
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0], "Preset PresetList0");
    EXPECT_EQ(presets[1], c.answered);

    Bytes record = RecordOf(824, 2, {{816, 2}});
    ASSERT_EQ(ZEMADrvGetStatus(handle_, 56, record.data(), 2), 824) << ZEMADrvGetLastError(handle_);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + kNameOffset)), c.answered);
    // The comment keeps the line break its stored "\n" asks for, and nothing else of the kind.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + kCommentOffset)), "first\r\n" + c.answered);

    const std::vector<std::string> modes = Names(282, 64);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), c.answered);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, CapsNameTextsTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
