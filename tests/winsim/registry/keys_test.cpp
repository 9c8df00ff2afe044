// Keys: creation with its disposition, names without regard to case, enumeration order and
// buffers, the key summary, the delete rules and handles to keys deleted under them.
#include "registry_fixture.h"

namespace {

using registry_test::Key;
using registry_test::RegistryTest;

// The new handle lands in `out`, whose `out()` first closes the handle it held. So `base` must not
// come from the same `Key`, or it would be closed before the call sees it. The class argument is
// null, so keys made here have no class.
LONG Create(HKEY base, const WCHAR* sub, Key& out, DWORD* disposition = nullptr, REGSAM sam = KEY_ALL_ACCESS) {
  return RegCreateKeyExW(base, sub, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, out.out(), disposition);
}

LONG Open(HKEY base, const WCHAR* sub, Key& out, REGSAM sam = KEY_ALL_ACCESS) {
  return RegOpenKeyExW(base, sub, 0, sam, out.out());
}

// Walks the indexes upwards until the first failure and returns the names in the order the
// registry gives them. An end other than running out of items fails the test but still returns
// what was gathered.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[256];
  for (DWORD i = 0;; ++i) {
    // The count is both input and output: capacity going in, name length coming out. It has to be
    // reset on each turn, or a short name would shrink the room for the next. 256 holds the
    // longest key name, 255 characters, and its terminator.
    DWORD chars = 256;
    LONG rc = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) {
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, chars);
  }
}

TEST_F(RegistryTest, CreateMakesEveryMissingLevelAndTellsWhetherItDid) {
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(Create(work_.get(), u"One\\Two\\Three", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The same path in other case and with a trailing backslash must reach the existing key, not
  // make a second one.
  ASSERT_EQ(Create(work_.get(), u"ONE\\two\\THREE\\", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  Key middle;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"software\\test\\one\\TWO", middle), ERROR_SUCCESS);
  // The listed name is still "Three", so opening the key as "THREE" did not rename it.
  EXPECT_EQ(SubkeyNames(middle.get()), std::vector<std::u16string>{u"Three"});
}

TEST_F(RegistryTest, OpenFindsOnlyWhatExists) {
  Key key;
  EXPECT_EQ(Open(work_.get(), u"Missing", key), ERROR_FILE_NOT_FOUND);
  // `out()` cleared the handle before the call, so null here means the failed open stored nothing.
  EXPECT_EQ(key.get(), nullptr);
  // A leading backslash and an empty level between two backslashes make a malformed path, which is
  // a different error from a key that is not there.
  EXPECT_EQ(Open(work_.get(), u"\\Leading", key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(Create(work_.get(), u"\\Leading", key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(Create(work_.get(), u"A\\\\B", key), ERROR_BAD_PATHNAME);
  // Create insists on a subkey name, unlike open, where null stands for the base key itself.
  EXPECT_EQ(RegCreateKeyExW(work_.get(), nullptr, 0, nullptr, 0, KEY_READ, nullptr, key.out(), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Open(reinterpret_cast<HKEY>(0x12345678), u"x", key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, NamesBeyondTheLimitsAreRefusedSoTheHiveStaysReadable) {
  Key key;
  // Both names sit exactly on their limit, so one more character in each refused call is the
  // smallest step over it.
  const std::u16string longest_key(255, u'k'), longest_value(16383, u'v');
  EXPECT_EQ(Create(work_.get(), longest_key.c_str(), key), ERROR_SUCCESS);
  EXPECT_EQ(Create(work_.get(), (longest_key + u"k").c_str(), key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetDword(work_.get(), longest_value.c_str(), 1), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(work_.get(), (longest_value + u"v").c_str(), 1), ERROR_INVALID_PARAMETER);
  // The limit counts per level, not per path: 14 characters of prefix and 255 of name make 269,
  // and the key still opens.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, (u"Software\\Test\\" + longest_key).c_str(), key), ERROR_SUCCESS);
  EXPECT_EQ(registry_test::ReadValue(work_.get(), longest_value.c_str()).size(), 4u);
}

TEST_F(RegistryTest, PredefinedRootsAnswerWithOrWithoutSignExtension) {
  // The cast through `ULONG_PTR` leaves the upper half of a 64-bit handle zero, while
  // `HKEY_CURRENT_USER` has it filled with ones. Both forms must name the same root.
  auto plain = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001UL));
  Key key;
  EXPECT_EQ(Open(plain, u"Software\\Test", key), ERROR_SUCCESS);
  HKEY same = nullptr;
  // Opening a root with no subkey hands back the root itself and no new handle, so a plain `HKEY`
  // will do and there is nothing to release.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, HKEY_CURRENT_USER);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SubkeysEnumerateSortedWithoutCaseAndKeepTheirCase) {
  // The names are created out of order and in mixed case. A plain code unit sort would give Alpha,
  // GAMMA, alpha2, beta; ignoring case puts alpha2 before beta and GAMMA last.
  for (const WCHAR* name : {u"beta", u"Alpha", u"GAMMA", u"alpha2"}) {
    Key key;
    ASSERT_EQ(Create(work_.get(), name, key), ERROR_SUCCESS);
  }
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(Create(work_.get(), u"ALPHA", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(SubkeyNames(work_.get()), (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"GAMMA"}));
}

TEST_F(RegistryTest, ValuesEnumerateInTheOrderTheyWereFirstSet) {
  for (const WCHAR* name : {u"zeta", u"Alpha", u"mid"}) ASSERT_EQ(SetDword(work_.get(), name, 1), ERROR_SUCCESS);
  // Setting "zeta" again in capitals overwrites its data but neither moves it to the end nor
  // changes the case of its name.
  ASSERT_EQ(SetDword(work_.get(), u"ZETA", 2), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  WCHAR name[16];
  DWORD chars = 16;
  for (DWORD i = 0; RegEnumValueW(work_.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, chars = 16)
    names.emplace_back(name, chars);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}));
}

// The subkey and the value share one five-character name, so a single expectation covers all four
// enumeration calls. Five characters of room fail and six succeed, because the terminator needs a
// place too.
TEST_F(RegistryTest, EnumerationNameBuffersNeedRoomForTheTerminator) {
  Key key;
  ASSERT_EQ(Create(work_.get(), u"Five5", key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(work_.get(), u"Five5", 1), ERROR_SUCCESS);
  struct Case {
    DWORD chars;
    LONG expected;
  };
  for (Case c : {Case{0, ERROR_MORE_DATA}, Case{5, ERROR_MORE_DATA}, Case{6, ERROR_SUCCESS}, Case{40, ERROR_SUCCESS}}) {
    SCOPED_TRACE(c.chars);
    WCHAR wide[40];
    char ansi[40];
    // Each call overwrites its count on success, so each gets its own copy of the starting
    // capacity.
    DWORD w = c.chars, a = c.chars, v = c.chars, va = c.chars;
    EXPECT_EQ(RegEnumKeyExW(work_.get(), 0, wide, &w, nullptr, nullptr, nullptr, nullptr), c.expected);
    EXPECT_EQ(RegEnumKeyExA(work_.get(), 0, ansi, &a, nullptr, nullptr, nullptr, nullptr), c.expected);
    EXPECT_EQ(RegEnumValueW(work_.get(), 0, wide, &v, nullptr, nullptr, nullptr, nullptr), c.expected);
    EXPECT_EQ(RegEnumValueA(work_.get(), 0, ansi, &va, nullptr, nullptr, nullptr, nullptr), c.expected);
    // A short buffer leaves the count alone; a fitting one gets the length without the terminator.
    DWORD want = c.expected == ERROR_SUCCESS ? 5 : c.chars;
    EXPECT_EQ(w, want);
    EXPECT_EQ(a, want);
    EXPECT_EQ(v, want);
    EXPECT_EQ(va, want);
    // The buffers start uninitialised, so they are read only after calls that filled them.
    if (c.expected == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(wide), u"Five5");
      EXPECT_EQ(std::string(ansi), "Five5");
    }
  }
}

TEST_F(RegistryTest, EnumeratingAValueReportsItsDataLikeAQuery) {
  ASSERT_EQ(SetDword(work_.get(), u"V", 0xAABBCCDD), ERROR_SUCCESS);
  WCHAR name[8];
  DWORD chars = 8, type = 0, size = 2;
  BYTE data[4];
  // Two bytes of room for a four-byte DWORD: the call fails but raises `size` to the 4 it needs.
  EXPECT_EQ(RegEnumValueW(work_.get(), 0, name, &chars, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  // Only the name count is reset. `size` keeps the 4 reported by the failed call and so serves as
  // the right capacity for the retry.
  chars = 8;
  EXPECT_EQ(RegEnumValueW(work_.get(), 0, name, &chars, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // A DWORD is stored low byte first, so 0xAABBCCDD begins with 0xDD.
  EXPECT_EQ(data[0], 0xDD);
}

TEST_F(RegistryTest, KeySummaryCountsInCharactersWithoutTerminators) {
  for (const WCHAR* name : {u"ab", u"abcdef"}) {
    Key key;
    ASSERT_EQ(Create(work_.get(), name, key), ERROR_SUCCESS);
  }
  // The longest data and the longest name belong to different values: "abc" holds 10 bytes, while
  // "abcdefgh" holds 4. The two maxima must therefore be tracked separately.
  ASSERT_EQ(Set(work_.get(), u"abc", REG_BINARY, std::vector<BYTE>(10)), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(work_.get(), u"abcdefgh", 1), ERROR_SUCCESS);
  DWORD subkeys = 0, max_subkey = 0, values = 0, max_name = 0, max_data = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(work_.get(), nullptr, nullptr, nullptr, &subkeys, &max_subkey, nullptr, &values,
                             &max_name, &max_data, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(max_subkey, 6u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(max_name, 8u);
  EXPECT_EQ(max_data, 10u);
  // A FILETIME counts 100-nanosecond steps from 1601, and its low half overflows after about seven
  // minutes. A nonzero high half shows that a real time was filled in.
  EXPECT_NE(written.dwHighDateTime, 0u);
  // The buffer starts with text in it, so finding a terminator at the front proves that the call
  // wrote the empty class name.
  char cls[4] = "xx";
  DWORD cls_chars = 4;
  ASSERT_EQ(RegQueryInfoKeyA(work_.get(), cls, &cls_chars, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(cls_chars, 0u);
  EXPECT_EQ(cls[0], '\0');
  EXPECT_EQ(subkeys, 2u);
}

TEST_F(RegistryTest, DeleteRefusesKeysWithSubkeysAndMissingOnes) {
  Key key;
  ASSERT_EQ(Create(work_.get(), u"Parent\\Child", key), ERROR_SUCCESS);
  // A key with a child cannot be deleted. The child goes first, and then the same parent is
  // deleted without trouble.
  EXPECT_EQ(RegDeleteKeyW(work_.get(), u"Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(work_.get(), u"PARENT\\child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(work_.get(), u"Parent\\Child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(work_.get(), "parent"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(work_.get()), std::vector<std::u16string>{});
  EXPECT_EQ(RegDeleteKeyW(work_.get(), nullptr), ERROR_INVALID_PARAMETER);
  // An empty name means the key behind the handle itself, and a predefined root may not be deleted
  // that way.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

// A handle belongs to the key it was opened on, not to the path. The name is created again before
// the old handle is used, so code that looked the path up afresh would wrongly reach the new key.
TEST_F(RegistryTest, AHandleToADeletedKeyStaysDeadEvenIfTheNameReturns) {
  Key doomed, other;
  ASSERT_EQ(Create(work_.get(), u"Doomed", doomed), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(doomed.get(), u"V", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(work_.get(), u"Doomed"), ERROR_SUCCESS);
  ASSERT_EQ(Create(work_.get(), u"Doomed", other), ERROR_SUCCESS);

  DWORD size = 0;
  WCHAR name[8];
  DWORD chars = 8;
  Key sub;
  // Reading, writing, enumerating, creating below and flushing each have to notice the deletion,
  // so each is tried on the dead handle.
  EXPECT_EQ(RegQueryValueExW(doomed.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(doomed.get(), u"V", 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(doomed.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(Create(doomed.get(), u"Sub", sub), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(doomed.get()), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(other.get()), ERROR_SUCCESS);
  // The new key did not inherit the old one's value.
  EXPECT_EQ(RegQueryValueExW(other.get(), u"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeletingAKeyThroughItsOwnHandleNeedsTheDeleteRight) {
  Key reader, full;
  ASSERT_EQ(Create(work_.get(), u"Self", full), ERROR_SUCCESS);
  // `KEY_READ` does not include the delete right, while `KEY_ALL_ACCESS` does. The refused attempt
  // comes first, while the key still exists, so that the missing right is what stops it.
  ASSERT_EQ(Open(work_.get(), u"Self", reader, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(reader.get(), u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(full.get(), u""), ERROR_SUCCESS);
  // Deletion through one handle also kills the other handle open on the same key.
  EXPECT_EQ(RegFlushKey(reader.get()), ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, ClosingIsOncePerHandle) {
  // A plain `HKEY`, because the destructor of `Key` would close the handle once more.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(work_.get(), nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Below the roots, a null subkey gives a second handle to the same key, so closing it leaves
  // `work_` usable.
  ASSERT_NE(key, work_.get());
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OldOpenAndCreateCallsWork) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(work_.get(), u"Old\\Style", &key), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, u"V", 3), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyA(work_.get(), "old\\style", &key), ERROR_SUCCESS);
  EXPECT_EQ(registry_test::ReadValue(key, u"v"), registry_test::Bytes("\x03\0\0\0", 4));
  RegCloseKey(key);
  // The older call with no subkey returns the very handle it was given. It still belongs to
  // `work_`, so it must not be closed here.
  EXPECT_EQ(RegOpenKeyW(work_.get(), nullptr, &key), ERROR_SUCCESS);
  EXPECT_EQ(key, work_.get());
}

}  // namespace
