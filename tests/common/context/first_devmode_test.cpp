// The model defaults of a context's first devmode are written through the rows the loop holds,
// with the defaults read from the image's index and the text of a string item's id loaded once
// per pass. Whichever way they are written, the devmode, every row's change state, the list of
// changed rows, the change flags and the loaded text must be those that writing each item by its
// id gives, as every other caller writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "devmode/area_defaults.h"
#include "devmode/byte_fields.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "model/model_lookup.h"
#include "storage/store_watch.h"
#include "storage/user_lists.h"
#include "texts/strings.h"
#include "winsim/files.h"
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

// A zeroed working devmode with its areas laid out, as a first devmode has them when the model
// defaults are written, and no change marks, flags or loaded text.
void StartAfresh(DriverContext* context) {
  std::memset(context->working_devmode, 0, DevmodeGetWorkSize());
  DevmodeStampAreaOffsets(context->working_devmode);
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

// The area-3 defaults as a first devmode from the stored default takes them: with the text
// watermark's face, which the work area takes from the machine's faces.
void ItemByItemWorkArea(DriverContext* context) {
  ItemByItemArea3Defaults(context);
  char16_t face[32] = {};
  ASSERT_TRUE(UserListGetDefaultStampFont(context, face, 32));
  ItemDescSetString(context, ItemFind(context, item::wdmWmFontName), face);
}

using testing::kEnglish;
using testing::kFrench;

class FirstDevmodeTest : public testing::ResourceTest {
 protected:
  // A printer of the other sample model beside the fixture's.
  HANDLE AddOtherModel() {
    if (!machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810")) return nullptr;
    return machine_.AddPrinter(u"Zema Sample 4810", u"ORVEN pelora TK H4810 ZEMA");
  }
};

TEST_F(FirstDevmodeTest, DefaultsAreThoseOfWritingEachItemByItsId) {
  InstallEnglish();
  HANDLE other = AddOtherModel();
  ASSERT_NE(other, nullptr);
  struct Pass {
    const char* what;
    void (*written)(DriverContext*);
    void (*item_by_item)(DriverContext*);
  };
  const Pass passes[] = {{"all items", DevmodeInitItemDefaults, ItemByItemDefaults},
                         {"area 3", DevmodeInitArea3Defaults, ItemByItemWorkArea}};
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

// The area-3 rows whose defaults the model image fixes come from a block made once per image; the
// others (texts of the display language) are written item by item between its runs. A context
// whose language, orientation or list of changed rows differs, on either sample model, gets what
// writing each row gives.
TEST_F(FirstDevmodeTest, Area3BlockGivesWhatWritingEachRowGives) {
  InstallEnglish();
  InstallFrench();
  HANDLE other = AddOtherModel();
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* what;
    int language;
    std::int16_t orientation;
    bool exact_record;  // the changed rows are listed, as after the change states were cleared
    bool bytes_left;    // the area holds bytes of earlier settings, which unwritten bits keep
  };
  const Case cases[] = {{"English, portrait", kEnglish, 1, true, false},
                        {"English, landscape", kEnglish, 2, true, false},
                        {"French, landscape", kFrench, 2, true, false},
                        {"a language without its library", 3, 1, true, false},
                        {"English, rows not listed", kEnglish, 1, false, false},
                        {"English, earlier bytes", kEnglish, 1, true, true}};
  for (HANDLE printer : {printer_, other}) {
    for (const Case& c : cases) {
      printer_ = printer;
      DriverContext* context = Open(c.language);
      ASSERT_NE(context, nullptr);
      auto start = [&] {
        StartAfresh(context);
        ItemSetValue(context, item::dmOrientation, c.orientation);
        if (!c.exact_record) ItemForgetChangedRows(context);
        std::uint8_t* w = context->working_devmode;
        const std::size_t area3 = ReadU16(w, kDevmodeAreaBaseOffset[3]);
        if (c.bytes_left) std::memset(w + area3, 0x5A, DevmodeGetWorkSize() - area3);
      };
      start();
      ItemByItemArea3Defaults(context);
      const Written expected = Take(context);
      start();
      const int taken = DevmodeWriteArea3Defaults(context);
      ItemSetDriverVersionText(context);
      EXPECT_GT(taken, 500) << c.what;
      EXPECT_EQ(Take(context).devmode, expected.devmode) << c.what;
      EXPECT_TRUE(Take(context) == expected) << c.what;
    }
  }
}

// A context's row that is no longer the template's (here given a value list of its own) is not
// taken from the block: its run and every row after it are written item by item.
TEST_F(FirstDevmodeTest, Area3BlockStopsAtARowOfTheContextsOwn) {
  InstallEnglish();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  StartAfresh(context);
  const int whole = DevmodeWriteArea3Defaults(context);
  ASSERT_GT(whole, 500);
  // A numeric area-3 row with a value list and a default option, past the first runs, whose
  // default now stands for another value.
  ModelItem* changed = nullptr;
  for (int i = 800; i < context->items->count && !changed; ++i) {
    ModelItem& row = context->items->rows[i];
    const std::uint32_t kind = ItemKind(row);
    if (row.id != 0 && ItemArea(row) == 3 && kind >= kKindInt8 && kind <= kKindUInt32 && row.side &&
        row.side->values && ModelGetItemDefault(row.id, context) != 0)
      changed = &row;
  }
  ASSERT_NE(changed, nullptr);
  const std::int32_t option = ModelGetItemDefault(changed->id, context);
  const std::int32_t value = ItemUiToValue(context, changed, option);
  const ItemValueEntry own[] = {{value + 1, static_cast<std::uint16_t>(option), 0}, {0, 0, 0}};
  const ItemValueEntry* template_values = changed->side->values;
  changed->side->values = own;

  StartAfresh(context);
  ItemByItemArea3Defaults(context);
  const Written expected = Take(context);
  StartAfresh(context);
  const int taken = DevmodeWriteArea3Defaults(context);
  ItemSetDriverVersionText(context);
  changed->side->values = template_values;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, whole);
  EXPECT_TRUE(Take(context) == expected);
}

// Within an open, the texts of the string rows come from what earlier opens of the process loaded
// from the same library file while no store was written since: an open in another language or of
// another model, or after the library's file was written, gets what loading each text gives.
TEST_F(FirstDevmodeTest, Area3TextsKeptByEarlierOpensAreThoseOfTheLibraryNow) {
  InstallEnglish();
  InstallFrench();
  HANDLE first = printer_;
  HANDLE other = AddOtherModel();
  ASSERT_NE(other, nullptr);
  std::ifstream fixture(ZEMA_LANGUAGE_FIXTURE, std::ios::binary);
  const std::string french_bytes((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(french_bytes.empty());
  // The English library's file written over with the French one's bytes, through the system.
  auto replace_english = [&] {
    HANDLE file = CreateFileW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMA32us.DLL", GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, french_bytes.data(), static_cast<DWORD>(french_bytes.size()), &written, nullptr));
    CloseHandle(file);
  };
  struct Step {
    const char* what;
    HANDLE* printer;
    int language;
    bool write_library;  // after the context's own open, before the pass looks at the stores
    int kept;  // 1: an earlier open kept every text, the pass loads no library; 0: it loads it; -1: either
  };
  const Step steps[] = {{"English, first", &first, kEnglish, false, -1},
                        {"English again", &first, kEnglish, false, 1},
                        {"French", &first, kFrench, false, 0},
                        {"the other model, English", &other, kEnglish, false, -1},
                        {"English after its file was written", &first, kEnglish, true, 0},
                        {"English once more", &first, kEnglish, false, 1}};
  for (const Step& step : steps) {
    printer_ = *step.printer;
    DriverContext* context = Open(step.language);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(ItemArea(*ItemFind(context, item::zdmLanguageID)), 3u) << "the pass would change its own library";
    if (step.write_library) {
      for (DriverContext* earlier : opened_) ResFreeModules(earlier);
      replace_english();
    }
    // A zeroed devmode names no language: the step's is set again.
    auto start = [&] {
      StartAfresh(context);
      ItemSetValue(context, item::zdmLanguageID, step.language);
    };
    start();
    ItemByItemArea3Defaults(context);
    const Written expected = Take(context);
    ResFreeModules(context);
    start();
    {
      ContextOpenMemo open(context);
      open.watch_counted = StoreWatchLook(&open.watch_generation);
      ASSERT_TRUE(open.watch_counted);
      DevmodeWriteArea3Defaults(context);
    }
    ItemSetDriverVersionText(context);
    EXPECT_TRUE(Take(context) == expected) << step.what;
    if (step.kept >= 0) {
      EXPECT_EQ(context->language_library == nullptr, step.kept == 1) << step.what;
    }
  }
}

}  // namespace
}  // namespace zema
