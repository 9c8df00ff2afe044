#include "storage/ini_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// A loaded block over text written to the machine's drive C.
class IniMemoryTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    std::ofstream(machine_.root() / "drive/c/settings.zst", std::ios::binary) << text;
    block_ = IniMemLoad(u"C:\\settings.zst");
    ASSERT_NE(block_, nullptr);
  }
  void TearDown() override { IniMemFree(block_); }

  std::u16string Read(const char16_t* key, const std::uint8_t* body, std::uint32_t* position, int size = 64) {
    std::u16string out(static_cast<std::size_t>(size), u'?');
    IniMemReadString(key, u"none", out.data(), size, body, position);
    return out.c_str();
  }

  winsim::testing::TestMachine machine_;
  std::uint8_t* block_ = nullptr;
};

TEST_F(IniMemoryTest, SectionHeadsMatchWithoutCaseAndOnlyExactly) {
  Load("Loose=1\r\n[ Spaced]\r\nA=1\r\n [Indented]\r\nA=2\r\n[printer, 2nd]\r\nA=3\r\n[Printer, 2nd]\r\nA=4\r\n"
       "[Office]tail\r\nA=5\r\n[OfficeX]\r\nA=6\r\n");
  struct Case {
    const char16_t* section;
    const char16_t* value;  // null: not found
  };
  const Case cases[] = {
      {u"Spaced", nullptr},     {u" Spaced", u"1"},     {u"Indented", nullptr}, {u"PRINTER, 2ND", u"3"},
      {u"Office", u"5"},        {u"OfficeX", u"6"},     {u"Offic", nullptr},    {u"Missing", nullptr},
  };
  for (const Case& c : cases) {
    const std::uint8_t* body = IniMemFindSection(c.section, block_);
    if (!c.value) {
      EXPECT_EQ(body, nullptr) << std::string(c.section, c.section + std::char_traits<char16_t>::length(c.section));
      continue;
    }
    ASSERT_NE(body, nullptr);
    std::uint32_t position = 0;
    EXPECT_EQ(Read(u"a", body, &position), c.value);
  }
  EXPECT_EQ(IniMemFindSection(u"Loose", nullptr), nullptr);
}

TEST_F(IniMemoryTest, KeysAreWholeNamesFollowedByTheEqualsSign) {
  Load("[S]\r\nSizeMax=9\r\nSize =8\r\n;Size=7\r\nSize=6\r\nLast=end");
  const std::uint8_t* body = IniMemFindSection(u"S", block_);
  ASSERT_NE(body, nullptr);
  std::uint32_t position = 0;
  EXPECT_EQ(Read(u"size", body, &position), u"6");
  position = 0;
  EXPECT_EQ(Read(u"Last", body, &position), u"end");  // no line break at the end of the file
  position = 0;
  EXPECT_EQ(Read(u"Size ", body, &position), u"8");
}

TEST_F(IniMemoryTest, SearchRunsFromThePositionAndWrapsOnce) {
  Load("[S]\r\nA=1\r\nB=2\r\nC=3\r\nA=4\r\n[T]\r\nD=5\r\n");
  const std::uint8_t* body = IniMemFindSection(u"S", block_);
  ASSERT_NE(body, nullptr);
  const std::uint32_t after_a = 5, after_c = 15, at_end = 20;

  // In file order the position walks the section line by line.
  std::uint32_t position = 0;
  EXPECT_EQ(Read(u"A", body, &position), u"1");
  EXPECT_EQ(position, after_a);
  EXPECT_EQ(Read(u"C", body, &position), u"3");
  EXPECT_EQ(position, after_c);
  // The duplicate after the position wins over the earlier one.
  EXPECT_EQ(Read(u"A", body, &position), u"4");
  EXPECT_EQ(position, at_end);
  // From the end of the section the search wraps at once; reverse order still finds each key.
  EXPECT_EQ(Read(u"B", body, &position), u"2");
  EXPECT_EQ(Read(u"A", body, &position), u"4");

  // A key of another section is not found. The search that ran back to its start keeps the
  // position; one that started at the section's end and ended there after the wrap resets it.
  position = after_c;
  EXPECT_EQ(Read(u"D", body, &position), u"none");
  EXPECT_EQ(position, after_c);
  position = at_end;
  EXPECT_EQ(Read(u"D", body, &position), u"none");
  EXPECT_EQ(position, 0u);

  // Without a body the default comes back and the position is reset.
  position = after_c;
  EXPECT_EQ(Read(u"A", nullptr, &position), u"none");
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(Read(u"A", body, nullptr), u"none");
}

TEST_F(IniMemoryTest, ValuesAreCutToTheBufferAndTheLineIsStillPassed) {
  Load("[S]\r\nLong=abcdefghij\r\nNext=n\r\n");
  const std::uint8_t* body = IniMemFindSection(u"S", block_);
  std::uint32_t position = 0;
  char16_t out[5];
  std::memset(out, 0x55, sizeof out);
  EXPECT_EQ(IniMemReadString(u"Long", u"", out, 5, body, &position), 4u);
  EXPECT_EQ(std::u16string(out), u"abcd");
  EXPECT_EQ(Read(u"Next", body, &position), u"n");

  // The default is cut the same way.
  EXPECT_EQ(IniMemReadString(u"Absent", u"defaults", out, 5, body, &position), 4u);
  EXPECT_EQ(std::u16string(out), u"defa");
}

TEST_F(IniMemoryTest, NumbersReadAsDecimalWithTheDefaultForEmptyOrAbsent) {
  Load("[S]\r\nEmpty=\r\nWord=abc\r\nNegative=-12\r\nPadded=  7x\r\n");
  const std::uint8_t* body = IniMemFindSection(u"S", block_);
  struct Case {
    const char16_t* key;
    std::int32_t value;
  };
  const Case cases[] = {{u"Empty", 99}, {u"Word", 0}, {u"Negative", -12}, {u"Padded", 7}, {u"Absent", 99}};
  for (const Case& c : cases) {
    std::uint32_t position = 0;
    EXPECT_EQ(IniMemReadInt(c.key, 99, body, &position), c.value);
  }
}

TEST_F(IniMemoryTest, LoadReadsOnlyAbsoluteExistingFilesAndNeverCreatesOne) {
  EXPECT_EQ(IniMemLoad(u"settings.zst"), nullptr);
  EXPECT_EQ(IniMemLoad(u""), nullptr);
  EXPECT_EQ(IniMemLoad(nullptr), nullptr);
  std::uint8_t* empty = IniMemLoad(u"C:\\absent.zst");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  IniMemFree(empty);
  EXPECT_FALSE(std::filesystem::exists(machine_.root() / "drive/c/absent.zst"));

  Load("[S]\r\nA=1\r\n");
  winsim::testing::InjectFault("ReadFile", ERROR_READ_FAULT);
  EXPECT_EQ(IniMemLoad(u"C:\\settings.zst"), nullptr);
}

TEST_F(IniMemoryTest, AppendedLinesReadBackAndNeverPassTheBlock) {
  std::uint8_t block[32] = {};
  std::uint32_t end = 0;
  EXPECT_EQ(IniMemAppendKey(&end, u"Key", u"value", block, sizeof block), 1);
  EXPECT_EQ(IniMemAppendKey(&end, u"Empty", u"", block, sizeof block), 1);
  EXPECT_EQ(IniMemAppendKey(&end, u"", u"ignored", block, sizeof block), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), end), "Key=value\r\nEmpty=\r\n");
  // A line that would not fit with the terminating zero is refused and changes nothing.
  const std::uint32_t before = end;
  EXPECT_EQ(IniMemAppendKey(&end, u"Overflow", u"1234", block, sizeof block), 0);
  EXPECT_EQ(end, before);
  EXPECT_EQ(block[end], 0);
  EXPECT_EQ(IniMemAppendKey(&end, u"Fits", u"12345", block, sizeof block), 1);
  EXPECT_EQ(end, 31u);
  EXPECT_EQ(IniMemAppendKey(nullptr, u"K", u"v", block, sizeof block), 0);
  EXPECT_EQ(IniMemAppendKey(&end, u"K", nullptr, block, sizeof block), 0);

  std::uint32_t position = 0;
  char16_t out[16];
  IniMemReadString(u"empty", u"x", out, 16, block, &position);
  EXPECT_EQ(std::u16string(out), u"");
  IniMemReadString(u"fits", u"x", out, 16, block, &position);
  EXPECT_EQ(std::u16string(out), u"12345");
}

}  // namespace
}  // namespace zema
