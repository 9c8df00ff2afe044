// A package main file's check: the driver's own sample package carries a matching one, a check
// written over a file matches it with the import's marks added after, and a file changed after
// the check (a byte turned over in a value, a key, a section name or a line end, or the file cut
// short) fails it; a file without a check is no damaged one.
#include "storage/package_check.h"

#include <gtest/gtest.h>
#include <winsim/testing.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/ini_access.h"

namespace zema {
namespace {

constexpr char16_t kMain[] = u"C:\\pkg\\ZABCDEF1.zsb";

class PackageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(Host().parent_path()); }
  std::filesystem::path Host() const { return machine_.root() / "drive/c/pkg/ZABCDEF1.zsb"; }
  void Put(const std::string& bytes) { std::ofstream(Host(), std::ios::binary | std::ios::trunc) << bytes; }
  std::string Bytes() const {
    std::ifstream in(Host(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string SamplePackage() {
    std::ifstream in(std::string(ZEMA_SOURCE_DIR_PATH) + "/data/models/ZDEFSETS.ZSB", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  winsim::testing::TestMachine machine_;
};

// A main file as the export begins it: the check's line first, empty until the file is written.
constexpr char kSmall[] =
    "[ScenarioInstallData]\r\nPackageCheck=\r\nDriverType=ZEMA\r\nDefaultZstName=C:\\saved\\three.zst\r\n"
    "[us]\r\nZstVersion=335\r\ndmCopies=3\r\nNumDeficonfiles=1\r\nDeficonfiles1=%sysdir%\\ZABCDEF0.zsd\r\n";

TEST_F(PackageCheckTest, TheDriversSamplePackageIsWhole) {
  const std::string sample = SamplePackage();
  ASSERT_NE(sample.find("PackageCheck="), std::string::npos);
  Put(sample);
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kWhole);
}

TEST_F(PackageCheckTest, ACheckWrittenMatchesAndOutlivesTheImportsMarks) {
  std::string unchecked = kSmall;
  unchecked.erase(unchecked.find("PackageCheck="), sizeof "PackageCheck=\r\n" - 1);
  Put(unchecked);
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kUnchecked) << "a package of an earlier export";
  Put(kSmall);
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kDamaged) << "a check reserved and never written";
  ASSERT_TRUE(PackageCheckWrite(kMain));
  const std::string checked = Bytes();
  ASSERT_EQ(checked.size(), sizeof kSmall - 1 + 8) << checked;
  EXPECT_EQ(checked.rfind("[ScenarioInstallData]\r\nPackageCheck=", 0), 0u) << checked;
  EXPECT_EQ(checked.substr(sizeof "[ScenarioInstallData]\r\nPackageCheck=" - 1 + 8),
            std::string(kSmall).substr(sizeof "[ScenarioInstallData]\r\nPackageCheck=" - 1))
      << "only the check's value is written:\n" << checked;
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kWhole);
  // An import marks its lists done in the package it applied; a later import of it still reads it.
  ASSERT_TRUE(IniWriteString(u"us", u"DrvInstPresetDone", u"1", kMain));
  ASSERT_TRUE(IniWriteString(u"us", u"DrvInstQualityDone", u"1", kMain));
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kWhole) << Bytes();
}

TEST_F(PackageCheckTest, AFileChangedAfterItsCheckFailsIt) {
  Put(kSmall);
  ASSERT_TRUE(PackageCheckWrite(kMain));
  const std::string whole = Bytes();
  struct Damage {
    const char* what;
    std::string find;  // the byte turned over is the first of this text
    std::size_t cut = 0;
  };
  const Damage damages[] = {
      {"a value", "3\r\nNum"},
      {"a key's name", "dmCopies"},
      {"a section's name", "us]"},
      {"a section's bracket", "[us"},
      {"a line end", "\r\ndmCopies"},
      {"the check itself", "PackageCheck="},
      {"the file cut before its last section", "", whole.find("[us")},
      {"the file cut inside a value", "", whole.find("ZABCDEF0") + 2},
      {"the file cut by its last value's last character", "", whole.size() - 3},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string bytes = damage.cut ? whole.substr(0, damage.cut) : whole;
    if (!damage.cut) {
      std::size_t at = whole.find(damage.find);
      ASSERT_NE(at, std::string::npos);
      if (damage.find == "PackageCheck=") at += damage.find.size();
      bytes[at] = static_cast<char>(~bytes[at]);
    }
    Put(bytes);
    EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kDamaged);
  }
  Put(whole);
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kWhole);
}

TEST_F(PackageCheckTest, NoFileIsNoDamagedPackage) {
  EXPECT_EQ(PackageCheckVerify(kMain), PackageCheckResult::kUnchecked);
  EXPECT_FALSE(PackageCheckWrite(kMain));
  EXPECT_FALSE(std::filesystem::exists(Host()));
}

}  // namespace
}  // namespace zema
