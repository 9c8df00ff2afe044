// A stamp one context took is taken by another context of the process while no store was written,
// but only by a context whose settings files are the same: one whose files lie elsewhere (a
// settings INI it named, an installing caller or another user on a terminal server) must find
// the identity of its own files, though the store change count did not move.
#include "storage/settings_stamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "context/context_open.h"
#include "model/model_cache.h"
#include "storage/paths.h"
#include "storage_fixture.h"
#include "system/services.h"
#include "winsim/store_changes.h"

namespace zema {
namespace {

// A terminal server whose users have profile folders: outside installation each user's settings
// INI lies in the user's own folder.
class SettingsStampTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    SysForgetCachedAnswers();
    BecomeUser("zemauser");
    StorageTest::SetUp();
    ASSERT_TRUE(machine_.InstallStandIn("orvtse.dll")) << "set ZEMA_BIN_DIR to the built libraries";
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(std::getenv("ZEMA_BIN_DIR")) / "UserEnv.dll",
                               machine_.root() / "drive/c/Windows/System32/UserEnv.dll",
                               std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << error.message();
    for (const char* user : {"zemauser", "other"})
      std::filesystem::create_directories(machine_.root() / "drive/c/Users" / user);
  }
  void TearDown() override {
    StorageTest::TearDown();
    SysForgetCachedAnswers();
  }

  // The terminal server's user is now `user`; no store is written.
  void BecomeUser(const char* user) {
    winsim::MachineProfile profile;
    profile.terminal_server = true;
    profile.user_name = user;
    machine_.SetProfile(profile);
  }

  // The context's settings INI made, with a value of its own, so each file has an identity.
  static bool MakeSettingsIni(DriverContext* context) {
    const std::u16string ini = PathGetSettingsIni(context);
    const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
    for (std::size_t at = 3; at != std::u16string::npos; at = folder.find(u'\\', at + 1))
      CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return WritePrivateProfileStringW(u"Stamp", u"Of", ini.c_str(), ini.c_str()) != FALSE;
  }
};

TEST_F(SettingsStampTest, AContextWhoseSettingsFilesLieElsewhereFindsItsOwn) {
  struct Case {
    const char* what;
    std::uint32_t second_class;
    // Done before the second context's files are made and again before its stamp; it writes no
    // store.
    std::function<void()> between;
    // Done to the second context before its stamp, with its files in place.
    std::function<bool(DriverContext*)> second;
  };
  const std::u16string named = u"C:\\Named\\ZEMA.INI";
  const Case cases[] = {
      {"a settings INI the context named", kClassSheets, nullptr,
       [&](DriverContext* context) { return PathNameSettingsIni(context, named.c_str()); }},
      {"an installing caller", kClassInstalling | kClassSheets, nullptr, nullptr},
      {"another user", kClassSheets, [this] { BecomeUser("other"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BecomeUser("zemauser");
    DriverContext* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(MakeSettingsIni(first));
    const std::u16string first_ini = PathGetSettingsIni(first);
    CreateDirectoryW(u"C:\\Named", nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Stamp", u"Of", u"named", named.c_str()));
    // What the second context's files need, made now: from here on no store is written.
    if (c.between) c.between();
    DriverContext* second = Open(c.second_class);
    ASSERT_NE(second, nullptr);
    if (c.second) {
      ASSERT_TRUE(c.second(second));
    }
    ASSERT_TRUE(MakeSettingsIni(second));
    const std::u16string second_ini = PathGetSettingsIni(second);
    ASSERT_NE(first_ini, second_ini);
    if (c.between) BecomeUser("zemauser");

    ULONGLONG before = 0, after = 0;
    ASSERT_TRUE(GetStoreChangeCount(&before));
    const SettingsStamp first_stamp = SettingsStampTake(first, StampFiles::kSettingsOnly);
    if (c.between) c.between();
    const SettingsStamp second_stamp = SettingsStampTake(second, StampFiles::kSettingsOnly);
    ASSERT_TRUE(GetStoreChangeCount(&after));
    ASSERT_EQ(before, after) << "a store was written between the stamps";

    ASSERT_TRUE(first_stamp.known);
    ASSERT_TRUE(second_stamp.known);
    EXPECT_EQ(first_stamp.settings_ini, ModelSourceStampByName(first_ini.c_str()));
    EXPECT_EQ(second_stamp.settings_ini, ModelSourceStampByName(second_ini.c_str()));
    EXPECT_FALSE(first_stamp == second_stamp);
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
    opened_.clear();
  }
}

// A fresh context with the same files takes the stamp another context took, and after a write
// by either the next stamp of each is taken anew.
TEST_F(SettingsStampTest, ContextsWithTheSameFilesShareAStampUntilAStoreIsWritten) {
  DriverContext* first = Open();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(MakeSettingsIni(first));
  const SettingsStamp before = SettingsStampTake(first);
  ASSERT_TRUE(before.known);
  DriverContext* second = Open();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(SettingsStampTake(second) == before);
  // A write of the settings INI, which moves the count and the file's identity.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Stamp", u"Again", u"1", PathGetSettingsIni(second)));
  const SettingsStamp after = SettingsStampTake(second);
  ASSERT_TRUE(after.known);
  EXPECT_FALSE(after == before);
  EXPECT_EQ(after.settings_ini, ModelSourceStampByName(PathGetSettingsIni(second)));
  DriverContext* third = Open();
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(SettingsStampTake(third) == after);
  EXPECT_TRUE(SettingsStampTake(first) == after);
}

}  // namespace
}  // namespace zema
