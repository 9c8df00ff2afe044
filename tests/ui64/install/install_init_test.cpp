// The printer initialisation by install type: what each type hands out and writes. Only a local
// initialisation writes the printer's own values and the model list; a connection writes its
// driver version instead, and the rebuild after an upgrade writes neither.
#include "context/devmode_sizes.h"
#include "install_fixture.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema::testing {
namespace {

struct TypeCase {
  int type;
  // Whether the first byte of the caller's buffer changed from its 0xAB filling.
  bool output_written;
  bool model_listed;
  bool printer_name_written;
  // The DrvInstVersion expected in the settings INI; empty stands for a key that is not there.
  const char16_t* driver_version;
};

TEST(InstallInit, EachTypeHandsOutAndWritesWhatItIsFor) {
  const TypeCase cases[] = {
      {kInstallDefaultDevmode, true, true, true, u""},
      {kInstallLocal, false, true, true, u""},
      {kInstallPackage, true, true, true, u""},
      {kInstallConnection, false, false, false, u"9.01"},
      {kInstallAfterUpgrade, false, false, false, u""},
      {kInstallFirstUse, false, false, false, u"9.01"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    // A new machine for each type, so that no file or value written by one type is taken for the
    // work of the next.
    InstallMachine host;
    InstallMachine::Write(host.DriverIni(), "[ORVEN pelora TK H3210 ZEMA]\nModels=ZEM H3210\n");
    // The section name must match the Models entry above, which is how the model's version is
    // found for the list.
    InstallMachine::Write(host.machine().DriverFolder() / "QVINST.INI", "[ZEM H3210]\nVersion32=1.20\n");
    // Removed first, so that finding the value afterwards proves this initialisation wrote it.
    DeletePrinterDataW(host.printer(), const_cast<LPWSTR>(u"ZEMAPrinterName"));
    std::vector<std::uint8_t> output(DevmodeGetSize(), 0xAB);
    // Every type is handed the buffer, also those that must leave it untouched.
    ASSERT_EQ(host.Init(c.type, output.data()), 1);

    EXPECT_EQ(output[0] != 0xAB, c.output_written);
    EXPECT_EQ(std::filesystem::exists(host.SystemFolder() / "orvdb.ini"), c.model_listed);
    char16_t name[261] = {};
    EXPECT_EQ(PrnDataReadValue(host.printer(), name, sizeof name, u"ZEMAPrinterName"), c.printer_name_written);
    DriverContext* context = host.Open();
    ASSERT_NE(context, nullptr);
    char16_t version[16] = {};
    GetPrivateProfileStringW(ContextGetPrinterSection(context), u"DrvInstVersion", u"", version, 16,
                             PathGetSettingsIni(context));
    EXPECT_EQ(std::u16string(version), c.driver_version);
  }
}

TEST(InstallInit, ALocalInitialisationResetsTheDeviceStateAsBinaryValuesOfTheirSizes) {
  InstallMachine host;
  ASSERT_EQ(host.Init(kInstallLocal, nullptr), 1);
  // Each value with its expected size in bytes; BidiFunc is a single byte, the other two are four.
  const std::pair<const char16_t*, DWORD> values[] = {{u"BidiFlag", 4}, {u"BidiExFlag", 4}, {u"BidiFunc", 1}};
  for (const auto& [name, size] : values) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    // Starts with all bits set, so a value that was never filled in cannot pass for zero.
    DWORD type = 0, needed = 0, value = 0xFFFFFFFF;
    ASSERT_EQ(GetPrinterDataW(host.printer(), const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value),
                              sizeof value, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(needed, size);
    // Only the bytes the value owns are compared. A one-byte zero leaves 0xFFFFFF00 in the
    // variable, and the mask 0xFF reduces that to 0.
    EXPECT_EQ(value & ((size == 4) ? 0xFFFFFFFF : 0xFF), 0u);
  }
}

// A null printer handle gives 0, and the user ID line staying in the system INI shows that the
// call did not use it up.
TEST(InstallInit, APrinterThatCannotBeOpenedFailsAndWritesNothing) {
  InstallMachine host;
  InstallMachine::Write(host.SystemIni(), "[Zema Sample]\nSetUserID=uid0042\n");
  EXPECT_EQ(InstallInitPrinter(nullptr, nullptr, kInstallLocal), 0);
  EXPECT_NE(InstallMachine::Read(host.SystemIni()).find("SetUserID=uid0042"), std::string::npos);
}

}  // namespace
}  // namespace zema::testing
