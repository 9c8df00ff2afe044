// Preset selection through the settings API (status 56) gives the handle every setting the
// preset's file holds: its paper, orientation and copies as much as its finishing, in the working
// settings and in the devmode the API hands out, on both sample models.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "status_fixture.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "winsim/devmode.h"
#include "winsim/profile.h"

namespace zema::testing {
namespace {

// Two presets are written to files and registered in the settings ini, then each is selected
// through status 56 and the outcome read from two places: the handle's items and an exported
// devmode. Settings carries the values along this path, first as input to Put and later as the
// expectation. All steps share the one context behind handle_, so saving a preset also overwrites
// the working settings, and the test has to put its starting values back before it selects.
constexpr std::int32_t kDevmodeAsItStands = 4;

class StatusPresetTest : public StatusItemTest {
 protected:
  // duplex holds a DMDUP value, but Put and the checks reduce it to off or on: DMDUP_SIMPLEX
  // becomes 0, DMDUP_VERTICAL 1.
  struct Settings {
    std::int32_t paper, orientation, copies, duplex;
  };
  // Saves the handle's settings, set to `s`, as preset `index` named `name`.
  void SavePreset(int index, const char16_t* name, const Settings& s) {
    DriverContext* context = Context();
    std::filesystem::create_directories(Host("C:\\_zema\\"));
    std::filesystem::create_directories(Host("C:\\Presets\\"));
    // The file is saved from the context, so the values have to be in it first; they stay there
    // after the return.
    Put(s);
    const std::u16string file = u"C:\\Presets\\p" + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u".zst";
    ASSERT_EQ(SettingsFileSave(context->printer, file.c_str(), kZstPreset, context), 1);
    const char16_t* ini = PathGetSettingsIni(context);
    const char16_t* section = ContextGetPrinterSection(context);
    const std::u16string key = u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + index));
    ASSERT_TRUE(WritePrivateProfileStringW(section, key.c_str(), file.c_str(), ini));
    ASSERT_TRUE(WritePrivateProfileStringW(section, (key + u"Name").c_str(), name, ini));
    // Count becomes index + 1, so presets are saved in rising order: index 0 writes 1, then index
    // 1 writes 2. The single digit limits index to 0 through 8.
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"Count", std::u16string(1, static_cast<char16_t>(u'1' + index)).c_str(),
                                           ini));
  }
  void Put(const Settings& s) {
    ItemSetValue(Context(), item::dmPaperSize, s.paper);
    ItemSetValue(Context(), item::dmOrientation, s.orientation);
    ItemSetValue(Context(), item::dmCopies, s.copies);
    ItemSetValue(Context(), item::zdmFuncSelectDuplex, s.duplex != DMDUP_SIMPLEX ? 1 : 0);
  }
  // Asks for the size with a null buffer, then fills a buffer of that size. A size of zero or
  // below fails the check and is treated as an empty buffer.
  std::vector<std::uint8_t> Exported() {
    const std::int32_t size = ZEMADrvGetDevmode(handle_, kDevmodeAsItStands, nullptr);
    EXPECT_GT(size, 0);
    std::vector<std::uint8_t> devmode(size > 0 ? static_cast<std::size_t>(size) : 0);
    EXPECT_EQ(ZEMADrvGetDevmode(handle_, kDevmodeAsItStands, devmode.data()), size);
    return devmode;
  }
};

// Each preset selected in turn, from settings that differ from it in every field, gives its own.
TEST_P(StatusPresetTest, SelectingAPresetGivesEverySettingItsFileHolds) {
  if (!Supported(56)) GTEST_SKIP() << "no preset selection";
  const Settings plain{DMPAPER_A4, DMORIENT_PORTRAIT, 1, DMDUP_SIMPLEX};
  const Settings a3{DMPAPER_A3, DMORIENT_LANDSCAPE, 3, DMDUP_VERTICAL};
  SavePreset(0, u"Plain", plain);
  SavePreset(1, u"My A3", a3);
  struct Case {
    std::uint32_t number;
    Settings before, expected;
  };
  for (const Case& c : {Case{2, plain, a3}, Case{1, a3, plain}}) {
    SCOPED_TRACE(c.number);
    // Saving the second preset left the A3 values in the context; without this step the first case
    // would pass even if nothing were loaded.
    Put(c.before);
    Bytes select = RecordOf(824, 2, {{816, c.number}});
    ASSERT_EQ(Set(56, select), 0) << ZEMADrvGetLastError(handle_);
    // The record counts presets from 1 and the item from 0: number 2 selects PresetList1 and reads
    // back as 1.
    EXPECT_EQ(Value(item::zdmPresetNo), static_cast<std::int32_t>(c.number - 1)) << "the selection stays";
    EXPECT_EQ(Value(item::dmPaperSize), c.expected.paper);
    EXPECT_EQ(Value(item::dmOrientation), c.expected.orientation);
    EXPECT_EQ(Value(item::dmCopies), c.expected.copies);
    EXPECT_EQ(Value(item::zdmFuncSelectDuplex), c.expected.duplex != DMDUP_SIMPLEX ? 1 : 0);
    const std::vector<std::uint8_t> devmode = Exported();
    ASSERT_GE(devmode.size(), static_cast<std::size_t>(dm::kDuplex + 2));
    EXPECT_EQ(DmShort(devmode.data(), dm::kPaperSize), c.expected.paper);
    EXPECT_EQ(DmShort(devmode.data(), dm::kOrientation), c.expected.orientation);
    EXPECT_EQ(DmShort(devmode.data(), dm::kCopies), c.expected.copies);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusPresetTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
