// Data protection: a sealed secret opens again for the user who sealed it, with the same
// entropy; a changed blob, other entropy or another user's seal is refused, and the sealed bytes
// never hold the secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

std::vector<BYTE> Seal(const std::string& text, DWORD flags = 0, const std::string& entropy = "") {
  DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
  DATA_BLOB extra{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
  DATA_BLOB out{};
  EXPECT_TRUE(CryptProtectData(&in, u"code", entropy.empty() ? nullptr : &extra, nullptr, nullptr, flags, &out));
  std::vector<BYTE> sealed(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

// The opened text, or nullopt-like "<refused>" with the last error checked.
std::string Open(std::vector<BYTE> sealed, const std::string& entropy = "") {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
  DATA_BLOB extra{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, entropy.empty() ? nullptr : &extra, nullptr, nullptr, 0, &out)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    return "<refused>";
  }
  std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return text;
}

TEST(DataProtection, ASealedSecretOpensOnlyUnchangedWithItsEntropy) {
  TestMachine machine;
  const std::string secret = "K7Q2-secret";
  for (DWORD flags : {0u, static_cast<DWORD>(CRYPTPROTECT_LOCAL_MACHINE)}) {
    const std::vector<BYTE> sealed = Seal(secret, flags, "salt");
    EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find(secret), std::string::npos);
    EXPECT_EQ(Open(sealed, "salt"), secret);
    EXPECT_EQ(Open(sealed, "other"), "<refused>");
    EXPECT_EQ(Open(sealed), "<refused>");
    for (std::size_t at : {std::size_t{0}, std::size_t{6}, sealed.size() / 2, sealed.size() - 1}) {
      std::vector<BYTE> changed = sealed;
      changed[at] ^= 0x01;
      EXPECT_EQ(Open(changed, "salt"), "<refused>") << "byte " << at;
    }
    EXPECT_EQ(Open(std::vector<BYTE>(sealed.begin(), sealed.end() - 1), "salt"), "<refused>");
    EXPECT_EQ(Open({}), "<refused>");
  }
  // Two seals of one secret differ, and an empty secret seals and opens.
  EXPECT_NE(Seal(secret), Seal(secret));
  EXPECT_EQ(Open(Seal("")), "");
}

TEST(DataProtection, AnotherUsersSealDoesNotOpen) {
  TestMachine machine;
  const std::vector<BYTE> sealed = Seal("mine");
  winsim::MachineProfile other;
  other.user_name = "otheruser";
  machine.SetProfile(other);
  EXPECT_EQ(Open(sealed), "<refused>");
  EXPECT_EQ(Open(Seal("theirs")), "theirs");
}

// Opening looks for the scope's key and makes none: a refused blob, whether it claims a scope
// that has no key yet or comes from a user who never sealed anything, leaves no key behind.
TEST(DataProtection, ARefusedBlobLeavesTheRegistryAsItWas) {
  TestMachine machine;
  std::vector<BYTE> sealed = Seal("mine");
  std::vector<BYTE> machine_scope = sealed;
  machine_scope[5] = 1;
  EXPECT_EQ(Open(machine_scope), "<refused>");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\winsim\\Protect", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  winsim::MachineProfile other;
  other.user_name = "otheruser";
  machine.SetProfile(other);
  EXPECT_EQ(Open(sealed), "<refused>");
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\winsim\\Protect", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(DataProtection, MissingArgumentsAreRefused) {
  TestMachine machine;
  DATA_BLOB out{};
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DATA_BLOB bad{4, nullptr};
  EXPECT_FALSE(CryptUnprotectData(&bad, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
