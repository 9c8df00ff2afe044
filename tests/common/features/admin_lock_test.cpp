// The administrator locks in the user's own files on the sample printer: the locked settings
// written into every preset file with the user's value kept under its Lock key, locking twice,
// lifting each kind of lock, the resolution lock in quality-set files with and without the
// combined key, presets whose file is missing, the restore of single settings to the
// administrator defaults, and the action codes each build answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "feature_context.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "features/admin_lock/lock_files.h"
#include "features/admin_lock/lock_module.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"
#include "storage/admin_locks.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "tables/fixed_tables.h"

namespace zema {
namespace {

using namespace zema::item;

class AdminLockTest : public testing::FeatureContextTest {
 protected:
  void SetUp() override {
    FeatureContextTest::SetUp();
    folder_ = ini_.substr(0, ini_.rfind(u'\\'));
    section_ = ContextGetPrinterName(context_);
  }

  // Lists the files in the settings INI under "PresetList%d" (with "Count") or "QualityList%d".
  void ListFiles(const char16_t* kind, const char16_t* count_key, std::initializer_list<std::u16string> names) {
    int n = 0;
    for (const std::u16string& name : names) {
      const std::u16string key = kind + Text(n++);
      IniWriteString(ContextGetPrinterSection(context_), key.c_str(), (folder_ + u"\\" + name).c_str(), ini_.c_str());
    }
    IniWriteString(ContextGetPrinterSection(context_), count_key, Text(n).c_str(), ini_.c_str());
  }
  void Put(const std::u16string& file, const char16_t* key, const std::u16string& value) {
    IniWriteString(section_.c_str(), key, value.c_str(), (folder_ + u"\\" + file).c_str());
  }
  // The key's value, or "<none>" when the file has no such key.
  std::u16string Get(const std::u16string& file, const char16_t* key) {
    char16_t value[261] = {};
    IniReadString(section_.c_str(), key, u"<none>", value, 261, (folder_ + u"\\" + file).c_str());
    return value;
  }
  static std::u16string Text(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }
  void SetText(int id, const char16_t* text) { ItemDescSetString(context_, ItemFind(context_, id), text); }
  // What the device sheet's apply sends the modules after a confirmed lock page.
  void ApplyConfirmedLocks() {
    ModuleBroadcastEvent(context_, 60, nullptr);
    ModuleBroadcastEvent(context_, 59, nullptr);
    ModuleBroadcastEvent(context_, ItemIsDefaultLocked(context_) ? 61 : 62, nullptr);
  }

  std::u16string folder_, section_;
};

TEST_F(AdminLockTest, TheTrayLockKeepsTheUsersValueOnceAndGivesItBack) {
  ListFiles(u"PresetList", u"Count", {u"p0.zsd", u"p1.zsd"});
  Put(u"p0.zsd", u"dmDefaultSource", u"7");
  Put(u"p1.zsd", u"zdmMediaType", u"2");  // no tray key

  ItemSetValue(context_, zdmLock000InfoBitTray, 1);
  ItemSetValue(context_, dmDefaultSource, 260);
  EXPECT_EQ(LockEventHookNoUi(context_, kEventLockPresets, nullptr, nullptr), 1);
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSource"), u"260");
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSourceLock"), u"7");
  // A preset without the setting stays without it and without a Lock key.
  EXPECT_EQ(Get(u"p1.zsd", u"dmDefaultSource"), u"<none>");
  EXPECT_EQ(Get(u"p1.zsd", u"dmDefaultSourceLock"), u"<none>");

  // Locking again with another value keeps the user's value from the first time.
  ItemSetValue(context_, dmDefaultSource, 261);
  LockApplyToPresets(context_);
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSource"), u"261");
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSourceLock"), u"7");

  ItemSetValue(context_, zdmLock000InfoBitTray, 0);
  LockApplyToPresets(context_);
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSource"), u"7");
  EXPECT_EQ(Get(u"p0.zsd", u"dmDefaultSourceLock"), u"<none>");
  EXPECT_EQ(Get(u"p1.zsd", u"dmDefaultSource"), u"<none>");
}

// Duplex and N-up locked together reach every setting of both categories; an unlocked
// category's settings are left alone.
TEST_F(AdminLockTest, EveryItemOfALockedCategoryIsWritten) {
  ListFiles(u"PresetList", u"Count", {u"p0.zsd"});
  const struct {
    const char16_t* key;
    int item;
    const char16_t* user;
    int locked;
  } rows[] = {{u"zdmFuncSelectDuplex", zdmFuncSelectDuplex, u"0", 1},
              {u"zdmDuplexType", zdmDuplexType, u"1", 2},
              {u"zdmFuncSelectNup", zdmFuncSelectNup, u"0", 1},
              {u"zdmNUPPOSTKind", zdmNUPPOSTKind, u"1", 2},
              {u"zdmNUPType", zdmNUPType, u"1", 3}};
  for (const auto& row : rows) {
    Put(u"p0.zsd", row.key, row.user);
    ItemSetValue(context_, row.item, row.locked);
  }
  Put(u"p0.zsd", u"zdmMediaType", u"5");
  ItemSetValue(context_, zdmMediaType, 9);
  ItemSetValue(context_, zdmLock000InfoBitDuplex, 1);
  ItemSetValue(context_, zdmLock000InfoBitNupKind, 1);
  LockApplyToPresets(context_);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key, row.key + lstrlenW(row.key)));
    EXPECT_EQ(Get(u"p0.zsd", row.key), Text(row.locked));
    EXPECT_EQ(Get(u"p0.zsd", (std::u16string(row.key) + u"Lock").c_str()), row.user);
  }
  EXPECT_EQ(Get(u"p0.zsd", u"zdmMediaType"), u"5");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmMediaTypeLock"), u"<none>");
}

// On a connection the N-up kinds follow their own rules: with "every kind" a preset keeps its
// own kind unless it is one of the booklet kinds (9-11), which become 1; the N-up type is never
// written; a duplex type of the booklet range (17-22) takes 3 under the N-up lock.
TEST_F(AdminLockTest, AConnectionKeepsThePresetsOwnNupKindUnderTheEveryKindLock) {
  context_->work->connection_state = 1;  // a connection to a shared printer
  const struct {
    const char16_t* kind;
    const char16_t* type;
    const char16_t* duplex;
    const char16_t* kind_after;
    const char16_t* type_after;
    const char16_t* duplex_after;
  } rows[] = {
      {u"2", u"5", u"1", u"2", u"5", u"1"},
      {u"10", u"5", u"18", u"1", u"5", u"3"},
  };
  for (const auto& row : rows) {
    ListFiles(u"PresetList", u"Count", {u"p0.zsd"});
    std::filesystem::remove(Host(folder_ + u"\\p0.zsd"));
    Put(u"p0.zsd", u"zdmNUPPOSTKind", row.kind);
    Put(u"p0.zsd", u"zdmNUPType", row.type);
    Put(u"p0.zsd", u"zdmDuplexType", row.duplex);
    ItemSetValue(context_, zdmNUPPOSTKind, 4);
    ItemSetValue(context_, zdmNUPType, 7);
    ItemSetValue(context_, zdmDuplexType, 2);
    ItemSetValue(context_, zdmLock000InfoBitNupKind, 1);
    ItemSetValue(context_, zdmLock000InfoBitNupKindAll, 1);
    ItemSetValue(context_, zdmLock000InfoBitDuplex, 1);
    LockApplyToPresets(context_);
    EXPECT_EQ(Get(u"p0.zsd", u"zdmNUPPOSTKind"), row.kind_after);
    EXPECT_EQ(Get(u"p0.zsd", u"zdmNUPType"), row.type_after);
    EXPECT_EQ(Get(u"p0.zsd", u"zdmDuplexType"), row.duplex_after);
  }
}

// The watermark entries get administrator copies beside them, which the default lock's
// actions load; saving them leaves the settings being edited as they were, and the copies go when
// the default lock is lifted.
TEST_F(AdminLockTest, WatermarkEntriesGetAdministratorCopies) {
  UserListSetStampCount(context_, 2);
  for (int n = 0; n < 2; ++n) {
    ItemSetValue(context_, zdmWmKind, n + 1);
    ASSERT_EQ(UserListSaveStamp(context_, n), 1);
  }
  ItemSetValue(context_, zdmWmKind, 0);
  EXPECT_EQ(LockEventHook(context_, kEventLockSaveStampCopies, nullptr, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, zdmWmKind, nullptr), 0) << "the settings being edited are as they were";
  char16_t section[261] = {}, value[16] = {};
  for (int n = 0; n < 2; ++n) {
    LockFormatStampCopySection(context_, n, section);
    IniReadString(section, u"zdmWmKind", u"<none>", value, 16, ini_.c_str());
    EXPECT_EQ(std::u16string(value), Text(n + 1)) << n;
  }

  EXPECT_EQ(LockAction(context_, kActionLockStampFirst + 1, nullptr), 0);  // the default lock is clear
  ItemSetValue(context_, zdmLock000InfoBitDefault, 1);
  EXPECT_EQ(LockAction(context_, kActionLockStampFirst + 1, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, zdmWmKind, nullptr), 2);
  EXPECT_EQ(ItemGetUiValue(context_, zdmWmID, nullptr), 1);

  EXPECT_EQ(LockEventHook(context_, kEventLockDeleteStampCopies, nullptr, nullptr), 1);
  for (int n = 0; n < 2; ++n) {
    LockFormatStampCopySection(context_, n, section);
    IniReadString(section, u"zdmWmKind", u"<none>", value, 16, ini_.c_str());
    EXPECT_EQ(std::u16string(value), u"<none>") << n;
  }
}

TEST_F(AdminLockTest, LiftingTheHeaderFooterLockKeepsTheTextAndGivesTheFontBack) {
  ListFiles(u"PresetList", u"Count", {u"p0.zsd"});
  Put(u"p0.zsd", u"zdmHFString", u"Mine");
  Put(u"p0.zsd", u"zdmHFFontName", u"Serif");
  SetText(zdmHFString, u"Company");
  SetText(zdmHFFontName, u"Sans");
  ItemSetValue(context_, zdmLock001InfoBitHeaderFooter, 1);
  LockApplyToPresets(context_);
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFString"), u"Company");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFStringLock"), u"Mine");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFFontName"), u"Sans");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFFontNameLock"), u"Serif");

  ItemSetValue(context_, zdmLock001InfoBitHeaderFooter, 0);
  LockApplyToPresets(context_);
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFString"), u"Company");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFStringLock"), u"<none>");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFFontName"), u"Serif");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmHFFontNameLock"), u"<none>");
}

// A preset whose file is gone is skipped: no lock makes a file in its place.
TEST_F(AdminLockTest, APresetWithoutItsFileIsLeftAlone) {
  ListFiles(u"PresetList", u"Count", {u"gone.zsd"});
  ItemSetValue(context_, zdmLock000InfoBitTray, 1);
  ItemSetValue(context_, zdmLock001InfoBitHeaderFooter, 1);
  LockApplyToPresets(context_);
  EXPECT_FALSE(std::filesystem::exists(Host(folder_ + u"\\gone.zsd")));
}

TEST_F(AdminLockTest, TheResolutionLockReachesEveryQualitySet) {
  const ResolutionRow* row = ModelGetResolutionTable();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->code, 0);
  ListFiles(u"QualityList", u"QualityCount", {u"q0.zsq"});
  Put(u"q0.zsq", u"zdmDstResolutionBoth", u"9999");
  Put(u"q0.zsq", u"zdmDstResolutionW", u"300");
  Put(u"q0.zsq", u"zdmDstResolutionH", u"300");
  ItemSetValue(context_, zdmDstResolutionBoth, row->code);
  ItemSetValue(context_, zdmLock000InfoBitResolution, 1);
  EXPECT_EQ(LockEventHookNoUi(context_, kEventLockQualitySets, nullptr, nullptr), 1);
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionBoth"), Text(row->code));
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionBothLock"), u"9999");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionW"), Text(row->x_dpi));
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionH"), Text(row->y_dpi));
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionWLock"), u"300");

  ItemSetValue(context_, zdmLock000InfoBitResolution, 0);
  LockApplyToQualitySets(context_);
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionBoth"), u"9999");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionW"), u"300");
  for (const char16_t* key : {u"zdmDstResolutionBothLock", u"zdmDstResolutionWLock", u"zdmDstResolutionHLock"})
    EXPECT_EQ(Get(u"q0.zsq", key), u"<none>") << std::string(key, key + lstrlenW(key)).size();
}

// A quality set without the combined key gets its width and height locked, each with its own
// Lock key, and back again.
TEST_F(AdminLockTest, AQualitySetWithoutTheCombinedKeyLocksWidthAndHeight) {
  ListFiles(u"QualityList", u"QualityCount", {u"q0.zsq"});
  Put(u"q0.zsq", u"zdmDstResolutionW", u"300");
  Put(u"q0.zsq", u"zdmDstResolutionH", u"200");
  ItemSetValue(context_, zdmDstResolutionW, 600);
  ItemSetValue(context_, zdmDstResolutionH, 600);
  ItemSetValue(context_, zdmLock000InfoBitResolution, 1);
  LockApplyToQualitySets(context_);
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionBoth"), u"<none>");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionW"), u"600");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionWLock"), u"300");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionH"), u"600");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionHLock"), u"200");
  ItemSetValue(context_, zdmLock000InfoBitResolution, 0);
  LockApplyToQualitySets(context_);
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionW"), u"300");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionH"), u"200");
  EXPECT_EQ(Get(u"q0.zsq", u"zdmDstResolutionWLock"), u"<none>");
}

// A user's file is outside input and may hold a key twice. A lifted lock leaves no kept value
// behind: a second Lock key line under the first would otherwise stand as the kept value, which
// the next lock takes as the user's and the lift after it hands back. An empty Lock key keeps
// nothing: a lock neither takes it as kept nor lifts it, so the file keeps it as it was.
TEST_F(AdminLockTest, ALiftedLockLeavesNoKeptValueWhateverTheFileHeld) {
  struct Case {
    const char* name;
    const char16_t* list;
    const char16_t* count;
    const char16_t* file;
    int lock_bit;
    std::string lines;  // after the section's header
    const char16_t* key;
    const char16_t* lock_key_after;
  } cases[] = {
      {"a quality set with its width's Lock key twice", u"QualityList", u"QualityCount", u"q0.zsq",
       zdmLock000InfoBitResolution,
       "zdmDstResolutionW=300\r\nzdmDstResolutionWLock=\r\nzdmDstResolutionWLock=600\r\n", u"zdmDstResolutionWLock",
       u"<none>"},
      {"a preset with its tray's Lock key twice", u"PresetList", u"Count", u"p0.zsd", zdmLock000InfoBitTray,
       "dmDefaultSource=7\r\ndmDefaultSourceLock=\r\ndmDefaultSourceLock=15\r\n", u"dmDefaultSourceLock", u"<none>"},
      {"a quality set with an empty Lock key and no width", u"QualityList", u"QualityCount", u"q0.zsq",
       zdmLock000InfoBitResolution, "zdmDstResolutionWLock=\r\n", u"zdmDstResolutionWLock", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListFiles(c.list, c.count, {c.file});
    const std::string text = "[" + std::string(section_.begin(), section_.end()) + "]\r\n" + c.lines;
    {
      std::ofstream(Host(folder_ + u"\\" + c.file), std::ios::binary | std::ios::trunc) << text;
    }
    ItemSetValue(context_, dmDefaultSource, 260);
    ItemSetValue(context_, zdmDstResolutionW, 1200);
    ItemSetValue(context_, c.lock_bit, 1);
    LockApplyToQualitySets(context_);
    LockApplyToPresets(context_);
    ItemSetValue(context_, c.lock_bit, 0);
    LockApplyToQualitySets(context_);
    LockApplyToPresets(context_);
    EXPECT_EQ(Get(c.file, c.key), c.lock_key_after);
  }
}

TEST_F(AdminLockTest, ABuiltInFunctionRestoresTheAdministratorDefaultOnlyUnderTheDefaultLock) {
  ASSERT_NE(context_->work->lock_default_devmode, nullptr);
  ModelItem* preset = ItemFind(context_, zdmPresetNo);
  ASSERT_NE(preset, nullptr);
  std::uint8_t* stored = ItemDescGetLockDefaultValuePtr(context_, preset);
  ASSERT_NE(stored, nullptr);
  const std::uint8_t admin_value = 121;
  std::memcpy(stored, &admin_value, 1);
  ItemSetValue(context_, zdmPresetNo, 119);

  EXPECT_EQ(LockActionNoUi(context_, 10002, nullptr), 0);  // the default lock is clear
  EXPECT_EQ(ItemGetValue(context_, zdmPresetNo, nullptr), 119);
  ItemSetValue(context_, zdmLock000InfoBitDefault, 1);
  EXPECT_EQ(LockActionNoUi(context_, 10002, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, zdmPresetNo, nullptr), ItemGetLockDefaultValue(context_, zdmPresetNo, nullptr));
  // A code without a row changes nothing and lets the broadcast go on.
  EXPECT_EQ(LockRestoreItem(context_, 11996), 0);
}

TEST_F(AdminLockTest, EachBuildAnswersItsOwnCodes) {
  ItemSetValue(context_, zdmLock000InfoBitDefault, 1);
  ItemSetValue(context_, zdmLock001InfoBitHeaderFooter, 1);
  const struct {
    int code;
    int no_ui;
    int ui;
  } rows[] = {{kActionLockCapture, 1, 1}, {kActionLockHeaderFooterFont, 1, 1}, {kActionLockKeepPrnMethod, 0, 1},
              {kActionLockUpdateDevmode, 0, 1}, {kActionLockStampFirst, 0, 1}, {325, 0, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(LockActionNoUi(context_, row.code, nullptr), row.no_ui) << row.code;
    EXPECT_EQ(LockAction(context_, row.code, nullptr), row.ui) << row.code;
  }
  for (int event : {kEventLockSaveStampCopies, kEventLockDeleteStampCopies})
    EXPECT_EQ(LockEventHookNoUi(context_, event, nullptr, nullptr), 0) << event;
}

// The print method kept for the lock skips proof, merge and overlay.
TEST_F(AdminLockTest, ThePrintMethodKeptForTheLockSkipsTemporaryMethods) {
  const struct {
    int method;
    int kept;
  } rows[] = {{1, 1}, {2, 1}, {5, 1}, {7, 1}, {3, 3}, {0, 0}};
  for (const auto& row : rows) {
    ItemSetValue(context_, zdmPrnMethod, row.method);
    LockKeepPrnMethod(context_);
    EXPECT_EQ(ItemGetValue(context_, zdmLockPrnMethod, nullptr), row.kept) << row.method;
  }
}

TEST_F(AdminLockTest, TheHeaderFooterFontComesFromPrinterData) {
  SetText(zdmHFFontName, u"Before");
  ItemSetValue(context_, zdmLock001InfoBitHeaderFooter, 1);
  EXPECT_EQ(LockLoadHeaderFooterFont(context_), 0);  // no value: unchanged
  SetPrinterText(context_->printer, u"LockHFChoiceFontDataName", u"Locked Face");
  EXPECT_EQ(LockLoadHeaderFooterFont(context_), 1);
  char16_t text[40] = {};
  ItemDescGetString(context_, ItemFind(context_, zdmHFFontName), text, 40);
  EXPECT_EQ(std::u16string(text), u"Locked Face");
  // As the lock itself stores it: the item whole, 130 characters with the padding.
  SetText(zdmHFFontName, u"Written Face");
  ASSERT_EQ(PrnDataWriteLocks(context_->printer, context_), 1);
  SetText(zdmHFFontName, u"Before");
  EXPECT_EQ(LockLoadHeaderFooterFont(context_), 1);
  ItemDescGetString(context_, ItemFind(context_, zdmHFFontName), text, 40);
  EXPECT_EQ(std::u16string(text), u"Written Face");
  // A name longer than the item is cut to what the item shows, and written and read again it
  // stays the same: the item keeps its end.
  SetPrinterText(context_->printer, u"LockHFChoiceFontDataName", u"An Exceedingly Long Locked Face Name");
  ASSERT_EQ(LockLoadHeaderFooterFont(context_), 1);
  const ModelItem* item = ItemFind(context_, zdmHFFontName);
  const std::vector<std::uint8_t> read(ItemDescGetValuePtr(context_, item),
                                       ItemDescGetValuePtr(context_, item) + ItemSize(*item));
  ItemDescGetString(context_, item, text, 40);
  EXPECT_EQ(std::u16string(text), std::u16string(u"An Exceedingly Long Locked Face Name").substr(0, ItemSize(*item) - 1));
  ASSERT_EQ(PrnDataWriteLocks(context_->printer, context_), 1);
  SetText(zdmHFFontName, u"Before");
  EXPECT_EQ(LockLoadHeaderFooterFont(context_), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(ItemDescGetValuePtr(context_, item),
                                      ItemDescGetValuePtr(context_, item) + ItemSize(*item)),
            read);
}

// The lock events of the device sheet's apply after a confirmed lock page carry the locks into the presets: a user's
// context then has duplex and N-up locked, and the preset gives the locked values back. The
// administrator lifts the lock and the preset has the user's values again.
TEST_F(AdminLockTest, TheSheetsOkCarriesAConfirmedLockIntoThePresets) {
  ListFiles(u"PresetList", u"Count", {u"p0.zsd"});
  ItemSetValue(context_, zdmFuncSelectDuplex, 0);
  ItemSetValue(context_, zdmFuncSelectNup, 0);
  ASSERT_EQ(PresetSave(context_, 0), 1);  // the user's preset, duplex and N-up off
  ASSERT_EQ(Get(u"p0.zsd", u"zdmFuncSelectDuplex"), u"0");
  ContextSetDeviceSheetOn(context_);
  ItemSetValue(context_, zdmFuncSelectDuplex, 1);
  ItemSetValue(context_, zdmFuncSelectNup, 1);
  ItemSetValue(context_, zdmLock000InfoBitDuplex, 1);
  ItemSetValue(context_, zdmLock000InfoBitNupKind, 1);

  // Saving the device settings alone carries nothing into the presets.
  EXPECT_EQ(PrnDataApplyDeviceSettings(context_), 1);
  EXPECT_EQ(Get(u"p0.zsd", u"zdmFuncSelectDuplex"), u"0");
  ApplyConfirmedLocks();
  EXPECT_EQ(Get(u"p0.zsd", u"zdmFuncSelectDuplex"), u"1");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmFuncSelectNup"), u"1");

  DriverContext* user = Open(kClassSheets);
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(ItemIsDuplexLocked(user));
  EXPECT_TRUE(ItemIsNupKindLocked(user));
  ItemSetValue(user, zdmFuncSelectDuplex, 0);
  PresetApply(user, 0);
  EXPECT_EQ(ItemGetValue(user, zdmFuncSelectDuplex, nullptr), 1);

  ItemSetValue(context_, zdmLock000InfoBitDuplex, 0);
  ItemSetValue(context_, zdmLock000InfoBitNupKind, 0);
  ApplyConfirmedLocks();
  EXPECT_EQ(Get(u"p0.zsd", u"zdmFuncSelectDuplex"), u"0");
  EXPECT_EQ(Get(u"p0.zsd", u"zdmFuncSelectDuplexLock"), u"<none>");
}

}  // namespace
}  // namespace zema
