// The texts record handed to the rendering library at document start, filled from the driver's
// resource library named after the help file, and the printer's stored switches that keep a job
// out of the job-time questions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../built_library.h"
#include "../../common/driver_machine.h"
#include "docevents/job_popups.h"
#include "docevents/texts_record.h"
#include "library/core_variant.h"
#include "storage/paths.h"
#include "winsim/files.h"
#include "winsim/profile.h"
#include "winsim/spooler.h"

namespace zema::ui {
namespace {

using zema::testing::PrinterTest;

// Puts the low byte first, so the stored bytes DB 02 give 0xDB | 0x02 << 8 = 731. The offset is in
// bytes and the next byte must also lie inside the block.
std::uint16_t U16(const TextsBlock& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

std::u16string Text(const TextsBlock& b, int row) {
  // Takes the row's whole text field including its last character, checks that this one is the
  // terminator, and only then cuts the string at its first null. Cutting first would lose the
  // character the check looks at.
  std::u16string text(kTextsChars + 1, u'\0');
  std::memcpy(text.data(), b.data() + row * kTextsRecordBytes + texts_record::kText, (kTextsChars + 1) * 2);
  EXPECT_EQ(text.back(), u'\0');
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

class TextsRecord : public PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    PrinterTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // library in the driver folder.
    ASSERT_TRUE(zema::testing::CopyBuiltLibrary("ZEMAUS.DLL", machine_.DriverFolder()));
  }
  void SetHelpFile(const std::u16string& name) {
    // The size is in bytes and counts the terminator: ZEMAUS.HLP has 10 characters, so (10 + 1) *
    // 2 = 22.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                              static_cast<DWORD>((name.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

TEST_F(TextsRecord, TheBlockHoldsThreeTextsByKeyAndEndsWithKeyZero) {
  SetHelpFile(u"ZEMAUS.HLP");
  const TextsBlock block = DocEventFillTexts(printer_);
  // Fatal, because the reads below index into the block without checking its length.
  ASSERT_EQ(block.size(), 2104u);
  struct Row {
    std::uint16_t key, id;
    std::u16string text;
  } rows[] = {{731, 15000, u"Page %d"}, {733, 15001, u"P. %d"}, {735, 15002, u"- %d -"}, {0, 0, u""}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(U16(block, i * kTextsRecordBytes + texts_record::kKey), rows[i].key) << i;
    EXPECT_EQ(U16(block, i * kTextsRecordBytes + texts_record::kStringId), rows[i].id) << i;
    EXPECT_EQ(Text(block, i), rows[i].text) << i;
  }
}

TEST_F(TextsRecord, WithoutTheDriversResourceLibraryEveryTextIsEmpty) {
  // No help file, a name that leaves the driver folder, and a library that is not there.
  for (const std::u16string& help : {std::u16string(), std::u16string(u"..\\ZEMAUS.HLP"), std::u16string(u"NONE.HLP")}) {
    // The empty name has to come first: it writes nothing, and once a pass has stored a name the
    // printer keeps it for the passes after it.
    if (!help.empty()) SetHelpFile(help);
    const TextsBlock block = DocEventFillTexts(printer_);
    for (int i = 0; i < kTextsRows; ++i) {
      EXPECT_EQ(Text(block, i), u"") << i;
      // The keys stay in place when the texts are missing, so no row is mistaken for the closing
      // row with key zero.
      EXPECT_NE(U16(block, i * kTextsRecordBytes + texts_record::kKey), 0) << i;
    }
  }
}

TEST_F(TextsRecord, AHelpFileWithoutAnExtensionNamesTheLibraryWithOne) {
  SetHelpFile(u"ZEMAUS");
  HMODULE library = nullptr;
  char16_t text[32] = {};
  // The answer is the length without the terminator, 7 for "Page %d", while the 32 passed in
  // counts characters of the buffer.
  EXPECT_EQ(ResLoadDriverString(printer_, &library, 15000, text, 32), 7);
  EXPECT_EQ(std::u16string(text), u"Page %d");
  // The call hands the loaded library to the caller, who has to free it.
  ASSERT_NE(library, nullptr);
  FreeLibrary(library);
}

class JobSwitches : public PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    PrinterTest::SetUp();
    ASSERT_TRUE(PathGetSettingsIniOf(ini_, MAX_PATH, 0, printer_));
    std::u16string folder(ini_);
    // Cutting at the last backslash leaves the folder, which must exist before a profile write can
    // create the INI in it. The result of CreateDirectoryW is ignored because the folder may
    // already be there.
    folder.resize(folder.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  // A null value deletes the key, which is how the first case gets a section without either
  // switch.
  void Write(const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(zema::testing::kSamplePrinter, key, value, ini_));
  }
  char16_t ini_[MAX_PATH] = {};
};

TEST_F(JobSwitches, ThePrintMethodAndTheApiFlagComeFromThePrintersSection) {
  struct Case {
    const char16_t* method;
    const char16_t* api;
    int type57, api_flag;
  } cases[] = {{nullptr, nullptr, 0, 0}, {u"5", u"0", 1, 0}, {u"70", u"1", 1, 1}, {u"1", u"2", 0, 2}, {u"", u"x", 0, 0}};
  // Both keys are rewritten on each pass, so nothing carries over. Methods 5 and 70 count as type
  // 57, while 1, an empty value and a missing key do not. The API flag is the stored number, and
  // the text "x" reads as 0.
  for (const Case& c : cases) {
    Write(u"PrnMethod", c.method);
    Write(u"APIUseFlag", c.api);
    EXPECT_EQ(DocEventIsJobType57(printer_), c.type57) << (c.method ? "method" : "none");
    EXPECT_EQ(DocEventIsJobType57Tse(printer_), c.type57);
    EXPECT_EQ(DocEventApiUseFlag(printer_), c.api_flag);
  }
}

TEST(JobPopups, ThePopupBitsAskForTheirFields) {
  struct Case {
    std::uint32_t bits, mask;
  } cases[] = {{0, 0}, {1, 0x4000}, {2, 0x1800}, {3, 0x5800}, {4, 0}};
  // The masks combine by OR: bits 3 give 0x4000 | 0x1800 = 0x5800. Bit 4 asks for no field.
  for (const Case& c : cases) EXPECT_EQ(DocEventPopupFields(c.bits), c.mask) << c.bits;
}

}  // namespace
}  // namespace zema::ui
