// The UI resource libraries a context loads and the strings it reads from them.
#include "texts/strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "context/open_memo.h"
#include "../resource_fixture.h"
#include "winsim/testing.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "system/services.h"

namespace zema {
namespace {

using testing::kEnglish;
using testing::kFrench;
using testing::ResourceTest;

class ResourceLibraryTest : public ResourceTest {
 protected:
  std::u16string Load(DriverContext* context, unsigned id, int capacity = 256, int decorate = 1) {
    std::u16string buffer(static_cast<std::size_t>(capacity), u'#');
    const int length = ResLoadString(context, id, buffer.data(), capacity, decorate);
    std::u16string text(buffer.c_str());
    EXPECT_EQ(length, static_cast<int>(text.size())) << id;
    return text;
  }
};

TEST_F(ResourceLibraryTest, ContextKeepsBothLibrariesUntilTheyAreFreed) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->language_library, nullptr) << "loaded on first use only";
  EXPECT_EQ(Load(context, 1), u"Auto tray select");
  HMODULE language = context->language_library;
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(ResGetLanguageModule(context), language);

  HMODULE common = ResGetCommonModule(context);
  ASSERT_NE(common, nullptr);
  EXPECT_NE(common, language);
  EXPECT_EQ(ResGetCommonModule(context), common);
  WCHAR text[64] = {};
  EXPECT_GT(LoadStringW(common, 2, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"ZEMA Printer Driver");

  ResFreeModules(context);
  EXPECT_EQ(context->language_library, nullptr);
  EXPECT_EQ(context->common_library, nullptr);
  EXPECT_EQ(Load(context, 2), u"Tray 1") << "loaded again after being freed";
}

TEST_F(ResourceLibraryTest, TheLanguageItemChoosesTheLibrary) {
  InstallEnglish();
  InstallFrench();
  struct Case {
    int language;
    const char16_t* expected;
  };
  const Case cases[] = {
      {kEnglish, u"Auto tray select"},
      {kFrench, u"Options d'impression"},
      {17, u""},  // no library for Chinese (Taiwan) in the driver folder
      {0, u""},   // nor for Japanese
      {19, u"Auto tray select"},  // not a language: English
  };
  for (const Case& c : cases) {
    DriverContext* context = Open(c.language);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Load(context, 1), c.expected) << c.language;
    EXPECT_EQ(ResGetLanguageModule(context) != nullptr, c.expected[0] != u'\0') << c.language;
  }
}

TEST_F(ResourceLibraryTest, AMissingLibraryGivesEmptyTextsAndIsTriedAgain) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Load(context, 1), u"");
  EXPECT_EQ(ResGetLanguageModule(context), nullptr);
  EXPECT_EQ(ResGetCommonModule(context), nullptr);

  InstallEnglish();
  winsim::testing::InjectFault("LoadLibraryW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Load(context, 1), u"") << "the load failed once";
  EXPECT_EQ(Load(context, 1), u"Auto tray select");
  EXPECT_NE(ResGetCommonModule(context), nullptr);
}

// The first devmode of an open loads a text for each string item: within the open a library path
// that failed to load is not tried again (another path, as a changed language gives, is), and
// once the open is over the next call tries again.
TEST_F(ResourceLibraryTest, AnOpenTriesEachLibraryPathOnce) {
  InstallEnglish();
  InstallFrench();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  {
    ContextOpenMemo open(context);
    winsim::testing::InjectFault("LoadLibraryW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Load(context, 1), u"");
    EXPECT_EQ(Load(context, 1), u"") << "tried again within the open";
    ItemSetValue(context, item::zdmLanguageID, kFrench);
    EXPECT_EQ(Load(context, 1), u"Options d'impression");
    ResFreeModules(context);
    ItemSetValue(context, item::zdmLanguageID, kEnglish);
    EXPECT_EQ(Load(context, 1), u"");
  }
  EXPECT_EQ(Load(context, 1), u"Auto tray select");
}

// A pass over many string items loads each text once: what it gives, up to the last character
// of the buffer, is what a load of its own gives, and a decorated text shows the live values of
// the moment it is given again.
TEST_F(ResourceLibraryTest, APassLoadsEachTextOnceAndGivesWhatEachLoadGives) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  constexpr int kTrayName = 1540;  // shown after the text of output tray 1 (id 29)
  ItemDescSetString(context, ItemFind(context, kTrayName), u"Finisher");
  auto whole = [&](unsigned id, int capacity, ResTextMemo* memo, int* length) {
    std::u16string buffer(static_cast<std::size_t>(capacity), u'#');
    *length = ResLoadString(context, id, buffer.data(), capacity, 1, memo);
    return buffer;
  };
  ResTextMemo memo;
  // Texts, one the library lacks, a decorated one, and more than the memo keeps at once.
  for (unsigned id : {1u, 0u, 14u, 29u, 2u, 3u, 4u, 5u, 6u, 1u, 29u}) {
    for (int capacity : {256, 5, 1}) {
      int own = 0;
      const std::u16string expected = whole(id, capacity, nullptr, &own);
      for (int load = 0; load < 2; ++load) {
        int length = 0;
        EXPECT_EQ(whole(id, capacity, &memo, &length), expected) << id << " " << capacity << " " << load;
        EXPECT_EQ(length, own) << id << " " << capacity;
      }
    }
  }
  int length = 0;
  EXPECT_EQ(whole(29, 256, &memo, &length).c_str(), std::u16string(u"Output Tray 1:Finisher"));
  ItemDescSetString(context, ItemFind(context, kTrayName), u"Stacker");
  EXPECT_EQ(whole(29, 256, &memo, &length).c_str(), std::u16string(u"Output Tray 1:Stacker"));
}

TEST_F(ResourceLibraryTest, AFileThatIsNoLibraryIsNotLoaded) {
  std::ofstream(machine_.DriverFolder() / "ZEMA32us.DLL") << "not a library";
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Load(context, 1), u"");
  EXPECT_EQ(context->language_library, nullptr);
}

TEST_F(ResourceLibraryTest, TextsAreCutToTheBuffer) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Load(context, 1, 5), u"Auto");
  EXPECT_EQ(Load(context, 1, 1), u"");
  EXPECT_EQ(Load(context, 14), u"") << "an id the library does not have";
  EXPECT_EQ(ResLoadString(context, 1, nullptr, 8), 0);
  EXPECT_EQ(ResLoadString(nullptr, 1, nullptr, 0), 0);
}

// Every string the settings core shows has its English text, and the progress window its
// template.
TEST_F(ResourceLibraryTest, EnglishHoldsEveryStringTheCoreShows) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  HMODULE library = ResGetLanguageModule(context);
  ASSERT_NE(library, nullptr);
  struct Range {
    unsigned first, last;
  };
  const Range ranges[] = {
      {29, 37},       {96, 96},       {109, 118},     {153, 154},     {370, 371},     {565, 580},
      {744, 744},     {752, 753},     {813, 821},     {7001, 7001},   {10023, 10023}, {12041, 12041},
      {13273, 13276}, {13379, 13379}, {13383, 13383}, {13708, 13723}, {50017, 50025},
  };
  for (const Range& range : ranges) {
    for (unsigned id = range.first; id <= range.last; ++id) {
      WCHAR text[256] = {};
      EXPECT_GT(LoadStringW(library, id, text, 256), 0) << id;
    }
  }
  EXPECT_NE(FindResourceW(library, MAKEINTRESOURCEW(4006), RT_DIALOG), nullptr);
}

// The settings API and the sheet name a media type by the English text whose id is the option's
// id. The model's own text of an option is the printer-language keyword the job carries, so the
// name a person reads must come from the resources: present, and not the keyword.
TEST_F(ResourceLibraryTest, EnglishNamesEveryMediaTypeOfTheSampleModelAsTheModelDoes) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  ImageRecord node = ModelGetItemNode(item::zdmMediaType, context);
  ASSERT_TRUE(node);
  int count = 0;
  for (ImageRecord option = ModelGetItemOptions(item::zdmMediaType, context, nullptr); option;
       option = ModelNodeNextOption(node, option), ++count) {
    const unsigned id = ModelNodeGetOptionId(node, option, nullptr);
    const std::u16string name = Load(context, id);
    EXPECT_FALSE(name.empty()) << id;
    EXPECT_NE(name, SysAnsiToWideText(option.Text(image_option::kText))) << id;
  }
  EXPECT_GE(count, 6);
}

}  // namespace
}  // namespace zema
