// The hive files: their form refuses anything damaged or inconsistent, each user has a hive of
// their own, and processes changing one hive at the same time lose nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "internal/host_files.h"
#include "registry/hive.h"
#include "registry_fixture.h"

namespace {

using registry_test::Key;
using registry_test::RegistryTest;
using winsim::internal::Hive;
using winsim::internal::RegKey;

// Tests the registry's hive files as bytes on disk and as trees in memory. Some tests edit the
// file behind the registry calls and check what the calls answer next; others build a Hive by
// hand, encode it and decode it again. A current file has a header with a committed length, a key
// tree and the records appended by later changes; bytes past the committed length do not count.
// Further tests fork children that write to the same hives, to show that kept copies are noticed
// as stale and that no change is lost.
std::vector<BYTE> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Truncates and rewrites the file in place, with no temporary file or rename, so the path keeps
// the same file with other bytes in it.
void WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

struct Damage {
  const char* label;
  std::function<void(std::vector<BYTE>&)> apply;
};

class CorruptHive : public RegistryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CorruptHive, IsRefusedAndLeftAsItWas) {
  ASSERT_EQ(SetDword(work_.get(), u"Kept", 1), ERROR_SUCCESS);
  // Read once first, so the damage has to be noticed over anything this process kept of the hive.
  ASSERT_EQ(registry_test::ReadValue(work_.get(), u"Kept").size(), 4u);
  const auto file = winsim::internal::UserHivePath();
  auto bytes = ReadFile(file);
  // More than the 48 bytes of the header (32 plus the 16 of the committed length), so there is a
  // payload to damage and the edits by index stay within the bytes.
  ASSERT_GT(bytes.size(), 48u);
  GetParam().apply(bytes);
  WriteFile(file, bytes);

  Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, key.out()), ERROR_BADDB);
  // work_ was opened while the hive was good, but the old handle does not help: the write reads
  // the damaged file and is refused too.
  EXPECT_EQ(SetDword(work_.get(), u"New", 2), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
            ERROR_BADDB);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Test"), ERROR_BADDB);
  // No refused call may repair, cut or replace the file, so the damaged bytes are still there
  // unchanged.
  EXPECT_EQ(ReadFile(file), bytes);
  // Other hives are not affected.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
}

// Byte 8 holds the number of the file's form: current files have 2 and the first form 1, so 3 is
// one the reader does not know. An empty file is refused as damage, not taken for a hive without
// keys.
INSTANTIATE_TEST_SUITE_P(
    Damages, CorruptHive,
    ::testing::Values(Damage{"Empty", [](auto& b) { b.clear(); }},
                      Damage{"HeaderOnly", [](auto& b) { b.resize(32); }},
                      Damage{"Truncated", [](auto& b) { b.pop_back(); }},
                      Damage{"CommittedPastTheEnd",
                             [](auto& b) {
                               // This commit is well formed but names one byte more than the file
                               // holds, so it is refused for the size it names; the next case
                               // spoils the commit's own bytes.
                               const auto commit = winsim::internal::EncodeHiveCommit(b.size() + 1);
                               std::copy(commit.begin(), commit.end(), b.begin() + winsim::internal::kHiveCommitAt);
                             }},
                      Damage{"CommittedLengthChanged", [](auto& b) { b[winsim::internal::kHiveCommitAt] ^= 1; }},
                      Damage{"WrongMagic", [](auto& b) { b[0] ^= 1; }},
                      Damage{"NewerVersion", [](auto& b) { b[8] = 3; }},
                      Damage{"FlippedPayloadByte", [](auto& b) { b[b.size() - 3] ^= 0x20; }},
                      Damage{"Text", [](auto& b) { b.assign({'[', 'H', 'K', 'C', 'U', ']', '\n'}); }}),
    [](const auto& info) { return std::string(info.param.label); });

// Takes name and id as given, with no ordering or checks, so a case can build trees that break the
// rules.
RegKey MakeKey(std::u16string name, ULONGLONG id) {
  RegKey key;
  key.name = std::move(name);
  key.id = id;
  return key;
}

struct TreeCase {
  const char* label;
  std::function<void(Hive&)> build;
  bool valid;
};

class HiveForm : public ::testing::TestWithParam<TreeCase> {};

TEST_P(HiveForm, ReadsBackOnlyConsistentTrees) {
  Hive hive;
  // Ids below next_id count as issued. Most cases number their keys from 2, while IdNotYetIssued
  // uses 100 itself, the first id that must be refused.
  hive.next_id = 100;
  GetParam().build(hive);
  auto bytes = winsim::internal::EncodeHive(hive);
  Hive back;
  ASSERT_EQ(winsim::internal::DecodeHive(bytes.data(), bytes.size(), back), GetParam().valid);
  if (GetParam().valid) {
    EXPECT_EQ(winsim::internal::EncodeHive(back), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, HiveForm,
    ::testing::Values(
        TreeCase{"Empty", [](Hive&) {}, true},
        TreeCase{"KeysAndValues",
                 [](Hive& h) {
                   // Subkeys are ordered without regard to case: a comes before B here, though by
                   // code unit B (0x42) would precede a (0x61).
                   h.root.subkeys = {MakeKey(u"a", 2), MakeKey(u"B", 3)};
                   // Values need no order, and an empty value name is allowed, unlike the empty
                   // subkey name refused below.
                   h.root.subkeys[1].values = {{u"v", REG_BINARY, {1, 2, 3}}, {u"", REG_SZ, {}}};
                   h.root.subkeys[1].subkeys = {MakeKey(u"deep", 4)};
                 },
                 true},
        TreeCase{"UnsortedSubkeys", [](Hive& h) { h.root.subkeys = {MakeKey(u"b", 2), MakeKey(u"A", 3)}; }, false},
        TreeCase{"SubkeyTwiceInOtherCase", [](Hive& h) { h.root.subkeys = {MakeKey(u"a", 2), MakeKey(u"A", 3)}; },
                 false},
        TreeCase{"ValueTwiceInOtherCase",
                 [](Hive& h) { h.root.values = {{u"v", REG_NONE, {}}, {u"V", REG_NONE, {}}}; }, false},
        TreeCase{"UnnamedSubkey", [](Hive& h) { h.root.subkeys = {MakeKey(u"", 2)}; }, false},
        TreeCase{"IdNotYetIssued", [](Hive& h) { h.root.subkeys = {MakeKey(u"a", 100)}; }, false},
        TreeCase{"NameTooLong",
                 [](Hive& h) { h.root.subkeys = {MakeKey(std::u16string(winsim::internal::kMaxKeyNameChars + 1, u'x'), 2)}; },
                 false},
        TreeCase{"NestedTooDeep",
                 [](Hive& h) {
                   // Builds a chain of kMaxKeyDepth + 1 keys below the root, one level more than
                   // is allowed, with ids counting up from 2.
                   RegKey* key = &h.root;
                   for (ULONGLONG depth = 1; depth <= winsim::internal::kMaxKeyDepth + 1; ++depth) {
                     key->subkeys = {MakeKey(u"k", 1 + depth)};
                     key = &key->subkeys[0];
                   }
                   // Raised from 100 because the ids grow with the depth, and one at or above
                   // next_id would be refused for that instead of for the nesting.
                   h.next_id = 1000;
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.label); });

// A change goes to the file as a record after the key tree; the file read back must be the hive
// the change left, whatever the change did.
struct ChangeCase {
  const char* label;
  // Edits the tree and notes the same edits in HiveChanges. The record is encoded from both, so an
  // edit without its note could be missing after the read.
  std::function<void(Hive&, winsim::internal::HiveChanges&)> change;
};

class HiveRecords : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(HiveRecords, ReadBackAsTheHiveTheChangeLeft) {
  using winsim::internal::InsertSubkey;
  Hive hive;
  InsertSubkey(hive, hive.root, u"Software", 10).values = {{u"Old", REG_DWORD, {1, 0, 0, 0}}};
  InsertSubkey(hive, hive.root.subkeys[0], u"Gone", 11);
  // Encoded before the change, so the change can reach the decoded hive through the record alone.
  auto file = winsim::internal::EncodeHive(hive);
  winsim::internal::HiveChanges changes;
  GetParam().change(hive, changes);
  auto record = winsim::internal::EncodeHiveRecord(hive, changes);
  file.insert(file.end(), record.begin(), record.end());
  // A second record on top, as the next change would append it.
  winsim::internal::HiveChanges touch;
  hive.root.last_write = 99;
  // The empty path stands for the root, whose last_write was just changed. Reading has to go on
  // past the first record to pick this up.
  touch.Put({});
  record = winsim::internal::EncodeHiveRecord(hive, touch);
  file.insert(file.end(), record.begin(), record.end());
  // Made last, once the final size is known. Under the old committed length both records would
  // count as the bytes of an interrupted change and be ignored.
  const auto commit = winsim::internal::EncodeHiveCommit(file.size());
  std::copy(commit.begin(), commit.end(), file.begin() + winsim::internal::kHiveCommitAt);

  Hive back;
  ASSERT_TRUE(winsim::internal::DecodeHive(file.data(), file.size(), back));
  EXPECT_EQ(back.next_id, hive.next_id);
  EXPECT_EQ(winsim::internal::EncodeHive(back), winsim::internal::EncodeHive(hive));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HiveRecords,
    ::testing::Values(
        ChangeCase{"ValueSetAgainAndAdded",
                   [](Hive& h, auto& c) {
                     // Old turns from a DWORD into an empty string while New is added, so the
                     // record must replace a value as well as add one. The path is noted in
                     // another case and must still find Software.
                     h.root.subkeys[0].values = {{u"Old", REG_SZ, {}}, {u"New", REG_BINARY, {7}}};
                     h.root.subkeys[0].last_write = 20;
                     c.Put({u"SOFTWARE"});
                   }},
        ChangeCase{"NestedKeysMade",
                   [](Hive& h, auto& c) {
                     auto& a = winsim::internal::InsertSubkey(h, h.root.subkeys[0], u"A", 30);
                     winsim::internal::InsertSubkey(h, a, u"B", 30).values = {{u"v", REG_DWORD, {2, 0, 0, 0}}};
                     c.Put({u"Software"});
                     c.Put({u"Software", u"A"});
                     // A is noted a second time on purpose: a repeated note must do no harm.
                     c.Put({u"Software", u"A"});
                     c.Put({u"Software", u"A", u"B"});
                   }},
        ChangeCase{"KeyRemoved",
                   [](Hive& h, auto& c) {
                     h.root.subkeys[0].subkeys.clear();
                     h.root.subkeys[0].last_write = 40;
                     // The key was made as Gone, so the removal has to find it without regard to
                     // case.
                     c.Remove({u"Software", u"gone"});
                   }},
        ChangeCase{"KeyRemovedAndMadeAgain",
                   [](Hive& h, auto& c) {
                     // Removal and creation are noted in the order they happened, so the key read
                     // back is the new one, spelled GONE, and not the old Gone.
                     h.root.subkeys[0].subkeys.clear();
                     c.Remove({u"Software", u"Gone"});
                     winsim::internal::InsertSubkey(h, h.root.subkeys[0], u"GONE", 50);
                     c.Put({u"Software", u"GONE"});
                   }},
        ChangeCase{"KeyMadeAndRemovedWithinTheChange",
                   [](Hive& h, auto& c) {
                     winsim::internal::InsertSubkey(h, h.root, u"Brief", 60);
                     c.Put({u"Brief"});
                     // Brief sorts before Software, so begin() is the key just made. Its earlier
                     // Put now names a path that is no longer in the tree when the record is
                     // encoded.
                     h.root.subkeys.erase(h.root.subkeys.begin());
                     c.Remove({u"Brief"});
                   }},
        ChangeCase{"RootValues", [](Hive& h, auto& c) {
                     h.root.values = {{u"", REG_SZ, {65, 0}}};
                     c.Put({});
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

// A change killed on its way to the file leaves its record cut anywhere, or whole without the
// committed length that takes it in: the hive reads as it was before the change, and the next
// change cuts the bytes off and goes through.
class InterruptedChange : public RegistryTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(InterruptedChange, CostsOnlyThatChange) {
  ASSERT_EQ(SetDword(work_.get(), u"Kept", 1), ERROR_SUCCESS);
  const auto file = winsim::internal::UserHivePath();
  const auto before = ReadFile(file);
  // 9000 bytes of data make the record longer than the largest cut, so the resize below does not
  // reach into what was committed before.
  ASSERT_EQ(Set(work_.get(), u"Lost", REG_BINARY, std::vector<BYTE>(9000, 7)), ERROR_SUCCESS);
  auto interrupted = ReadFile(file);
  ASSERT_GT(interrupted.size(), before.size() + GetParam());
  // The committed length as it was, and the record cut `GetParam()` bytes short.
  std::copy(before.begin() + winsim::internal::kHiveCommitAt, before.begin() + winsim::internal::kHiveCommitAt + 16,
            interrupted.begin() + winsim::internal::kHiveCommitAt);
  // With a cut of 0 the whole record is there and still does not count: the committed length
  // decides, not whether the record could be read.
  interrupted.resize(interrupted.size() - GetParam());
  WriteFile(file, interrupted);

  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Kept"), registry_test::Bytes("\x01\0\0\0", 4));
  LONG error = 0;
  registry_test::ReadValue(work_.get(), u"Lost", nullptr, &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  // This change must be written from the committed length on, not from the end of the file, or the
  // leftover bytes would come to lie inside the committed part.
  ASSERT_EQ(SetDword(work_.get(), u"Later", 2), ERROR_SUCCESS);
  const auto after = ReadFile(file);
  winsim::internal::HiveLayout layout;
  Hive back;
  ASSERT_TRUE(winsim::internal::DecodeHive(after.data(), after.size(), back, &layout));
  // The part that decodes reaches the end of the file, so nothing of the lost change remains
  // behind it.
  EXPECT_EQ(layout.whole, after.size());
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Kept"), registry_test::Bytes("\x01\0\0\0", 4));
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Later"), registry_test::Bytes("\x02\0\0\0", 4));
  registry_test::ReadValue(work_.get(), u"Lost", nullptr, &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

// Bytes cut off the end of the record: none (only the committed length missing), one, a page,
// all but its first few.
INSTANTIATE_TEST_SUITE_P(Cuts, InterruptedChange, ::testing::Values(0u, 1u, 4096u, 9000u));

// A hive of the first form (a 32-byte header, every byte committed) still reads, and the next
// change writes it whole in the form with a committed length.
TEST_F(RegistryTest, AHiveWithoutACommittedLengthReadsAndIsWrittenAnew) {
  ASSERT_EQ(SetDword(work_.get(), u"Kept", 1), ERROR_SUCCESS);
  const auto file = winsim::internal::UserHivePath();
  auto bytes = ReadFile(file);
  Hive hive;
  ASSERT_TRUE(winsim::internal::DecodeHive(bytes.data(), bytes.size(), hive));
  // Encoding the decoded hive folds any appended records into one key tree before the header is
  // turned into the older form.
  bytes = winsim::internal::EncodeHive(hive);
  // Taking out the 16 bytes of the commit shrinks the header from 48 to 32 bytes; byte 8 then has
  // to name the first form to match.
  bytes.erase(bytes.begin() + winsim::internal::kHiveCommitAt, bytes.begin() + winsim::internal::kHiveCommitAt + 16);
  bytes[8] = 1;
  WriteFile(file, bytes);
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Kept"), registry_test::Bytes("\x01\0\0\0", 4));
  ASSERT_EQ(SetDword(work_.get(), u"Later", 2), ERROR_SUCCESS);
  const auto after = ReadFile(file);
  EXPECT_EQ(after[8], 2);
  ASSERT_TRUE(winsim::internal::DecodeHive(after.data(), after.size(), hive));
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Kept"), registry_test::Bytes("\x01\0\0\0", 4));
}

// A writer killed while it wrote the hive whole leaves its temporary file: the next writer
// removes it, whether it writes the hive whole or appends to it.
TEST_F(RegistryTest, TheNextWriterRemovesAKilledWritersTemporaryFile) {
  const auto file = winsim::internal::UserHivePath();
  const auto temporary = winsim::internal::LockedTemporaryFile(file);
  for (const char* left : {"half a hive", ""}) {
    // strlen leaves out the terminator, so the second round leaves a file of no bytes, which must
    // be removed like the one with content.
    WriteFile(temporary, std::vector<BYTE>(left, left + std::strlen(left)));
    ASSERT_EQ(SetDword(work_.get(), u"Value", 1), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(temporary)) << left;
  }
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Value"), registry_test::Bytes("\x01\0\0\0", 4));
}

// Many small changes keep the file near the hive's size: the records are folded into a new key
// tree once they outgrow it, and every value survives that.
TEST_F(RegistryTest, ManySmallChangesKeepTheFileNearTheHiveSize) {
  for (DWORD i = 0; i < 2000; ++i) ASSERT_EQ(SetDword(work_.get(), i % 2 ? u"Odd" : u"Even", i), ERROR_SUCCESS);
  const auto file = winsim::internal::UserHivePath();
  const auto bytes = ReadFile(file);
  // To fit in 40 KB (40960 bytes), 2000 records kept one after another would have to average about
  // 20 bytes each, so the limit catches a file that just grows.
  EXPECT_LT(bytes.size(), 40u * 1024u);
  Hive back;
  ASSERT_TRUE(winsim::internal::DecodeHive(bytes.data(), bytes.size(), back));
  // The last odd number is 1999 (0x7CF) and the last even one 1998 (0x7CE), stored low byte first.
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Odd"), registry_test::Bytes("\xCF\x07\0\0", 4));
  EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Even"), registry_test::Bytes("\xCE\x07\0\0", 4));
}

TEST(RegistryHives, EachUserHasAHiveOfTheirOwn) {
  winsim::MachineProfile alice;
  alice.user_name = "alice";
  winsim::testing::TestMachine machine(alice);
  Key key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            key.out(), nullptr),
            ERROR_SUCCESS);
  winsim::MachineProfile bob;
  bob.user_name = "bob";
  machine.SetProfile(bob);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  // Switching back must find the key again, so alice's hive has to outlast the time in which bob
  // was the user.
  machine.SetProfile(alice);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, key.out()), ERROR_SUCCESS);
}

// A hive read twice is served the second time from what this process kept, without a look at the
// file, while a watch on its path notes nothing: every way another process changes the file is
// still seen by the next read.
TEST_F(RegistryTest, AChangeByAnotherProcessIsSeenAtOnce) {
  const auto file = winsim::internal::UserHivePath();
  const auto saved = file.string() + ".saved";
  struct Case {
    const char* what;
    std::function<bool()> change;  // run in another process
    DWORD expected;
  };
  // Puts the saved file back in one of two ways: copied over the old contents, which keeps the
  // same file, or renamed into place, which puts a different file under the path. A watch is told
  // of the two by different events.
  const auto copy_back = [&](bool by_rename) {
    std::error_code error;
    if (!by_rename) return std::filesystem::copy_file(saved, file, std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::copy_file(saved, saved + ".new", std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::rename(saved + ".new", file, error);
    return !error;
  };
  const Case cases[] = {
      {"a value set", [&] { return SetDword(work_.get(), u"Shared", 2) == ERROR_SUCCESS; }, 2},
      {"an earlier file written over it in place", [&] { return copy_back(false); }, 1},
      {"an earlier file renamed over it", [&] { return copy_back(true); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SetDword(work_.get(), u"Shared", 1), ERROR_SUCCESS);
    std::error_code error;
    std::filesystem::copy_file(file, saved, std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error);
    // The saved copy holds 1 and the file now 3, so the outcomes can be told apart: 2 was set by
    // the child, 1 came back with the earlier file, and 3 would be a stale answer.
    ASSERT_EQ(SetDword(work_.get(), u"Shared", 3), ERROR_SUCCESS);
    for (int read = 0; read < 2; ++read)
      ASSERT_EQ(registry_test::ReadValue(work_.get(), u"Shared"), registry_test::Bytes("\x03\0\0\0", 4));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or exit handlers, so the fixture it
    // inherited is not torn down while the parent still uses the machine.
    if (child == 0) _exit(c.change() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const DWORD expected = c.expected;
    EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Shared"), registry_test::Bytes(&expected, 4));
  }
}

// A reader that found the machine hive missing, at once or once its folder has settled (when the
// absence is remembered with the folder's state), finds the hive another process makes later.
class MissingHive : public RegistryTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissingHive, MadeByAnotherProcessIsSeen) {
  ASSERT_FALSE(std::filesystem::exists(winsim::internal::MachineHivePath()));
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Later", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  // Asked twice after the wait: the first look can store the absence and the second can be
  // answered from it, which is the state the child's new file has to break.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Later", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Later", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY made = nullptr;
    const LONG error =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Later", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    _exit(error == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Later", 0, KEY_READ, key.out()), ERROR_SUCCESS);
}

// Milliseconds between the first look and the next: none, and past the file system's tick.
INSTANTIATE_TEST_SUITE_P(Waits, MissingHive, ::testing::Values(0, 120));

// Shared by the writers and the final check so that they agree on names: writer 1 and value 7 give
// w1-7. Widening char by char is enough for this ASCII text.
std::u16string ValueName(int writer, int i) {
  std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
  return std::u16string(name.begin(), name.end());
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kValuesEach = 40;
  pid_t children[kWriters];
  for (int writer = 0; writer < kWriters; ++writer) {
    children[writer] = fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      bool ok = true;
      for (int i = 0; i < kValuesEach; ++i) {
        std::u16string name = ValueName(writer, i);
        DWORD value = static_cast<DWORD>(writer * 1000 + i);
        HKEY key = nullptr;
        // Opens the key anew for each value, so opens and writes of the two processes can
        // interleave. After a failure ok stays false and the later calls are skipped, so a null
        // key is not written to.
        ok = ok && RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                   nullptr) == ERROR_SUCCESS;
        ok = ok && RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
      }
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(work_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // If one writer had saved over the other's change, fewer than 2 * 40 = 80 values would be left.
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kValuesEach));
  for (int writer = 0; writer < kWriters; ++writer)
    for (int i = 0; i < kValuesEach; ++i) {
      std::u16string name = ValueName(writer, i);
      // The number carries writer and index (1 and 39 give 1039), so a value stored under the
      // wrong name shows as well.
      DWORD value = static_cast<DWORD>(writer * 1000 + i);
      EXPECT_EQ(registry_test::ReadValue(work_.get(), name.c_str()), registry_test::Bytes(&value, 4));
    }
}

}  // namespace
