#include "storage/ini_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using namespace std::string_view_literals;

using testing::StorageTest;

constexpr char16_t kPresent[] = u"C:\\Windows\\System32\\present.ini";
constexpr char16_t kMissing[] = u"C:\\Windows\\System32\\missing.ini";
constexpr char16_t kNoFolder[] = u"C:\\NoFolder\\missing.ini";

// One read's whole answer: what it returned, the buffer afterwards and the last error it left.
struct Answer {
  DWORD result;
  std::vector<char16_t> buffer;
  DWORD error;
  bool operator==(const Answer&) const = default;
  friend void PrintTo(const Answer& a, std::ostream* out) {
    *out << a.result << " \"";
    for (char16_t c : a.buffer) *out << (c == 0 ? '|' : static_cast<char>(c));
    *out << "\" error " << a.error;
  }
};

struct StringRead {
  const char16_t* section;
  const char16_t* key;
  const char16_t* fallback;
  DWORD size;
};

struct IntRead {
  const char16_t* section;
  const char16_t* key;
  INT fallback;
};

const StringRead kStringReads[] = {
    {u"P", u"Text", u"none", 64},        {u"p", u"TEXT", u"none", 64},      // a key in another letter case
    {u"P", u"Quoted", u"none", 64},      {u"P", u"Absent", u"dflt", 64},    // a missing key
    {u"Absent", u"Text", u"dflt", 64},   {u"P", u"Absent", u"ends  ", 64},  // default's spaces cut
    {u"P", u"Absent", u"tab\t", 64},     {u"P", u"Absent", u" lead", 64},   //
    {u"P", u"Absent", nullptr, 64},      {u"P", u"Text", u"none", 4},       // truncation
    {u"P", u"Absent", u"default", 4},    {u"P", u"Text", u"none", 1},       //
    {u"P", nullptr, u"none", 64},        {u"P", nullptr, u"none", 4},       // the section's keys
    {nullptr, nullptr, u"none", 64},     {u"Office [2]", u"Text", u"none", 64},
    {u"Absent", nullptr, u"none", 2},
};

const IntRead kIntReads[] = {
    {u"P", u"Number", 7}, {u"P", u"number", 7},  {u"P", u"Junk", 7},   {u"P", u"Negative", 7},
    {u"P", u"Empty", 7},  {u"P", u"Absent", -3}, {u"Absent", u"Number", 5}, {u"P", nullptr, 9},
};

class IniViewTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    for (const auto& [key, value] : std::vector<std::pair<const char16_t*, const char16_t*>>{
             {u"Text", u"some value"}, {u"Quoted", u"\"in quotes\""}, {u"Number", u"42"}, {u"Junk", u"12abc"},
             {u"Negative", u"-5"}, {u"Empty", u""}})
      ASSERT_TRUE(WritePrivateProfileStringW(u"P", key, value, kPresent));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Office ,2,", u"Text", u"bracketed", kPresent));
  }

  static Answer Read(const StringRead& r, const char16_t* file) {
    Answer answer{0, std::vector<char16_t>(r.size + 1, u'#'), 0};
    SetLastError(0xBEEF);
    answer.result = IniReadString(r.section, r.key, r.fallback, answer.buffer.data(), r.size, file);
    answer.error = GetLastError();
    return answer;
  }
  static Answer Read(const IntRead& r, const char16_t* file) {
    SetLastError(0xBEEF);
    const UINT value = IniReadInt(r.section, r.key, r.fallback, file);
    return {value, {}, GetLastError()};
  }
  static Answer ReadSection(const char16_t* section, const char16_t* file) {
    Answer answer{0, std::vector<char16_t>(64, u'#'), 0};
    SetLastError(0xBEEF);
    answer.result = IniReadSection(section, answer.buffer.data(), 64, file);
    answer.error = GetLastError();
    return answer;
  }

  // Every read of `file`, as the system answers it and then twice within one view (the first
  // read teaches the view, the second is answered from what it learnt).
  template <class Reads>
  void ExpectViewAnswersAsTheSystem(const Reads& reads, const char16_t* file) {
    for (const auto& r : reads) {
      const Answer system = Read(r, file);
      IniFilesView view;
      EXPECT_EQ(Read(r, file), system) << "first read";
      for (const auto& other : reads) Read(other, file);
      EXPECT_EQ(Read(r, file), system) << "read after the view learnt the file";
    }
  }
};

TEST_F(IniViewTest, ReadsThroughTheViewAnswerAsTheSystemDoes) {
  for (const char16_t* file : {kPresent, kMissing, kNoFolder}) {
    SCOPED_TRACE(std::string(file, file + std::char_traits<char16_t>::length(file)));
    ExpectViewAnswersAsTheSystem(kStringReads, file);
    ExpectViewAnswersAsTheSystem(kIntReads, file);
    const Answer section = ReadSection(u"P", file);
    IniFilesView view;
    Read(kStringReads[0], file);
    EXPECT_EQ(ReadSection(u"P", file), section);
  }
}

// Whichever way the core makes the file while the view knows it missing, it is read from then on.
TEST_F(IniViewTest, AFileTheCoreMakesDuringTheViewIsReadBack) {
  IniFilesView view;
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, kMissing), 3u);
  ASSERT_TRUE(IniWriteString(u"P", u"Number", u"11", kMissing));
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, kMissing), 11u);

  const char16_t copy[] = u"C:\\Windows\\System32\\copy.ini";
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, copy), 3u);
  ASSERT_TRUE(PathCopyFile(kPresent, copy, FALSE));
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, copy), 42u);

  const char16_t section[] = u"C:\\Windows\\System32\\section.ini";
  EXPECT_EQ(IniReadInt(u"S", u"K", 3, section), 3u);
  ASSERT_TRUE(IniWriteSection(u"S", u"K=5\0", section));
  EXPECT_EQ(IniReadInt(u"S", u"K", 3, section), 5u);
}

TEST_F(IniViewTest, AFileMadeBetweenTwoViewsIsSeenByTheSecond) {
  {
    IniFilesView view;
    EXPECT_EQ(IniReadInt(u"P", u"Number", 3, kMissing), 3u);
  }
  // Made as another process would make it: not through the core.
  ASSERT_TRUE(WritePrivateProfileStringW(u"P", u"Number", u"8", kMissing));
  IniFilesView view;
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, kMissing), 8u);
  EXPECT_EQ(IniReadInt(u"P", u"Number", 3, kMissing), 8u);
}

// A section with what the system's read of one key has rules for: letter case, blanks, quotes,
// a duplicate key and section, comments, a line without '=', an empty name and value, a NUL.
constexpr std::u16string_view kQuirkySection =
    u"; comment\r\n"
    u"[Office ,2,]\r\n"
    u" Copies = 2 \r\n"
    u"copies=3\r\n"
    u"Quoted=\"  a b \"\r\n"
    u"Single='x'\r\n"
    u"Half=\"x\r\n"
    u"NoEquals\r\n"
    u"\tTabbed\t=\tv\t\r\n"
    u"Eq=a=b\r\n"
    u"Cut=a\0X=y\r\n"
    u"=empty name\r\n"
    u"Empty=\r\n"
    u";Hidden=9\r\n"
    u"Gr\u00F6\u00DFe=umlaut\r\n"
    u"[office ,2,]\r\n"
    u"Late=1\r\n"
    u"[Other]\r\n"
    u"Copies=4\r\n"
    u"Tail=no line end"sv;

// Every key of a section read from one read of the whole section answers as the system's read of
// that key, with every default and buffer, in a file of each encoding, a missing file and a
// missing section.
TEST_F(IniViewTest, ReadsFromTheWholeSectionAnswerAsTheSystem) {
  const char16_t* keys[] = {u"Copies", u"COPIES", u" copies ", u"Quoted", u"Single", u"Half", u"NoEquals",
                            u"Tabbed", u"\tTabbed", u"Eq", u"Cut", u"X", u"", u" ", u"Empty", u"Hidden",
                            u";Hidden", u"GR\u00D6\u00DFE", u"Late", u"Tail", u"Absent"};
  const std::u16string sentinel(12, u'*');
  const char16_t* fallbacks[] = {u"dflt  ", u"", nullptr, sentinel.c_str()};
  const DWORD sizes[] = {1, 3, 64};
  const char16_t* sections[] = {u"Office [2]", u"Other", u"Absent"};
  const char16_t quirky[] = u"C:\\Windows\\System32\\quirky.ini";
  for (bool utf16 : {false, true}) {
    std::string bytes = utf16 ? std::string("\xFF\xFE") : std::string();
    for (char16_t c : kQuirkySection) {
      if (utf16) bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(utf16 ? c >> 8 : c));
    }
    std::ofstream(Host(quirky), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (const char16_t* file : {static_cast<const char16_t*>(quirky), kMissing, kNoFolder}) {
      for (const char16_t* section : sections) {
        SCOPED_TRACE(std::string(section, section + std::char_traits<char16_t>::length(section)));
        std::vector<Answer> system;
        for (const char16_t* key : keys)
          for (const char16_t* fallback : fallbacks)
            for (DWORD size : sizes) system.push_back(Read({section, key, fallback, size}, file));
        IniFilesView view;
        IniSectionReads whole(file, section);
        std::size_t at = 0;
        for (const char16_t* key : keys)
          for (const char16_t* fallback : fallbacks)
            for (DWORD size : sizes)
              EXPECT_EQ(Read({section, key, fallback, size}, file), system[at++])
                  << "key " << (&key - keys) << ", buffer " << size << (utf16 ? ", UTF-16" : ", ANSI");
      }
    }
  }
}

// A write of the core while the section's reads are in force is read back by the next read; a
// write by another process is seen by the next reads in force.
TEST_F(IniViewTest, ReadsFromTheWholeSectionSeeTheCoresWrites) {
  char16_t out[16] = {};
  {
    IniSectionReads whole(kPresent, u"P");
    IniReadString(u"P", u"Text", u"", out, 16, kPresent);
    EXPECT_EQ(std::u16string_view(out), u"some value");
    ASSERT_TRUE(IniWriteString(u"P", u"Text", u"changed", kPresent));
    IniReadString(u"P", u"Text", u"", out, 16, kPresent);
    EXPECT_EQ(std::u16string_view(out), u"changed");
    ASSERT_TRUE(IniWriteSection(u"P", u"Text=whole\0", kPresent));
    IniReadString(u"P", u"Text", u"", out, 16, kPresent);
    EXPECT_EQ(std::u16string_view(out), u"whole");
  }
  ASSERT_TRUE(WritePrivateProfileStringW(u"P", u"Text", u"elsewhere", kPresent));
  IniSectionReads whole(kPresent, u"P");
  IniReadString(u"P", u"Text", u"", out, 16, kPresent);
  EXPECT_EQ(std::u16string_view(out), u"elsewhere");
}

// Reads of another section or file, and reads of a section whose name the INI layer refuses, are
// the system's: a read of the section taken whole never answers for them.
TEST_F(IniViewTest, ReadsFromTheWholeSectionAnswerOnlyForTheirSection) {
  const std::u16string long_name(kIniSectionChars, u'L');
  IniSectionReads refused(kPresent, long_name.c_str());
  EXPECT_EQ(IniSectionReads::Of(kPresent, long_name.c_str()), nullptr);
  IniSectionReads whole(kPresent, u"Office [2]");
  EXPECT_EQ(IniSectionReads::Of(kPresent, u"Office ,2,"), &whole) << "named as the file names it";
  EXPECT_EQ(IniSectionReads::Of(kPresent, u"P"), nullptr);
  EXPECT_EQ(IniSectionReads::Of(kMissing, u"Office ,2,"), nullptr);
  char16_t out[16] = {};
  IniReadString(u"P", u"Text", u"", out, 16, kPresent);
  EXPECT_EQ(std::u16string_view(out), u"some value");
}

TEST_F(IniViewTest, AViewMadeInsideAnotherLeavesTheReadsToIt) {
  IniFilesView outer;
  EXPECT_EQ(IniFilesView::Current(), &outer);
  {
    IniFilesView inner;
    EXPECT_EQ(IniFilesView::Current(), &outer);
  }
  EXPECT_EQ(IniFilesView::Current(), &outer);
}

}  // namespace
}  // namespace zema
