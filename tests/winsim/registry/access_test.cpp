// Access rights: what a handle may do follows the rights it was opened with, and the machine hive
// is read-only to a profile that is not an administrator.
#include "registry_fixture.h"

namespace {

using registry_test::Key;
using registry_test::RegistryTest;

// Checks registry access rights from two sides. The first test opens one key with various rights
// and tries each operation of the table on a fresh handle, expecting success or
// ERROR_ACCESS_DENIED. The second fills the machine hive as administrator, switches the profile to
// a standard user and expects reads to work and changes to be refused. The operations share one
// key, so what they leave behind has to be put right before each try.
struct Operation {
  const char* label;
  LONG (*run)(HKEY key);
};

const Operation kOperations[] = {
    {"SetValue",
     [](HKEY key) {
       DWORD v = 1;
       return RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
     }},
    {"DeleteValue", [](HKEY key) { return RegDeleteValueW(key, u"Existing"); }},
    {"CreateSubkey",
     [](HKEY key) {
       HKEY sub = nullptr;
       LONG rc = RegCreateKeyExW(key, u"NewChild", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr);
       if (sub) RegCloseKey(sub);
       return rc;
     }},
    {"QueryValue",
     [](HKEY key) {
       // Without a buffer the query asks just for the size, so success needs the right and the
       // value's presence.
       DWORD size = 0;
       return RegQueryValueExW(key, u"Existing", nullptr, nullptr, nullptr, &size);
     }},
    {"EnumKeys",
     [](HKEY key) {
       WCHAR name[16];
       DWORD chars = 16;
       return RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
     }},
    {"QueryInfo",
     [](HKEY key) {
       return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
     }},
};

// The list also starts and ends with a space, because the test looks for a label with a space on
// both sides; that keeps a label from matching inside another.
struct RightsCase {
  REGSAM sam;
  const char* allowed;  // labels of the operations the handle may do, space separated
};

TEST_F(RegistryTest, HandlesDoOnlyWhatTheirRightsAllow) {
  // Gives EnumKeys a subkey at index 0; without one an allowed enumeration would answer
  // ERROR_NO_MORE_ITEMS.
  Key child;
  ASSERT_EQ(RegCreateKeyExW(work_.get(), u"Child", 0, nullptr, 0, KEY_READ, nullptr, child.out(), nullptr),
            ERROR_SUCCESS);
  // KEY_WOW64_64KEY picks a registry view and grants nothing, so its row equals that of KEY_READ.
  // KEY_QUERY_VALUE covers values and key information but not enumeration, which has a right of
  // its own.
  const RightsCase cases[] = {
      {KEY_READ, " QueryValue EnumKeys QueryInfo "},
      {KEY_READ | KEY_WOW64_64KEY, " QueryValue EnumKeys QueryInfo "},
      {GENERIC_READ, " QueryValue EnumKeys QueryInfo "},
      {KEY_WRITE, " SetValue DeleteValue CreateSubkey "},
      {KEY_QUERY_VALUE, " QueryValue QueryInfo "},
      {KEY_ALL_ACCESS, " SetValue DeleteValue CreateSubkey QueryValue EnumKeys QueryInfo "},
      {MAXIMUM_ALLOWED, " SetValue DeleteValue CreateSubkey QueryValue EnumKeys QueryInfo "},
  };
  for (const auto& c : cases) {
    for (const auto& op : kOperations) {
      SCOPED_TRACE(std::string(op.label) + " with rights " + std::to_string(c.sam));
      // An allowed DeleteValue removes this value, and a later QueryValue or DeleteValue would
      // then fail for its absence.
      ASSERT_EQ(SetDword(work_.get(), u"Existing", 1), ERROR_SUCCESS);
      // The key may be missing, so the result is ignored. If the NewChild made under KEY_WRITE
      // stayed, the create in a later row would merely open it, which needs no right to create,
      // and would succeed where a refusal is expected.
      RegDeleteKeyW(work_.get(), u"NewChild");
      Key key;
      ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, c.sam, key.out()), ERROR_SUCCESS);
      bool allowed = std::string(c.allowed).find(std::string(" ") + op.label + " ") != std::string::npos;
      EXPECT_EQ(op.run(key.get()), allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    }
  }
}

class StandardUserTest : public RegistryTest {
 protected:
  // The machine hive gets its content while the profile is an administrator's, then the
  // profile becomes a standard user's.
  void SetUp() override {
    RegistryTest::SetUp();
    Key vendor;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              vendor.out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetDword(vendor.get(), u"Setting", 5), ERROR_SUCCESS);
    winsim::MachineProfile user;
    user.administrator = false;
    machine_.SetProfile(user);
  }
};

TEST_F(StandardUserTest, ReadsTheMachineHiveButChangesNothingInIt) {
  Key reader;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Leaf", 0, KEY_READ, reader.out()), ERROR_SUCCESS);
  EXPECT_EQ(registry_test::ReadValue(reader.get(), u"Setting"), registry_test::Bytes("\x05\0\0\0", 4));

  Key key;
  // Each of these asks for at least one right to change something, so the open itself is refused,
  // not a later write.
  for (REGSAM sam : {REGSAM{KEY_WRITE}, REGSAM{KEY_ALL_ACCESS}, REGSAM{KEY_SET_VALUE}, REGSAM{DELETE}, REGSAM{GENERIC_ALL}}) {
    SCOPED_TRACE(sam);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", 0, sam, key.out()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.get(), nullptr);
  }
  EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Root", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_READ, nullptr, key.out(), nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(reader.get(), u"Deeper", 0, nullptr, 0, KEY_READ, nullptr, key.out(), nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Leaf"), ERROR_ACCESS_DENIED);
  // A missing key is reported as missing, even where deleting an existing one is refused.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Missing"), ERROR_FILE_NOT_FOUND);

  // Opening an existing key through the create call needs no right to create.
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vendor", 0, nullptr, 0, KEY_READ, nullptr, key.out(),
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // The old open call asks for what is allowed, which here is reading.
  EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"Software\\Vendor\\Leaf", key.out()), ERROR_SUCCESS);
  // The open above succeeded with reading alone, so the refusal comes at the write, and the value
  // read below is still 5.
  EXPECT_EQ(SetDword(key.get(), u"Setting", 6), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry_test::ReadValue(reader.get(), u"Setting"), registry_test::Bytes("\x05\0\0\0", 4));

  // The user's own hive stays writable.
  EXPECT_EQ(SetDword(work_.get(), u"Mine", 1), ERROR_SUCCESS);
}

}  // namespace
