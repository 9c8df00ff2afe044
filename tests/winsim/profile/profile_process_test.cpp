// Other processes of the same machine: what one writes another reads, and writers that run at
// the same time never lose each other's keys. The other processes are this test program run
// again with one child role.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../child_process.h"
#include "profile_test_util.h"

namespace {

using namespace profile_test;
using winsim::testing::TestMachine;

constexpr char kRoleVariable[] = "ZEMA_PROFILE_CHILD_ROLE";
constexpr int kKeysPerWriter = 200;

std::u16string KeyName(const std::string& writer, int i) {
  return winsim::internal::AnsiToWide(writer + "-" + std::to_string(i));
}

pid_t StartChild(const std::string& role) { return zema_test::StartChild("ProfileChild.Role", kRoleVariable, role); }
using zema_test::ChildSucceeded;

TEST(ProfileChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  std::string writer = role;
  if (writer == "reader") {
    WCHAR out[32];
    EXPECT_EQ(GetPrivateProfileStringW(u"Shared", u"From", u"", out, 32, kIniPath), 6u);
    EXPECT_EQ(std::u16string_view(out), u"parent");
    return;
  }
  if (writer == "changer") {
    ASSERT_TRUE(WritePrivateProfileStringW(u"Shared", u"From", u"child", kIniPath));
    return;
  }
  if (writer == "host-writer") {
    // Rewritten in place to the same size, with its times set back: no stat tells it apart.
    const auto host = winsim::MachineRoot() / "drive/c/Windows/test.ini";
    const auto before = std::filesystem::last_write_time(host);
    WriteHostFile(host, "[Shared]\r\nFrom=others\r\n");
    std::filesystem::last_write_time(host, before);
    return;
  }
  for (int i = 0; i < kKeysPerWriter; ++i)
    ASSERT_TRUE(WritePrivateProfileStringW(u"Keys", KeyName(writer, i).c_str(), KeyName(writer, i).c_str(), kIniPath))
        << i;
}

TEST(ProfileProcesses, OneWritesAnotherReads) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"Shared", u"From", u"parent", kIniPath));
  EXPECT_TRUE(ChildSucceeded(StartChild("reader")));
}

// A file read long enough after its last change is served from its parsed document afterwards;
// another process's write, through the calls or on the host in place, must still show in the
// next read.
TEST(ProfileProcesses, AReadAfterAnotherProcessWritesSeesTheWrite) {
  for (const auto& [role, expected] : {std::pair<std::string, std::u16string>{"changer", u"child"},
                                       std::pair<std::string, std::u16string>{"host-writer", u"others"}}) {
    TestMachine machine;
    ASSERT_TRUE(WritePrivateProfileStringW(u"Shared", u"From", u"parent", kIniPath));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    WCHAR out[32];
    for (int read = 0; read < 3; ++read) {
      EXPECT_EQ(GetPrivateProfileStringW(u"Shared", u"From", u"", out, 32, kIniPath), 6u);
      EXPECT_EQ(std::u16string_view(out), u"parent");
    }
    ASSERT_TRUE(ChildSucceeded(StartChild(role))) << role;
    EXPECT_EQ(GetPrivateProfileStringW(u"Shared", u"From", u"", out, 32, kIniPath), expected.size()) << role;
    EXPECT_EQ(std::u16string_view(out), expected) << role;
  }
}

// A child of fork that changes the file and reads it must not take the parent's notice of the
// change: the parent's next read sees the change too.
TEST(ProfileProcesses, AForkedChildsReadsLeaveTheParentToSeeItsChange) {
  TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"Shared", u"Count", u"1", kIniPath));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (int read = 0; read < 3; ++read) EXPECT_EQ(GetPrivateProfileIntW(u"Shared", u"Count", 0, kIniPath), 1u);
  const auto host = IniHostPath(machine);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteHostFile(host, "[Shared]\r\nCount=2\r\n");
    _exit(GetPrivateProfileIntW(u"Shared", u"Count", 0, kIniPath) == 2 ? 0 : 1);
  }
  EXPECT_TRUE(ChildSucceeded(child));
  EXPECT_EQ(GetPrivateProfileIntW(u"Shared", u"Count", 0, kIniPath), 2u);
}

TEST(ProfileProcesses, ConcurrentWritersLoseNoKey) {
  TestMachine machine;
  pid_t first = StartChild("a");
  pid_t second = StartChild("b");
  EXPECT_TRUE(ChildSucceeded(first));
  EXPECT_TRUE(ChildSucceeded(second));
  WCHAR value[32];
  for (const std::string writer : {"a", "b"}) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
      std::u16string key = KeyName(writer, i);
      GetPrivateProfileStringW(u"Keys", key.c_str(), u"lost", value, 32, kIniPath);
      EXPECT_EQ(std::u16string_view(value), key);
    }
  }
  std::vector<WCHAR> keys(16384);
  DWORD length = GetPrivateProfileStringW(u"Keys", nullptr, u"", keys.data(), 16384, kIniPath);
  size_t count = 0;
  for (DWORD i = 0; i < length; ++i) count += keys[i] == u'\0';
  EXPECT_EQ(count, 2u * kKeysPerWriter);
}

}  // namespace
