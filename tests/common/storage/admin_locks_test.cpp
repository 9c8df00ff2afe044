/*
 * Checks the settings an administrator locks for a printer, and other values read from printer
 * data, INI files and the registry. A lock has two parts: a bit that says the setting is locked,
 * and a printer data value that holds what it is locked to. Saving the items stores the bits,
 * writing the locks stores the values, and reading the locks lays those values over the settings
 * of a context whose bits are set. Many tests start from settings that differ from the stored
 * ones, so that both an applied lock and a skipped one can be seen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/selectable_values.h"
#include "storage/admin_locks.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

// The locked resolution is held as a code of the resolution table and not as dpi values; width and
// height are looked up from it.
constexpr int kResolutionW = 38, kResolutionH = 39, kResolutionBoth = 152, kLockedResolution = 10442;
constexpr int kHfDate = 100, kHfString = 114, kHfFont = 1011, kHfFontName = 115, kHfFontPoint = 116;
// These ids lie in the run 10418 to 10433, which LockOnly clears. The bits are stored in groups of
// eight, so kLockDefault opens the first group and kLockColor, 8 higher, opens the second.
constexpr int kLockDefault = 10418, kLockTray = 10419, kLockMedia = 10420, kLockNup = 10421, kLockNupAll = 10422,
              kLockPrintType = 10424, kLockResolution = 10425, kLockColor = 10426, kLockHeaderFooter = 10427;

class AdminLocksTest : public StorageTest {
 protected:
  // Asks for the size first and then for the bytes. A missing value gives an empty vector and
  // leaves the caller's type untouched.
  std::vector<std::uint8_t> Value(const char16_t* name, DWORD* type = nullptr) {
    DWORD kind = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &kind, nullptr, 0, &needed);
    std::vector<std::uint8_t> bytes(needed);
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &kind, bytes.data(), needed, &needed) != ERROR_SUCCESS)
      return {};
    if (type) *type = kind;
    return bytes;
  }
  void SetBinary(const char16_t* name, const std::vector<std::uint8_t>& bytes) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  // A number is stored as four raw bytes with the lowest first, so 7 becomes 7, 0, 0, 0. The type
  // is REG_BINARY, not REG_DWORD.
  void SetNumber(const char16_t* name, std::int32_t value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    SetBinary(name, bytes);
  }
  void Delete(const char16_t* name) { DeletePrinterDataW(printer_, const_cast<LPWSTR>(name)); }
  static std::int64_t Get(DriverContext* context, int id) { return ItemGetValue(context, id, nullptr); }
  static std::u16string Text(DriverContext* context, int id) {
    // Custom media names can be 256 characters long, so 300 leaves room for the longest text read
    // here and its terminator.
    char16_t text[300] = {};
    ItemDescGetString(context, ItemFind(context, id), text, 300);
    return text;
  }
  // Every administrator lock bit of the context off, then the given ones on.
  static void LockOnly(DriverContext* context, std::initializer_list<int> bits) {
    // A newly opened context already has the lock bits saved earlier in the same test, so all
    // sixteen are cleared before the wanted ones are set.
    for (int id = 10418; id <= 10433; ++id) ItemSetValue(context, id, 0);
    for (int id : bits) ItemSetValue(context, id, 1);
  }
};

TEST_F(AdminLocksTest, ALockStoredByTheAdministratorHoldsInEveryNewContext) {
  DriverContext* admin = Open();
  LockOnly(admin, {kLockTray, kLockPrintType, kLockHeaderFooter, kLockColor});
  ItemSetValue(admin, item::dmDefaultSource, 7);
  // The lock item and the current print type differ on purpose, 3 against 5, so the stored value
  // shows which of them was written.
  ItemSetValue(admin, item::zdmLockPrnMethod, 3);
  ItemSetValue(admin, item::zdmPrnMethod, 5);
  ItemSetValue(admin, item::dmColor, 1);
  ItemSetValue(admin, kHfDate, 1);
  ItemDescSetString(admin, ItemFind(admin, kHfString), u"Confidential draft");
  ItemDescSetString(admin, ItemFind(admin, kHfFontName), u"Mono");
  // Both calls are needed. This one stores the lock bits, which the next context has as soon as it
  // is opened; the next one stores the values that belong to them.
  ASSERT_EQ(PrnDataSaveItems(printer_, admin, 2, kSaveForced), 1);
  ASSERT_EQ(PrnDataWriteLocks(printer_, admin), 1);
  // The administrator's print type is the lock item, not the current one.
  EXPECT_EQ(Value(u"LockPrnMethodData"), (std::vector<std::uint8_t>{3, 0, 0, 0}));
  // Header and footer texts are UTF-16 of exactly 260 bytes.
  DWORD type = 0;
  const auto text = Value(u"LockHFChoiceStrStringData", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // 260 bytes are 130 UTF-16 units, so a text has room for 129 characters and its terminator.
  // Shorter texts are still written at the full length.
  ASSERT_EQ(text.size(), 260u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.data())), u"Confidential draft");
  EXPECT_FALSE(Value(u"LockMediaData").size());  // not locked, not written

  DriverContext* user = Open();
  EXPECT_EQ(Get(user, kLockTray), 1);
  EXPECT_EQ(Get(user, kLockPrintType), 1);
  // The user changes the locked settings and also the media type, which is not locked. Reading the
  // locks must undo the first and keep the media at 4.
  ItemSetValue(user, item::dmDefaultSource, 2);
  ItemSetValue(user, item::zdmPrnMethod, 1);
  ItemSetValue(user, kHfDate, 0);
  ItemSetValue(user, item::zdmFuncSelectMargin, 0);
  ItemDescSetString(user, ItemFind(user, kHfString), u"mine");
  ItemSetValue(user, item::zdmMediaType, 4);
  EXPECT_EQ(PrnDataReadLocks(printer_, user), 1);
  EXPECT_EQ(Get(user, item::dmDefaultSource), 7);
  EXPECT_EQ(Get(user, item::zdmPrnMethod), 3);
  // The locked print type goes to the lock item as well as to the current setting, so both hold 3
  // afterwards.
  EXPECT_EQ(Get(user, item::zdmLockPrnMethod), 3);
  EXPECT_EQ(Get(user, item::dmColor), 1);
  // The user had switched this off; applying the locks switches it on again.
  EXPECT_EQ(Get(user, item::zdmFuncSelectMargin), 1);
  EXPECT_EQ(Get(user, kHfDate), 1);
  EXPECT_EQ(Text(user, kHfString), u"Confidential draft");
  EXPECT_EQ(Text(user, kHfFontName), u"Mono");
  EXPECT_EQ(Get(user, item::zdmMediaType), 4);  // not locked
}

// Media 3 is not a media of the sample model. Whether the administrator's context held it when
// the lock was stored or printer data holds it from before, the lock holds the media every merge
// repairs it to: the user's setting, the captured value the sheet pins its list to and the stored
// lock are the same listed media, so the sheet offers only that media and the job prints it.
TEST_F(AdminLocksTest, AMediaTheModelDoesNotOfferIsLockedAsTheModelRepairsIt) {
  constexpr std::int32_t kForeignMedia = 3;
  struct Case {
    const char* what;
    bool through_the_administrator;
  } cases[] = {{"locked by the administrator", true}, {"stored before", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverContext* admin = Open();
    LockOnly(admin, {kLockMedia});
    // The bit is saved in both cases, since the user's context learns from it that the media is
    // locked at all.
    ASSERT_EQ(PrnDataSaveItems(printer_, admin, 2, kSaveForced), 1);
    if (c.through_the_administrator) {
      // Writing the lock has to repair the value on the way, so what is stored is already a media
      // from the model's list.
      ItemDescSetValue(admin, ItemFind(admin, item::zdmMediaType), kForeignMedia);
      ASSERT_EQ(PrnDataWriteLocks(printer_, admin), 1);
      const auto stored = Value(u"LockMediaData");
      ASSERT_EQ(stored.size(), 4u);
      std::int32_t locked = 0;
      std::memcpy(&locked, stored.data(), 4);
      EXPECT_NE(locked, kForeignMedia);
      EXPECT_TRUE(ItemIsValueListed(admin, ItemFind(admin, item::zdmMediaType), locked));
    } else {
      // Goes past the repair in the writer and overwrites the lock left by the first case, so here
      // the reader has to do the repair.
      SetNumber(u"LockMediaData", kForeignMedia);
    }

    DriverContext* user = Open();
    // The user starts from another media, so that the lock has a setting to replace.
    ItemSetValue(user, item::zdmMediaType, 1);
    ASSERT_EQ(PrnDataReadLocks(printer_, user), 1);
    const auto media = static_cast<std::int32_t>(Get(user, item::zdmMediaType));
    EXPECT_NE(media, kForeignMedia);
    EXPECT_TRUE(ItemIsValueListed(user, ItemFind(user, item::zdmMediaType), media));
    // The captured value must equal the applied setting. If it kept the foreign 3, the sheet would
    // pin its list to a media that the job does not use.
    EXPECT_EQ(Get(user, item::wdmLock002Info), media);
    std::int64_t offered[64] = {};
    int count = 0;
    // A result of 0 means success here, unlike the storage calls, which return 1. The list of a
    // locked item shrinks to the one locked value.
    ASSERT_EQ(ItemGetSelectableValues(user, item::zdmMediaType, 64, offered, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(offered[0], media);
  }
}

TEST_F(AdminLocksTest, NothingLockedReadsAsComplete) {
  DriverContext* context = Open();
  LockOnly(context, {});
  ItemSetValue(context, item::dmDefaultSource, 2);
  // A result of 1 means that no lock failed, not that one was applied. With no bit set nothing is
  // changed and the source stays 2.
  EXPECT_EQ(PrnDataReadLocks(printer_, context), 1);
  EXPECT_EQ(Get(context, item::dmDefaultSource), 2);
  EXPECT_EQ(PrnDataWriteLocks(printer_, context), 1);
}

// Locks are read in a fixed order: tray, media, then the header and footer values from date to
// text to font. The first value that is missing or has the wrong size ends the call with 0, but
// what was applied before it stays. With a two-byte media the tray becomes 7, while the media
// stays 1 and date and font stay 0.
TEST_F(AdminLocksTest, TheFirstUnusableValueStopsTheLocksThatFollowIt) {
  DriverContext* context = Open();
  SetNumber(u"LockTrayData", 7);
  SetNumber(u"LockMediaData", 260);
  const std::pair<const char16_t*, std::int32_t> header_footer[] = {
      {u"LockHFChoiceDateData", 1},     {u"LockHFChoiceDatePosData", 2}, {u"LockHFChoiceDateFormData", 3},
      {u"LockHFChoicePageData", 1},     {u"LockHFChoicePageFormData", 2}, {u"LockHFChoiceStrData", 1},
      {u"LockHFChoiceStrPosData", 2},   {u"LockHFChoiceStrFormData", 1}, {u"LockHFChoiceFontData", 6},
      {u"LockHFChoiceSizeData", 12}};
  for (const auto& [name, value] : header_footer) SetNumber(name, value);
  const std::u16string text = u"Head";
  // The buffer starts as zeros, so the four characters of the text, 8 bytes, are followed by a
  // terminator and padding up to the full 260 bytes.
  std::vector<std::uint8_t> padded(260);
  std::memcpy(padded.data(), text.data(), text.size() * 2);
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockHFChoiceStrStringData"), REG_SZ, padded.data(), 260);
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockHFChoiceFontDataName"), REG_SZ, padded.data(), 260);

  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool media_applied;
    bool date_applied;
    bool font_applied;
  } cases[] = {
      {"all stored", [] {}, true, true, true},
      {"font missing", [&] { Delete(u"LockHFChoiceFontData"); }, true, true, false},
      {"media of two bytes", [&] { SetBinary(u"LockMediaData", {9, 0}); }, false, false, false},
      {"media larger than a number", [&] { SetBinary(u"LockMediaData", {9, 0, 0, 0, 0, 0}); }, false, false, false},
      {"text over 260 bytes",
       [&] {
         // Two bytes over the limit. The date comes before the text and is still applied; the font
         // comes after it and is not.
         std::vector<std::uint8_t> longer(262, 'a');
         SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockHFChoiceStrStringData"), REG_SZ, longer.data(), 262);
       },
       true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three values that a row can spoil are written anew each time, so that a row fails only
    // because of its own change.
    SetNumber(u"LockMediaData", 260);
    SetNumber(u"LockHFChoiceFontData", 6);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockHFChoiceStrStringData"), REG_SZ, padded.data(), 260);
    c.spoil();
    // The settings go back to numbers that differ from the stored ones, such as 1 against 7 for
    // the tray and 0 against 12 for the font size. A value left by the previous row could
    // otherwise pass for an applied lock.
    LockOnly(context, {kLockTray, kLockMedia, kLockHeaderFooter});
    ItemSetValue(context, item::dmDefaultSource, 1);
    ItemSetValue(context, item::zdmMediaType, 1);
    ItemSetValue(context, kHfDate, 0);
    ItemSetValue(context, kHfFont, 0);
    ItemSetValue(context, kHfFontPoint, 0);
    const bool complete = c.media_applied && c.date_applied && c.font_applied;
    EXPECT_EQ(PrnDataReadLocks(printer_, context), complete ? 1 : 0);
    // The tray is read first and none of the rows spoils it, so it is applied even where the call
    // returns 0.
    EXPECT_EQ(Get(context, item::dmDefaultSource), 7);
    EXPECT_EQ(Get(context, item::zdmMediaType), c.media_applied ? 260 : 1);
    EXPECT_EQ(Get(context, kHfDate), c.date_applied ? 1 : 0);
    EXPECT_EQ(Get(context, kHfFont), c.font_applied ? 6 : 0);
    EXPECT_EQ(Get(context, kHfFontPoint), c.font_applied ? 12 : 0);
  }
}

TEST_F(AdminLocksTest, TheNupLockWithKindAllLeavesTheLayoutToTheUser) {
  DriverContext* context = Open();
  SetNumber(u"LockNUPPOSTKindData", 3);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    LockOnly(context, {kLockNup});
    // This bit works together with the layout lock and does not replace it. LockOnly has cleared
    // it for the first pass.
    if (all) ItemSetValue(context, kLockNupAll, 1);
    ASSERT_EQ(PrnDataSaveItems(printer_, context, 2, kSaveForced), 1);  // the group byte
    ItemSetValue(context, item::zdmFuncSelectNup, 0);
    ItemSetValue(context, item::zdmNUPPOSTKind, 2);
    EXPECT_EQ(PrnDataReadLocks(printer_, context), 1);
    EXPECT_EQ(Get(context, item::zdmFuncSelectNup), 1);
    // The function is switched on in both passes. With the second bit set the user's kind 2 stays,
    // and without it the stored kind 3 replaces it.
    EXPECT_EQ(Get(context, item::zdmNUPPOSTKind), all ? 2 : 3);
  }
}

TEST_F(AdminLocksTest, TheResolutionLockFollowsTheModelsFormAndTheResolutionTable) {
  DriverContext* context = Open();
  // A negative form would mean that the model has no resolution item, and the rest of the test
  // would have nothing to check.
  const int form = ModelGetResolutionForm(context);
  ASSERT_GE(form, 0) << "the sample model defines its resolution item";
  // The first row of the table supplies both the code to lock and the expected result: the code
  // goes in, and its x_dpi and y_dpi must come out.
  const ResolutionRow& row = ModelGetResolutionTable()[0];
  SetNumber(u"LockTrayData", 7);
  LockOnly(context, {kLockTray, kLockResolution});
  ItemSetValue(context, kLockedResolution, row.code);
  // A resolution of 1 by 1 is a start value that the lock has to overwrite.
  ItemSetValue(context, kResolutionW, 1);
  ItemSetValue(context, kResolutionH, 1);
  ItemSetValue(context, kResolutionBoth, 0);
  EXPECT_EQ(PrnDataReadLocks(printer_, context), 1);
  EXPECT_EQ(Get(context, kResolutionW), row.x_dpi);
  EXPECT_EQ(Get(context, kResolutionH), row.y_dpi);
  // A list-form resolution item leaves the combined code alone.
  if (form == 0) {
    EXPECT_EQ(Get(context, kResolutionBoth), 0);
  }

  // A locked code the table does not know stops the call after the tray was applied.
  ItemSetValue(context, item::dmDefaultSource, 1);
  ItemSetValue(context, kLockedResolution, 0x7FFF);
  EXPECT_EQ(PrnDataReadLocks(printer_, context), 0);
  EXPECT_EQ(Get(context, item::dmDefaultSource), 7);
}

TEST_F(AdminLocksTest, ALockGroupByteIsReadWithoutAContext) {
  DriverContext* context = Open();
  LockOnly(context, {kLockDefault, kLockTray, kLockColor});
  ASSERT_EQ(PrnDataSaveItems(printer_, context, 2, kSaveForced), 1);
  std::uint8_t bits = 0;
  EXPECT_EQ(PrnDataReadLockInfoBit(printer_, &bits, kLockDefault), 1);
  // Lock ids 10418 and 10419 are bits 0 and 1 of the first group, which gives 1 + 2 = 3. The color
  // lock belongs to the next group and does not show here.
  EXPECT_EQ(bits, 0x03);
  EXPECT_EQ(PrnDataReadLockInfoBit(printer_, &bits, kLockColor), 1);
  // 10426 is bit 0 of the second group, so the byte reads 1.
  EXPECT_EQ(bits, 0x01);
  // A group is named by the id of its first lock. The tray lock is the second one of its group, so
  // the call refuses it although its bit is set.
  EXPECT_EQ(PrnDataReadLockInfoBit(printer_, &bits, kLockTray), 0);
  EXPECT_EQ(PrnDataReadLockInfoBit(printer_, nullptr, kLockDefault), 0);
  // The second group has a printer data value of its own, and without it the same question that
  // succeeded above returns 0.
  Delete(u"zdmLock001InfoBit");
  EXPECT_EQ(PrnDataReadLockInfoBit(printer_, &bits, kLockColor), 0);
}

TEST_F(AdminLocksTest, CustomMediaTypesRoundTripAndAStoredCountNeverPassesTheTable) {
  DriverContext* context = Open();
  // Each row of the table names the items of one custom media slot, so the test reaches the slots
  // through the table and not through fixed ids.
  const CustomMediaRow* table = ModelGetCustomMediaTable();
  const std::int64_t max = 3;
  ItemSetValue(context, item::wdmCustomMediaMaxNum, max);
  ItemSetValue(context, item::wdmCustomMediaDataNum, 2);
  ItemSetValue(context, table[0].base_item, 5);
  ItemDescSetString(context, ItemFind(context, table[0].name_item), u"Heavy card");
  ItemSetValue(context, table[1].base_item, 6);
  ItemSetValue(context, table[1].charset_item, 128);
  ASSERT_EQ(PrnDataWriteCustomMedia(printer_, context), 1);
  // The count is stored in two bytes with the lower one first.
  EXPECT_EQ(Value(u"CustomMediaDataNum"), (std::vector<std::uint8_t>{2, 0}));
  // Records are written for every slot up to the maximum, not just for the two in use: 3 times 268
  // is 804 bytes.
  EXPECT_EQ(Value(u"CustomMediaData").size(), 268u * max);

  DriverContext* again = Open();
  // The new context needs its maximum set before the read, because the number of slots that can be
  // taken depends on it.
  ItemSetValue(again, item::wdmCustomMediaMaxNum, max);
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 1);
  EXPECT_EQ(Get(again, 1582), 2);
  EXPECT_EQ(Get(again, table[0].base_item), 5);
  EXPECT_EQ(Text(again, table[0].name_item), u"Heavy card");
  EXPECT_EQ(Get(again, table[1].charset_item), 128);
  EXPECT_EQ(Get(again, table[2].base_item), 1);  // reset

  // More slots claimed than records stored or slots in the table: only what exists is taken.
  std::vector<std::uint8_t> one(268);
  one[0] = 9;
  std::memset(one.data() + 8, 'n', 260);  // a name without its terminator
  SetBinary(u"CustomMediaData", one);
  // 200 slots are claimed but just one record is there, so the count ends at 1 and the second slot
  // is reset to base 1.
  SetBinary(u"CustomMediaDataNum", {200, 0});
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 1);
  EXPECT_EQ(Get(again, 1582), 1);
  EXPECT_EQ(Get(again, table[0].base_item), 9);
  // The field is filled to its end without a terminator, and the name is still cut at 256
  // characters. It is stored with one byte per character, so 256 bytes of it are used.
  EXPECT_EQ(Text(again, table[0].name_item), std::u16string(256, u'n'));
  EXPECT_EQ(Get(again, table[1].base_item), 1);

  // What lies past a name's terminator is no part of it: written back, the name is the name alone.
  std::vector<std::uint8_t> stale(268);
  // Exactly 8 bytes are copied: the four letters of the name, its terminator and three stray
  // letters that must not come back when the record is written.
  std::memcpy(stale.data() + 8, "Card\0old", 8);
  SetBinary(u"CustomMediaData", stale);
  SetBinary(u"CustomMediaDataNum", {1, 0});
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 1);
  EXPECT_EQ(Text(again, table[0].name_item), u"Card");
  ASSERT_EQ(PrnDataWriteCustomMedia(printer_, again), 1);
  const std::vector<std::uint8_t> written = Value(u"CustomMediaData");
  ASSERT_GE(written.size(), 268u);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + 8, written.begin() + 16),
            (std::vector<std::uint8_t>{'C', 'a', 'r', 'd', 0, 0, 0, 0}));

  // A record count larger than the table: its 16 slots are all that is filled.
  ItemSetValue(again, item::wdmCustomMediaMaxNum, 20);
  // Twenty full records are stored and the maximum is raised to 20 as well, so the size of the
  // table is the one limit left that can bring the count down to 16.
  std::vector<std::uint8_t> twenty(20 * 268);
  for (int i = 0; i < 20; ++i) twenty[i * 268] = 2;
  SetBinary(u"CustomMediaData", twenty);
  SetBinary(u"CustomMediaDataNum", {20, 0});
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 1);
  EXPECT_EQ(Get(again, 1582), 16);
  EXPECT_EQ(Get(again, table[15].base_item), 2);
  // Puts the maximum back to 3, since the checks below compare the count item with max.
  ItemSetValue(again, item::wdmCustomMediaMaxNum, max);

  // No slot in use: the table stays reset.
  SetBinary(u"CustomMediaDataNum", {0, 0});
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 0);
  // When no slot is in use, the count item ends up at the maximum and not at 0, and the call
  // returns 0.
  EXPECT_EQ(Get(again, 1582), max);
  EXPECT_EQ(Get(again, table[0].base_item), 1);
  EXPECT_EQ(Text(again, table[0].name_item), u"");

  // Slots claimed but no whole record stored: no slot is in use either, so the table stays reset
  // as its written form (a count of zero) would read.
  SetBinary(u"CustomMediaData", std::vector<std::uint8_t>(267, 4));
  SetBinary(u"CustomMediaDataNum", {2, 0});
  EXPECT_EQ(PrnDataReadCustomMedia(printer_, again), 0);
  EXPECT_EQ(Get(again, 1582), max);
  EXPECT_EQ(Get(again, table[0].base_item), 1);
}

// The lookup takes several steps: the driver INI names a file under the printer's section, the
// file's Common section says which kind of section to use, and the FunctionN keys there fill the
// items. Function N belongs to item 1202 + N, so Function8 sets 1210 and Function15 sets 1217.
TEST_F(AdminLocksTest, UserInformationComesFromTheFileTheDriverIniNames) {
  DriverContext* context = Open();
  const std::u16string driver_ini = PathGetDriverIni(context);
  ASSERT_FALSE(driver_ini.empty());
  const std::u16string printer = ContextGetPrinterName(context);
  const std::u16string info_file = u"C:\\ProgramData\\userinfo.ini";
  std::filesystem::create_directories(Host(info_file).parent_path());
  // The odd spelling is deliberate: the kind is matched without regard to case.
  WritePrivateProfileStringW(u"Common", u"SectionName", u"pRinter", info_file.c_str());
  WritePrivateProfileStringW(printer.c_str(), u"Function8", u"4", info_file.c_str());
  WritePrivateProfileStringW(printer.c_str(), u"Function12", u"5", info_file.c_str());
  WritePrivateProfileStringW(printer.c_str(), u"Function15", u"6", info_file.c_str());
  WritePrivateProfileStringW(printer.c_str(), u"Function1", u"9", info_file.c_str());  // switch 0 is off

  // A path counts if it is absolute or starts at a system folder variable. A bare file name, a
  // path that climbs with "..", and an empty entry are turned down, and then all functions read 0.
  struct Case {
    const char16_t* file;
    bool read;
  } cases[] = {
      {u"C:\\ProgramData\\userinfo.ini", true},
      {u"%SYSTEMDRIVE%\\ProgramData\\userinfo.ini", true},
      {u"userinfo.ini", false},                      // neither absolute nor at a system folder
      {u"%SYSTEMDRIVE%\\..\\userinfo.ini", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
    WritePrivateProfileStringW(printer.c_str(), u"UserInfomationFile", c.file, driver_ini.c_str());
    // 77 is neither a stored value nor the reset value, so a 0 afterwards shows that the load
    // cleared the item, even when no file was read.
    for (int id = 1203; id <= 1218; ++id) ItemSetValue(context, id, 77);
    ItemLoadUserInformation(context);
    for (int id = 1203; id <= 1218; ++id) {
      const std::int64_t expected = !c.read ? 0 : id == 1210 ? 4 : id == 1214 ? 5 : id == 1217 ? 6 : 0;
      EXPECT_EQ(Get(context, id), expected) << id;
    }
  }
  // A section kind the file does not know leaves every function off.
  WritePrivateProfileStringW(printer.c_str(), u"UserInfomationFile", info_file.c_str(), driver_ini.c_str());
  WritePrivateProfileStringW(u"Common", u"SectionName", u"Group", info_file.c_str());
  ItemLoadUserInformation(context);
  EXPECT_EQ(Get(context, 1210), 0);
}

TEST_F(AdminLocksTest, PrinterInformationTakesOnlyTheSupportedFunctions) {
  DriverContext* context = Open();
  const std::u16string driver_ini = PathGetDriverIni(context);
  std::u16string driver;
  {
    // This call fills the driver name in the work area, so it has to come before the name is
    // copied from there.
    ContextGetDriverName(context);
    driver = context->work->driver_name;
  }
  const std::u16string language = ContextGetLanguageCode(context);
  // The support mask is read from the section of the language, the function values from the
  // section of the driver. 5 is binary 101, which allows functions 0 and 2.
  WritePrivateProfileStringW(language.c_str(), u"PrnInfoFuncSupport", u"5", driver_ini.c_str());
  for (const char16_t* key : {u"PrnInfoFunc0", u"PrnInfoFunc1", u"PrnInfoFunc2"})
    WritePrivateProfileStringW(driver.c_str(), key, u"8", driver_ini.c_str());
  ItemLoadPrinterInformation(context);
  const std::int64_t support[] = {1, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Get(context, 1272 + i), support[i]) << i;
    // Function 1 also has an 8 in the file, but its support bit is off, so its item stays 0.
    EXPECT_EQ(Get(context, 1264 + i), support[i] ? 8 : 0) << i;
  }
}

TEST_F(AdminLocksTest, TheDriverSettingsSwitchMapsTheUsersRegistryValue) {
  // The 9 shows that the output is set to 0 even when the registry value is missing and the call
  // returns 0.
  std::int32_t value = 9;
  EXPECT_EQ(SysReadDriverSettingsEnabled(&value), 0);
  EXPECT_EQ(value, 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\ORVEN\\DRIVER\\SETTINGS", &key), ERROR_SUCCESS);
  // A stored 1 reads as 2 and a stored 0 reads as 1, which leaves 0 for anything else, such as 5.
  // The result thus tells a switch that is off from one without a usable value, while the call
  // returns 1 for all three.
  for (const auto& [stored, expected] : {std::pair<DWORD, int>{1, 2}, {0, 1}, {5, 0}}) {
    RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
    EXPECT_EQ(SysReadDriverSettingsEnabled(&value), 1);
    EXPECT_EQ(value, expected) << stored;
  }
  RegCloseKey(key);
}

// The return value tells a stored number from a missing one, so callers have to check it before
// they use the output. The numbers are accepted as four bytes of REG_BINARY.
TEST_F(AdminLocksTest, DocumentStartValuesAreReadOnlyWhenStored) {
  std::uint32_t value = 0;
  EXPECT_EQ(PrnDataReadAuthenticationMode(printer_, &value), 0);
  SetNumber(u"AuthenticationMode", 2);
  EXPECT_EQ(PrnDataReadAuthenticationMode(printer_, &value), 1);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(PrnDataReadUserCustomizePopup(printer_, &value), 0);
  SetNumber(u"UserCustomizePopup", 1);
  EXPECT_EQ(PrnDataReadUserCustomizePopup(printer_, &value), 1);
  EXPECT_EQ(value, 1u);
}

}  // namespace
}  // namespace zema
