// The package's presets on both sample models: a preset applied holds, for each setting a greyed
// list shows while its box is off, a value the model offers (a list shows no entry for any
// other), and a preset that leaves Pages per sheet off keeps the printer's borders, so picking
// "Standard" does not turn Borders to "Thin line" behind the greyed list.
#include <gtest/gtest.h>

#include <string>

#include "../sheet_script.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "storage/user_list_presets.h"

namespace zema::testing {
namespace {

using PackagePresets = SheetScriptTest;

TEST_F(PackagePresets, EachHoldsValuesTheGreyedListsOffer) {
  // The toner-save level, the copy guard's pattern type and the N-up borders.
  constexpr int kListed[] = {item::zdmTonerSave, item::zdmCopyProtectTileMask, item::zdmNUPLine};
  for (const SamplePrinter& p : Printers()) {
    DriverContext* context = ContextOpen(p.handle, p.handle, kClassSheets);
    ASSERT_NE(context, nullptr);
    const ItemValue borders = ItemGetValue(context, item::zdmNUPLine, nullptr);
    const int count = PresetGetCount(context);
    EXPECT_EQ(count, 4) << "the package brings four presets";
    for (int preset = 0; preset < count; ++preset) {
      SCOPED_TRACE(NarrowText(p.name) + " preset " + std::to_string(preset));
      ASSERT_EQ(PresetApply(context, preset), 1);
      for (int id : kListed) {
        const auto value = static_cast<std::int32_t>(ItemGetValue(context, id, nullptr));
        EXPECT_EQ(ItemCheckValue(id, value, context), kCheckValid) << "setting " << id << " holds " << value;
      }
      if (ItemGetValue(context, item::zdmFuncSelectNup, nullptr) == 0) {
        EXPECT_EQ(ItemGetValue(context, item::zdmNUPLine, nullptr), borders);
      }
    }
    ContextRelease(context, kReleaseDestroy);
  }
}

}  // namespace
}  // namespace zema::testing
