// The private escapes on a device instance with a printer's context: each text escape stores its
// text in its item, taken only within the input the caller gives (a text without a terminator, or
// longer than the item, is cut), the numeric ones read and answer their settings, the texts
// record is taken by whole records, and the raw pass-through of a job-binder job sends no more
// than its input holds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/driver_machine.h"
#include "../pdev_fixture.h"
#include "context/context_open.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "storage/folders.h"
#include "storage/paths.h"

namespace zema::gr {
namespace {

class PrivateEscapes : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    PrinterTest::SetUp();
    pdev_ = PdevCreate();
    ASSERT_NE(pdev_, nullptr);
    pdev_->context = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    ASSERT_NE(pdev_->context, nullptr);
    surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    surface_.iType = STYPE_DEVICE;
  }
  void TearDown() override {
    if (pdev_) PdevDestroy(pdev_);
    SetCoreVariant(CoreVariant::Ui);
  }

  ULONG Escape(ULONG escape, const std::vector<char>& in, void* out = nullptr, ULONG out_size = 0) {
    return DrvEscape(&surface_, escape, static_cast<ULONG>(in.size()), in.empty() ? nullptr : const_cast<char*>(in.data()),
                     out_size, out);
  }
  std::string Text(int id) {
    const ModelItem* item = ItemFind(pdev_->context, id);
    const auto* bytes = reinterpret_cast<const char*>(ItemGetValue(pdev_->context, id, nullptr));
    return item && bytes ? std::string(bytes, strnlen(bytes, ItemSize(*item))) : "";
  }
  // Exactly the bytes of `text`, without a terminator: a reader past them is caught.
  static std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

  Pdev* pdev_ = nullptr;
  SURFOBJ surface_{};
};

TEST_F(PrivateEscapes, EachTextGoesToItsItemWithinTheInputAndTheItem) {
  struct Case {
    ULONG escape;
    int item;
  } cases[] = {{111, item::zdmUserCode},
               {112, item::zdmOwnerName},
               {113, item::wdmJOBPassword},
               {114, item::zdmUserID},
               {115, item::zdmDocumentName},
               {116, item::zdmTelNo},
               {118, item::zdmStoredPassword},
               {123, item::wdmAuthenticationUserName},
               {124, item::wdmAuthenticationNetworkKey},
               {125, item::wdmAuthenticationPassword}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escape);
    const std::uint32_t room = ItemSize(*ItemFind(pdev_->context, c.item));
    EXPECT_EQ(Escape(c.escape, Bytes("4711")), 1u);
    EXPECT_EQ(Text(c.item), "4711");
    std::vector<char> terminated = Bytes("ab");
    terminated.push_back('\0');
    terminated.insert(terminated.end(), {'z', 'z'});
    EXPECT_EQ(Escape(c.escape, terminated), 1u);
    EXPECT_EQ(Text(c.item), "ab") << "nothing after the terminator";
    EXPECT_EQ(Escape(c.escape, Bytes(std::string(room + 40, 'x'))), 1u);
    EXPECT_EQ(Text(c.item), std::string(room - 1, 'x')) << "cut to the item, terminated";
    EXPECT_EQ(Escape(c.escape, {}), 0u);
    EXPECT_EQ(Text(c.item), std::string(room - 1, 'x')) << "no input changes nothing";
  }
}

TEST_F(PrivateEscapes, TheLineNumberIsTheNumberTheTextBeginsWith) {
  struct Case {
    std::string text;
    ItemValue line;
  } cases[] = {{"12", 12}, {"7 and more", 7}, {"none", 0}, {std::string(40, '9'), ItemValue{2147483647}}};
  for (const Case& c : cases) {
    EXPECT_EQ(Escape(117, Bytes(c.text)), 1u) << c.text;
    EXPECT_EQ(ItemGetValue(pdev_->context, item::zdmTelLine, nullptr), c.line & 0xFF) << c.text;
  }
}

TEST_F(PrivateEscapes, SettingsAreAnsweredAsSixteenBitValues) {
  struct Case {
    ULONG escape;
    int item;
    ItemValue value;
  } cases[] = {{119, item::dmDefaultSource, 4}, {120, item::zdmPrnMethod, 3}, {126, item::zdmAPIUseFlag, 1}};
  for (const Case& c : cases) {
    ItemSetValue(pdev_->context, c.item, c.value);
    std::uint16_t out = 0xBEEF;
    EXPECT_EQ(Escape(c.escape, {}, &out, sizeof out), 1u);
    EXPECT_EQ(out, c.value) << c.escape;
    EXPECT_EQ(Escape(c.escape, {}), 1u) << "nowhere to answer";
  }
}

TEST_F(PrivateEscapes, TheTextsRecordIsTakenByWholeRecords) {
  std::vector<char> block(4 * kEscapeTextRecordBytes, 0);
  auto put = [&](int row, const std::u16string& text) {
    std::memcpy(block.data() + row * kEscapeTextRecordBytes + 4, text.data(), text.size() * sizeof(char16_t));
  };
  put(0, u"Page");
  put(1, u"of");
  // The third text fills its field without a terminator.
  put(2, std::u16string(kEscapeTextChars, u'w'));
  EXPECT_EQ(Escape(122, block), 1u);
  char16_t text[300] = {};
  std::uint16_t string_id = 0;
  ASSERT_TRUE(GrEscapeText(731, text, 300, &string_id));
  EXPECT_EQ(std::u16string(text), u"Page");
  EXPECT_EQ(string_id, 15000);
  ASSERT_TRUE(GrEscapeText(735, text, 300, nullptr));
  EXPECT_EQ(std::u16string(text), std::u16string(kEscapeTextChars - 1, u'w'));
  EXPECT_FALSE(GrEscapeText(0, text, 300, nullptr));

  // A block that ends inside the second record changes only the first.
  put(0, u"Seite");
  put(1, u"von");
  block.resize(kEscapeTextRecordBytes + 100);
  EXPECT_EQ(Escape(122, block), 1u);
  ASSERT_TRUE(GrEscapeText(731, text, 300, nullptr));
  EXPECT_EQ(std::u16string(text), u"Seite");
  ASSERT_TRUE(GrEscapeText(733, text, 300, nullptr));
  EXPECT_EQ(std::u16string(text), u"of");
  EXPECT_EQ(Escape(122, {}), 1u);
}

TEST_F(PrivateEscapes, TheRawPassThroughOfABinderJobSendsWhatItsInputHolds) {
  testing::Writes() = testing::WriteLog{};
  pdev_->channel.library = reinterpret_cast<HMODULE>(1);
  pdev_->channel.write = testing::KeepWrite;
  pdev_->quillet_mode = 1;
  std::vector<char> in = {5, 0, 'a', 'b', 'c'};  // says five, holds three
  EXPECT_EQ(Escape(PASSTHROUGH, in), 3u);
  EXPECT_EQ(std::string(testing::Writes().bytes.begin(), testing::Writes().bytes.end()), "abc");
  EXPECT_EQ(Escape(PASSTHROUGH, {1}), 0u) << "no room for the count";
  testing::Writes().fail_piece = static_cast<int>(testing::Writes().pieces.size());
  EXPECT_EQ(Escape(PASSTHROUGH, in), 0xFFFFFFFFu);
  EXPECT_TRUE(pdev_->flags & kPdevWriteError);
  pdev_->channel.library = nullptr;
}

// The settings INI an application names: only a plain full local file path in an existing folder
// is taken, and while it is, the context's settings INI and settings folders are that file and its
// folder. Anything else answers 0 and leaves the INI the context had.
TEST_F(PrivateEscapes, TheSettingsIniIsTakenOnlyAsAPlainLocalFileInAnExistingFolder) {
  std::filesystem::create_directories(machine_.root() / "drive/c/Settings/Inner");
  std::ofstream(machine_.root() / "drive/c/Settings/own.ini") << "[Zema]\nKey=from the named file\n";
  auto wide = [](const std::u16string& text) {
    std::vector<char> bytes((text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    return bytes;
  };
  const std::u16string printers_own = PathGetSettingsIni(pdev_->context);
  ASSERT_FALSE(printers_own.empty());
  const struct {
    std::u16string path;
    bool taken;
  } cases[] = {
      {u"C:\\Settings\\own.ini", true},
      {u"c:\\settings\\inner\\Not Yet Made.ini", true},
      {u"C:\\top.ini", true},
      {u"", false},
      {u"Settings\\own.ini", false},
      {u"\\Settings\\own.ini", false},
      {u"\\\\server\\share\\own.ini", false},
      {u"\\\\?\\C:\\Settings\\own.ini", false},
      {u"C:Settings\\own.ini", false},
      {u"1:\\Settings\\own.ini", false},
      {u"C:\\Missing\\own.ini", false},
      {u"C:\\Settings\\..\\own.ini", false},
      {u"C:\\Settings\\Inner\\..\\own.ini", false},
      {u"C:\\Settings\\.\\own.ini", false},
      {u"C:\\Settings\\\\own.ini", false},
      {u"C:\\Settings\\", false},
      {u"C:\\Settings", false},
      {u"C:\\Settings\\Inner", false},
      {u"C:\\Settings\\own.ini.", false},
      {u"C:\\Settings\\own.ini ", false},
      {u"C:\\Settings\\CON", false},
      {u"C:\\Settings\\nul.ini", false},
      {u"C:\\Settings\\Con .ini", false},
      {u"C:\\Settings\\COM1.ini", false},
      {u"C:\\Settings\\lpt9", false},
      {u"C:\\Settings\\conout$", false},
      {u"C:\\Settings\\COM\u00B9.ini", false},
      {u"C:\\Settings\\LPT\u00B2", false},
      {u"C:\\Settings\\lpt\u00B3 .log", false},
      {u"C:\\Settings\\com\u00B2.a.b", false},
      {u"C:\\Settings\\Com0  .ini", false},
      {u"C:\\Settings\\COM\u2074.ini", true},
      {u"C:\\Settings\\COM10.ini", true},
      {u"C:\\Settings\\console.ini", true},
      {u"C:\\Settings\\own.ini:hidden", false},
      {u"C:\\Settings\\own.ini::$DATA", false},
      {u"C:/Settings/own.ini", false},
      {u"C:\\Settings\\own*.ini", false},
      {u"C:\\Settings\\own\x01.ini", false},
      {u"C:\\Settings\\" + std::u16string(270, u'x') + u".ini", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    const std::u16string before = PathGetSettingsIni(pdev_->context);
    EXPECT_EQ(Escape(121, wide(c.path)), c.taken ? 1u : 0u);
    EXPECT_EQ(std::u16string(PathGetSettingsIni(pdev_->context)), c.taken ? c.path : before);
  }

  // Named, the file is where the settings are read and its folder is the settings folder.
  ASSERT_EQ(Escape(121, wide(u"C:\\Settings\\own.ini")), 1u);
  char16_t value[64] = {};
  GetPrivateProfileStringW(u"Zema", u"Key", u"", value, 64, PathGetSettingsIni(pdev_->context));
  EXPECT_EQ(std::u16string(value), u"from the named file");
  char16_t folder[MAX_PATH] = {};
  EXPECT_GT(PathGetSettingsDir(folder, MAX_PATH, pdev_->context), 0);
  EXPECT_EQ(std::u16string(folder), u"C:\\Settings");
  EXPECT_GT(PathGetUserDir(folder, MAX_PATH, pdev_->context), 0);
  EXPECT_EQ(std::u16string(folder), u"C:\\Settings");

  // A path without its terminator inside the input is not taken, nor is no input at all.
  std::vector<char> cut = wide(u"C:\\Settings\\other.ini");
  cut.resize(cut.size() - sizeof(char16_t));
  EXPECT_EQ(Escape(121, cut), 0u);
  EXPECT_EQ(Escape(121, {}), 0u);
  EXPECT_EQ(std::u16string(PathGetSettingsIni(pdev_->context)), u"C:\\Settings\\own.ini");
  std::uint16_t asked = 121;
  EXPECT_EQ(Escape(QUERYESCSUPPORT, {reinterpret_cast<char*>(&asked), reinterpret_cast<char*>(&asked) + 2}), 1u);

  // The name belonged to this instance: the next one on the printer's cached context works out
  // the printer's own settings INI again.
  PdevDestroy(pdev_);
  pdev_ = PdevCreate();
  ASSERT_NE(pdev_, nullptr);
  pdev_->context = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
  ASSERT_NE(pdev_->context, nullptr);
  surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  EXPECT_EQ(std::u16string(PathGetSettingsIni(pdev_->context)), printers_own);
}

}  // namespace
}  // namespace zema::gr
