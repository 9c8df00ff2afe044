#include "storage/folded_names.h"

#include <gtest/gtest.h>

#include <string>

namespace zema {
namespace {

// An index made without knowing how many names come grows as they come, finds each in any
// letter case, and keeps the first of names that fold alike.
TEST(FoldedNameIndex, GrowsFindsInAnyCaseAndKeepsTheFirst) {
  FoldedNameIndex index;
  for (std::uint32_t i = 0; i < 200; ++i) EXPECT_TRUE(index.Add(u"Name" + std::u16string(i, u'x'), i));
  EXPECT_FALSE(index.Add(u"NAMEXX", 999)) << "a name that folds as one in already";
  EXPECT_FALSE(index.Add(u"name\u00E4", 7) && index.Add(u"NAME\u00C4", 8)) << "folds beyond plain Latin too";
  for (std::uint32_t i = 0; i < 200; ++i) {
    const std::uint32_t* found = index.FindName(u"nAmE" + std::u16string(i, u'X'));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
  }
  EXPECT_EQ(*index.FindName(u"Name\u00C4"), 7u);
  EXPECT_EQ(index.FindName(u"Nam"), nullptr);
  EXPECT_EQ(index.FindName(u""), nullptr);
  EXPECT_TRUE(index.Add(u"", 5));
  EXPECT_EQ(*index.FindName(u""), 5u) << "an empty name is a name";
}

}  // namespace
}  // namespace zema
