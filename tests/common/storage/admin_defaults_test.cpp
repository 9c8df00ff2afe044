/*
 * Checks that the administrator's default settings stay the same in their two stores, a section of
 * the settings INI and the "LockDefaultData" printer value. Reading the section fills a context's
 * working devmode, while reading the printer value fills its separate lock default copy. The sync
 * call takes the section first, falls back to the stored image when there is no section, and must
 * leave the working devmode as it was. Tests store through one context and often read through a
 * newly opened one, so that a value is known to come from the store and not from memory.
 */
#include <gtest/gtest.h>
#include <winsim/testing.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "storage/admin_defaults.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

// Keeps the INI path of the last context opened with OpenWithIni, and gives the tests raw byte
// access to the stored image and to both devmode copies of a context.
class AdminDefaultsTest : public StorageTest {
 protected:
  // Must run before Ini(), which reads the path set here. The folder is created up front so that
  // the tests can write the INI directly as well as through the driver.
  DriverContext* OpenWithIni() {
    DriverContext* context = Open();
    ini_ = PathGetSettingsIni(context);
    std::filesystem::create_directories(Host(ini_).parent_path());
    return context;
  }
  // The first call asks for the size and the second fetches the bytes. A value that is missing
  // comes back as an empty vector, so callers check the size before they use the content.
  std::vector<std::uint8_t> Stored() {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockDefaultData"), &type, nullptr, 0, &needed);
    std::vector<std::uint8_t> bytes(needed);
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockDefaultData"), &type, bytes.data(), needed, &needed) !=
        ERROR_SUCCESS)
      return {};
    return bytes;
  }
  // Writes the bytes as they are, past the driver's own writer, so that a test can store an image
  // the driver would not produce.
  void Store(const std::vector<std::uint8_t>& bytes) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockDefaultData"), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  // Copies the whole work size, public and private parts alike, so comparing two snapshots notices
  // a change in any byte of the devmode.
  static std::vector<std::uint8_t> Working(DriverContext* context) {
    return {context->working_devmode, context->working_devmode + DevmodeGetWorkSize()};
  }
  static std::vector<std::uint8_t> Defaults(DriverContext* context) {
    const std::uint8_t* copy = context->work->lock_default_devmode;
    return {copy, copy + DevmodeGetWorkSize()};
  }
  // The administrator's defaults as "LockDefaultData": the context's settings with `copies`.
  void StoreDefaults(DriverContext* context, std::int32_t copies, std::int32_t media) {
    // The item setters change the working devmode, so it is saved here and put back at the end.
    // The lock default copy is not put back: after the call the context still holds the new
    // defaults there.
    const auto kept = Working(context);
    ItemSetValue(context, item::dmCopies, copies);
    ItemSetValue(context, item::zdmMediaType, media);
    std::memcpy(context->work->lock_default_devmode, context->working_devmode, DevmodeGetWorkSize());
    // A failed ASSERT returns from this helper alone and not from the calling test, and it
    // compiles only because the helper returns void.
    ASSERT_EQ(PrnDataWriteLockDefaultData(printer_, context), 1);
    std::memcpy(context->working_devmode, kept.data(), kept.size());
  }
  std::string Ini() { return HostText(ini_); }
  // The stored value of the model's default media type.
  static std::int64_t DefaultMedia(DriverContext* context) {
    // The model gives its default in the form the user interface uses, so it is converted before
    // it can be compared with what ItemGetValue returns.
    return ItemUiToValue(context, ItemFind(context, item::zdmMediaType),
                         ModelGetItemDefault(item::zdmMediaType, context));
  }
  std::u16string ini_;
};

TEST_F(AdminDefaultsTest, WithoutASectionTheStoredImageMakesItAfterARecheck) {
  DriverContext* admin = OpenWithIni();
  StoreDefaults(admin, 7, 9999);  // a media type the model does not have
  DriverContext* context = OpenWithIni();
  // Two copies against the stored seven: if the sync left the defaults in the working devmode, the
  // comparison with the earlier snapshot would show it.
  ItemSetValue(context, item::dmCopies, 2);
  const auto before = Working(context);
  EXPECT_EQ(SettingsFileReadDefaultSection(context), DefaultSection::kAbsent);
  ASSERT_EQ(PrnDataSyncDefaultSettings(context), 1);
  EXPECT_EQ(Working(context), before);
  EXPECT_NE(Ini().find("[Zema Sample.DefaultSection]"), std::string::npos);
  // The stored 9999 is not expected back. The recheck replaces it with the model's default media,
  // while the valid 7 copies pass through unchanged.
  const std::int64_t media = DefaultMedia(context);
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::dmCopies, nullptr), 7);
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::zdmMediaType, nullptr), media);

  // Both stores now hold the re-checked defaults.
  DriverContext* reader = OpenWithIni();
  // The same defaults are read twice by different ways: this call takes them from the INI into the
  // working devmode, and the later one takes them from printer data into the lock default copy.
  ASSERT_EQ(SettingsFileReadDefaultSection(reader), DefaultSection::kRead);
  EXPECT_EQ(ItemGetValue(reader, item::dmCopies, nullptr), 7);
  EXPECT_EQ(ItemGetValue(reader, item::zdmMediaType, nullptr), media);
  ASSERT_EQ(PrnDataReadLockDefaultData(printer_, reader), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(reader, item::zdmMediaType, nullptr), media);
}

TEST_F(AdminDefaultsTest, TheSectionWinsOverThePrinterDataAndBothEndInStep) {
  // Three different copy counts tell the sources apart: 5 in the section, 9 in the printer data
  // and 2 as the context's own setting. After the sync the context must still have 2 and the
  // printer data must have changed from 9 to 5.
  DriverContext* context = OpenWithIni();
  ItemSetValue(context, item::dmCopies, 5);
  ASSERT_EQ(SettingsFileWriteDefaultSection(context), 1);
  StoreDefaults(context, 9, static_cast<std::int32_t>(DefaultMedia(context)));
  ItemSetValue(context, item::dmCopies, 2);
  ASSERT_EQ(PrnDataSyncDefaultSettings(context), 1);
  EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 2);

  DriverContext* reader = OpenWithIni();
  ASSERT_EQ(PrnDataReadLockDefaultData(printer_, reader), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(reader, item::dmCopies, nullptr), 5);
}

// The section goes into the settings INI in one step: a write that cannot be put in place leaves
// the section the administrator wrote before, not a mix of its keys and the new ones.
TEST_F(AdminDefaultsTest, AWriteThatCannotBePutInPlaceLeavesTheEarlierSection) {
  DriverContext* context = OpenWithIni();
  ItemSetValue(context, item::dmCopies, 5);
  ASSERT_EQ(SettingsFileWriteDefaultSection(context), 1);
  const std::string before = Ini();
  ItemSetValue(context, item::dmCopies, 7);
  ItemSetValue(context, item::zdmMediaType, 3);
  // The move that puts the finished file in place is made to fail, so the new content exists by
  // then but must not reach the settings INI.
  winsim::testing::InjectFault("MoveFileExW", ERROR_DISK_FULL);
  EXPECT_EQ(SettingsFileWriteDefaultSection(context), 0);
  // Faults are cleared before the file is looked at again, so that the checks below run under
  // normal conditions.
  winsim::testing::ClearFaults();
  EXPECT_EQ(Ini(), before);
  // The first context still has 7 in memory, so a new one is needed to show that the file says 5.
  DriverContext* reader = OpenWithIni();
  ASSERT_EQ(SettingsFileReadDefaultSection(reader), DefaultSection::kRead);
  EXPECT_EQ(ItemGetValue(reader, item::dmCopies, nullptr), 5);
}

TEST_F(AdminDefaultsTest, ARefusedSectionAndTheStoredImageAreLeftAsTheyWere) {
  DriverContext* context = OpenWithIni();
  ItemSetValue(context, item::dmCopies, 5);
  ASSERT_EQ(SettingsFileWriteDefaultSection(context), 1);
  // The section now claims another model.
  std::string text = Ini();
  const auto section = text.find("[Zema Sample.DefaultSection]");
  ASSERT_NE(section, std::string::npos);
  const auto machine = text.find("ZstMachine=", section);
  ASSERT_NE(machine, std::string::npos);
  // "ZstMachine=" is 11 characters long, so the 9 lands directly before the stored id: an id of 12
  // would become 912.
  text.insert(machine + 11, "9");
  // Binary mode keeps the line ends as they were read. The later comparison of the file with this
  // text depends on that.
  std::ofstream(Host(ini_), std::ios::binary) << text;
  // The image holds 9 copies where the section holds 5, so a sync that wrote either store from the
  // other would be noticed.
  StoreDefaults(context, 9, static_cast<std::int32_t>(DefaultMedia(context)));
  const auto image = Stored();

  ItemSetValue(context, item::dmCopies, 2);
  const auto before = Working(context);
  EXPECT_EQ(SettingsFileReadDefaultSection(context), DefaultSection::kRefused);
  EXPECT_EQ(Working(context), before);
  // A refused section is not treated like an absent one: the sync gives up with 0 and does not
  // rebuild the section from the stored image.
  EXPECT_EQ(PrnDataSyncDefaultSettings(context), 0);
  EXPECT_EQ(Ini(), text);
  EXPECT_EQ(Stored(), image);
  EXPECT_EQ(Working(context), before);
  // The context still has the administrator's stored defaults to offer.
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::dmCopies, nullptr), 9);
}

TEST_F(AdminDefaultsTest, ASectionWithoutAMachineIdCountsAsAbsent) {
  DriverContext* context = OpenWithIni();
  ASSERT_EQ(SettingsFileWriteDefaultSection(context), 1);
  WritePrivateProfileStringW(u"Zema Sample.DefaultSection", u"zdmMachineID", u"", ini_.c_str());
  EXPECT_EQ(SettingsFileReadDefaultSection(context), DefaultSection::kAbsent);
}

// An image is taken only if its length is exactly the work size and both its model tag and its
// public size fit. The cases cut it, lengthen it by 4 bytes, or flip bits in one of those two
// fields while the length stays right.
TEST_F(AdminDefaultsTest, AStoredImageThatIsNotAWholeDevmodeOfThisModelIsNotTaken) {
  DriverContext* context = OpenWithIni();
  StoreDefaults(context, 4, static_cast<std::int32_t>(DefaultMedia(context)));
  const auto good = Stored();
  ASSERT_EQ(good.size(), DevmodeGetWorkSize());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
  } cases[] = {
      {"short", {good.begin(), good.begin() + 1236}},
      {"long", [&] { auto v = good; v.resize(v.size() + 4); return v; }()},
      {"other model", [&] { auto v = good; v[kPrivModelTagOffset] ^= 0x5A; return v; }()},
      {"other public size", [&] { auto v = good; v[68] ^= 0x02; return v; }()},
  };
  ItemSetValue(context, item::dmCopies, 3);
  // The lock default copy starts with 3 copies and the good image has 4, so a refused image that
  // was partly copied would differ from the snapshot.
  std::memcpy(context->work->lock_default_devmode, context->working_devmode, DevmodeGetWorkSize());
  const auto kept = Defaults(context);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.image);
    EXPECT_EQ(PrnDataReadLockDefaultData(printer_, context), 0);
    EXPECT_EQ(Defaults(context), kept);
    // Reading must not repair or delete what it refuses; the stored bytes stay as they are.
    EXPECT_EQ(Stored(), c.image);
  }
  // The untouched image is accepted by the same context, which shows that the refusals above came
  // from the changes made to it.
  Store(good);
  EXPECT_EQ(PrnDataReadLockDefaultData(printer_, context), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::dmCopies, nullptr), 4);
}

// The font tables, the installed options' fonts among them, are the printer's own: the section
// holds 0 for each, and what a section says of them (an address, to the context) is not taken.
TEST_F(AdminDefaultsTest, TheSectionNeitherGivesNorTakesTheFontTables) {
  DriverContext* context = OpenWithIni();
  const int tables[] = {item::zdmFontTableNum, item::zdmFontTable,     item::zdmDeviceFontNum,    item::zdmDeviceFont,
                        item::zdmOptionFontNum, item::zdmOptionFont, item::zdmInstOptionFontNum, item::zdmInstOptionFont};
  ASSERT_EQ(SettingsFileWriteDefaultSection(context), 1);
  const std::u16string section = u"Zema Sample.DefaultSection";
  for (int id : tables) {
    const char16_t* name = ItemGetName(context, id);
    // The section uses the item names as its keys, so an item without a name could not be looked
    // up below.
    ASSERT_TRUE(name && *name) << id;
    char16_t value[32] = {};
    // The fallback text "absent" separates a key that is missing from one that is written as 0.
    GetPrivateProfileStringW(section.c_str(), name, u"absent", value, 32, ini_.c_str());
    EXPECT_EQ(std::u16string(value), u"0") << id;
    // A nonzero number is planted for every table, so the read that follows has something to
    // ignore.
    WritePrivateProfileStringW(section.c_str(), name, u"123456", ini_.c_str());
  }
  std::vector<ItemValue> before;
  for (int id : tables) before.push_back(ItemGetValue(context, id, nullptr));
  ASSERT_EQ(SettingsFileReadDefaultSection(context), DefaultSection::kRead);
  for (std::size_t i = 0; i < std::size(tables); ++i)
    EXPECT_EQ(ItemGetValue(context, tables[i], nullptr), before[i]) << tables[i];
}

TEST_F(AdminDefaultsTest, NeitherStoreHoldsASecretOrAnInProcessPointer) {
  DriverContext* context = OpenWithIni();
  std::uint8_t* working = context->working_devmode;
  // Without a loaded font pointer the checks for zero further down would pass even if pointers
  // were stored.
  ASSERT_NE(ItemGetValue(context, item::zdmDeviceFont, nullptr), 0) << "the device fonts are loaded";
  int secrets = 0;
  for (int i = 0; i < context->items->count; ++i) {
    ModelItem* item = &context->items->rows[i];
    // Every secret item of the model gets the same marker text, so one search per store covers
    // them all. The count makes sure that at least one was found.
    if (!ItemIsSecret(item->id)) continue;
    ItemDescSetString(context, item, u"Hush1234");
    ++secrets;
  }
  ASSERT_GT(secrets, 0);
  ASSERT_EQ(PrnDataSyncDefaultSettings(context), 1);
  const auto image = Stored();
  ASSERT_EQ(image.size(), DevmodeGetWorkSize());
  const std::string bytes(image.begin(), image.end());
  const std::u16string wide = u"Hush1234";
  EXPECT_EQ(bytes.find("Hush1234"), std::string::npos);
  // The marker is searched as plain bytes and as UTF-16, where its 8 characters take 16 bytes,
  // because an item may hold its text in either form.
  EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)), std::string::npos);
  EXPECT_EQ(Ini().find("Hush1234"), std::string::npos);
  // The image has the layout of the working devmode, so the slot's distance from the start of the
  // devmode is also its place in the image.
  const std::size_t first = DevmodeGetItemPointerSlot(working, item::zdmFontTable) - working;
  for (std::size_t i = first; i < first + 32; ++i) EXPECT_EQ(image[i], 0) << i;
  EXPECT_NE(ItemGetValue(context, item::zdmDeviceFont, nullptr), 0);  // the context keeps its own
  // Read back, the copy has no pointer either.
  ASSERT_EQ(PrnDataReadLockDefaultData(printer_, context), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(context, item::zdmDeviceFont, nullptr), 0);
}

TEST_F(AdminDefaultsTest, WithTheDefaultLockSetANewContextHasTheStoredDefaults) {
  DriverContext* admin = OpenWithIni();
  // The lock bit and the defaults are stored separately: PrnDataSaveItems keeps the bit and
  // StoreDefaults the image. The user context makes no read call of its own, so opening it must
  // have picked up both.
  ItemSetValue(admin, item::zdmLock000InfoBitDefault, 1);
  ASSERT_EQ(PrnDataSaveItems(printer_, admin, 2, kSaveForced), 1);
  StoreDefaults(admin, 6, static_cast<std::int32_t>(DefaultMedia(admin)));
  DriverContext* user = OpenWithIni();
  EXPECT_EQ(ItemGetValue(user, item::zdmLock000InfoBitDefault, nullptr), 1);
  EXPECT_EQ(ItemGetLockDefaultValue(user, item::dmCopies, nullptr), 6);
}

TEST_F(AdminDefaultsTest, ARecheckRepairsWhatTheModelDoesNotAllow) {
  DriverContext* context = Open();
  ItemSetValue(context, item::zdmMediaType, 9999);
  // A scale the model allows stands beside the bad media type, to show that the recheck changes
  // what is out of range and keeps the rest.
  ItemSetValue(context, item::zdmScaleH, 150);
  ItemRecheckRange(context, 35, 719);
  EXPECT_EQ(ItemGetValue(context, item::zdmMediaType, nullptr), DefaultMedia(context));
  EXPECT_EQ(ItemGetValue(context, item::zdmScaleH, nullptr), 150);
}

}  // namespace
}  // namespace zema
