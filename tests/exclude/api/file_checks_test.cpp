// Checks of file names, paths and texts that other applications hand the numeric API, and the
// per-object variants of the colour settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/file_checks.h"
#include "api/setting_lookups.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

// Each row runs one text through all three checks, so the columns show how they differ. A plain
// "form.zpo" passes as path and as file name but not as option file, while the same name behind a
// folder passes as path and option file but not as file name. Empty text passes the first two
// checks; null passes neither.
TEST(FileChecks, NamesAndPathsAreCheckedCharacterByCharacter) {
  const struct {
    const char* text;
    int path, file_name, option_file;
  } cases[] = {
      {"C:\\Data\\form.zpo", 1, 0, 1},
      {"C:\\Data\\FORM.ZPO", 1, 0, 1},
      {"\\\\server\\share\\form.zpo", 1, 0, 1},
      {"form.zpo", 1, 1, 0},  // no folder part
      {"C:\\Data\\form.zpx", 1, 0, 0},
      {"C:\\Data.zpo\\form", 1, 0, 0},  // the only dot is in a folder name
      {"C:\\Da:ta\\form.zpo", 0, 0, 0},
      {"C:\\Data\\fo|rm.zpo", 0, 0, 0},
      {"C:\\Data\\fo\"rm.zpo", 0, 0, 0},
      {"C:\\Data\\f*.zpo", 0, 0, 0},
      {"a/b", 0, 0, 0},
      {"", 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DrvApiIsValidPath(c.text), c.path);
    EXPECT_EQ(DrvApiIsValidFileName(c.text), c.file_name);
    EXPECT_EQ(DrvApiIsOptionFilePath(c.text), c.option_file);
  }
  EXPECT_EQ(DrvApiIsValidPath(nullptr), 0);
  EXPECT_EQ(DrvApiIsValidFileName(nullptr), 0);
  EXPECT_EQ(DrvApiFileNamePart(nullptr), nullptr);
  EXPECT_STREQ(DrvApiFileNamePart("C:\\a\\b.txt"), "b.txt");
  EXPECT_STREQ(DrvApiFileNamePart("b.txt"), "b.txt");
  // Starting at -1 shows that the call writes the length itself. When there is no backslash the
  // returned pointer is still usable text, so only the length of 0 tells a caller that no
  // extension was found.
  int length = -1;
  EXPECT_STREQ(DrvApiExtensionPart("C:\\a\\b.txt", &length), "txt");
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(DrvApiExtensionPart("b.txt", &length), "b.txt") << "no backslash: the whole text";
  EXPECT_EQ(length, 0);
  EXPECT_EQ(DrvApiHasChar("say \"hi\"", '"'), 1);
  EXPECT_EQ(DrvApiHasChar("plain", '"'), 0);
  EXPECT_EQ(DrvApiPathIsAbsolute(u"C:\\x"), 1);
  EXPECT_EQ(DrvApiPathIsAbsolute(u"\\\\srv\\x"), 1);
  // A drive letter alone is not enough: "C:x" depends on the drive's current folder and "\x" on
  // the current drive, so both count as relative.
  EXPECT_EQ(DrvApiPathIsAbsolute(u"C:x"), 0);
  EXPECT_EQ(DrvApiPathIsAbsolute(u"\\x"), 0);
  EXPECT_EQ(DrvApiPathIsAbsolute(nullptr), 0);
}

// In code page 932 a double-byte character whose trail byte is '\' or '|' is one character.
TEST(FileChecks, DoubleByteCharactersAreSteppedOverWhole) {
  // The checks take no code page argument, so the simulated machine has to exist with code page
  // 932 before the first call.
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  winsim::testing::TestMachine machine(japanese);
  // Read byte by byte, 0x5C would be a backslash and 0x7C a '|', and the name would fail both
  // checks below.
  const char name[] = "\x95\x5C\x83\x7C.zpo";  // two characters with trail bytes 0x5C and 0x7C
  EXPECT_EQ(DrvApiIsValidFileName(name), 1);
  EXPECT_EQ(DrvApiIsValidPath(name), 1);
  // The last real separator is the one after "d". Taking the trail byte 0x5C for a backslash would
  // cut the name down to ".txt".
  EXPECT_STREQ(DrvApiFileNamePart("C:\\d\\\x95\x5C.txt"), "\x95\x5C.txt");
  EXPECT_EQ(DrvApiHasChar("\x95\x5C", '\\'), 0);
}

class FileCheckMachine : public ApiMachineTest {
 protected:
  // Drops the first three characters, "C:\", without looking at them, so the argument must be a
  // full path on drive C. For example, "C:\Out\new.txt" becomes "drive/c/Out/new.txt" under the
  // machine's root.
  std::filesystem::path Host(const char* windows_path) {
    std::string rest = windows_path + 3;
    for (char& c : rest)
      if (c == '\\') c = '/';
    return machine_.root() / "drive/c" / rest;
  }
};

TEST_F(FileCheckMachine, PicturesAndOptionFilesMustBeThere) {
  std::filesystem::create_directories(Host("C:\\Pictures\\"));
  // 54 bytes are a 14-byte bitmap file header plus a 40-byte info header. Offset 14 holds the info
  // header's size, little-endian, so setting its low byte is enough: 40 is the usual header, 12
  // the older core header, which the check turns down.
  std::string bitmap(54, '\0');
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  bitmap[14] = 40;
  std::ofstream(Host("C:\\Pictures\\logo.bmp"), std::ios::binary) << bitmap;
  bitmap[14] = 12;
  std::ofstream(Host("C:\\Pictures\\old.bmp"), std::ios::binary) << bitmap;
  std::ofstream(Host("C:\\Pictures\\form.ZPO"), std::ios::binary) << "x";
  // Kind 2 wants a picture and kind 3 an option file, whose extension matches in either case. A
  // relative path fails although the picture exists, and kind 1 gets 0 even for a file that is
  // there.
  const struct {
    int kind;
    const char* path;
    int answer;
  } cases[] = {
      {2, "C:\\Pictures\\logo.bmp", 1}, {2, "C:\\Pictures\\old.bmp", 0}, {2, "C:\\Pictures\\none.bmp", 0},
      {2, "Pictures\\logo.bmp", 0},     {3, "C:\\Pictures\\form.ZPO", 1}, {3, "C:\\Pictures\\logo.bmp", 0},
      {3, "C:\\Pictures\\gone.zpo", 0}, {1, "C:\\Pictures\\form.ZPO", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DrvApiCheckFile(nullptr, c.kind, c.path), c.answer) << c.kind << " " << c.path;
}

TEST_F(FileCheckMachine, AWritablePathLeavesNothingBehind) {
  std::filesystem::create_directories(Host("C:\\Out\\"));
  std::ofstream(Host("C:\\Out\\kept.txt")) << "keep me";
  // The buffer receives the full path on success; the calls below pass null where the path is not
  // wanted.
  char full[MAX_PATH] = {};
  EXPECT_EQ(DrvApiPrepareWritablePath("C:\\Out\\new.txt", full), 1);
  EXPECT_STREQ(full, "C:\\Out\\new.txt");
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\Out\\new.txt")));
  EXPECT_EQ(DrvApiPrepareWritablePath("C:\\Out\\kept.txt", nullptr), 1);
  // Reading the text back catches a probe that opens the existing file for writing and truncates
  // it, which a mere existence test would miss.
  std::ifstream kept(Host("C:\\Out\\kept.txt"));
  std::string content((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(content, "keep me") << "an existing file is not touched";
  EXPECT_EQ(DrvApiPrepareWritablePath("C:\\Out\\Sub\\new.txt", nullptr), 1) << "one missing folder";
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\Out\\Sub\\"))) << "the folder made for the test is gone";
  EXPECT_EQ(DrvApiPrepareWritablePath("C:\\Out\\A\\B\\new.txt", nullptr), 0) << "two missing folders";
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\Out\\A\\")));
  EXPECT_EQ(DrvApiPrepareWritablePath(nullptr, full), 0);
}

// Objects 0, 1 and 2 select the text, line and image variants, and object 3 gives the setting
// itself back. A setting without variants, such as the cyan one here, also comes back unchanged.
TEST(SettingLookups, ColourSettingsHaveAVariantPerObject) {
  const struct {
    int setting, object, variant;
  } cases[] = {
      {item::zdmDitherType, 2, item::wdmDitherTypeImage}, {item::zdmDitherType, 3, item::zdmDitherType},
      {item::zdmDitherType, 0, item::wdmDitherTypeText},  {item::zdmColorBalanceB, 1, item::wdmColorBalanceBLine},
      {item::zdmPlaneUseCMYKCyan, 0, item::zdmPlaneUseCMYKCyan},
  };
  for (const auto& c : cases) EXPECT_EQ(DrvApiVariantOf(nullptr, c.setting, c.object), c.variant) << c.setting;
  for (int value : {0, 4, -1}) EXPECT_EQ(DrvApiIsDuplexBound(value), 0) << value;
  for (int value : {1, 2, 3}) EXPECT_EQ(DrvApiIsDuplexBound(value), 1) << value;
}

// The lookups on a handle's context: the sample model lists its resolutions, and a trial value
// asked about an alert leaves the setting as it was.
TEST_F(FileCheckMachine, LookupsAnswerFromTheHandlesContextAndChangeNothing) {
  const std::uint32_t handle = ZEMADrvEnable(kSamplePrinterAnsi);
  ASSERT_NE(handle, 0u);
  DriverContext* context = DrvApiFindHandle(handle);
  EXPECT_EQ(DrvGetResolutionListKind(context), 0);
  // Read before the loop, so every message is compared with the original value and a trial 7 left
  // behind by any of them would show.
  const ItemValue copies = ItemGetValue(context, item::dmCopies, nullptr);
  for (int message : {0, 1, 10043}) {
    EXPECT_EQ(DrvApiAlertShows(context, item::dmCopies, message, 7, 1), 0) << message;
    EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), copies) << message;
  }
  EXPECT_EQ(DrvApiIsControlUsable(context, 0, 0, 3), 0) << "no such page";
  EXPECT_EQ(DrvApiIsItemShownOnPage(context, item::dmCopies, 0), 0) << "no page";
  ItemSetValue(context, item::zdmAdjustMode, 1);
  ItemSetValue(context, item::zdmAdjustObject, 1);
  EXPECT_EQ(DrvApiObjectVariant(context, item::zdmContrast), item::wdmContrastLine);
  // The object stays at 1, so this shows that the mode alone decides: with mode 0 the chosen
  // object is ignored and the base setting is returned.
  ItemSetValue(context, item::zdmAdjustMode, 0);
  EXPECT_EQ(DrvApiObjectVariant(context, item::zdmContrast), item::zdmContrast);
  ZEMADrvDisable(handle);
}

}  // namespace
}  // namespace zema::testing
