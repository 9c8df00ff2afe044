// The version, locale and computer-name answers for the machine profiles the driver meets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// Checks what the simulated machine reports about its Windows version, locale and computer name. A
// test fills a MachineProfile, from a table row or by hand, and hands it to a TestMachine; the
// Win32 calls made while that object lives are then compared with the values expected for the
// profile. The parameterized suites run one body over a table of systems or locales, while the
// single tests cover condition masks, buffer sizes and error codes.
struct SystemCase {
  const char* name;
  DWORD major, minor, build;
  WORD service_pack;
  const char16_t* csd;
  BYTE product_type;
  // The first three are the expected AtLeast answers for 5.1 SP2, 6.0 and 6.1 SP1; server says
  // that the product type is not a workstation.
  bool at_least_xp_sp2, at_least_vista, at_least_7_sp1, server;
};

// Fields not set here keep the defaults of MachineProfile.
MachineProfile ProfileOf(const SystemCase& c) {
  MachineProfile p;
  p.major_version = c.major;
  p.minor_version = c.minor;
  p.build_number = c.build;
  p.service_pack_major = c.service_pack;
  p.csd_version = c.csd;
  p.product_type = c.product_type;
  return p;
}

// VerifyVersionInfoW for "this version or later" on major, minor and service pack.
BOOL AtLeast(DWORD major, DWORD minor, WORD service_pack) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  wanted.wServicePackMajor = service_pack;
  ULONGLONG mask = 0;
  // Each call returns the old mask with one more condition added, so the result has to be fed into
  // the next call.
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  // The three fields are compared as one version, the higher part first. Windows 10 (10.0, no
  // service pack) passes 6.1 SP1 on its major number alone, while Vista SP2 (6.0) fails it on the
  // minor number although its service pack is higher.
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask);
}

class Systems : public ::testing::TestWithParam<SystemCase> {};

TEST_P(Systems, ReportTheProfilesVersion) {
  const auto& c = GetParam();
  TestMachine machine(ProfileOf(c));

  OSVERSIONINFOEXW ex{};
  // The size must be set before the call: it tells GetVersionExW which of the two structures it
  // has been given.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, c.major);
  EXPECT_EQ(ex.dwMinorVersion, c.minor);
  EXPECT_EQ(ex.dwBuildNumber, c.build);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(std::u16string(ex.szCSDVersion), c.csd);
  EXPECT_EQ(ex.wServicePackMajor, c.service_pack);
  EXPECT_EQ(ex.wProductType, c.product_type);

  // The short form is filled only as far as its own size.
  OSVERSIONINFOEXW plain{};
  // The filler makes untouched bytes visible: wServicePackMajor lies beyond the short structure
  // and must still read 0xABAB. The size is written afterwards because the fill overwrites it too.
  std::memset(&plain, 0xAB, sizeof plain);
  plain.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&plain)));
  EXPECT_EQ(plain.dwMajorVersion, c.major);
  EXPECT_EQ(plain.wServicePackMajor, 0xABAB);

  // Major sits in the low byte, minor in the next and the build in the high word: 6.1.7601 gives
  // 0x1DB10106.
  EXPECT_EQ(GetVersion(), c.major | (c.minor << 8) | (c.build << 16));

  EXPECT_EQ(AtLeast(5, 1, 2), c.at_least_xp_sp2 ? TRUE : FALSE);
  EXPECT_EQ(AtLeast(6, 0, 0), c.at_least_vista ? TRUE : FALSE);
  // Cleared so that the error checked below can only come from the 6.1 SP1 query, not from an
  // earlier one that failed.
  SetLastError(0);
  EXPECT_EQ(AtLeast(6, 1, 1), c.at_least_7_sp1 ? TRUE : FALSE);
  if (!c.at_least_7_sp1) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  }

  OSVERSIONINFOEXW server{};
  server.dwOSVersionInfoSize = sizeof server;
  // Asks whether the machine is exactly a workstation, so a server profile has to answer FALSE.
  server.wProductType = VER_NT_WORKSTATION;
  EXPECT_EQ(VerifyVersionInfoW(&server, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)),
            c.server ? FALSE : TRUE);
}

// The rows sit on both sides of the thresholds, such as Windows 7 with and without SP1. Their
// names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Systems,
    ::testing::Values(
        SystemCase{"WindowsXpSp3", 5, 1, 2600, 3, u"Service Pack 3", VER_NT_WORKSTATION, true, false, false, false},
        SystemCase{"Server2003Sp2", 5, 2, 3790, 2, u"Service Pack 2", VER_NT_SERVER, true, false, false, true},
        SystemCase{"VistaSp2", 6, 0, 6002, 2, u"Service Pack 2", VER_NT_WORKSTATION, true, true, false, false},
        SystemCase{"Windows7", 6, 1, 7600, 0, u"", VER_NT_WORKSTATION, true, true, false, false},
        SystemCase{"Windows7Sp1", 6, 1, 7601, 1, u"Service Pack 1", VER_NT_WORKSTATION, true, true, true, false},
        SystemCase{"Windows10", 10, 0, 19045, 0, u"", VER_NT_WORKSTATION, true, true, true, false},
        SystemCase{"Server2019", 10, 0, 17763, 0, u"", VER_NT_SERVER, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionChecks, HigherPartsDecideAndTheirConditionRules) {
  // "Major greater than 5" with a minor asked for: the version as a whole must exceed 5.1.
  struct Row {
    DWORD major, minor;
    BOOL expected;
  };
  for (const auto& row : {Row{5, 1, FALSE}, Row{5, 2, TRUE}, Row{6, 0, TRUE}, Row{5, 0, FALSE}}) {
    MachineProfile p;
    p.major_version = row.major;
    p.minor_version = row.minor;
    // Built inside the loop, so one row's machine is gone before the next row's is set up.
    TestMachine machine(p);
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = 5;
    wanted.dwMinorVersion = 1;
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER);
    // The condition given for the minor number does not decide; the one for the major carries
    // down. For 5.2 the majors tie and 2 > 1 gives TRUE, where "less or equal" would refuse it;
    // 5.1 and 5.0 fail for the same reason.
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_LESS_EQUAL);
    EXPECT_EQ(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, mask), row.expected)
        << row.major << "." << row.minor;
  }
}

TEST(VersionChecks, SuitesAndBadArguments) {
  MachineProfile p;
  p.suite_mask = VER_SUITE_ENTERPRISE;
  p.terminal_server = true;
  TestMachine machine(p);
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  // The profile has only the first of these two suites: VER_AND wants both and fails, VER_OR is
  // content with one.
  wanted.wSuiteMask = VER_SUITE_ENTERPRISE | VER_SUITE_DATACENTER;
  EXPECT_FALSE(VerifyVersionInfoW(&wanted, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
  EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_OR)));
  // A terminal server reports terminal services without the single-user flag.
  OSVERSIONINFOEXW current{};
  current.dwOSVersionInfoSize = sizeof current;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&current)));
  // Masking both bits and comparing with one proves that the terminal bit is set and the
  // single-user bit is clear.
  EXPECT_EQ(current.wSuiteMask & (VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS), VER_SUITE_TERMINAL);

  SetLastError(0);
  // A type mask of zero names no field to compare, which is an error in the arguments and not a
  // version mismatch.
  EXPECT_FALSE(VerifyVersionInfoW(&wanted, 0, VerSetConditionMask(0, VER_SUITENAME, VER_OR)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The mask holds three bits per field. The minor version has the lowest three, so VER_EQUAL
  // stays 1; the major version has the next three, so VER_LESS, 4, becomes 32.
  EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_EQUAL), 1u);
  EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_LESS), 4u << 3);

  OSVERSIONINFOW wrong{};
  // A size that matches neither the short nor the extended structure is refused.
  wrong.dwOSVersionInfoSize = sizeof wrong - 4;
  EXPECT_FALSE(GetVersionExW(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The country number goes into the profile; the strings are the answers expected back. Numeric
// answers arrive as text too, so country_text repeats the number in digits, and measure is "1" for
// the US system and "0" for metric.
struct LocaleCase {
  const char* name;
  LCID locale;
  int country;
  const char16_t* iso639;
  const char16_t* iso3166;
  const char16_t* language;
  const char16_t* measure;
  const char16_t* decimal;
  const char16_t* ansi;
  const char16_t* country_text;
};

class Locales : public ::testing::TestWithParam<LocaleCase> {};

// The returned length counts the terminator, hence n - 1. A failed call yields a marker string, so
// it shows up as a mismatch and cannot pass for an empty answer.
std::u16string Info(LCID locale, LCTYPE type) {
  WCHAR buffer[80] = {};
  int n = GetLocaleInfoW(locale, type, buffer, 80);
  return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

TEST_P(Locales, AnswerForTheMachineLocale) {
  const auto& c = GetParam();
  MachineProfile p;
  p.locale = c.locale;
  p.ui_language = static_cast<LANGID>(c.locale);
  p.country = c.country;
  TestMachine machine(p);
  EXPECT_EQ(GetUserDefaultLCID(), c.locale);
  EXPECT_EQ(GetSystemDefaultLangID(), static_cast<LANGID>(c.locale));
  EXPECT_EQ(GetUserDefaultUILanguage(), static_cast<LANGID>(c.locale));
  // The two default constants must resolve to the profile's locale and give the same answers as
  // naming it outright.
  for (LCID which : {LCID{LOCALE_USER_DEFAULT}, LCID{LOCALE_SYSTEM_DEFAULT}, c.locale}) {
    EXPECT_EQ(Info(which, LOCALE_SISO639LANGNAME), c.iso639);
    EXPECT_EQ(Info(which, LOCALE_SISO3166CTRYNAME), c.iso3166);
    EXPECT_EQ(Info(which, LOCALE_SENGLANGUAGE), c.language);
    EXPECT_EQ(Info(which, LOCALE_IMEASURE), c.measure);
    EXPECT_EQ(Info(which, LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(Info(which, LOCALE_IDEFAULTANSICODEPAGE), c.ansi);
    EXPECT_EQ(Info(which, LOCALE_ICOUNTRY), c.country_text);
  }
}

// The two English rows share a language but differ in country and measure, so an answer taken from
// the language alone would fail.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Locales,
    ::testing::Values(LocaleCase{"EnglishUs", 0x0409, 1, u"en", u"US", u"English", u"1", u".", u"1252", u"1"},
                      LocaleCase{"EnglishUk", 0x0809, 44, u"en", u"GB", u"English", u"0", u".", u"1252", u"44"},
                      LocaleCase{"Japanese", 0x0411, 81, u"ja", u"JP", u"Japanese", u"0", u".", u"932", u"81"},
                      LocaleCase{"German", 0x0407, 49, u"de", u"DE", u"German", u"0", u",", u"1252", u"49"},
                      LocaleCase{"French", 0x040C, 33, u"fr", u"FR", u"French", u"0", u",", u"1252", u"33"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleInfo, TheUsersCountryOverridesTheLocalesUnlessRefused) {
  MachineProfile p;
  p.locale = 0x0409;
  p.country = 52;  // an English-language user in Mexico
  TestMachine machine(p);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"52");
  // With the override refused, the answer is the locale's own country, 1 for US English. The next
  // check shows that the user's setting does not reach a locale other than the user's own.
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_NOUSEROVERRIDE), u"1");
  EXPECT_EQ(Info(0x0407, LOCALE_ICOUNTRY), u"49");
}

TEST(LocaleInfo, BufferProtocolAndErrors) {
  TestMachine machine;
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGCOUNTRY, nullptr, 0), 14);  // "United States" and its terminator
  WCHAR small[4];
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGCOUNTRY, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD, but its size is still counted in
  // WCHARs: 4 / 2 = 2, which is also the return value.
  EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)),
            2);
  EXPECT_EQ(number, 932u);
  // The decimal separator is text and has no numeric form, so the flag is refused.
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

  WCHAR buffer[16];
  // An unknown locale and an unknown information type fail with different codes.
  EXPECT_EQ(GetLocaleInfoW(0x0BAD, LOCALE_SDECIMAL, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

  char narrow[16];
  // Three characters of two bytes each and a terminator make 7.
  EXPECT_EQ(GetLocaleInfoA(0x0411, LOCALE_SNATIVELANGNAME, narrow, 16), 7);
  EXPECT_STREQ(narrow, "\x93\xfa\x96\x7b\x8c\xea");  // the language's own name in Shift JIS
}

TEST(ComputerName, TwoCallProtocol) {
  MachineProfile p;
  p.computer_name = "PRINTHOST";
  TestMachine machine(p);
  DWORD size = 0;
  // On failure the size comes back as the room needed with the terminator, 10; on success it is
  // the length without it, 9.
  EXPECT_FALSE(GetComputerNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 10u);
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  // The size is both input and output, so it has to be set again to the buffer's capacity before
  // the second call.
  size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(std::u16string(name), u"PRINTHOST");
}

}  // namespace
