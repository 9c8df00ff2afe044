// The fixture of the status export tests: one sample printer on a machine whose API INI file
// grants level 22, a handle of it, and readers of the working settings and supported numbers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <fstream>
#include <memory>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "context/devmode_sizes.h"
#include "status_records.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "winsim/profile.h"

namespace zema::testing {

struct Record {
  std::uint32_t version = 1;
  std::uint32_t value = 0;
  std::uint8_t rest[24] = {};
};
static_assert(sizeof(Record) == 32);

class StatusTest : public ::testing::TestWithParam<SampleModel> {
 protected:
  void SetUp() override {
    DrvApiSetPrinterLevel(kApiInitialPrinterLevel);
    DrvApiSetLevel(kApiInitialLevel);
    machine_ = std::make_unique<DriverMachine>(CoreVariant::Exc);
    ASSERT_TRUE(machine_->InstallDriver(GetParam().driver, GetParam().model));
    ChangeModel(machine_->DriverFolder() / (std::string(GetParam().model) + ".ZCS"));
    ASSERT_NE(machine_->AddPrinter(kSamplePrinter, GetParam().driver), nullptr);
    std::ofstream(machine_->DriverFolder() / "zemacfg2.ini", std::ios::binary) << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\n";
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  void TearDown() override {
    if (handle_) ZEMADrvDisable(handle_);
  }
  // A fixture of another model changes the installed model file here, before the printer is added.
  virtual void ChangeModel(const std::filesystem::path&) {}
  DriverContext* Context() const { return DrvApiFindHandle(handle_); }
  std::vector<std::uint8_t> Settings() const {
    const std::uint8_t* work = ContextGetDevmode(Context());
    return std::vector<std::uint8_t>(work, work + DevmodeGetWorkSize());
  }
  bool Supported(std::uint32_t number) {
    std::array<std::uint8_t, 64> bits{};
    if (ZEMADrvGetCaps(handle_, 0, nullptr) <= 0 || ZEMADrvGetCaps(handle_, 0, bits.data()) <= 0) return false;
    return (bits[(number - 1) / 8] & (0x80 >> ((number - 1) % 8))) != 0;
  }
  std::uint32_t Get(std::uint32_t number) {
    Record r;
    r.version = 0xEE;
    EXPECT_EQ(ZEMADrvGetStatus(handle_, number, &r, 1), 32);
    EXPECT_EQ(r.version, 1u);
    return r.value;
  }

  // A Windows path on drive C of the machine, as a host path.
  std::filesystem::path Host(const std::string& windows_path) const {
    std::string rest = windows_path.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return machine_->root() / "drive/c" / rest;
  }

  std::unique_ptr<DriverMachine> machine_;
  std::uint32_t handle_ = 0;
};

// The fixture of the item tests: sets and gets by record, and the check that a refused set
// changes nothing.
class StatusItemTest : public StatusTest {
 protected:
  std::int32_t Value(int setting) const { return static_cast<std::int32_t>(ItemGetValue(Context(), setting, nullptr)); }
  bool Lists(int setting, std::int32_t value) const { return ItemCheckValue(setting, value, Context()) == kCheckValid; }
  std::int32_t Set(std::uint32_t number, Bytes& record, Bits* changed = nullptr) {
    return ZEMADrvSetStatus(handle_, number, record.data(), changed ? changed->data() : nullptr, 0);
  }
  Bytes Read(std::uint32_t number, std::uint32_t version = 0) {
    const std::int32_t size = ZEMADrvGetStatus(handle_, number, nullptr, version);
    EXPECT_GT(size, 0) << number;
    Bytes r(size > 0 ? static_cast<std::size_t>(size) : 4, 0);
    EXPECT_EQ(ZEMADrvGetStatus(handle_, number, r.data(), version), size) << number;
    return r;
  }
  // Three presets in the printer's settings INI, named "Preset PresetList0" ... with the comment
  // "one\ntwo"; only the file of preset index `protected_index` prints copy protection.
  void WritePresets(int protected_index) {
    DriverContext* context = Context();
    std::filesystem::create_directories(Host("C:\\_zema\\"));
    std::filesystem::create_directories(Host("C:\\Presets\\"));
    const char16_t* ini = PathGetSettingsIni(context);
    const char16_t* section = ContextGetPrinterSection(context);
    const char16_t* files[] = {u"C:\\Presets\\p0.zst", u"C:\\Presets\\p1.zst", u"C:\\Presets\\p2.zst"};
    for (int i = 0; i < 3; ++i) {
      ItemSetValue(context, item::zdmFuncSelectCopyProtect, i == protected_index ? 1 : 0);
      ASSERT_EQ(SettingsFileSave(context->printer, files[i], kZstPreset, context), 1);
      const std::u16string key = u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      ASSERT_TRUE(WritePrivateProfileStringW(section, key.c_str(), files[i], ini));
      ASSERT_TRUE(WritePrivateProfileStringW(section, (key + u"Name").c_str(), (u"Preset " + key).c_str(), ini));
      ASSERT_TRUE(WritePrivateProfileStringW(section, (key + u"Comment").c_str(), u"one\\ntwo", ini));
    }
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"Count", u"3", ini));
    ItemSetValue(context, item::zdmFuncSelectCopyProtect, 0);
  }
  // The set is refused with `error` (0: any) and changes nothing.
  void ExpectRefused(std::uint32_t number, Bytes record, std::uint32_t error = 0) {
    const std::vector<std::uint8_t> before = Settings();
    Bits changed;
    changed.fill(0xFF);
    EXPECT_EQ(Set(number, record, &changed), -1);
    if (error != 0) {
      EXPECT_EQ(ZEMADrvGetLastError(handle_), error);
    }
    EXPECT_EQ(Settings(), before) << "a refused set leaves every setting as it was";
    EXPECT_EQ(changed, Bits{}) << "a refused set zeroes the changed bits";
  }
};

}  // namespace zema::testing
