// The form check as the spooler runs it before a job: DevQueryPrintEx of the built zemaui.dll on
// the sample printer, with the job's devmode found among the spooler's forms and named by its form,
// and a form no paper of the printer holds refused.
#include <cstring>
#include <string>

#include "../ui_library.h"
#include "winsim/spooler.h"

namespace zema::testing {
namespace {

// Byte offsets of the fields in a DEVMODEW, whose device name fills the first 64 bytes. The tests
// work on raw bytes, so these must match the structure's layout.
constexpr std::uint32_t kSize = 68, kFields = 72, kPaperSize = 78, kPaperLength = 80, kPaperWidth = 82,
                        kDefaultSource = 88, kFormName = 102;

// Copying the bytes avoids reading a short through a cast pointer into a byte buffer. The caller
// must keep at + 2 within the vector.
std::int16_t Short(const std::vector<BYTE>& d, std::uint32_t at) {
  std::int16_t v;
  std::memcpy(&v, d.data() + at, 2);
  return v;
}
void SetShort(std::vector<BYTE>& d, std::uint32_t at, std::int16_t v) { std::memcpy(d.data() + at, &v, 2); }
std::uint32_t Fields(const std::vector<BYTE>& d) {
  std::uint32_t v;
  std::memcpy(&v, d.data() + kFields, 4);
  return v;
}
void SetFields(std::vector<BYTE>& d, std::uint32_t v) { std::memcpy(d.data() + kFields, &v, 4); }
// The field is 64 bytes, room for 31 characters and a closing NUL; the name is cut at the first
// NUL.
std::u16string FormName(const std::vector<BYTE>& d) {
  char16_t name[32] = {};
  std::memcpy(name, d.data() + kFormName, sizeof name);
  return std::u16string(name, std::char_traits<char16_t>::length(name));
}

class FormCheck : public UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    // Taken once per test as the template that Job copies. The helpers index into it without a
    // bounds check, so an empty one stops the test here.
    devmode_ = DefaultDevmode();
    ASSERT_FALSE(devmode_.empty());
  }
  // The 1-based position of a spooler form by name; 0 when there is none.
  int FormPosition(const std::u16string& name) {
    DWORD needed = 0, count = 0;
    // The first call has no buffer and only asks for the size; the second fills the block. The
    // name pointers lead into that block, so the names are compared while it is alive.
    EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> block(needed);
    if (!EnumFormsW(printer_, 1, block.data(), needed, &needed, &count)) return 0;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(block.data());
    for (DWORD i = 0; i < count; ++i)
      if (forms[i].pName && name == forms[i].pName) return static_cast<int>(i) + 1;
    return 0;
  }
  // A devmode that names its paper only by `fields`.
  std::vector<BYTE> Job(std::uint32_t fields) {
    // Works on a copy, clears the five flags that can select a paper or source and sets only those
    // asked for. Old sizes stay in the bytes, but their flags no longer announce them.
    std::vector<BYTE> d = devmode_;
    SetFields(d, (Fields(d) & ~(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME | DM_DEFAULTSOURCE)) | fields);
    std::memset(d.data() + kFormName, 0, 64);  // so a name found is the check's own
    return d;
  }
  BOOL Check(std::vector<BYTE>& d, char16_t* reason = nullptr, DWORD reason_chars = 0, DWORD* needed = nullptr) {
    // The query points at the caller's bytes, so whatever the check fills in is visible in d
    // afterwards. With the default arguments there is no reason buffer, and the needed length is
    // handed back only on request.
    DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer_, reinterpret_cast<PDEVMODEW>(d.data()), reason,
                             reason_chars, 0};
    const BOOL answer = ui_.query_print(&query);
    if (needed) *needed = query.cchNeeded;
    return answer;
  }

  std::vector<BYTE> devmode_;
};

TEST_F(FormCheck, ASizeMatchesTheFirstFormWithinOneMillimetre) {
  // Sizes are in tenths of a millimetre and the limit is inclusive: 2110 is 10 off A4's width of
  // 2100 and matches, 2111 is 11 off and does not. A size that isn't A4 is still answered with
  // TRUE.
  struct Case {
    std::int16_t width, length;
    bool a4;
  } cases[] = {{2100, 2970, true}, {2110, 2960, true}, {2090, 2980, true}, {2111, 2970, false}, {2100, 2981, false}};
  for (const Case& c : cases) {
    std::vector<BYTE> d = Job(DM_PAPERLENGTH | DM_PAPERWIDTH);
    SetShort(d, kPaperWidth, c.width);
    SetShort(d, kPaperLength, c.length);
    EXPECT_TRUE(Check(d)) << c.width << "x" << c.length;
    EXPECT_EQ(FormName(d) == u"A4", c.a4) << c.width << "x" << c.length;
    if (c.a4) {
      // The form's own width replaces the one asked for, so a job of 2110 comes back as 2100.
      EXPECT_EQ(Short(d, kPaperWidth), 2100);
      EXPECT_EQ(Short(d, kPaperSize), FormPosition(u"A4"));
      EXPECT_TRUE(Fields(d) & DM_FORMNAME);
    }
  }
}

TEST_F(FormCheck, AnIndexTakesThatFormAndNamesIt) {
  const int a4 = FormPosition(u"A4");
  ASSERT_GT(a4, 0);
  std::vector<BYTE> d = Job(DM_PAPERSIZE);
  SetShort(d, kPaperSize, static_cast<std::int16_t>(a4));
  EXPECT_TRUE(Check(d));
  EXPECT_EQ(FormName(d), u"A4");
  EXPECT_EQ(Short(d, kPaperWidth), 2100);
  EXPECT_EQ(Short(d, kPaperLength), 2970);
  EXPECT_TRUE(Fields(d) & DM_FORMNAME);
  // An index no form has leaves the devmode as it was.
  for (std::int16_t index : {std::int16_t{0}, std::int16_t{30000}}) {
    std::vector<BYTE> none = Job(DM_PAPERSIZE);
    SetShort(none, kPaperSize, index);
    // The whole devmode is compared, so a changed flag or name would be noticed as well as a
    // changed size. Index 0 lies just below the first valid position, which is 1.
    std::vector<BYTE> before = none;
    EXPECT_TRUE(Check(none)) << index;
    EXPECT_EQ(none, before) << index;
  }
}

TEST_F(FormCheck, ANameIsComparedOnItsFirstThirtyOneCharacters) {
  std::vector<BYTE> d = Job(DM_FORMNAME);
  // Twelve bytes are the six letters without a NUL; the zeros Job wrote behind them end the name.
  std::memcpy(d.data() + kFormName, u"Letter", 12);
  EXPECT_TRUE(Check(d));
  EXPECT_EQ(Short(d, kPaperSize), FormPosition(u"Letter"));
  EXPECT_EQ(Short(d, kPaperWidth), 2159);
}

TEST_F(FormCheck, AFormFedByHandMustFitAPaperOfThePrinter) {
  struct Case {
    const char16_t* form;
    std::int16_t source;
    BOOL answer;
  } cases[] = {{u"A4", DMBIN_MANUAL, TRUE},   {u"A3", DMBIN_MANUAL, TRUE},   {u"A2", DMBIN_MANUAL, FALSE},
               {u"A2", DMBIN_ENVMANUAL, FALSE}, {u"A2", DMBIN_AUTO, TRUE}};
  for (const Case& c : cases) {
    const int position = FormPosition(c.form);
    // A missing form would give position 0, an index the check passes over with TRUE, so the case
    // would prove nothing. The cast prints the address, as a narrow stream can't print char16_t
    // text.
    ASSERT_GT(position, 0) << static_cast<const void*>(c.form);
    std::vector<BYTE> d = Job(DM_PAPERSIZE | DM_DEFAULTSOURCE);
    SetShort(d, kPaperSize, static_cast<std::int16_t>(position));
    // The source decides for the same form: A2 is refused from both manual feeds but accepted with
    // automatic choice.
    SetShort(d, kDefaultSource, c.source);
    EXPECT_EQ(Check(d), c.answer) << position << " source " << c.source;
  }
}

TEST_F(FormCheck, ARefusalSaysWhyWhenTheBufferHoldsTheReason) {
  std::vector<BYTE> d = Job(DM_PAPERSIZE | DM_DEFAULTSOURCE);
  SetShort(d, kPaperSize, static_cast<std::int16_t>(FormPosition(u"A2")));
  SetShort(d, kDefaultSource, DMBIN_MANUAL);
  DWORD needed = 0;
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  // The first call gets a copy, so the second starts from the same devmode even if the check fills
  // in fields before refusing.
  std::vector<BYTE> first = d;
  EXPECT_FALSE(Check(first, small, 4, &needed));
  EXPECT_GT(needed, 4u);
  EXPECT_EQ(small[0], u'x');  // too small: nothing written
  // Sized from the first answer and filled with a mark, so the NUL found in the last place was
  // written by the check. It also shows that the needed length counts that NUL.
  std::u16string reason(needed, u'#');
  EXPECT_FALSE(Check(d, reason.data(), needed, &needed));
  EXPECT_NE(reason.find(u"A2"), std::u16string::npos);
  EXPECT_EQ(reason[needed - 1], u'\0');
}

TEST_F(FormCheck, AShortDevmodeIsReadOnlyWithinItsOwnSize) {
  // A devmode whose dmSize ends before dmFormName: its name is neither read nor written.
  std::vector<BYTE> d = Job(DM_FORMNAME);
  // A size of 102 ends the structure exactly where the form name begins. The vector still holds
  // the bytes behind it, so a write past the stated size would show in the comparison.
  SetShort(d, kSize, static_cast<std::int16_t>(kFormName));
  std::memcpy(d.data() + kFormName, u"A4", 6);
  std::vector<BYTE> before = d;
  Check(d);
  EXPECT_EQ(std::vector<BYTE>(d.begin() + kFormName, d.begin() + kFormName + 64),
            std::vector<BYTE>(before.begin() + kFormName, before.begin() + kFormName + 64));
}

}  // namespace
}  // namespace zema::testing
