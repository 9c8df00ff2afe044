// The exports beside the command base: the watermark list, the settings INI path and the ANSI
// driver devmode, each taken in two calls as a caller takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "clients/job_code_client.h"
#include "clients/job_code_interface.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "resolve/constraint_object.h"
#include "storage/settings_stamp.h"
#include "storage/user_lists.h"

namespace zema::testing {
namespace {

class ExcExportsTest : public ConstraintTest {
 protected:
  // Sets the printer's user code in the job-code store as another program of the package does,
  // through the library; null deletes it.
  void StoreUserCode(const char16_t* code) {
    JobCodeClientState client{};
    ASSERT_EQ(JobCodeBindFile(&client, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ORVJC64.DLL"), 0u);
    jobcode::Session session = 0;
    ASSERT_EQ(client.iface->open_session(u"Zema Sample", &session), 0u);
    const std::u16string text = code != nullptr ? code : u"";
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    EXPECT_EQ(code != nullptr ? client.iface->set_field(session, 1, jobcode::kValueText, text.c_str(), bytes)
                              : client.iface->delete_field(session, 1),
              0u);
    client.iface->close_session(session);
    JobCodeUnbind(&client, nullptr);
  }
  std::u16string HeldUserCode() {
    auto* object = static_cast<ConstraintObject*>(object_);
    char16_t held[16] = {};
    ItemDescGetString(object->context, ItemFind(object->context, item::zdmUserCode), held, 16);
    return held;
  }
};

TEST_F(ExcExportsTest, TheIniFileNameIsTheSettingsIniOfThePrinter) {
  std::int32_t needed = -1;
  ASSERT_EQ(ExcGetIniFileName(kSamplePrinterAnsi, 0, nullptr, &needed), 1);
  ASSERT_GT(needed, 1);
  std::string path(static_cast<std::size_t>(needed), '?');
  std::int32_t again = 0;
  ASSERT_EQ(ExcGetIniFileName(kSamplePrinterAnsi, needed, path.data(), &again), 0);
  EXPECT_EQ(again, needed);
  EXPECT_EQ(path.back(), '\0');
  EXPECT_EQ(path.rfind("C:\\", 0), 0u) << path;
  EXPECT_NE(path.find(".ini"), std::string::npos) << path;
  EXPECT_EQ(ExcGetIniFileName(kSamplePrinterAnsi, needed - 1, path.data(), &again), 1);
  for (const char* refused : {"No Such Printer", ""}) EXPECT_EQ(ExcGetIniFileName(refused, 300, path.data(), &needed), -1);
  EXPECT_EQ(ExcGetIniFileName(nullptr, 300, path.data(), &needed), -1);
  EXPECT_EQ(ExcGetIniFileName(std::string(300, 'x').c_str(), 300, path.data(), &needed), -1);
}

TEST_F(ExcExportsTest, TheDriverDevmodeComesInAnsiWithTheCallersName) {
  const std::int32_t size = static_cast<std::int32_t>(DevmodeGetSize()) - 64;
  ASSERT_EQ(size, 1172);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 16, 0xCD);
  std::int32_t needed = -1;
  EXPECT_EQ(ExcGetDriverDevmode(kSamplePrinterAnsi, 1, size - 1, buffer.data(), &needed), 1);
  EXPECT_EQ(needed, size);
  EXPECT_EQ(ExcGetDriverDevmode(kSamplePrinterAnsi, 1, size, nullptr, &needed), 1);
  needed = -1;
  EXPECT_EQ(ExcGetDriverDevmode(kSamplePrinterAnsi, 2, size, buffer.data(), &needed), -1) << "flags other than 1";
  EXPECT_EQ(needed, size) << "needed is set first in every case";
  EXPECT_EQ(ExcGetDriverDevmode("No Such Printer", 1, size, buffer.data(), &needed), -1);
  EXPECT_EQ(buffer[0], 0xCD) << "a refusal writes nothing";

  ASSERT_EQ(ExcGetDriverDevmode(kSamplePrinterAnsi, 1, size, buffer.data(), &needed), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), kSamplePrinterAnsi);
  std::uint16_t dm_size = 0, extra = 0;
  std::memcpy(&dm_size, buffer.data() + 36, 2);
  std::memcpy(&extra, buffer.data() + 38, 2);
  EXPECT_EQ(dm_size, 156);
  EXPECT_EQ(extra, DevmodeGetPrivateSize());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()) + 156, 4), "ZEMA");
  for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xCD) << i;

  // A name longer than the field is cut to 31 bytes and terminated.
  const std::u16string long_name = u"Zema Sample With A Name Longer Than The Field";
  ASSERT_NE(machine_.AddPrinter(long_name), nullptr);
  const std::string ansi(long_name.begin(), long_name.end());
  ASSERT_EQ(ExcGetDriverDevmode(ansi.c_str(), 1, size, buffer.data(), &needed), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), ansi.substr(0, 31));
}

// The list loads each entry into the object's context; afterwards the context's settings are as
// they were, the watermark's own area included.
TEST_F(ExcExportsTest, TheWatermarkListChangesNoSetting) {
  // Two entries in the printer's settings INI (its folder as the printer's initialisation makes
  // it): a text watermark and an image watermark.
  std::filesystem::create_directories(machine_.root() / "drive/c/_zema");
  Open();
  auto* object = static_cast<ConstraintObject*>(object_);
  for (int entry : {0, 1}) {
    ItemSetValue(object->context, item::zdmWmKind, entry == 0 ? 1 : 2);
    ASSERT_EQ(UserListSaveStamp(object->context, entry), 1) << entry;
  }
  Open();
  object = static_cast<ConstraintObject*>(object_);
  ASSERT_EQ(UserListGetStampCount(object->context), 2);
  const std::vector<std::uint8_t> before(object->context->working_devmode,
                                         object->context->working_devmode + DevmodeGetWorkSize());
  for (std::int32_t kind : {0, 1}) {
    const std::string list = Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetWaterMarkList(object_, kind, size, buffer, needed);
    });
    // One block for the one entry of each kind, ended by its NUL and the list's.
    ASSERT_GT(list.size(), 2u) << kind;
    EXPECT_EQ(list.substr(list.size() - 2), std::string(2, '\0')) << kind;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\0'), 2) << kind << ": " << list;
    EXPECT_EQ(list.rfind("@PJL SET ", 0), 0u) << kind << ": " << list;
    const std::vector<std::uint8_t> after(object->context->working_devmode,
                                          object->context->working_devmode + DevmodeGetWorkSize());
    EXPECT_EQ(after, before) << kind;
  }
  std::int32_t needed = -1;
  EXPECT_EQ(ExcGetWaterMarkList(nullptr, 0, 0, nullptr, &needed), -1);
}

// The object reads the printer's user code from the job-code library into its context; the
// printer-value query never hands that secret to the caller.
TEST_F(ExcExportsTest, TheUserCodeReachesTheContextButNeverTheCaller) {
  ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
  const std::u16string code = u"4711";
  StoreUserCode(code.c_str());

  Open();
  EXPECT_EQ(HeldUserCode(), code);
  EXPECT_EQ(Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
              return ExcGetPrinterValue(object_, "USERCODE", size, buffer, needed);
            }),
            "(none)");
}

// The job-code store is not the printer's stored settings: a user code set or deleted there while
// nothing stored changed is read by the next start-over, which puts the context back instead of
// opening it again.
TEST_F(ExcExportsTest, AUserCodeChangedInTheStoreIsReadByTheNextStartOver) {
  ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
  StoreUserCode(u"4711");
  Open();
  const std::string base = RequiredLines();
  // The first start-over opens afresh and keeps the stamp; the ones after it put the context back.
  ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
  ASSERT_EQ(HeldUserCode(), u"4711");
  const struct {
    const char16_t* stored;
    const char16_t* held;
  } kChanges[] = {{u"0815", u"0815"}, {u"12345678", u"12345678"}, {nullptr, u""}, {u"42", u"42"}};
  auto* object = static_cast<ConstraintObject*>(object_);
  for (const auto& change : kChanges) {
    StoreUserCode(change.stored);
    ASSERT_TRUE(SettingsStampTake(object->context) == object->opened) << "a stored setting changed";
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
    EXPECT_EQ(HeldUserCode(), change.held);
  }
}

}  // namespace
}  // namespace zema::testing
