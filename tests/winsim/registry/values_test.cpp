// Values: every type kept byte for byte, the two-call size protocol, names without regard to case,
// deletion, and the ANSI form's conversions.
#include "registry_fixture.h"

namespace {

using registry_test::Bytes;
using registry_test::Key;
using registry_test::ReadValue;
using registry_test::RegistryTest;
using registry_test::WideBytes;

// One value to store and read back. The label becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct ValueCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> data;
};

// Joins the registry fixture with the parameter, so each case runs against its own fresh machine
// and working key.
class ValueRoundTrip : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueRoundTrip, KeepsTypeAndBytesAndSizesBuffers) {
  const ValueCase& c = GetParam();
  ASSERT_EQ(Set(work_.get(), u"Value", c.type, c.data), ERROR_SUCCESS);
  const auto size = static_cast<DWORD>(c.data.size());

  // No case uses type 0xFFFF, so the comparison fails if the call leaves `type` alone. With no
  // buffer, the query succeeds and reports only type and size.
  DWORD type = 0xFFFF, needed = 0;
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"Value", nullptr, &type, nullptr, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, c.type);
  EXPECT_EQ(needed, size);

  // One byte too few must fail yet still report the full size and the type. Empty values are
  // skipped, since `size - 1` would wrap round to 4294967295.
  if (size > 0) {
    std::vector<BYTE> small(size - 1);
    DWORD small_size = size - 1;
    EXPECT_EQ(RegQueryValueExW(work_.get(), u"Value", nullptr, &type, small.data(), &small_size), ERROR_MORE_DATA);
    EXPECT_EQ(small_size, size);
    EXPECT_EQ(type, c.type);
  }

  // A larger buffer gets the bytes as set, no terminator added, and the count actually written.
  std::vector<BYTE> big(size + 8, 0xCC);
  DWORD big_size = static_cast<DWORD>(big.size());
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"Value", nullptr, nullptr, big.data(), &big_size), ERROR_SUCCESS);
  EXPECT_EQ(big_size, size);
  EXPECT_EQ(std::vector<BYTE>(big.begin(), big.begin() + size), c.data);
  // The byte just past the data keeps its filler. "SzWithoutTerminator" is stored as 8 bytes and
  // read back as 8, so a terminator added on reading would show up here.
  EXPECT_EQ(big[size], 0xCC);

  // Another handle (reading the hive file again) sees the same.
  Key again;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, again.out()), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(again.get(), u"Value", &type), c.data);
  EXPECT_EQ(type, c.type);
}

// These are named constants because `Bytes` copies from an address.
const DWORD kDword = 0x12345678;
const ULONGLONG kQword = 0x0102030405060708ULL;

// Strings with embedded nulls pass an explicit length, since a view built from the literal alone
// stops at the first null. The "MultiSz" text counts 6 characters and so gives 12 bytes. The last
// two cases hold data that does not fit their type, 3 bytes of string and 2 of DWORD, and must
// come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ValueRoundTrip,
    ::testing::Values(ValueCase{"Sz", REG_SZ, WideBytes(std::u16string_view(u"text\0", 5))},
                      ValueCase{"SzWithoutTerminator", REG_SZ, WideBytes(u"text")},
                      ValueCase{"ExpandSz", REG_EXPAND_SZ, WideBytes(std::u16string_view(u"%TEMP%\\x\0", 9))},
                      ValueCase{"MultiSz", REG_MULTI_SZ, WideBytes(std::u16string_view(u"a\0bc\0\0", 6))},
                      ValueCase{"Dword", REG_DWORD, Bytes(&kDword, 4)},
                      ValueCase{"Qword", REG_QWORD, Bytes(&kQword, 8)},
                      ValueCase{"Binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}},
                      ValueCase{"EmptyBinary", REG_BINARY, {}},
                      ValueCase{"None", REG_NONE, {}},
                      ValueCase{"OddSizedString", REG_SZ, {0x41, 0x00, 0x42}},
                      ValueCase{"ShortDword", REG_DWORD, {0x01, 0x02}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, ValueNamesMatchWithoutCaseAndKeepTheirFirstCase) {
  ASSERT_EQ(SetDword(work_.get(), u"MixedName", 1), ERROR_SUCCESS);
  // Replaces the data of the existing value. Later the data reads 2, the name still has its first
  // spelling, and index 1 is empty, so no second value was made.
  ASSERT_EQ(SetDword(work_.get(), u"MIXEDNAME", 2), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(ReadValue(work_.get(), u"mixedname", &type), Bytes("\x02\0\0\0", 4));

  WCHAR name[32];
  DWORD chars = 32;
  ASSERT_EQ(RegEnumValueW(work_.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, chars), u"MixedName");
  chars = 32;
  EXPECT_EQ(RegEnumValueW(work_.get(), 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, NullAndEmptyNamesAreTheDefaultValue) {
  // A null name when setting and an empty one when reading and deleting must all reach the same
  // value.
  ASSERT_EQ(SetDword(work_.get(), nullptr, 7), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(work_.get(), u""), Bytes("\x07\0\0\0", 4));
  EXPECT_EQ(RegDeleteValueW(work_.get(), u""), ERROR_SUCCESS);
  LONG error = 0;
  // The returned bytes are ignored because an empty result could also be an empty value. Only
  // `error` tells that nothing is there.
  ReadValue(work_.get(), nullptr, nullptr, &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeletedOrMissingValuesAreNotFound) {
  ASSERT_EQ(SetDword(work_.get(), u"Gone", 1), ERROR_SUCCESS);
  // Deletion ignores case as well, so the second attempt, in the original spelling, finds nothing.
  EXPECT_EQ(RegDeleteValueW(work_.get(), u"GONE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(work_.get(), u"Gone"), ERROR_FILE_NOT_FOUND);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"Gone", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, QueryRefusesABufferWithoutItsSize) {
  ASSERT_EQ(SetDword(work_.get(), u"V", 1), ERROR_SUCCESS);
  BYTE buffer[4];
  DWORD reserved = 0, size = 4;
  // Three bad argument sets: a buffer with no size, a reserved pointer that is not null, and a set
  // that claims 4 bytes but gives no data.
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"V", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"V", &reserved, nullptr, buffer, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(work_.get(), u"V", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // Neither buffer nor size: the call only tells whether the value is there.
  EXPECT_EQ(RegQueryValueExW(work_.get(), u"V", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AnsiFormConvertsStringsAndReportsAnsiSizes) {
  // "Grüße" in code page 1252: one byte per character, two per character once stored.
  const char ansi[] = "Gr\xFC\xDF" "e";
  // `sizeof` counts the terminator, so 6 bytes go in and 12 are stored. The literal is split
  // before "e" because a hex escape would take that letter as another digit.
  ASSERT_EQ(RegSetValueExA(work_.get(), "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi), sizeof ansi),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(work_.get(), u"greeting"), WideBytes(std::u16string_view(u"Grüße\0", 6)));

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(work_.get(), "GREETING", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The size is given in ANSI bytes, 6 and not the 12 stored, so a caller can allocate straight
  // from it.
  EXPECT_EQ(size, sizeof ansi);
  char small[3];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(work_.get(), "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  // A buffer that is too short gets the same converted size as the query without a buffer.
  EXPECT_EQ(size, sizeof ansi);
  char back[16] = {};
  size = sizeof back;
  EXPECT_EQ(RegQueryValueExA(work_.get(), "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Comparing by length rather than as a C string checks that the terminator came back too.
  EXPECT_EQ(std::string(back, size), std::string(ansi, sizeof ansi));

  // Other types pass through the ANSI form untouched.
  const BYTE binary[] = {0x47, 0x00, 0xFC};
  ASSERT_EQ(RegSetValueExA(work_.get(), "Raw", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(work_.get(), u"Raw"), Bytes(binary, sizeof binary));

  char name[16];
  DWORD chars = sizeof name;
  size = sizeof back;
  // Values enumerate in the order they were set, so index 0 is "Greeting" and not "Raw". The name
  // count leaves out the terminator, while the data size of 6 includes it.
  ASSERT_EQ(RegEnumValueA(work_.get(), 0, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, chars), "Greeting");
  EXPECT_EQ(size, sizeof ansi);
}

TEST_F(RegistryTest, InjectedFailureLeavesTheValueUnset) {
  // The fault is named after the wide set call, which `SetDword` goes through. It hits one call
  // only: the last set succeeds without anything being cleared.
  winsim::testing::InjectFault("RegSetValueExW", ERROR_DISK_FULL);
  EXPECT_EQ(SetDword(work_.get(), u"V", 1), ERROR_DISK_FULL);
  LONG error = 0;
  ReadValue(work_.get(), u"V", nullptr, &error);
  // The refused set left no trace, not even an empty value under that name.
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(work_.get(), u"V", 1), ERROR_SUCCESS);
}

}  // namespace
