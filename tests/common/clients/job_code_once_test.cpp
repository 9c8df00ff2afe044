// One field read from the job-code library with only a printer handle: values cut to the field's
// capacity, fields without a value or without a library leave the caller's buffer as it was.
#include <gtest/gtest.h>

#include <string>

#include "clients/job_code_once.h"
#include "job_code_fixture.h"

namespace zema::testing {
namespace {

class JobCodeOnce : public JobCodeTest {
 protected:
  void Store(DWORD field, const std::u16string& value) { JobCodeStore(kSamplePrinter, field, value); }
  // The field read once into a buffer prefilled with '#'; "(kept)" when the call left it alone.
  std::u16string Read(DWORD field, int* answer) {
    char16_t buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    *answer = JobCodeReadFieldOnce(printer_, field, jobcode::kValueText, buffer);
    if (buffer[0] == u'#') return u"(kept)";
    return std::u16string(buffer);
  }
};

TEST_F(JobCodeOnce, ValuesComeBackCutToTheFieldsCapacity) {
  const struct {
    DWORD field;
    std::u16string stored, read;
  } cases[] = {
      {1, u"123456789012", u"12345678"},  // the user code holds 8 characters
      {1, u"1234", u"1234"},
      {2, u"An Owner Name Longer Than Sixteen", u"An Owner Name Lo"},
      {6, std::u16string(70, u'7'), std::u16string(64, u'7')},
      {16, u"BILL-42", u""},  // a field outside 1 to 8 holds only the empty text
  };
  for (const auto& c : cases) {
    Store(c.field, c.stored);
    int answer = -1;
    EXPECT_EQ(Read(c.field, &answer), c.read) << c.field;
    EXPECT_EQ(answer, 1) << c.field;
  }
  // The log names fields and sizes, never a value.
  const std::string log = Log();
  EXPECT_EQ(log.find("123456789012"), std::string::npos) << log;
  EXPECT_NE(log.find("close"), std::string::npos) << log;
}

TEST_F(JobCodeOnce, NoValueNoSessionOrNoLibraryLeavesTheBufferAsItWas) {
  int answer = -1;
  EXPECT_EQ(Read(3, &answer), u"(kept)") << "a field never stored";
  EXPECT_EQ(answer, 0);

  Store(1, u"5555");
  SetSwitch(u"RefuseSession", 0x6BA);
  EXPECT_EQ(Read(1, &answer), u"(kept)") << "a refused session";
  EXPECT_EQ(answer, 0);
  SetSwitch(u"RefuseSession", 0);
  EXPECT_EQ(Read(1, &answer), u"5555");

  EXPECT_EQ(JobCodeReadFieldOnce(nullptr, 1, jobcode::kValueText, nullptr), 0);
  std::filesystem::remove(machine_.DriverFolder() / "ORVJC64.DLL");
  EXPECT_EQ(Read(1, &answer), u"(kept)") << "no library in the driver folder";
  EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace zema::testing
