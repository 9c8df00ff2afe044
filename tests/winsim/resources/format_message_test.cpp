// FormatMessage: system texts, inserts with their format fields, escapes, line widths, buffer
// sizes and the ANSI form.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// Runs message formatting through a table of cases and a few separate tests for buffers and
// argument passing. Each row holds the inputs of one FormatMessageW call and either the exact text
// or, when that is null, the error code. One parameterised body makes the call for every row,
// always with a large buffer, so size limits are left to the separate tests. Arguments travel as
// pointer-sized integers, holding either numbers or the addresses of strings that must outlive the
// call.
struct FormatCase {
  const char* name;
  DWORD flags;
  const char16_t* source;  // for FORMAT_MESSAGE_FROM_STRING
  DWORD id;
  DWORD language;
  std::vector<DWORD_PTR> arguments;
  const char16_t* expected;  // null when the call fails
  DWORD error;
};

const DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM;
// The array flag makes the call read its arguments from a DWORD_PTR array. Without it the same
// pointer is taken for a real va_list.
const DWORD kString = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY;
DWORD_PTR Text(const char16_t* text) { return reinterpret_cast<DWORD_PTR>(text); }
// Narrow text, for inserts such as %4!S!, which reads a string of the opposite width in the wide
// call.
DWORD_PTR AnsiText(const char* text) { return reinterpret_cast<DWORD_PTR>(text); }

class FormatMessageWTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMessageWTable, Formats) {
  const FormatCase& c = GetParam();
  WCHAR buffer[512];
  // Clears any older error, so a failing row must set its own code.
  SetLastError(0);
  // An empty list is passed as null, which is how the rows on missing arguments get their failure.
  // The array is cast only because the parameter is declared as a va_list pointer.
  DWORD length = FormatMessageW(c.flags, c.source, c.id, c.language, buffer, 512,
                                c.arguments.empty() ? nullptr : reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(c.arguments.data())));
  if (!c.expected) {
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  EXPECT_EQ(std::u16string(buffer), c.expected);
  // The length leaves out the terminator. Comparing it with the text also catches anything written
  // after an early null.
  EXPECT_EQ(length, std::u16string_view(c.expected).size());
}

// Each '*' uses up an argument before the value. In "%1!*.*s! %4 %5!*s!" the first insert takes 4,
// 2 and "Bill" and gives "  Bi", so the next value is number 4; the last takes 6 and "Bill". The
// row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMessageWTable,
    ::testing::Values(
        FormatCase{"SystemText", kSystem, nullptr, ERROR_FILE_NOT_FOUND, 0, {},
                   u"The system cannot find the file specified.\r\n", 0},
        FormatCase{"SystemTextInEnglish", kSystem, nullptr, ERROR_ACCESS_DENIED, 0x0409, {}, u"Access is denied.\r\n", 0},
        FormatCase{"SystemResultCode", kSystem, nullptr, static_cast<DWORD>(E_FAIL), 0, {}, u"Unspecified error\r\n", 0},
        FormatCase{"WidthMaskJoinsLines", kSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0, {},
                   u"Access is denied. ", 0},
        FormatCase{"UnknownCode", kSystem, nullptr, 0x2345678, 0, {}, nullptr, ERROR_MR_MID_NOT_FOUND},
        FormatCase{"OtherLanguage", kSystem, nullptr, ERROR_ACCESS_DENIED, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), {},
                   nullptr, ERROR_RESOURCE_LANG_NOT_FOUND},
        FormatCase{"IgnoredInsertsStay", kSystem | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_BAD_EXE_FORMAT, 0, {},
                   u"%1 is not a valid Win32 application.\r\n", 0},
        FormatCase{"SystemTextWithInsert", kSystem | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, ERROR_BAD_EXE_FORMAT, 0,
                   {Text(u"zema.exe")}, u"zema.exe is not a valid Win32 application.\r\n", 0},
        FormatCase{"InsertsWithoutArguments", kSystem, nullptr, ERROR_BAD_EXE_FORMAT, 0, {}, nullptr,
                   ERROR_INVALID_PARAMETER},
        FormatCase{"ModuleWithoutMessageTable", FORMAT_MESSAGE_FROM_HMODULE, nullptr, ERROR_ACCESS_DENIED, 0, {}, nullptr,
                   ERROR_RESOURCE_TYPE_NOT_FOUND},
        FormatCase{"ModuleThenSystem", FORMAT_MESSAGE_FROM_HMODULE | kSystem, nullptr, ERROR_ACCESS_DENIED, 0, {},
                   u"Access is denied.\r\n", 0},
        FormatCase{"NoSource", FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 1, 0, {}, nullptr, ERROR_INVALID_PARAMETER},
        FormatCase{"InsertsInAnyOrder", kString, u"%2 before %1, %2 again", 0, 0, {Text(u"one"), Text(u"two")},
                   u"two before one, two again", 0},
        FormatCase{"TwoDigitInsert", kString, u"[%10][%1]0", 0, 0,
                   {Text(u"a"), 2, 3, 4, 5, 6, 7, 8, 9, Text(u"ten")}, u"[ten][a]0", 0},
        FormatCase{"NumberFormats", kString, u"%1!d! %2!u! %3!04x! %4!X! %5!+d!", 0, 0,
                   {static_cast<DWORD_PTR>(-5), 0xFFFFFFFFu, 0x2a, 0xBEEF, 7}, u"-5 4294967295 002a BEEF +7", 0},
        FormatCase{"SixtyFourBitFormat", kString, u"%1!I64u!", 0, 0, {0x100000000ull}, u"4294967296", 0},
        FormatCase{"StringFormats", kString, u"[%1!-6s!][%2!6s!][%3!.3s!][%4!S!]", 0, 0,
                   {Text(u"ab"), Text(u"cd"), Text(u"truncated"), AnsiText("ansi")}, u"[ab    ][    cd][tru][ansi]", 0},
        FormatCase{"StarWidthAndPrecision", kString, u"%1!*.*s! %4 %5!*s!", 0, 0,
                   {4, 2, Text(u"Bill"), Text(u"Bob"), 6, Text(u"Bill")}, u"  Bi Bob   Bill", 0},
        FormatCase{"StarWidthTooLarge", kString, u"%1!*s!", 0, 0, {5000, Text(u"x")}, nullptr, ERROR_INVALID_PARAMETER},
        FormatCase{"NullString", kString, u"<%1>", 0, 0, {0}, u"<(null)>", 0},
        FormatCase{"Escapes", kString, u"100%% a%nb%tc%.%!%r", 0, 0, {}, u"100% a\r\nb\tc.!\r", 0},
        FormatCase{"PercentZeroEndsTheMessage", kString, u"no line break%0 after it", 0, 0, {}, u"no line break", 0},
        FormatCase{"TextLineBreaksKept", kString, u"one\r\ntwo\n", 0, 0, {}, u"one\r\ntwo\n", 0},
        FormatCase{"UnclosedFormat", kString, u"%1!d", 0, 0, {1}, nullptr, ERROR_INVALID_PARAMETER},
        FormatCase{"UnknownFormat", kString, u"%1!q!", 0, 0, {1}, nullptr, ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is 19 characters. A buffer of 19 has no room for the terminator and fails; 20 succeeds
// and returns 19.
TEST(FormatMessageW, BufferMustHoldTheTerminator) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM;
  const std::u16string text = u"Access is denied.\r\n";
  std::vector<WCHAR> buffer(text.size() + 1);
  EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer.data(), DWORD(text.size()), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer.data(), DWORD(buffer.size()), nullptr),
            text.size());
  EXPECT_EQ(std::u16string(buffer.data()), text);
}

TEST(FormatMessageW, AllocatesTheBufferWhenAsked) {
  LPWSTR message = nullptr;
  // With the allocate flag, the buffer argument is the address of the pointer to fill, cast to the
  // type of a buffer. The size is then a minimum, so zero is fine.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                ERROR_SHARING_VIOLATION, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::u16string(message),
            u"The process cannot access the file because it is being used by another process.\r\n");
  EXPECT_EQ(length, std::u16string(message).size());
  // LocalFree returns null when it has freed the block, which the caller owns.
  EXPECT_EQ(LocalFree(message), nullptr);
}

TEST(FormatMessageW, AllocatesNoMoreThan128KBytes) {
  // 65,536 characters of two bytes are exactly 128 KB. That text still passes with its terminator
  // on top, and the added full stop is one character too many.
  const std::u16string insert(64 * 1024, u'x');
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(insert.c_str())};
  const DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  LPWSTR message = nullptr;
  auto* args = reinterpret_cast<va_list*>(arguments);
  EXPECT_EQ(FormatMessageW(flags, u"%1", 0, 0, reinterpret_cast<LPWSTR>(&message), 0, args), insert.size());
  EXPECT_EQ(LocalFree(message), nullptr);
  // The old pointer is freed and must be cleared, or the last check couldn't tell that the failing
  // call stored nothing.
  message = nullptr;
  EXPECT_EQ(FormatMessageW(flags, u"%1.", 0, 0, reinterpret_cast<LPWSTR>(&message), 0, args), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(message, nullptr);
}

// Passes its own arguments on as a true va_list, without the array flag. The format must be the
// last named parameter, because va_start begins after it. The size is in characters, not bytes.
DWORD FormatVariadic(LPWSTR buffer, DWORD size, LPCWSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, size, &arguments);
  va_end(arguments);
  return length;
}

TEST(FormatMessageW, ReadsVariableArguments) {
  WCHAR buffer[64];
  // Inserts go by number, not by place: %3 comes first in the text but reads the third argument.
  // The result "-3: page 2" has 10 characters.
  EXPECT_EQ(FormatVariadic(buffer, 64, u"%3!d!: %1 %2!c!", u"page", u'2', -3), 10u);
  EXPECT_EQ(std::u16string(buffer), u"-3: page 2");
  // Variable arguments number '*' widths in their own way; only an argument array takes them.
  EXPECT_EQ(FormatVariadic(buffer, 64, u"%1!*s!", 4, u"x"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FormatMessageA, UsesTheMachineCodePage) {
  winsim::testing::TestMachine machine;
  char buffer[64];
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>("Caf\xe9"), reinterpret_cast<DWORD_PTR>(u"na\u00efve")};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1 %2!ws!\xbb", 0, 0,
                                buffer, sizeof buffer, reinterpret_cast<va_list*>(arguments));
  EXPECT_STREQ(buffer, "Caf\xe9 na\xefve\xbb");
  EXPECT_EQ(length, 11u);
  // Ten bytes can't hold the 19-character system text, and the call fails rather than cutting it.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
