// The colour-matching profile list on the sample printer's settings INI: the list's counts and
// conditions, profiles added from files that are installed into the colour folder and stored by
// bare name, files refused by their header with the list as it was, profiles deleted with the
// later ones moved down, names read back only from the colour folder, and the module's events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "feature_context.h"
#include "context/driver_context.h"
#include "features/colour/colour_module.h"
#include "features/colour/colour_profiles.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"

namespace zema {
namespace {

constexpr char16_t kColorFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\color";

// A profile header as the driver's family makes them, with one mark replaced when asked.
std::vector<char> ProfileBytes(std::size_t size = 132, int broken_at = -1) {
  std::vector<char> data(size, 0);
  const struct {
    int at;
    const char* text;
  } marks[] = {{4, "ZCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "ORVE"}};
  for (const auto& mark : marks)
    for (int i = 0; i < 4; ++i)
      if (static_cast<std::size_t>(mark.at + i) < size) data[mark.at + i] = mark.text[i];
  data[3] = static_cast<char>(size);  // the ICC size field, for the colour folder's own check
  if (broken_at >= 0 && static_cast<std::size_t>(broken_at) < size) data[broken_at] = 'x';
  return data;
}

class ColourProfilesTest : public testing::FeatureContextTest {
 protected:
  void SetUp() override {
    FeatureContextTest::SetUp();
    language_ = ContextGetLanguageCode(context_);
    ASSERT_FALSE(language_.empty());
  }

  void WriteFile(const std::u16string& path, const std::vector<char>& bytes) {
    std::filesystem::create_directories(Host(path).parent_path());
    std::ofstream(Host(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void SetCount(const char16_t* key, int value) {
    IniWriteString(language_.c_str(), key, Text(value).c_str(), ini_.c_str());
  }
  static std::u16string Text(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }
  std::u16string Read(int index, const char16_t* key) {
    char16_t section[64] = {}, value[260] = {};
    ColorFormatProfileSection(context_, section, index);
    IniReadString(section, key, u"", value, 260, ini_.c_str());
    return value;
  }
  void SetFields(const std::u16string& name, const std::u16string& path) {
    lstrcpynW(ColorFieldName(context_), name.c_str(), kProfileTextChars);
    lstrcpynW(ColorFieldPath(context_), path.c_str(), kProfileTextChars);
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> out;
    for (int i = 0; i < ColorGetProfileCount(context_); ++i) out.push_back(Read(i, u"zdmColorMatchingMode"));
    return out;
  }
  // Adds a profile through the rules' add command from a file of the user's own folder.
  void Add(const std::u16string& name, const std::u16string& file) {
    const std::u16string path = u"C:\\Users\\Public\\" + file;
    WriteFile(path, ProfileBytes());
    SetFields(name, path);
    EXPECT_EQ(ColorActionNoUi(context_, 111, nullptr), 1);
  }
  // Binds the colour-matching combo to the general item, as the quality dialog does.
  UiControl* BindCombo() {
    UiControl* combo = ColorFindProfileList(context_);
    if (combo) combo->item = ItemFind(context_, item::zdmColorMatchingMode);
    return combo;
  }

  std::u16string language_;
};

// A file is a usable profile only with every mark of the header; the test reads no further than
// the header and fails a file too short to hold its last mark. The libraries without dialogs
// take every file.
TEST_F(ColourProfilesTest, TheHeaderTestNeedsEveryMark) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    int accepted;
  } cases[] = {
      {"whole header", ProfileBytes(), 1},
      {"header only", ProfileBytes(52), 1},
      {"50 bytes", ProfileBytes(50), 0},
      {"module", ProfileBytes(132, 5), 0},
      {"class", ProfileBytes(132, 13), 0},
      {"colour space", ProfileBytes(132, 23), 0},
      {"signature", ProfileBytes(132, 36), 0},
      {"maker", ProfileBytes(132, 51), 0},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    WriteFile(u"C:\\Users\\Public\\test.icc", c.bytes);
    EXPECT_EQ(ColorCheckIccProfile(u"C:\\Users\\Public\\test.icc"), c.accepted) << c.what;
  }
  EXPECT_EQ(ColorCheckIccProfile(u"C:\\Users\\Public\\missing.icc"), 0);
  WriteFile(std::u16string(kColorFolder) + u"\\bare.icc", ProfileBytes());
  EXPECT_EQ(ColorCheckIccProfile(u"bare.icc"), 1) << "a bare name is a file of the colour folder";
  SetCoreVariant(CoreVariant::Exc);
  EXPECT_EQ(ColorCheckIccProfile(u"C:\\Users\\Public\\missing.icc"), 1);
}

// Only a bare file name is a name of the colour folder.
TEST_F(ColourProfilesTest, BareNamesOnly) {
  const struct {
    const char16_t* name;
    bool bare;
  } cases[] = {{u"p.icc", true},   {u"", false},         {u".", false},         {u"..", false},
               {u"..\\p.icc", false}, {u"a/b.icc", false}, {u"C:p.icc", false}, {u"p\x01.icc", false}};
  for (const auto& c : cases) EXPECT_EQ(ColorIsBareProfileName(c.name), c.bare) << std::string(c.name, c.name + lstrlenW(c.name));
}

// The rules' add command installs the file into the colour folder and lists it by its bare
// name; a refused file or a full list adds nothing; delete moves the later profiles down.
TEST_F(ColourProfilesTest, ProfilesAreAddedInstalledAndDeleted) {
  EXPECT_EQ(ColorGetProfileCount(context_), 0);
  EXPECT_EQ(ColorGetBuiltinCount(context_), 4);
  EXPECT_EQ(ColorGetProfileMax(context_), 16);
  Add(u"Office", u"office.icc");
  Add(u"Photo", u"photo.icc");
  Add(u"Proof", u"proof.icc");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Office", u"Photo", u"Proof"}));
  EXPECT_EQ(Read(1, u"wdmColorProfilePath"), u"photo.icc");
  EXPECT_TRUE(std::filesystem::exists(Host(std::u16string(kColorFolder) + u"\\photo.icc")));

  // A file whose header is not a profile of this family is refused and the list stays.
  WriteFile(u"C:\\Users\\Public\\bad.icc", ProfileBytes(132, 50));
  SetFields(u"Bad", u"C:\\Users\\Public\\bad.icc");
  EXPECT_EQ(ColorActionNoUi(context_, 111, nullptr), 1);
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(Host(std::u16string(kColorFolder) + u"\\bad.icc")));

  UiControl* combo = BindCombo();
  ASSERT_NE(combo, nullptr);
  ItemSetValue(context_, item::zdmColorMatchingMode, 201);
  EXPECT_EQ(ColorGetSelectedProfile(context_), 1);
  EXPECT_EQ(ColorActionNoUi(context_, 112, nullptr), 1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Office", u"Proof"}));
  EXPECT_EQ(Read(1, u"wdmColorProfilePath"), u"proof.icc");
  ColorDeleteProfile(context_, 5);
  EXPECT_EQ(Names().size(), 2u) << "an index past the list deletes nothing";

  // A full list refuses the add command and tells the dialogs so.
  SetCount(u"CmmMax", 2);
  static int full_told = 0;
  full_told = 0;
  const ColorDialogs dialogs{[](DriverContext*) { ++full_told; }, nullptr};
  SetFields(u"More", u"office.icc");
  EXPECT_EQ(ColorRunProfileCommand(context_, 111, &dialogs), 1);
  EXPECT_EQ(full_told, 1);
  EXPECT_EQ(Names().size(), 2u);
}

// A file named in the INI by anything but a bare name is not taken as the profile's file.
TEST_F(ColourProfilesTest, AStoredPathOutsideTheColourFolderIsRefused) {
  Add(u"Office", u"office.icc");
  char16_t section[64] = {};
  ColorFormatProfileSection(context_, section, 0);
  for (const char16_t* stored : {u"..\\..\\evil.icc", u"C:\\Users\\Public\\office.icc", u"\\\\server\\share\\p.icc"}) {
    IniWriteString(section, u"wdmColorProfilePath", stored, ini_.c_str());
    ColorLoadProfile(context_, 0);
    EXPECT_EQ(std::u16string(ColorFieldName(context_)), u"Office");
    EXPECT_EQ(std::u16string(ColorFieldPath(context_)), u"");
    EXPECT_EQ(ColorEvalCondition(context_, 1381), 0);
  }
  IniWriteString(section, u"wdmColorProfilePath", u"office.icc", ini_.c_str());
  ColorLoadProfile(context_, 0);
  EXPECT_EQ(ColorEvalCondition(context_, 1381), 1);
}

// With the built-in profiles only, every selection is a built-in one (1379) and the list has
// room (1380); a full list answers 1380; an index past the list reads profile 0.
TEST_F(ColourProfilesTest, ConditionsFollowTheList) {
  for (int i = 0; i < 4; ++i) Add(u"Builtin " + Text(i), u"b" + Text(i) + u".icc");
  BindCombo();
  for (std::int32_t value : {0, 5, 200, 203}) {
    ItemSetValue(context_, item::zdmColorMatchingMode, value);
    EXPECT_EQ(ColorEvalCondition(context_, 1379), 1) << value;
    EXPECT_EQ(ColorEvalCondition(context_, 1380), 0) << value;
  }
  Add(u"Mine", u"mine.icc");
  ItemSetValue(context_, item::zdmColorMatchingMode, 204);
  EXPECT_EQ(ColorEvalCondition(context_, 1379), 0);
  SetCount(u"CmmMax", 5);
  EXPECT_EQ(ColorEvalCondition(context_, 1380), 1);
  for (int id = 1382; id <= 1394; ++id) EXPECT_EQ(ColorEvalCondition(context_, id), 0) << id;
  ColorLoadProfile(context_, 9);
  EXPECT_EQ(std::u16string(ColorFieldName(context_)), u"Builtin 0");
  ColorLoadProfile(context_, -1);
  EXPECT_EQ(std::u16string(ColorFieldName(context_)), u"");
}

// The decorated text of a profile option is the profile's name (profile 0 past the list, the
// loaded text when that has no name); a
// copy of the lists into a target keeps the source's limits and counts only the built-in ones
// unless the target keeps its own count.
TEST_F(ColourProfilesTest, EventsNameProfilesAndCopyTheCounts) {
  Add(u"Office", u"office.icc");
  Add(u"Photo", u"photo.icc");
  const struct {
    int id;
    const char16_t* name;
  } names[] = {{566, u"Photo"}, {570, u"Office"}};
  for (const auto& n : names) {
    char16_t buffer[64] = u"unchanged";
    ModuleStringEvent event{n.id, buffer, 64};
    EXPECT_EQ(ColorEventHook(context_, kEventDecorateString, &event, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), n.name) << n.id;
  }
  char16_t unnamed[64] = u"Color Profile 3";
  ColorFieldName(context_)[0] = u'\0';
  char16_t section[64] = {};
  ColorFormatProfileSection(context_, section, 0);
  IniWriteString(section, u"zdmColorMatchingMode", u"", ini_.c_str());
  ModuleStringEvent empty{567, unnamed, 64};
  EXPECT_EQ(ColorEventHook(context_, kEventDecorateString, &empty, nullptr), 1);
  EXPECT_EQ(std::u16string(unnamed), u"Color Profile 3") << "a profile without a name keeps the loaded text";
  ModuleStringEvent other{564, nullptr, 0};
  EXPECT_EQ(ColorEventHook(context_, kEventDecorateString, &other, nullptr), 0);

  const std::u16string target = ini_ + u".copy";
  SetCount(u"CmmDefault", 1);
  struct Case {
    bool target_count;
    int keep;
    int count;
  } cases[] = {{false, 1, 1}, {true, 1, 7}, {true, 0, 1}};
  for (const Case& c : cases) {
    std::filesystem::remove(Host(target));
    if (c.target_count) IniWriteString(language_.c_str(), u"CmmCount", u"7", target.c_str());
    ListsCopiedEvent event{ini_.c_str(), target.c_str(), c.keep};
    EXPECT_EQ(ColorEventHook(context_, kEventListsCopied, &event, nullptr), 1);
    EXPECT_EQ(IniReadInt(language_.c_str(), u"CmmCount", -1, target.c_str()), static_cast<UINT>(c.count));
    EXPECT_EQ(IniReadInt(language_.c_str(), u"CmmDefault", -1, target.c_str()), 1u);
    EXPECT_EQ(IniReadInt(language_.c_str(), u"CmmMax", -1, target.c_str()), 0u) << "absent in the source";
  }
}

// The density picture's elements and the reversed scroll bars of the density dialog.
TEST_F(ColourProfilesTest, DensityPictureAndScrollBars) {
  const struct {
    int element, item;
    std::int32_t value, offset;
  } cases[] = {{6990, item::zdmTonerSaveDensityImage, 0, 25},
               {6982, item::zdmTonerSaveDensityText, 1, 13},
               {7668, item::zdmTonerSaveDensityLine, 2, 0},
               {6982, item::zdmTonerSaveDensityText, 3, -7}};
  for (const auto& c : cases) {
    ItemSetValue(context_, c.item, c.value);
    PictureOffsetEvent event{3039, c.element, -7};
    EXPECT_EQ(ColorEventHook(context_, kEventPictureOffset, &event, nullptr), 1);
    EXPECT_EQ(event.answer, c.offset) << c.element << " " << c.value;
  }
  for (int control : {3032, 3035, 3038, 3039}) {
    ScrollReversedEvent event{control, 0};
    EXPECT_EQ(ColorEventHook(context_, kEventScrollReversed, &event, nullptr), 1);
    EXPECT_EQ(event.answer, control == 3039 ? 0 : 1) << control;
  }
}

}  // namespace
}  // namespace zema
