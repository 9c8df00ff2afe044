// The model defaults of a context's first devmode are written through the rows the loop holds,
// with the defaults read from the image's index and the text of a string item's id loaded once
// per pass. Whichever way they are written, the devmode, every row's change state, the list of
// changed rows, the change flags and the loaded text must be those that writing each item by its
// id gives, as every other caller writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "model/model_lookup.h"
#include "../resource_fixture.h"

namespace zema {
namespace {

struct Written {
  std::vector<std::uint8_t> devmode;
  std::vector<std::uint64_t> states;
  std::vector<std::uint16_t> changed_rows;
  std::uint16_t exact = 0;
  std::uint32_t change_mask = 0;
  std::uint32_t changed = 0;
  std::u16string text;

  bool operator==(const Written&) const = default;
};

// A zeroed working devmode and no change marks, flags or loaded text.
void StartAfresh(DriverContext* context) {
  std::memset(context->working_devmode, 0, DevmodeGetWorkSize());
  ItemClearChangeStates(context);
  context->work->change_mask = 0;
  context->work->changed = 0;
  std::memset(context->work->text_buffer, 0xA5, sizeof context->work->text_buffer);
}

Written Take(DriverContext* context) {
  Written w;
  w.devmode.assign(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  for (int i = 0; i < context->items->count; ++i) w.states.push_back(context->items->rows[i].state);
  const ItemChangeRecord& record = context->work->changed_rows;
  w.changed_rows.assign(record.rows, record.rows + record.count);
  w.exact = record.exact;
  w.change_mask = context->work->change_mask;
  w.changed = context->work->changed;
  const char16_t* text = context->work->text_buffer;
  w.text.assign(text, text + sizeof context->work->text_buffer / sizeof text[0]);
  return w;
}

// Each item written by its id, with its default looked up on its own.
void ItemByItemDefaults(DriverContext* context) {
  DevmodeStampPrivateHeader(context->working_devmode, context);
  for (int i = 0; i < context->items->count; ++i) {
    const int id = context->items->rows[i].id;
    if (id == 0) continue;
    if (id == 37) {
      ItemSetUiValue(context, item::zdmPresetNo, ModelGetItemDefault(item::zdmPresetNo, context) - 119);
    } else if (!ModelIsInFixedList(2, id)) {
      ItemSetUiValueOrString(context, id, ModelGetItemDefault(id, context));
    }
  }
  DevmodeInitMachineItems(context);
}

void ItemByItemArea3Defaults(DriverContext* context) {
  for (int i = 744; i < context->items->count; ++i) {
    const ModelItem& row = context->items->rows[i];
    if (row.id != 0 && ItemArea(row) == 3) ItemSetUiValueOrString(context, row.id, ModelGetItemDefault(row.id, context));
  }
  ItemSetDriverVersionText(context);
}

class FirstDevmodeTest : public testing::ResourceTest {};

TEST_F(FirstDevmodeTest, DefaultsAreThoseOfWritingEachItemByItsId) {
  InstallEnglish();
  ASSERT_TRUE(machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"));
  HANDLE other = machine_.AddPrinter(u"Zema Sample 4810", u"ORVEN pelora TK H4810 ZEMA");
  ASSERT_NE(other, nullptr);
  struct Pass {
    const char* what;
    void (*written)(DriverContext*);
    void (*item_by_item)(DriverContext*);
  };
  const Pass passes[] = {{"all items", DevmodeInitItemDefaults, ItemByItemDefaults},
                         {"area 3", DevmodeInitArea3Defaults, ItemByItemArea3Defaults}};
  for (HANDLE printer : {printer_, other}) {
    DriverContext* context = ContextOpen(printer, printer, kClassSheets);
    ASSERT_NE(context, nullptr);
    opened_.push_back(context);
    ASSERT_NE(ResGetLanguageModule(context), nullptr);
    for (const Pass& pass : passes) {
      StartAfresh(context);
      pass.item_by_item(context);
      const Written expected = Take(context);
      StartAfresh(context);
      pass.written(context);
      const Written written = Take(context);
      EXPECT_GT(expected.changed_rows.size(), 100u) << pass.what;
      EXPECT_EQ(written.devmode, expected.devmode) << pass.what;
      EXPECT_EQ(written.states, expected.states) << pass.what;
      EXPECT_TRUE(written == expected) << pass.what;
    }
  }
}

}  // namespace
}  // namespace zema
