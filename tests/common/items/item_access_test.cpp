#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/devmode_sizes.h"
#include "context_fixture.h"
#include "items/control_lookup.h"
#include "items/item_ids.h"
#include "winsim/testing.h"

namespace {

using zema::ItemGetValue;
using zema::ItemSetValue;
using zema::ItemValue;
using Items = zema::testing::ItemContextTest;

TEST_F(Items, FindByIdIncludingIdsPastTheGap) {
  struct {
    int id;
    bool exists;
  } cases[] = {{1, true},      {1642, true},  {10001, true}, {10442, true}, {0, false},
               {-1, false},    {1643, false}, {10000, false}, {10443, false}, {20000, false}};
  for (const auto& c : cases) {
    const zema::ModelItem* item = zema::ItemFind(context_, c.id);
    EXPECT_EQ(item != nullptr, c.exists) << c.id;
    if (item) {
      EXPECT_EQ(item->id, c.id);
    }
  }
  // 10001 is the descriptor right after item 1642.
  EXPECT_EQ(zema::ItemFind(context_, 10001), zema::ItemFind(context_, 1642) + 1);
}

// Passes that go by a list of ids instead of over every row take the rows in id order: every
// row of the table holds a distinct id in ascending order, where ItemFind looks for it.
TEST_F(Items, EveryRowIsWhereFindLooksForItsId) {
  const zema::ItemTable* table = context_->items;
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < table->count; ++i) {
    const zema::ModelItem& row = table->rows[i];
    if (row.id == 0) continue;
    EXPECT_EQ(zema::ItemFind(context_, row.id), &row) << "row " << i << ", id " << row.id;
  }
}

TEST_F(Items, UnknownIdsReadZeroAndWriteNothing) {
  EXPECT_EQ(ItemGetValue(context_, 5000, nullptr), 0);
  EXPECT_EQ(ItemSetValue(context_, 5000, 7), 0u);
  EXPECT_EQ(context_->work->changed, 0u);
  EXPECT_EQ(zema::ItemGetUiValue(context_, 5000, nullptr), 0);
  EXPECT_EQ(zema::ItemGetName(context_, 5000), nullptr);
}

struct KindCase {
  int id;
  ItemValue written;
  ItemValue read;
};

TEST_F(Items, TypedReadsAndWritesByKind) {
  const KindCase cases[] = {
      {37, 0xFF, -1},                 // signed 8-bit sign-extends
      {35, 0xFF, 255},                // unsigned 8-bit
      {35, 0x1FF, 255},               // only the low byte is kept
      {7, 0xFFFE, -2},                // signed 16-bit
      {2, 0x1FFFF, 0xFFFF},           // unsigned 16-bit
      {10289, -5, -5},                // signed 32-bit
      {6, 0xFFFFFFFF, 0xFFFFFFFF},    // unsigned 32-bit reads zero-extended
      {963, 5, 1},                    // any non-zero sets a bit
      {10417, 1, 1},                  // bit 31 of a word
      {10417, 0, 0},
  };
  for (const auto& c : cases) {
    ItemSetValue(context_, c.id, c.written);
    EXPECT_EQ(ItemGetValue(context_, c.id, nullptr), c.read) << c.id;
  }
}

TEST_F(Items, ValuesLandAtTheirAreaAndOffsetLittleEndian) {
  ItemSetValue(context_, 10442, 0x1234);  // area 2, offset 344
  const std::uint8_t* at = context_->working_devmode + 1236 + 344;
  EXPECT_EQ(at[0], 0x34);
  EXPECT_EQ(at[1], 0x12);
  ItemSetValue(context_, 1642, 0x0102);  // the last bytes of area 3
  EXPECT_EQ(context_->working_devmode[6500 + 4142], 0x02);
  EXPECT_EQ(context_->working_devmode[6500 + 4143], 0x01);
}

TEST_F(Items, BitItemsOfOneWordKeepEachOther) {
  ItemSetValue(context_, zema::item::wdmWmPosi, 2);      // the stamp position byte
  ItemSetValue(context_, zema::item::wdmWmPosiTile, 1);  // its tile flag, bit 6 of the same byte
  EXPECT_EQ(ItemGetValue(context_, zema::item::wdmWmPosi, nullptr), 2 + 64);
  ItemSetValue(context_, 10387, 1);  // zdmLockInfo01, bit 1 of the word at 336
  ItemSetValue(context_, 10417, 1);  // bit 31 of the same word
  ItemSetValue(context_, 10387, 0);
  EXPECT_EQ(ItemGetValue(context_, 10417, nullptr), 1);
  std::uint32_t word;
  std::memcpy(&word, context_->working_devmode + 1236 + 336, 4);
  EXPECT_EQ(word, 0x80000000u);
}

TEST_F(Items, WritesMarkTheItemAndTheWorkRecordOnlyThroughTheAccessors) {
  EXPECT_FALSE(Changed(8));
  zema::ItemSetSavedValue(context_, zema::item::dmPaperSize, 9);
  EXPECT_EQ(zema::ItemGetSavedValue(context_, zema::item::dmPaperSize, nullptr), 9);
  EXPECT_FALSE(Changed(8));
  EXPECT_EQ(context_->work->changed, 0u);
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmPaperSize, nullptr), 0);  // the saved copy is a separate image

  ItemSetValue(context_, zema::item::dmPaperSize, 9);
  EXPECT_TRUE(Changed(8));
  EXPECT_EQ(context_->work->changed, 1u);
  EXPECT_FALSE(Changed(9));
}

TEST_F(Items, LockDefaultsReadFromTheirOwnImage) {
  zema::ModelItem* item = Item(13);
  std::memcpy(zema::ItemDescGetLockDefaultValuePtr(context_, item), "\x07\x00", 2);
  zema::ModelItem* found = nullptr;
  EXPECT_EQ(zema::ItemGetLockDefaultValue(context_, zema::item::dmDefaultSource, &found), 7);
  EXPECT_EQ(found, item);
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmDefaultSource, nullptr), 0);
}

TEST(ItemScale, HorizontalScaleDrivesVerticalWhileTheScaleTypeIsOne) {
  struct {
    ItemValue scale_type;
    ItemValue vertical;
    bool vertical_marked;
  } cases[] = {{1, 150, true}, {2, 0, false}};
  for (const auto& c : cases) {
    zema::DriverContext* context = zema::ContextCreateFromTemplate();
    ItemSetValue(context, zema::item::zdmScaleType, c.scale_type);
    ItemSetValue(context, zema::item::zdmScaleH, 150);
    EXPECT_EQ(ItemGetValue(context, zema::item::zdmScaleH, nullptr), 150);
    EXPECT_EQ(ItemGetValue(context, zema::item::zdmScaleV, nullptr), c.vertical) << c.scale_type;
    EXPECT_EQ(zema::ItemFind(context, zema::item::zdmScaleV)->state & zema::kItemStateChangedMask,
              c.vertical_marked ? 1u : 0u);
    zema::ContextDestroyFromTemplate(context);
  }
}

TEST_F(Items, FontTablePointersLiveInTheirSlots) {
  int table = 0;
  const ItemValue pointer = reinterpret_cast<ItemValue>(&table);
  EXPECT_EQ(ItemSetValue(context_, zema::item::zdmDeviceFont, pointer), 0u);
  EXPECT_EQ(ItemGetValue(context_, zema::item::zdmDeviceFont, nullptr), pointer);
  EXPECT_FALSE(Changed(10007));
  std::uint8_t* slot = zema::DevmodeGetItemPointerSlot(context_->working_devmode, zema::item::zdmDeviceFont);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
  EXPECT_EQ(slot, zema::DevmodeGetItemPointerSlot(context_->working_devmode, zema::item::zdmFontTable) + 8);
  EXPECT_LE(slot - 8, context_->working_devmode + 1587);
  EXPECT_EQ(ItemGetValue(context_, zema::item::zdmFontTable, nullptr), 0);
}

TEST_F(Items, TheTemplateIsNeverWritten) {
  EXPECT_EQ(ItemSetValue(nullptr, zema::item::dmPaperSize, 9), 0u);
  EXPECT_EQ(ItemGetValue(nullptr, zema::item::dmPaperSize, nullptr), 0);
  EXPECT_EQ(zema::ItemFind(nullptr, zema::item::dmPaperSize)->state & zema::kItemStateChangedMask, 0u);
}

TEST_F(Items, ChangeCategoriesOfAWrite) {
  Item(8)->runtime_flags = 0x1030000;
  EXPECT_EQ(ItemSetValue(context_, zema::item::dmPaperSize, 9), 0x1030000u);
  EXPECT_EQ(zema::ItemGetChangeFlags(context_), 0x1030000u);
  EXPECT_EQ(ItemSetValue(context_, zema::item::dmOrientation, 2), 0u);  // no categories, no mask
  EXPECT_EQ(zema::ItemGetChangeFlags(context_), 0x1030000u);
}

TEST_F(Items, RaisingAndClearingChangeCategories) {
  EXPECT_EQ(zema::ItemRaiseChangeFlags(context_, 0x10000), 0x10000u);
  EXPECT_EQ(zema::ItemRaiseChangeFlags(context_, 0x3), 0x10003u);
  EXPECT_EQ(zema::ItemRaiseChangeFlags(context_, 0x4), 0x10004u);  // the low half is replaced
  EXPECT_EQ(zema::ItemRaiseChangeFlags(context_, 0), 0u);

  context_->work->change_mask = 0x10030000;
  for (auto& level : context_->work->change_mask_undo) level = 0x10030000;
  EXPECT_EQ(zema::ItemClearChangeFlags(context_, 0x10000), 0x10020000u);
  EXPECT_EQ(context_->work->change_mask_undo[0], 0x10030000u);  // small values leave the undo levels
  EXPECT_EQ(zema::ItemClearChangeFlags(context_, 0x10000000), 0x20000u);
  for (auto level : context_->work->change_mask_undo) EXPECT_EQ(level, 0x30000u);
}

TEST_F(Items, ValueListMapsBothWays) {
  struct {
    int id;
    std::int32_t orientation;
    std::int32_t stored;
    std::int32_t option;
  } cases[] = {
      {94, 1, 1, 6329},     // duplex: portrait half
      {94, 2, 1, 6343},     // duplex: landscape half
      {94, 1, 22, 6330},
      {94, 2, 20, 6344},
      {92, 1, 1, 6245},     // N-up: portrait half
      {13, 1, 7, 1},        // tray: auto
      {13, 1, 287, 13260},  // tray: first roll
      {15, 1, 2, 38},
  };
  for (const auto& c : cases) {
    ItemSetValue(context_, zema::item::dmOrientation, c.orientation);
    const zema::ModelItem* item = Item(c.id);
    EXPECT_EQ(zema::ItemValueToUi(context_, item, c.stored), c.option) << c.id << "/" << c.stored;
    EXPECT_EQ(zema::ItemUiToValue(context_, item, c.option), c.stored) << c.id << "/" << c.option;
    EXPECT_TRUE(zema::ItemIsValueListed(context_, item, c.stored));
  }
}

// Items whose options carry no stored values of their own (every label names the value 0) hold
// the option they show: a choice other than the first reads back as itself.
TEST_F(Items, ItemsWhoseOptionsShareOneValueHoldTheOptionChosen) {
  const struct {
    int id;
    std::int32_t first;
    std::int32_t other;
  } cases[] = {
      {951, 6137, 6140},    // user quality set: its place
      {1631, 6670, 6801},   // printer picture
      {1632, 119, 125},     // preset manager list
      {1633, 13665, 13669}, // options of the device
      {1634, 13260, 4},     // tray table: the selected tray
      {1637, 2173, 2175},   // tray orientation radios
      {1641, 481, 486},     // user quality mode
      {1642, 60300, 13050}, // hidden functions
  };
  for (const auto& c : cases) {
    zema::ModelItem* item = Item(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    for (std::int32_t option : {c.other, c.first}) {
      zema::ItemDescSetUiValue(context_, item, option);
      EXPECT_EQ(zema::ItemDescGetUiValue(context_, item), option) << c.id;
    }
  }
  // No value list in the catalogue gives all its options one stored value.
  for (int id = 1; id <= 1642; ++id) {
    const zema::ModelItem* item = Item(id);
    const zema::ItemValueEntry* entry = item && item->side ? item->side->values : nullptr;
    if (!entry) continue;
    int count = 0;
    bool one_value = true;
    for (int half = 0; half < 2; ++half, ++entry) {
      for (; entry->option != 0; ++entry, ++count) one_value = one_value && entry->value == item->side->values->value;
    }
    EXPECT_FALSE(count > 1 && one_value) << "item " << id;
  }
}

TEST_F(Items, ValuesWithoutAnOptionPassThrough) {
  ItemSetValue(context_, zema::item::dmOrientation, 2);
  const zema::ModelItem* duplex = Item(94);
  EXPECT_EQ(zema::ItemValueToUi(context_, duplex, 22), 22);  // a portrait-only booklet layout
  EXPECT_FALSE(zema::ItemIsValueListed(context_, duplex, 22));
  EXPECT_EQ(zema::ItemUiToValue(context_, duplex, 6329), 6329);
  const zema::ModelItem* copies = Item(12);  // no value list
  EXPECT_EQ(zema::ItemValueToUi(context_, copies, 3), 3);
  EXPECT_EQ(zema::ItemUiToValue(context_, copies, 3), 3);
  EXPECT_FALSE(zema::ItemIsValueListed(context_, copies, 3));
  EXPECT_EQ(zema::ItemValueToUi(context_, nullptr, 4), 4);

  // An entry whose option id is 0xFFFF stands for a value without an option.
  const zema::ItemValueEntry list[] = {{5, zema::kItemNoOption, 0}, {5, 77, 0}, {0, 0, 0}, {0, 0, 0}};
  zema::ItemSide side{list, u"zdmTest"};
  zema::ModelItem* item = Item(36);
  zema::ItemSide* own = item->side;
  item->side = &side;
  EXPECT_EQ(zema::ItemValueToUi(context_, item, 5), 77);
  const zema::ItemValueEntry hidden[] = {{5, zema::kItemNoOption, 0}, {0, 0, 0}, {0, 0, 0}};
  side.values = hidden;
  EXPECT_EQ(zema::ItemValueToUi(context_, item, 5), 5);
  EXPECT_FALSE(zema::ItemIsValueListed(context_, item, 5));
  item->side = own;
}

TEST_F(Items, UiFormsWriteTheStoredValue) {
  EXPECT_EQ(zema::ItemSetUiValue(context_, zema::item::dmDefaultSource, 13261), 0u);
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmDefaultSource, nullptr), 288);
  EXPECT_EQ(zema::ItemGetUiValue(context_, zema::item::dmDefaultSource, nullptr), 13261);
  EXPECT_TRUE(Changed(13));
  const int symbol = zema::ModelFindSymbolByName("ZPD_OptionDuplex")->number;
  ItemSetValue(context_, zema::item::zdmSourceOptionTypeDuplex, 1);
  zema::ModelItem* found = nullptr;
  EXPECT_EQ(zema::ItemGetUiValueBySymbol(context_, symbol, &found), 1);
  EXPECT_EQ(found, Item(10014));
}

TEST_F(Items, NarrowTextsAreCutToTheItemSize) {
  zema::ModelItem* user = Item(202);  // narrow text of 9 bytes
  zema::ItemDescSetString(context_, user, u"ABCDEFGHIJKL");
  EXPECT_TRUE(Changed(202));
  char16_t text[64];
  zema::ItemDescGetString(context_, user, text, 64);
  EXPECT_EQ(std::u16string(text), u"ABCDEFGH");
  EXPECT_EQ(std::memcmp(zema::ItemDescGetValuePtr(context_, user), "ABCDEFGHI", 9), 0);
  EXPECT_EQ(ItemGetValue(context_, zema::item::zdmUserCode, nullptr),
            reinterpret_cast<ItemValue>(zema::ItemDescGetValuePtr(context_, Item(203))));
  EXPECT_EQ(zema::ItemDescGetValuePtr(context_, Item(203))[0], 0);  // the neighbour is untouched
}

// Under code page 932 a text whose double-byte characters fill the item's bytes exactly reads
// back whole; a longer one is cut between characters.
TEST_F(Items, NarrowTextsKeepDoubleByteCharactersWhole) {
  winsim::MachineProfile profile;
  profile.ansi_code_page = 932;
  winsim::testing::TestMachine machine(profile);
  zema::ModelItem* user = Item(202);  // narrow text of 9 bytes
  struct {
    const char16_t* written;
    const char16_t* read;
  } cases[] = {
      {u"a\u3042\u3044\u3046\u3048", u"a\u3042\u3044\u3046\u3048"},  // nine bytes, five characters
      {u"\u3042\u3044\u3046\u3048a", u"\u3042\u3044\u3046\u3048a"},
      {u"\u3042\u3044\u3046\u3048\u304A", u"\u3042\u3044\u3046\u3048"},  // the fifth would need ten bytes
      {u"ab\u3042\u3044\u3046\u3048", u"ab\u3042\u3044\u3046"},
  };
  for (const auto& c : cases) {
    zema::ItemDescSetString(context_, user, c.written);
    char16_t text[64];
    zema::ItemDescGetString(context_, user, text, 64);
    EXPECT_EQ(std::u16string(text), c.read);
  }
}

TEST_F(Items, StringsByKind) {
  struct {
    int id;
    const char16_t* written;
    const char16_t* read;
  } cases[] = {
      {20, u"A4", u"A4"},                        // wide form name
      {1, u"Printer \u00e9", u"Printer \u00e9"},  // wide text keeps every character
      {114, u"Caf\u00e9", u"Caf\u00e9"},          // narrow text through code page 1252
      {7, u"12", u"wrong"},                      // not a text item
  };
  for (const auto& c : cases) {
    zema::ModelItem* item = Item(c.id);
    zema::ItemDescSetString(context_, item, c.written);
    char16_t text[80];
    zema::ItemDescGetString(context_, item, text, 80);
    EXPECT_EQ(std::u16string(text), c.read) << c.id;
  }
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmOrientation, nullptr), 0);  // a non-text item is only cleared
}

TEST_F(Items, WideTextsLongerThanTheItemAreCut) {
  zema::ModelItem* form = Item(20);
  const std::u16string longer(40, u'x');
  zema::ItemDescSetString(context_, form, longer.c_str());
  char16_t text[80];
  zema::ItemDescGetString(context_, form, text, 80);
  EXPECT_EQ(std::u16string(text), std::u16string(32, u'x'));
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmLogPixels, nullptr), 0);
}

TEST_F(Items, StringReadsStayInsideTheCallersBuffer) {
  zema::ItemDescSetString(context_, Item(114), u"0123456789");
  char16_t text[4] = {u'?', u'?', u'?', u'?'};
  zema::ItemDescGetString(context_, Item(114), text, 4);
  EXPECT_EQ(std::u16string(text), u"012");
}

TEST_F(Items, TextItemsTakeAResourceStringForAUiValue) {
  zema::ItemDescSetString(context_, Item(114), u"old");
  zema::ItemSetUiValueOrString(context_, zema::item::zdmHFString, 744);  // no resource library: an empty text
  char16_t text[40];
  zema::ItemDescGetString(context_, Item(114), text, 40);
  EXPECT_EQ(std::u16string(text), u"");
  zema::ItemSetUiValueOrString(context_, zema::item::dmDefaultSource, 13260);  // not a text: an option id
  EXPECT_EQ(ItemGetValue(context_, zema::item::dmDefaultSource, nullptr), 287);
}

TEST_F(Items, ControlsBindTheirItems) {
  // Ids that no page of the table uses, so that a search of every page finds these.
  zema::UiControl controls[2] = {};
  controls[0].control_id = 60007;
  controls[0].item = Item(13);
  controls[1].control_id = 60017;
  controls[1].item = Item(20);
  zema::UiPage* page = zema::PageFind(context_, 1002);
  ASSERT_NE(page, nullptr);
  zema::UiControl* own = page->controls;
  const auto own_count = page->control_count;
  page->controls = controls;
  page->control_count = 2;
  EXPECT_EQ(zema::ControlFind(context_, nullptr, 60017), &controls[1]);
  EXPECT_EQ(zema::ControlFind(context_, page, 60007), &controls[0]);
  EXPECT_EQ(zema::ControlFind(context_, zema::PageFind(context_, 1001), 60007), nullptr);
  EXPECT_EQ(zema::PageGetControl(page, 1), &controls[1]);
  EXPECT_EQ(zema::PageGetControl(page, 2), nullptr);
  EXPECT_EQ(zema::PageGetControl(nullptr, 0), nullptr);

  zema::ItemSetUiValueOfControl(context_, &controls[0], 13261);
  EXPECT_EQ(zema::ItemGetUiValueOfControl(context_, &controls[0]), 13261);
  zema::ItemSetStringOfControl(context_, 60017, u"Letter");
  char16_t text[40];
  zema::ItemGetStringOfControl(context_, 60017, text, 40);
  EXPECT_EQ(std::u16string(text), u"Letter");
  page->controls = own;
  page->control_count = own_count;
}

TEST_F(Items, FindBySymbolPrefersTheContextsOwnBinding) {
  const int symbol = zema::ModelFindSymbolByName("ZPD_SrcPaperLength")->number;
  EXPECT_EQ(zema::ItemFindBySymbol(context_, symbol), Item(40));
  Item(41)->symbol = static_cast<std::uint16_t>(symbol + 5000);
  EXPECT_EQ(zema::ItemFindBySymbol(context_, symbol + 5000), Item(41));
  EXPECT_EQ(zema::ItemFindBySymbol(context_, 1), nullptr);  // a button names no item
}

}  // namespace
