// The language table and the display language a context chooses.
#include "texts/languages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "../resource_fixture.h"
#include "items/item_ids.h"

namespace zema {
namespace {

using testing::ResourceTest;

// Checks the language table's lookups by code, number, locale id and file name, then the languages
// a driver context reports. The table tests need no fixture and run small arrays of cases, while
// the context tests use the simulated machine of ResourceTest. There the driver's help file, the
// printer's HelpFileName value and the language item each feed a different query. Unknown codes
// and file names fall back to number 1, code "us", but the lookups by locale id answer 0xFFFF
// instead. Strings are compared by content through Text, which turns a null pointer into a
// readable "(null)".
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : u"(null)"; }

TEST(LanguageTable, HasTwentyOneLanguagesWithoutNumberNineteen) {
  std::set<int> numbers;
  const LanguageRow* row = ModelGetLanguageTable();
  // The table ends at a row whose code is null. The pointer is declared outside the loop so that
  // this closing row can still be examined afterwards.
  for (; row->code; ++row) {
    EXPECT_TRUE(numbers.insert(row->number).second) << row->number;
    // Every row is found again by its own code and number.
    EXPECT_EQ(ResLanguageFromCode(row->code), row->number);
    EXPECT_EQ(Text(ResLanguageCode(row->number)), Text(row->code));
    EXPECT_EQ(ResIsLanguageNumber(row->number), 1);
  }
  EXPECT_EQ(numbers.size(), 21u);
  EXPECT_EQ(row->number, 0xFFFF);
  EXPECT_EQ(row->langid, 0xFFFF);
  EXPECT_EQ(numbers.count(19), 0u);
  EXPECT_EQ(ResIsLanguageNumber(19), 0);
  // 21 is in use (code "ca"), so 22 probes just past it, while 19 above probes the gap inside the
  // range.
  EXPECT_EQ(ResIsLanguageNumber(22), 0);
  EXPECT_EQ(ResIsLanguageNumber(0xFFFF), 0);
}

TEST(LanguageTable, CodesFallBackToEnglish) {
  struct Case {
    const char16_t* code;
    int number;
    const char16_t* canonical;
  };
  // Letter case is ignored: "CT" gives 17 and its canonical form is the table's own "ct". A code
  // must match in full, so "ctx" is not taken as "ct" and falls back to 1.
  const Case cases[] = {
      {u"CT", 17, u"ct"}, {u"Jp", 0, u"jp"}, {u"ca", 21, u"ca"}, {u"xx", 1, u"us"},
      {u"", 1, u"us"},    {u"ctx", 1, u"us"}, {nullptr, 1, u"us"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResLanguageFromCode(c.code), c.number) << Text(c.code).size();
    EXPECT_EQ(Text(ResLanguageCanonicalCode(c.code)), Text(c.canonical));
  }
  // The gap at 19 and a negative number both give the English code rather than a null pointer.
  EXPECT_EQ(Text(ResLanguageCode(19)), u"us");
  EXPECT_EQ(Text(ResLanguageCode(-1)), u"us");
  EXPECT_EQ(Text(ResLanguageCode(15)), u"ru");
}

TEST(LanguageTable, LangIdsMatchTheirSubLanguageOnlyWhereARowNamesOne) {
  struct Case {
    int primary, sub, number;
  };
  // Sub-language 0 asks for the primary language alone, so 0x04 with 0 gives 16. Any other value
  // must equal the sub-language of a row: 0x04 with 3 finds none, and neither does 0x09 with 1,
  // because the English row names no sub-language.
  const Case cases[] = {
      {0x04, 2, 16}, {0x04, 1, 17}, {0x04, 0, 16}, {0x04, 3, 0xFFFF},
      {0x09, 0, 1},  {0x09, 1, 0xFFFF}, {0x11, 0, 0}, {0x42, 0, 0xFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResLanguageFromLangId(c.primary, c.sub), c.number) << c.primary << "/" << c.sub;
  // Real locales carry a sub-language: only the two Chinese rows can match one.
  EXPECT_EQ(ResLanguageFromLcid(0x0804), 16);
  // A locale id holds the primary language in its low ten bits and the sub-language in the six
  // above: 0x0404 splits into 0x04 and 1, which is row 17, and 0x0409 into 0x09 and 1, which no
  // row has.
  EXPECT_EQ(ResLanguageFromLcid(0x0404), 17);
  EXPECT_EQ(ResLanguageFromLcid(0x0409), 0xFFFF);
  EXPECT_EQ(ResLanguageFromLcid(0x0009), 1);
}

TEST(LanguageTable, LangIdOfANumberReadsItsLowByte) {
  struct Case {
    int number, langid, sub;
  };
  // 0x110 keeps only 0x10, which is 16, and so gives 0x04 with sub-language 2. 19 has no row and
  // gives 0 for both values.
  const Case cases[] = {{0x110, 0x04, 2}, {17, 0x04, 1}, {1, 0x09, 0}, {19, 0, 0}, {0x101, 0x09, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that the call writes the sub-language even when the answer is 0.
    int sub = -1;
    EXPECT_EQ(ResGetLanguageLangIdEx(c.number, &sub), c.langid) << c.number;
    EXPECT_EQ(sub, c.sub) << c.number;
    EXPECT_EQ(ResGetLanguageLangId(c.number), c.langid) << c.number;
  }
}

TEST(LanguageTable, FileNamesNameTheirLanguageBeforeTheLastDot) {
  struct Case {
    const char16_t* name;
    int number;
    const char16_t* code;
  };
  // The code is the two characters just before the last dot: "zema.x.Fr.hlp" gives "fr", and its
  // earlier dots do not count.
  const Case cases[] = {
      {u"C:\\drivers\\ZEMA32ct.CHM", 17, u"ct"},
      {u"ZEMAJP.HLP", 0, u"jp"},
      {u"zema.x.Fr.hlp", 6, u"fr"},
      {u"ZEMAxx.HLP", 1, u"us"},     // not a language code
      {u"a.chm", 1, u"us"},          // one character before the dot
      {u"C:\\ct.d\\x.chm", 1, u"us"},  // the characters must be in the file part
      {u"ZEMAct", 1, u"us"},         // no dot
      {nullptr, 1, u"us"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResLanguageFromFileName(c.name), c.number) << Text(c.name).size();
    EXPECT_EQ(Text(ResLanguageCodeFromFileName(c.name)), Text(c.code));
  }
}

class LanguageContextTest : public ResourceTest {
 protected:
  void SetHelpFileName(const std::u16string& name) {
    // The size is in bytes and includes the terminating null: the 12 characters of "ZEMA32Fr.CHM"
    // take 26 bytes.
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(name.c_str())),
                    static_cast<DWORD>((name.size() + 1) * sizeof(char16_t)));
  }
};

TEST_F(LanguageContextTest, TheUserLanguageComesFromTheUserLocale) {
  EXPECT_EQ(ResGetUserLanguage(), 0xFFFF) << "English (United States) has no row of its own";
  winsim::MachineProfile profile;
  profile.locale = 0x0404;
  machine_.SetProfile(profile);
  EXPECT_EQ(ResGetUserLanguage(), 17);
}

TEST_F(LanguageContextTest, TheDriverLanguageComesFromItsHelpFile) {
  // The spooler's record of the sample driver names "ZEMAUS.HLP".
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ResGetDriverLanguage(context), 1);

  // A driver whose help file names Korean, read from the spooler.
  std::ofstream(machine_.DriverFolder() / "ZEMA32kr.HLP").put('\n');
  DRIVER_INFO_3W korean{};
  korean.cVersion = 3;
  korean.pName = const_cast<LPWSTR>(u"Korean ZEMA");
  korean.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  korean.pDriverPath = const_cast<LPWSTR>(u"zemagr.dll");
  korean.pConfigFile = const_cast<LPWSTR>(u"zemaui.dll");
  korean.pDataFile = const_cast<LPWSTR>(u"ZEMH3210.ZCD");
  korean.pHelpFile = const_cast<LPWSTR>(u"ZEMA32kr.HLP");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&korean)));
  HANDLE printer = machine_.AddPrinter(u"Korean", u"Korean ZEMA");
  ASSERT_NE(printer, nullptr);
  DriverContext* spooled = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(spooled, nullptr);
  opened_.push_back(spooled);
  // The driver was registered with a bare file name and its language is still found, unlike the
  // bare name a caller passes below.
  EXPECT_EQ(ResGetDriverLanguage(spooled), 18);
  char16_t code[3] = {};
  ResGetDriverLanguageCode(spooled, code);
  EXPECT_EQ(Text(code), u"kr");

  // The caller's driver record is read before the spooler's; a name without a folder is no file.
  DRIVER_INFO_2W info2{};
  DRIVER_INFO_3W info3 = korean;
  // Neither expected number is Korean's 18, so an answer taken from the spooler's record would
  // fail. The bare name gives 1: a caller's record that names no usable file does not lead back to
  // the spooler.
  for (auto [help, number, expected] : {std::tuple{u"C:\\x\\ZEMA32ct.CHM", 17, u"ct"},
                                        std::tuple{u"ZEMA32ct.CHM", 1, u"us"}}) {
    info3.pHelpFile = const_cast<LPWSTR>(help);
    DriverContext* given =
        ContextOpenModeWithInfo(printer, printer, kModeNoAdminCheck, kClassSheets, nullptr, &info2, &info3);
    ASSERT_NE(given, nullptr);
    opened_.push_back(given);
    EXPECT_EQ(ResGetDriverLanguage(given), number);
    ResGetDriverLanguageCode(given, code);
    EXPECT_EQ(Text(code), Text(expected));
  }
}

TEST_F(LanguageContextTest, TheHelpLanguageComesFromThePrintersHelpFileName) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  char16_t code[3] = {};
  EXPECT_EQ(ResGetHelpLanguage(context), 1) << "no value";
  ResGetHelpLanguageCodeOf(printer_, code);
  EXPECT_EQ(Text(code), u"us");

  // The context is already open when the value is set, so the 6 below shows that it is read at the
  // time of the call.
  SetHelpFileName(u"ZEMA32Fr.CHM");
  EXPECT_EQ(ResGetHelpLanguage(context), 6);
  ResGetHelpLanguageCode(context, code);
  EXPECT_EQ(Text(code), u"fr");
  ResGetHelpLanguageCodeOf(printer_, code);
  EXPECT_EQ(Text(code), u"fr");
  // Without a printer the code is still written: the buffer held "fr" from the call before.
  ResGetHelpLanguageCodeOf(nullptr, code);
  EXPECT_EQ(Text(code), u"us");
}

// A new context of kind 1 notes the language of the driver's help file, every other kind that of
// the printer's "HelpFileName".
TEST_F(LanguageContextTest, ANewContextNotesTheLanguageOfItsHelpFile) {
  SetHelpFileName(u"ZEMA32Fr.CHM");
  // The printer's value says "fr" and the sample driver's help file "us", so a kind that read the
  // wrong source would be noticed.
  for (auto [kind, expected] : {std::pair{0u, u"fr"}, std::pair{1u, u"us"}, std::pair{2u, u"fr"}}) {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck | kind, kClassSheets);
    ASSERT_NE(context, nullptr) << kind;
    opened_.push_back(context);
    EXPECT_EQ(Text(context->work->language_code), Text(expected)) << kind;
  }
}

TEST_F(LanguageContextTest, TheUiLanguageIsTheLanguageItem) {
  DriverContext* context = Open(17);
  ASSERT_NE(context, nullptr);
  char16_t code[3] = {};
  ResGetUiLanguageCode(context, code);
  EXPECT_EQ(Text(code), u"ct");
  // 19 is no language number, so the code falls back to "us". The open context follows the changed
  // item without being opened again.
  ItemSetValue(context, item::zdmLanguageID, 19);
  ResGetUiLanguageCode(context, code);
  EXPECT_EQ(Text(code), u"us");
}

}  // namespace
}  // namespace zema
