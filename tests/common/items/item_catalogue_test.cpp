/*
 * Pins the item catalogue of the model template: row ids, sample rows, state words, the bytes
 * taken in each area and the link to model symbols. The tests read the table through Table() or
 * look rows up by id with a null context, so none of them creates a driver context. Nothing is
 * written, so their order does not matter. The totals are exact, and adding or removing a row
 * means changing them here.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace {

using zema::ItemArea;
using zema::ItemKind;
using zema::ItemSize;
using zema::ModelItem;

const zema::ItemTable& Table() { return *zema::ModelGetTemplate()->items; }

TEST(ItemCatalogue, IdsRunFromOneWithoutGapThenFromTenThousandOne) {
  const zema::ItemTable& t = Table();
  // 1642 rows carry ids 1 to 1642 and the other 442 carry 10001 to 10442, which makes 2084.
  ASSERT_EQ(t.count, 2084);
  for (int i = 0; i < 1642; ++i) ASSERT_EQ(t.rows[i].id, i + 1);
  for (int i = 1642; i < t.count; ++i) ASSERT_EQ(t.rows[i].id, 10001 + (i - 1642));
}

struct RowCase {
  int id;
  const char16_t* name;
  std::uint32_t kind, size, area, offset, storage;
  const char16_t* section;
  const char16_t* value_name;
};

TEST(ItemCatalogue, SampleRows) {
  const RowCase cases[] = {
      {1, u"dmDeviceName", 11, 64, 1, 0, 1, nullptr, nullptr},
      {7, u"dmOrientation", 2, 2, 1, 76, 1, nullptr, nullptr},
      {203, u"zdmUserCode", 10, 9, 1, 606, 1, u"PRINTLOG", u"UserCode"},
      {209, u"zdmPrnMethod", 4, 1, 1, 732, 2, nullptr, u"PrnMethod"},  // INI under the printer's name
      {727, nullptr, 6, 4, 1, 224, 1, nullptr, nullptr},                // no name in the catalogue
      {963, u"wdmWmPosiTile", 22, 1, 3, 1333, 1, nullptr, nullptr},     // a bit of item 962's byte
      {1642, nullptr, 5, 2, 3, 4142, 0, nullptr, nullptr},              // holds option ids up to 60331
      {10001, u"zdmServerLogCode", 4, 1, 2, 0, 1, u"PRINTLOG", u"ServerUse"},
      {10417, u"zdmLockInfoLockSmallPaperTray", 47, 4, 2, 336, 1, nullptr, nullptr},
      {10442, u"zdmLockDstResolutionBoth", 5, 2, 2, 344, 1, nullptr, u"LockResolutionBoth"},
  };
  // Null matches only null, not an empty string. The std::u16string makes this compare characters
  // rather than pointers.
  auto same = [](const char16_t* a, const char16_t* b) {
    return (!a && !b) || (a && b && std::u16string(a) == b);
  };
  for (const auto& c : cases) {
    const ModelItem* item = zema::ItemFind(nullptr, c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_TRUE(same(zema::ItemGetName(nullptr, c.id), c.name)) << c.id;
    EXPECT_EQ(ItemKind(*item), c.kind) << c.id;
    EXPECT_EQ(ItemSize(*item), c.size) << c.id;
    EXPECT_EQ(ItemArea(*item), c.area) << c.id;
    EXPECT_EQ(item->offset, c.offset) << c.id;
    EXPECT_EQ(item->storage, c.storage) << c.id;
    EXPECT_TRUE(same(item->section, c.section)) << c.id;
    EXPECT_TRUE(same(item->value_name, c.value_name)) << c.id;
  }
}

TEST(ItemCatalogue, StateWordsCarryOnlyTheFileClasses) {
  struct {
    int id;
    std::uint64_t state;
  } cases[] = {{13, zema::kItemStatePreset},
               {38, zema::kItemStateQuality},
               {118, zema::kItemStatePreset | zema::kItemStateWatermark},
               {952, zema::kItemStateWatermark},
               {1, 0}};
  for (const auto& c : cases) EXPECT_EQ(zema::ItemFind(nullptr, c.id)->state, c.state) << c.id;
  int preset = 0, quality = 0, watermark = 0;
  for (int i = 0; i < Table().count; ++i) {
    const std::uint64_t s = Table().rows[i].state;
    // 0xFC covers bits 2 to 7; a state bit outside them fails the row.
    EXPECT_EQ(s & ~std::uint64_t{0xFC}, 0u) << Table().rows[i].id;
    // A row can count in more than one class: item 118 adds to both preset and watermark.
    preset += (s & zema::kItemStatePreset) != 0;
    quality += (s & zema::kItemStateQuality) != 0;
    watermark += (s & zema::kItemStateWatermark) != 0;
  }
  EXPECT_EQ(preset, 81);
  EXPECT_EQ(quality, 29);
  EXPECT_EQ(watermark, 27);
}

// Every item's bytes lie inside its area, and no two items share bytes unless the catalogue
// puts them at the same place: bits of one word, or a bit flag inside a byte item.
TEST(ItemCatalogue, ItemsFitTheirAreasAndDoNotOverlap) {
  // Sizes in bytes by area number; slot 0 is filler, as areas start at 1. Item 1642 ends exactly
  // at the limit of area 3: 4142 + 2 = 4144.
  const std::uint32_t area_size[4] = {0, 1236, 5264, 4144};
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<const ModelItem*>> owners;
  for (int i = 0; i < Table().count; ++i) {
    const ModelItem& item = Table().rows[i];
    const std::uint32_t area = ItemArea(item);
    ASSERT_GE(area, 1u) << item.id;
    EXPECT_LE(item.offset + ItemSize(item), area_size[area]) << item.id;
    if (zema::ItemIsBitKind(ItemKind(item))) {
      // The kind less 16 is the bit number, so the quotient is the byte that holds the bit. Kind
      // 47 gives 31 / 8 = 3, the last byte a size of 4 allows.
      EXPECT_LT((ItemKind(item) - 16) / 8, ItemSize(item)) << item.id;
    }
    for (std::uint32_t b = item.offset; b < item.offset + ItemSize(item); ++b) owners[{area, b}].push_back(&item);
  }
  for (const auto& [place, items] : owners) {
    for (const ModelItem* other : items) {
      const ModelItem* first = items.front();
      // Items are pushed in table order, so first is the earliest row covering this byte. Two
      // plain items at one offset still fail: one of the pair must be a bit kind.
      const bool shared_word = other->offset == first->offset &&
                               (zema::ItemIsBitKind(ItemKind(*other)) || zema::ItemIsBitKind(ItemKind(*first)));
      EXPECT_TRUE(other == first || shared_word) << first->id << " and " << other->id;
    }
  }
}

TEST(ItemCatalogue, ItemsCarryTheirOwnSymbol) {
  // Item 727 has no name in the catalogue, yet its row still leads to a model symbol.
  EXPECT_EQ(zema::ItemFind(nullptr, 727)->symbol, zema::ModelFindSymbolByName("ZPD_zdmQuillet")->number);
  EXPECT_EQ(zema::ItemFind(nullptr, zema::item::zdmSourceOptionTypeDuplex)->symbol,
            zema::ModelFindSymbolByName("ZPD_OptionDuplex")->number);
}

}  // namespace
