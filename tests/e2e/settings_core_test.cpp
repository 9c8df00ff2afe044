// The settings core from end to end, on each sample model: a context takes a caller's devmode,
// settings change under the model's rules, and they are saved to a settings file, to the
// printer's data and settings INI and as the administrator's defaults. Another process of the
// same machine (this test program run again in a child role) loads them and must end with the
// same settings as a fresh context of the first process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../child_process.h"
#include "../common/driver_machine.h"
#include "context/context_open.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "library/attach.h"
#include "devmode/devmode_merge.h"
#include "items/item_access.h"
#include "model/model_vocabulary.h"
#include "model/rule_eval.h"
#include "storage/admin_defaults.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/settings_file.h"
#include "winsim/devmode.h"

namespace zema {
namespace {

constexpr char kChildVariable[] = "ZEMA_SETTINGS_CORE_CHILD";
constexpr char16_t kSettingsFile[] = u"C:\\Users\\Public\\core.zst";
constexpr int kPointerItems[] = {10005, 10007, 10009, 10011};

struct SampleModel {
  const char* model;
  const char16_t* driver;
  const char16_t* printer;
};
void PrintTo(const SampleModel& sample, std::ostream* out) { *out << sample.model; }

constexpr SampleModel kModels[] = {
    {"ZEMH3210", u"ORVEN pelora TK H3210 ZEMA", u"Core 3210"},
    {"ZEMH4810", u"ORVEN pelora TK H4810 ZEMA", u"Core 4810"},
};

int ItemOf(const char* symbol) {
  const auto found = ModelLookupSymbol(symbol);
  return found ? found->item_id : 0;
}

int OptionOf(const char* name) { return ModelLookupOption(name).value_or(0); }

DriverContext* OpenContext(HANDLE printer) {
  return ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
}

// Every item value of a context as "id=hex" lines: the bytes of the item (its bit for a bit
// item), without the in-process pointers of the font tables.
std::string Settings(DriverContext* context) {
  std::ostringstream out;
  for (int i = 0; i < context->items->count; ++i) {
    const ModelItem* item = &context->items->rows[i];
    if (std::find(std::begin(kPointerItems), std::end(kPointerItems), item->id) != std::end(kPointerItems)) continue;
    const std::uint8_t* bytes = ItemDescGetValuePtr(context, item);
    if (!bytes) continue;
    out << item->id << '=';
    if (ItemIsBitKind(ItemKind(*item))) {
      out << ItemDescGetValue(context, item);
    } else {
      static const char digits[] = "0123456789abcdef";
      for (std::uint32_t b = 0; b < ItemSize(*item); ++b) out << digits[bytes[b] >> 4] << digits[bytes[b] & 15];
    }
    out << '\n';
  }
  return out.str();
}

std::map<std::string, std::string> Lines(const std::string& text) {
  std::map<std::string, std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find('=');
    lines[line.substr(0, at)] = line.substr(at + 1);
  }
  return lines;
}

// What a fresh context of either process holds once the settings file is loaded into it.
std::string Reloaded(HANDLE printer) {
  DriverContext* context = OpenContext(printer);
  if (!context) return "no context";
  std::string settings = SettingsFileLoad(printer, kSettingsFile, 0, context) == 1 ? Settings(context) : "not loaded";
  ContextRelease(context, kReleaseDestroy);
  return settings;
}

std::filesystem::path ExpectedFile(const std::filesystem::path& root, const char* model) {
  return root / (std::string("expected-") + model + ".txt");
}

// The child: the machine of the parent (its root is in the environment), the core attached as a
// driver library attaches it, and the printer of the model named by the parent.
TEST(SettingsCoreChild, Role) {
  const char* model = std::getenv(kChildVariable);
  if (!model) GTEST_SKIP() << "runs only as the child of another test";
  const char* root = std::getenv("WINSIM_ROOT");
  ASSERT_NE(root, nullptr);
  const SampleModel* sample = nullptr;
  for (const SampleModel& m : kModels)
    if (std::string(m.model) == model) sample = &m;
  ASSERT_NE(sample, nullptr);
  std::ifstream in(ExpectedFile(root, model), std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());

  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(sample->printer), &printer, nullptr));
  const std::string settings = Reloaded(printer);
  const auto want = Lines(expected), got = Lines(settings);
  for (const auto& [id, value] : want) {
    const auto found = got.find(id);
    EXPECT_TRUE(found != got.end() && found->second == value)
        << "item " << id << ": " << value << " in the first process, " << (found == got.end() ? "none" : found->second);
  }
  EXPECT_EQ(got.size(), want.size());
  // The administrator's defaults came through the printer data.
  DriverContext* context = OpenContext(printer);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ItemGetValue(context, item::zdmLock000InfoBitDefault, nullptr), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::dmCopies, nullptr), 3);
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

class SettingsCore : public ::testing::TestWithParam<SampleModel> {};

TEST_P(SettingsCore, SettingsSavedInOneProcessLoadTheSameInAnother) {
  const SampleModel& sample = GetParam();
  testing::DriverMachine machine;
  ASSERT_TRUE(machine.InstallDriver(sample.driver, sample.model));
  HANDLE printer = machine.AddPrinter(sample.printer, sample.driver);
  ASSERT_NE(printer, nullptr);
  std::filesystem::create_directories(machine.root() / "drive/c/Users/Public");

  DriverContext* context = OpenContext(printer);
  ASSERT_NE(context, nullptr);
  {
    // The settings INI lives in a folder the printer's installation makes.
    std::u16string ini = PathGetSettingsIni(context);
    std::string relative;
    for (std::size_t i = 3; i < ini.size(); ++i) relative.push_back(ini[i] == u'\\' ? '/' : static_cast<char>(ini[i]));
    std::filesystem::create_directories((machine.root() / "drive/c" / relative).parent_path());
  }

  // An application's devmode: the public part alone, asking for copies and orientation.
  DEVMODEW caller{};
  caller.dmSize = sizeof(DEVMODEW);
  caller.dmSpecVersion = DM_SPECVERSION;
  caller.dmFields = DM_COPIES | DM_ORIENTATION;
  caller.dmCopies = 3;
  caller.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(DevmodeValidateAndMerge(context, reinterpret_cast<const std::uint8_t*>(&caller),
                                    kMergeDocumentProperties | kMergeInBuffer, sizeof(caller)),
            1);
  EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 3);
  const std::int64_t landscape = ItemGetValue(context, item::dmOrientation, nullptr);

  // Without the hard disk a held job cannot be kept: the model's rule turns it back to normal
  // printing. A value no rule objects to stays.
  const int hdd = ItemOf("ZPD_OptionHDD");
  ASSERT_NE(hdd, 0);
  ItemSetValue(context, hdd, 0);
  ItemSetUiValue(context, item::zdmPrnMethod, OptionOf("IDS_PRINTTYPE_HOLD"));
  ItemSetValue(context, item::zdmScaleH, 150);
  ItemRefreshDerived(context);
  EXPECT_EQ(ItemGetUiValue(context, item::zdmPrnMethod, nullptr), OptionOf("IDS_PRINTTYPE_NORMAL"));
  EXPECT_EQ(ItemGetValue(context, item::zdmScaleH, nullptr), 150);

  // Saved: the settings file, the printer's device settings and user sections, and the
  // administrator's defaults in both their stores.
  ItemSetValue(context, item::zdmLock000InfoBitDefault, 1);
  ASSERT_EQ(SettingsFileSave(printer, kSettingsFile, 0, context), 1);
  ASSERT_EQ(PrnDataSaveDeviceItems(printer, context), 1);
  ASSERT_EQ(PrnDataSaveUserSections(context), 1);
  ASSERT_EQ(PrnDataSyncDefaultSettings(context), 1);
  ContextRelease(context, kReleaseDestroy);

  const std::string expected = Reloaded(printer);
  const auto lines = Lines(expected);
  ASSERT_GT(lines.size(), 100u) << expected;
  EXPECT_EQ(lines.at(std::to_string(item::dmCopies)), "0300");
  EXPECT_EQ(lines.at(std::to_string(item::zdmLock000InfoBitDefault)), "1");
  EXPECT_EQ(lines.at(std::to_string(hdd)), "0");
  DriverContext* check = OpenContext(printer);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(SettingsFileLoad(printer, kSettingsFile, 0, check), 1);
  EXPECT_EQ(ItemGetValue(check, item::dmOrientation, nullptr), landscape);
  EXPECT_EQ(ItemGetUiValue(check, item::zdmPrnMethod, nullptr), OptionOf("IDS_PRINTTYPE_NORMAL"));
  EXPECT_EQ(ItemGetValue(check, item::zdmScaleH, nullptr), 150);
  ContextRelease(check, kReleaseDestroy);

  std::ofstream(ExpectedFile(machine.root(), sample.model), std::ios::binary) << expected;
  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("SettingsCoreChild.Role", kChildVariable, sample.model)));
}

INSTANTIATE_TEST_SUITE_P(SampleModels, SettingsCore, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema
