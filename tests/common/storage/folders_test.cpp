/*
 * Runs the folder, copy and file-name calls on a simulated machine and checks what they answer and
 * what they leave on its disk. The folder tests take their printer and machine from StorageTest,
 * set values for a printer or for the whole machine, call a Path function and compare the result.
 * Owners and access entries are turned into plain byte vectors first, so that they compare with
 * ==. Some answers about the system are cached between calls, so a test that changes the machine's
 * profile has to drop them before and after. The tests of file-name parts work on text alone and
 * need no machine.
 */
#include "storage/folders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/services.h"
#include "storage/printer_data.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

// Rights bits of an access mask, together 0xD0000: changing the access list, taking ownership and
// deleting. The security test checks that Everyone is given none of them.
constexpr DWORD kWriteDac = 0x00040000, kWriteOwner = 0x00080000, kDelete = 0x00010000;

// One access entry copied out of its descriptor, so that it stays valid after the buffer it was
// read from is gone.
struct AceView {
  std::vector<BYTE> sid;
  BYTE flags;
  DWORD mask;
};

// Gives a SID as bytes that compare with ==. Only the first count of the two sub-authorities
// become part of it: the administrators group needs both, the others here just one. The bytes are
// copied before FreeSid releases the system's memory.
std::vector<BYTE> Sid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD a, DWORD b = 0) {
  PSID sid = nullptr;
  AllocateAndInitializeSid(&authority, count, a, b, 0, 0, 0, 0, 0, 0, &sid);
  std::vector<BYTE> bytes(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + GetLengthSid(sid));
  FreeSid(sid);
  return bytes;
}

class FoldersTest : public StorageTest {
 protected:
  // The owner and DACL winsim recorded for a path.
  bool Security(const char16_t* path, std::vector<BYTE>& owner, std::vector<AceView>& aces) {
    // A descriptor that needs more than 1024 bytes makes the call below fail, and the helper then
    // returns false.
    std::vector<BYTE> descriptor(1024);
    DWORD needed = 0;
    if (!GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor.data(),
                          static_cast<DWORD>(descriptor.size()), &needed))
      return false;
    // The owner and the DACL are pointers into the descriptor buffer, not memory of their own:
    // nothing is freed, and whatever the caller is to keep must be copied before this returns.
    PSID owner_sid = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorOwner(descriptor.data(), &owner_sid, &defaulted);
    GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted);
    // A DACL that is absent or null means access for everybody, which is not the same as an empty
    // list, so it counts as a failure here and cannot pass for zero entries.
    if (!owner_sid || !present || !dacl) return false;
    owner.assign(static_cast<BYTE*>(owner_sid), static_cast<BYTE*>(owner_sid) + GetLengthSid(owner_sid));
    aces.clear();
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* raw = nullptr;
      GetAce(dacl, i, &raw);
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
      // The SID starts in the entry's last field and runs on past the end of the struct, so its
      // size comes from GetLengthSid and not from sizeof.
      PSID sid = &ace->SidStart;
      aces.push_back({std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid)),
                      ace->Header.AceFlags, ace->Mask});
    }
    return true;
  }

  // Adds a printer on a server, which makes it a connection, unlike the fixture's local printer_.
  // The handle is noted for TearDown to close; on failure the result is null and nothing is noted.
  HANDLE AddConnection() {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(u"Laser");
    info.pDriverName = const_cast<LPWSTR>(testing::kSampleDriver);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE printer = AddPrinterW(const_cast<LPWSTR>(u"\\\\SRV"), 2, reinterpret_cast<LPBYTE>(&info));
    if (printer) connections_.push_back(printer);
    return printer;
  }
  // The handles are closed first, while what the base fixture set up still stands.
  void TearDown() override {
    for (HANDLE printer : connections_) ClosePrinter(printer);
    StorageTest::TearDown();
  }
  std::vector<HANDLE> connections_;
};

TEST_F(FoldersTest, SharedFolderIsHiddenOwnedByAdministratorsAndNotControlledByEveryone) {
  ASSERT_EQ(PathCreateSharedDirOf(printer_), 1);
  // Compared for equality, so an attribute beyond hidden and directory fails as well.
  EXPECT_EQ(GetFileAttributesW(u"C:\\_zema"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  std::vector<BYTE> owner;
  std::vector<AceView> aces;
  ASSERT_TRUE(Security(u"C:\\_zema", owner, aces));
  const auto admins = Sid(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  const auto system = Sid(SECURITY_NT_AUTHORITY, 1, SECURITY_LOCAL_SYSTEM_RID);
  const auto creator = Sid(SECURITY_CREATOR_SID_AUTHORITY, 1, SECURITY_CREATOR_OWNER_RID);
  const auto everyone = Sid(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
  EXPECT_EQ(owner, admins);
  // The entries are checked by position below, so their number has to be certain first.
  ASSERT_EQ(aces.size(), 4u);
  const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  EXPECT_EQ(aces[0].sid, admins);
  // This mask includes the three bits of 0xD0000 that Everyone must not have: administrators and
  // the system can re-secure, take and delete.
  EXPECT_EQ(aces[0].mask, 0x1F01FFu);
  EXPECT_EQ(aces[1].sid, system);
  EXPECT_EQ(aces[1].mask, 0x1F01FFu);
  EXPECT_EQ(aces[2].sid, creator);
  // Inherit-only means the entry grants nothing on the folder itself; it is there for what gets
  // created inside, where the system puts the creator's own SID in its place.
  EXPECT_EQ(aces[2].flags, inherit | INHERIT_ONLY_ACE);
  EXPECT_EQ(aces[3].sid, everyone);
  EXPECT_EQ(aces[3].flags, inherit);
  // Everyone reads and writes the settings files but may not re-secure, take or delete them.
  EXPECT_EQ(aces[3].mask & 0x1201BFu, 0x1201BFu);
  // The mask asked for above, 0x1201BF, shares no bit with 0xD0000, so both checks can hold
  // together.
  EXPECT_EQ(aces[3].mask & (kWriteDac | kWriteOwner | kDelete), 0u);

  // Re-securing reaches the files directly in the folder, not its sub-folders' files.
  std::ofstream(machine_.root() / "drive/c/_zema/orvbidi.ini") << "\r\n";
  // Both files are there before the re-securing call, so the difference found afterwards is one of
  // depth, not of the time they were made.
  std::filesystem::create_directories(machine_.root() / "drive/c/_zema/sub");
  std::ofstream(machine_.root() / "drive/c/_zema/sub/deep.ini") << "\r\n";
  ASSERT_EQ(PathSecureSharedDirOf(printer_), 1);
  ASSERT_TRUE(Security(u"C:\\_zema\\orvbidi.ini", owner, aces));
  EXPECT_EQ(owner, admins);
  EXPECT_EQ(aces.size(), 4u);
  ASSERT_TRUE(Security(u"C:\\_zema\\sub\\deep.ini", owner, aces));
  // Anything but the folder's own four entries will do: the test only shows that the call did not
  // come down this far.
  EXPECT_NE(aces.size(), 4u);
}

TEST_F(FoldersTest, SharedFolderComesFromTheConnectionThenTheMachineThenTheSystemDrive) {
  std::filesystem::create_directories(machine_.root() / "drive/c/Windows/Share");
  // The client value counts for connections only, so the test needs one beside the local printer_.
  HANDLE connection = AddConnection();
  ASSERT_NE(connection, nullptr);
  SetPrinterText(printer_, u"_ZEMADirectoryClient", u"%SYSTEMROOT%\\Share");
  char16_t folder[MAX_PATH] = {};
  // A local printer ignores the client value.
  EXPECT_GT(PathGetSharedDirOf(folder, MAX_PATH, printer_), 0);
  EXPECT_EQ(std::u16string(folder), u"C:\\_zema");

  struct Case {
    const char* what;
    const char16_t* value;
    const char16_t* expected;
  };
  // An accepted client value gets \_zema added, with a single backslash whether or not the value
  // ends in one. A refused value leads to the machine's folder. The climbing path would resolve to
  // the existing Share folder, so it is refused for its dots and not because the folder is
  // missing.
  const Case cases[] = {
      {"below the Windows folder", u"%SYSTEMROOT%\\Share", u"C:\\Windows\\Share\\_zema"},
      {"ending in a backslash", u"C:\\Windows\\Share\\", u"C:\\Windows\\Share\\_zema"},
      {"missing folder", u"%SYSTEMROOT%\\Absent", u"C:\\Machine\\_zema"},
      {"climbing out", u"%SYSTEMROOT%\\..\\Windows\\Share", u"C:\\Machine\\_zema"},
      {"relative folder", u"Share", u"C:\\Machine\\_zema"},
      // Without the user's profile the per-user folder falls back to the shared folder, which
      // must not ask for this value again: the machine's folder then.
      {"per-user folder", u"%USERPROFILE%\\whatever", u"C:\\Machine\\_zema\\_zema"},
  };
  // The machine's value is used as it stands, without another \_zema behind it. Only the per-user
  // case ends in two: the machine's folder comes back as the fallback and then gets the usual
  // addition.
  SetMachineText(u"SOFTWARE\\ORVEN\\ZemaDrv", u"_ZEMADirectory", u"C:\\Machine\\_zema");
  for (const Case& c : cases) {
    // All cases use the same handle, so the answer must follow the value as it is now and not one
    // remembered from the case before.
    SetPrinterText(connection, u"_ZEMADirectoryClient", c.value);
    EXPECT_GT(PathGetSharedDirOf(folder, MAX_PATH, connection), 0) << c.what;
    EXPECT_EQ(std::u16string(folder), c.expected) << c.what;
  }
  SetMachineText(u"SOFTWARE\\ORVEN\\ZemaDrv", u"_ZEMADirectory", u"");
  EXPECT_GT(PathGetSharedDirOf(folder, MAX_PATH, printer_), 0);
  EXPECT_EQ(std::u16string(folder), u"C:\\_zema");
}

TEST_F(FoldersTest, PerUserFolderWithoutAProfileIsTheSharedFolderOrTheSystemsUserFolder) {
  char16_t folder[MAX_PATH] = {};
  EXPECT_GT(PathGetUserDirOfHandle(folder, MAX_PATH, printer_), 0);
  // The shared folder C:\_zema stands in for the profile, and the per-user part \_zema is added to
  // it.
  EXPECT_EQ(std::u16string(folder), u"C:\\_zema\\_zema");
  // This call has no such fallback: without a profile it returns 0.
  EXPECT_EQ(PathGetProfileDirOnly(folder, MAX_PATH, printer_, nullptr), 0);

  winsim::MachineProfile before_per_user;
  before_per_user.major_version = 4;
  machine_.SetProfile(before_per_user);
  // Answers about the system are kept between calls; without this the next call could still go by
  // the version seen before the profile changed.
  SysForgetCachedAnswers();
  EXPECT_GT(PathGetUserDirOfHandle(folder, MAX_PATH, printer_), 0);
  EXPECT_EQ(std::u16string(folder), SystemDir() + u"\\orven\\_zema\\_zema");
  // Dropped once more, so that later tests do not get answers that belong to version 4.
  SysForgetCachedAnswers();
}

TEST_F(FoldersTest, ClearingAFolderKeepsReadOnlyFilesAndTheFolderThen) {
  const auto root = machine_.root() / "drive/c/_zema";
  std::filesystem::create_directories(root / "sub");
  std::ofstream(root / "a.ini") << "a";
  std::ofstream(root / "sub/b.ini") << "b";
  // Files in sub-folders go too, and the folder itself after them.
  EXPECT_EQ(PathRemoveSharedDir(printer_), 1);
  EXPECT_FALSE(std::filesystem::exists(root));

  std::filesystem::create_directories(root);
  std::ofstream(root / "kept.ini") << "k";
  SetFileAttributesW(u"C:\\_zema\\kept.ini", FILE_ATTRIBUTE_READONLY);
  // A read-only file makes the removal report 0, and file and folder stay.
  EXPECT_EQ(PathRemoveSharedDir(printer_), 0);
  EXPECT_TRUE(std::filesystem::exists(root / "kept.ini"));
  // Deleting by pattern goes further than removing the folder: it takes the read-only file as
  // well.
  EXPECT_EQ(PathDeleteMatching(u"C:\\_zema\\*.ini"), 1);
  EXPECT_FALSE(std::filesystem::exists(root / "kept.ini"));
}

TEST_F(FoldersTest, FileExistsForAFileHeldWithoutSharing) {
  std::ofstream(machine_.root() / "drive/c/held.ini") << "x";
  // Share mode 0 makes every other open of the file fail while this handle lives, so a check that
  // merely tried to open it would take the file for missing.
  HANDLE held = CreateFileW(u"C:\\held.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(PathFileExists(u"C:\\held.ini"));
  CloseHandle(held);
  EXPECT_FALSE(PathFileExists(u"C:\\absent.ini"));
  // Here the parent folder is missing too, for which the system reports a different error than for
  // a missing file.
  EXPECT_FALSE(PathFileExists(u"C:\\absent\\x.ini"));
  EXPECT_FALSE(PathFileExists(nullptr));
}

TEST_F(FoldersTest, ACopyReplacesItsTargetOnlyWhenItSucceeded) {
  std::ofstream(machine_.root() / "drive/c/source.ini") << "new";
  std::ofstream(machine_.root() / "drive/c/target.ini") << "old";
  // Read-only, so that the later successful copy also shows that this attribute does not stop a
  // replacement.
  SetFileAttributesW(u"C:\\target.ini", FILE_ATTRIBUTE_READONLY);
  // The fault is used up by one call: the same copy succeeds below without anything being reset.
  winsim::testing::InjectFault("CopyFileW", ERROR_DISK_FULL);
  EXPECT_FALSE(PathCopyFile(u"C:\\source.ini", u"C:\\target.ini", FALSE));
  EXPECT_EQ(HostText(u"C:\\target.ini"), "old");
  // The copy is first written beside the target, under its name with .~zc added; a failed copy
  // must clear that away too.
  EXPECT_FALSE(std::filesystem::exists(machine_.root() / "drive/c/target.ini.~zc"));
  EXPECT_TRUE(PathCopyFile(u"C:\\source.ini", u"C:\\target.ini", FALSE));
  EXPECT_EQ(HostText(u"C:\\target.ini"), "new");
  // The target takes the new file's attributes, so read-only has gone with the old one.
  EXPECT_EQ(GetFileAttributesW(u"C:\\target.ini"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_FALSE(std::filesystem::exists(machine_.root() / "drive/c/target.ini.~zc"));
  // With TRUE as the last argument an existing target is a reason to fail.
  EXPECT_FALSE(PathCopyFile(u"C:\\source.ini", u"C:\\target.ini", TRUE));
}

// A copy killed on the way leaves its temporary file, read-only when the source was: the next
// copy to the same target goes through and leaves none.
TEST_F(FoldersTest, ACopyRemovesTheTemporaryFileAKilledCopyLeft) {
  std::ofstream(machine_.root() / "drive/c/source.ini") << "new";
  std::ofstream(machine_.root() / "drive/c/target.ini.~zc") << "half";
  // Windows neither overwrites nor deletes a read-only file as it is, so the attribute has to come
  // off before the leftover can go.
  SetFileAttributesW(u"C:\\target.ini.~zc", FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(PathCopyFile(u"C:\\source.ini", u"C:\\target.ini", FALSE));
  EXPECT_EQ(HostText(u"C:\\target.ini"), "new");
  EXPECT_FALSE(std::filesystem::exists(machine_.root() / "drive/c/target.ini.~zc"));
}

TEST_F(FoldersTest, CopyRulesCompareLastWriteTimes) {
  const std::u16string source = std::u16string(testing::kDriverFolder) + u"zema.dat";
  const std::u16string target = SystemDir() + u"\\zema.dat";
  // Writes a file whose last write time is the given number of minutes after a fixed start. File
  // times count units of 100 ns, so a minute is 600000000 of them, and 5 minutes add 3000000000.
  // The clock stays frozen between calls.
  auto write = [&](const std::u16string& path, const char* text, DWORD minutes) {
    winsim::testing::FreezeClock(1000, 134000000000000000ULL + minutes * 600000000ULL);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
  };
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // Type 1 copies only what is missing.
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", nullptr, 1, context), 0);  // no source
  write(source, "v1", 1);
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", nullptr, 1, context), 1);
  EXPECT_EQ(HostText(target), "v1");
  write(source, "v2", 2);
  // Returns 1 although nothing is copied: for type 1 a target that is already there is success,
  // even if the source is newer.
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", nullptr, 1, context), 1);
  EXPECT_EQ(HostText(target), "v1");
  // Type 2 to the system folder copies only a newer source.
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", nullptr, 2, context), 1);
  EXPECT_EQ(HostText(target), "v2");
  write(target, "v3", 5);
  // The target is from minute 5 and the source from minute 2. Type 2 answers 0 for this, where
  // type 1 would answer 1.
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", nullptr, 2, context), 0);
  EXPECT_EQ(HostText(target), "v3");
  // Placing with time mode 0, and the two-path rule, copy whenever the times differ.
  EXPECT_EQ(PathPlaceDriverFile(target.c_str(), nullptr, 2, context), 1);
  // The source is still the older one, minute 2 against 5, yet it replaces v3: the times differ,
  // and that is enough here.
  EXPECT_EQ(HostText(target), "v2");
  write(target, "v4", 9);
  EXPECT_EQ(PathCopyIfChanged(target.c_str(), source.c_str(), 2), 1);
  EXPECT_EQ(HostText(target), "v2");
  // A bare source name without its folder is refused.
  EXPECT_EQ(PathCopyIfChanged(target.c_str(), u"zema.dat", 2), 0);
  // A file compared with itself counts as up to date, not as a failure.
  EXPECT_EQ(PathCopyIfChanged(target.c_str(), target.c_str(), 2), 1);
  // A source named from data stays in the driver folder.
  EXPECT_EQ(PathCopyDriverFileToSystemDir(u"zema.dat", u"..\\zema.dat", 2, context), 0);
  // The clock is shared, so later tests would otherwise run with time standing still.
  winsim::testing::ThawClock();
}

TEST(PathFileNames, PartsOfAFileName) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
    int base;
    const char16_t* extension;
    bool short_extension;
  };
  // The base runs to the first dot and the extension starts after the last: a.b.txt gives a base
  // of 1 character and txt. Without a dot the whole name serves as both, and a path ending in a
  // backslash comes back whole as its own name. Three letters alone do not make a short extension:
  // .ini has an empty base and is refused.
  const Case cases[] = {
      {u"C:\\dir\\a.b.txt", u"a.b.txt", 1, u"txt", true},
      {u"C:\\dir\\.ini", u".ini", 0, u"ini", false},
      {u"C:\\dir\\a.html", u"a.html", 1, u"html", false},
      {u"C:\\dir\\noext", u"noext", 5, u"noext", false},
      {u"C:\\dir\\", u"C:\\dir\\", 0, u"", false},
      {u"plain.ini", u"plain.ini", 5, u"ini", true},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a base length the call failed to set shows up as an error.
    int base = -1, extension = -1;
    EXPECT_EQ(std::u16string(PathGetFileName(c.path)), c.name);
    PathGetBaseName(c.path, &base);
    EXPECT_EQ(base, c.base) << std::string(c.path, c.path + lstrlenW(c.path));
    const char16_t* ext = PathGetExtension(c.path, &extension);
    // For the path that ends in a backslash the returned pointer is not checked.
    if (*c.extension) {
      EXPECT_EQ(std::u16string(ext).substr(0, lstrlenW(c.extension)), c.extension);
    }
    EXPECT_EQ(PathHasShortExtension(c.path), c.short_extension);
  }
  EXPECT_EQ(PathGetFileName(nullptr), nullptr);
}

}  // namespace
}  // namespace zema
