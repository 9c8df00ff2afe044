// The settings summary's block labels, with the UI resource library's texts: the function block
// lists the option page's functions that are on, the tray block each tray of the tray table with
// its paper, media and lock (the option page need not have been opened), and the paper-family
// label follows the sheet's paper sizes.
#include <gtest/gtest.h>

#include <string>

#include "feature_dialogs.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_value_text.h"
#include "modules/summary_hooks.h"

namespace zema::testing {
namespace {

using SummaryBlocks = FeatureDialogTest;

// The function block lists the option page's functions that are on; the tray block lists each
// tray of the tray table with its settings; the paper-family label follows the sheet's sizes.
TEST_F(SummaryBlocks, TheBlockLabelsListFunctionsTraysAndThePaperFamily) {
  using Row = ui::SummaryRow;
  ItemSetValue(context_, item::zdmSourceOptionTypeRoll, 1);
  ItemSetValue(context_, item::zdmSourceOptionTypeSingle, 0);
  ItemSetValue(context_, item::zdmSourceOptionTypeCut, 0);
  ItemSetValue(context_, item::zdmOutputOption3TypeFoldingFan, 0);
  const Row functions[] = {{13442, 0, 0}};
  EXPECT_EQ(ui::SummaryBuildText(context_, functions, 1, 10240), u"Installed functions:\r\nRoll feeder (1 roll)\r\n");

  const Row trays[] = {{13444, 0, 0}};
  for (const int lock : {0, 1}) {
    for (int n = 0; n < 32; ++n) ItemSetValue(context_, 10239 + n, lock);  // every tray's lock
    const std::u16string listed = ui::SummaryBuildText(context_, trays, 1, 10240);
    EXPECT_EQ(listed.rfind(u"Trays:\r\n", 0), 0u) << std::string(listed.begin(), listed.end());
    for (const char16_t* line : {u"\r\n  Paper size: ", u"\r\n  Paper type: ", lock ? u"  Locked: On\r\n" : u"  Locked: Off\r\n"})
      EXPECT_NE(listed.find(line), std::u16string::npos) << std::string(listed.begin(), listed.end());
  }

  const int copies = item::dmCopies;
  char16_t copies_text[256] = {};
  ItemGetValueText(context_, ItemFind(context_, copies)->symbol, copies_text, 256);
  const Row family[] = {{13440, 0, static_cast<std::uint16_t>(copies)}, {241, 0, 0}};
  for (const int hidden16 : {0, 1}) {
    ItemSetValue(context_, item::zdmHiddenFunc16, hidden16);
    const std::u16string label = ItemUsesLetterSizes(context_) ? u"Paper size (inch): " : u"Paper size (metric): ";
    EXPECT_EQ(ui::SummaryBuildText(context_, family, 2, 10240), label + copies_text + u"\r\nEdge smoothing: ");
  }
}

}  // namespace
}  // namespace zema::testing
