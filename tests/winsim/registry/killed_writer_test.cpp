// A process killed with SIGKILL while it changes the machine's and the user's hive costs at most
// the change it was making: values written long before and every change that returned read back
// after each kill, later changes go through, and the next writer leaves no temporary file behind.
#include <cstdlib>
#include <filesystem>

#include "../../common/stored_text.h"
#include "../../kill_loop.h"
#include "internal/host_files.h"
#include "registry/hive.h"
#include "registry_fixture.h"

namespace {

using registry_test::Key;
using registry_test::RegistryTest;

constexpr char kRoleVariable[] = "ZEMA_REGISTRY_KILLED_WRITER";
constexpr char16_t kKilledKey[] = u"Software\\Killed";

// Each change sets one value in a key of its own, in the user's hive or the machine's by turns;
// most are large enough that their record takes many pages, which a kill cuts at a page boundary.
// The hives hold a large value from the start, so such records are appended rather than the hive
// written whole.
HKEY RootOf(int number) { return number % 2 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
constexpr size_t kBallast = 2 * 1024 * 1024;

std::u16string NameOf(int round, int number) {
  const std::string name = "r" + std::to_string(round) + "-" + std::to_string(number);
  return std::u16string(name.begin(), name.end());
}

std::u16string KeyOf(int round, int number) { return std::u16string(kKilledKey) + u"\\" + NameOf(round, number); }

std::vector<BYTE> DataOf(int round, int number) {
  std::vector<BYTE> data(number % 4 == 3 ? 16 : 96 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(round * 131 + number * 31 + i);
  return data;
}

TEST(RegistryKilledWriterChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  for (int number = 0; number < 100000; ++number) {
    Key key;
    ASSERT_EQ(RegCreateKeyExW(RootOf(number), KeyOf(reporter.round(), number).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, key.out(), nullptr),
              ERROR_SUCCESS)
        << number;
    const auto data = DataOf(reporter.round(), number);
    ASSERT_EQ(RegSetValueExW(key.get(), NameOf(reporter.round(), number).c_str(), 0, REG_BINARY, data.data(),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS)
        << number;
    ASSERT_TRUE(reporter.Report(number));
  }
}

// The hive file as the last writer left it: it reads, and nothing lies past what it commits.
void ExpectCommittedWhole(const std::filesystem::path& file) {
  const std::string bytes = zema::testing::ReadFileBytes(file);
  winsim::internal::Hive hive;
  winsim::internal::HiveLayout layout;
  ASSERT_TRUE(winsim::internal::DecodeHive(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), hive, &layout))
      << file;
  EXPECT_EQ(layout.whole, bytes.size()) << file;
  EXPECT_FALSE(std::filesystem::exists(winsim::internal::LockedTemporaryFile(file))) << file;
}

class RegistryKilledWriter : public RegistryTest {};

TEST_F(RegistryKilledWriter, AWriterKilledWhileItChangesAHiveCostsAtMostThatChange) {
  Key machine;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            machine.out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(work_.get(), u"Sentinel", 0x5E17), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(machine.get(), u"Sentinel", 0x4D4C), ERROR_SUCCESS);
  ASSERT_EQ(Set(work_.get(), u"Ballast", REG_BINARY, std::vector<BYTE>(kBallast, 1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(machine.get(), u"Ballast", REG_BINARY, std::vector<BYTE>(kBallast, 2)), ERROR_SUCCESS);
  const DWORD user_sentinel = 0x5E17, machine_sentinel = 0x4D4C;

  zema_test::RunKillLoop("RegistryKilledWriterChild.Role", kRoleVariable, 20, [&](int round, const auto& committed) {
    EXPECT_EQ(registry_test::ReadValue(work_.get(), u"Sentinel"), registry_test::Bytes(&user_sentinel, 4));
    EXPECT_EQ(registry_test::ReadValue(machine.get(), u"Sentinel"), registry_test::Bytes(&machine_sentinel, 4));
    for (const auto& [in_round, number] : committed) {
      Key key;
      ASSERT_EQ(RegOpenKeyExW(RootOf(number), KeyOf(in_round, number).c_str(), 0, KEY_READ, key.out()), ERROR_SUCCESS)
          << "round " << in_round << " value " << number;
      LONG error = 0;
      EXPECT_EQ(registry_test::ReadValue(key.get(), NameOf(in_round, number).c_str(), nullptr, &error),
                DataOf(in_round, number))
          << "round " << in_round << " value " << number << " error " << error;
    }
    // Later changes go through, and each writer cuts off what the killed one left.
    EXPECT_EQ(SetDword(work_.get(), u"After", static_cast<DWORD>(round)), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(machine.get(), u"After", static_cast<DWORD>(round)), ERROR_SUCCESS);
    ExpectCommittedWhole(winsim::internal::UserHivePath());
    ExpectCommittedWhole(winsim::internal::MachineHivePath());
  });
}

}  // namespace
