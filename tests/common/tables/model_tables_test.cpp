// The model-description vocabulary of the template: symbols, options, messages and pages.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "context/driver_context.h"
#include "items/item_ids.h"
#include "pages/page_ids.h"
#include "tables/model_tables.h"

namespace {

using zema::DriverContext;
using zema::ModelGetTemplate;

TEST(TemplateTables, CountsAreTheCompiledInVocabulary) {
  const DriverContext* t = ModelGetTemplate();
  EXPECT_EQ(t->items->count, 2084);
  EXPECT_EQ(t->symbols->count, 2060);
  EXPECT_EQ(t->messages->count, 55);
  EXPECT_EQ(t->pages->count, 95);
  EXPECT_EQ(t->options1->count, 2835);
  // Table 2 with the sixteen options of the colour-matching combo that stand for the user's
  // profiles, for the general, text, line-art and image colour-matching settings, the four
  // kinds of chapter entry, and the off and on of the device sheet's user-code server, user
  // code, image overlay and preview combos and of the print-type dialog's shared-data combo.
  EXPECT_EQ(t->options2->count, 1320 + 4 * 16 + 4 + 5 * 2);
}

TEST(TemplateTables, SymbolNumbersAreUsedOnceAndItemSymbolsComeFirst) {
  const DriverContext* t = ModelGetTemplate();
  std::set<int> numbers;
  int naming_items = 0;
  for (int i = 0; i < t->symbols->count; ++i) {
    const auto& s = t->symbols->rows[i];
    EXPECT_TRUE(numbers.insert(s.number).second) << s.name();
    if (s.item != 0) ++naming_items;
  }
  // The vocabulary's item symbols, the Finishing page's separation-sheet switch, cycle and its
  // spin bar, and the both-sides boxes of the text and picture watermark dialogs, which name the
  // settings they change.
  EXPECT_EQ(naming_items, 727 + 3 + 2);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2060);
  // The nine standard buttons close the table with numbers 1 to 9.
  EXPECT_STREQ(t->symbols->rows[2051].name(), "IDOKBUTTON");
  EXPECT_EQ(t->symbols->rows[2051].number, 1);
  EXPECT_STREQ(t->symbols->rows[2059].name(), "IDHELPBUTTON");
  EXPECT_EQ(t->symbols->rows[2059].number, 9);
}

struct SymbolCase {
  const char* name;
  int item;
};

TEST(ModelFindSymbol, NamesResolveToTheirItemsAndBack) {
  const SymbolCase cases[] = {
      {"ZPD_zdmQuillet", 727},
      {"ZPD_OptionDuplex", 10014},
      {"ZPD_SrcPaperLength", 40},
      {"ZPD_DstResolutionW ", 38},  // the vocabulary keeps the trailing blank of this name
      {"ZPD_IDD_PRESET", 0},
      {"IDCANCELBUTTON", 0},
  };
  for (const auto& c : cases) {
    const zema::ModelSymbol* s = zema::ModelFindSymbolByName(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->item, c.item) << c.name;
    EXPECT_EQ(zema::ModelFindSymbol(s->number), s) << c.name;
  }
  EXPECT_EQ(zema::ModelFindSymbolByName("ZPD_DstResolutionW"), nullptr);  // without the blank
  EXPECT_EQ(zema::ModelFindSymbolByName("zpd_zdmquillet"), nullptr);      // names are case-sensitive
  EXPECT_EQ(zema::ModelFindSymbol(0), nullptr);
  EXPECT_EQ(zema::ModelFindSymbol(2061), nullptr);
  EXPECT_EQ(zema::ModelFindSymbolByName(nullptr), nullptr);
}

struct OptionCase {
  const char* name;
  int item;
  int value;
  int second;
  unsigned flag;
};

TEST(ModelFindOption, FirstTableThenSecond) {
  const OptionCase cases[] = {
      {"BF_zdmMachineID", 1050, 10000, 10000, 1},
      {"ZDMQUILLET_OFF", 727, 0, 0, 1},
      {"ZDMQUILLET_VD4PASS", 727, 33, 11, 1},
      {"ZDMQUILLET_VESTRIDA2", 727, 8, 6, 1},
      {"Opt_Duplex", 0, 3, 3, 0},
      {"IDS_MEDIATYPE_TRACINGPAPER", 10207, 14, 263, 1},        // first of many rows with this name
      {"IDS_MEDIATYPE_WIDE_TRANSPARENCY", 10207, 13279, 294, 1},
      {"IDB_Q_E_CUS_8", 951, 6144, 0, 1},                       // last row of table 2
      {"IDC_USER_QUALITY_RADIO_PHOTO", 0, 2637, 2637, 0},
  };
  for (const auto& c : cases) {
    const zema::ModelOption* o = zema::ModelFindOptionByName(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(o->item, c.item) << c.name;
    EXPECT_EQ(o->value, c.value) << c.name;
    EXPECT_EQ(o->second, c.second) << c.name;
    EXPECT_EQ(o->flag, c.flag) << c.name;
  }
  EXPECT_EQ(zema::ModelFindOptionByName("BF_NOSUCHNAME"), nullptr);
}

TEST(ModelFindOption, ByItemAndValueCarriesTheItemsSymbol) {
  const zema::ModelOption* o = zema::ModelFindOption(727, 33);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->name(), "ZDMQUILLET_VD4PASS");
  EXPECT_EQ(o->symbol, zema::ModelFindSymbolByName("ZPD_zdmQuillet")->number);
  // Item 13's options live only in table 2.
  const zema::ModelOption* roll = zema::ModelFindOption(zema::item::dmDefaultSource, 13260);
  ASSERT_NE(roll, nullptr);
  EXPECT_STREQ(roll->name(), "IDS_SOURCE_ROLL1");
  EXPECT_EQ(roll->second, 287);
  EXPECT_EQ(zema::ModelFindOption(727, 6), nullptr);  // 6 is a second value, not a value
  const zema::ModelOption* last_action = zema::ModelFindOption(zema::item::wdmBuiltInFunc, 11995);
  ASSERT_NE(last_action, nullptr);
  EXPECT_STREQ(last_action->name(), "BF_zdmFoldStamp");
}

TEST(ModelMessages, TableOrderNumbersAndNames) {
  EXPECT_EQ(zema::ModelGetMessageCount(nullptr), 55);
  const zema::ModelMessage* first = zema::ModelGetMessage(nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->number, 411);
  EXPECT_EQ(first->string_id, 12029);
  EXPECT_STREQ(first->name(), "ZPD_ScaleIllegalMessage");
  for (int i = 0; i < 55; ++i) EXPECT_EQ(zema::ModelGetMessage(nullptr, i)->number, 411 + i);
  EXPECT_EQ(zema::ModelGetMessage(nullptr, 55), nullptr);
  EXPECT_EQ(zema::ModelGetMessage(nullptr, -1), nullptr);
  const zema::ModelMessage* last = zema::ModelFindMessage(nullptr, 465);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->string_id, 14041);
  EXPECT_EQ(zema::ModelFindMessageByName(nullptr, "ZPD_StoredIllegalMessage")->number, 447);
  EXPECT_EQ(zema::ModelFindMessage(nullptr, 410), nullptr);
  EXPECT_EQ(zema::ModelFindMessageByName(nullptr, "ZPD_ScaleIllegal"), nullptr);
}

TEST(PageFind, PagesByIdAndByName) {
  const struct {
    int id;
    const char* name;
  } cases[] = {{1001, "ZPD_IDD_PRESET"}, {1002, "ZPD_IDD_BASIC"}, {1038, "ZPD_IDD_DIALOG_USER_BALANCE"},
               {4031, "ZPD_IDD_DIALOG_LIMITATION"}, {4036, "ZPD_IDD_EMBED"}};
  for (const auto& c : cases) {
    zema::UiPage* by_id = zema::PageFind(nullptr, c.id);
    ASSERT_NE(by_id, nullptr) << c.id;
    EXPECT_STREQ(by_id->name, c.name);
    EXPECT_EQ(zema::PageFindByName(nullptr, c.name), by_id);
    EXPECT_GT(by_id->control_count, 0);
    EXPECT_NE(by_id->controls, nullptr);
    const zema::ModelSymbol* s = zema::ModelFindSymbol(by_id->symbol);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_STREQ(s->name(), c.name);
  }
  EXPECT_EQ(ModelGetTemplate()->pages->rows[0].page_id, 1001);
  EXPECT_EQ(zema::PageFind(nullptr, 0), nullptr);
  EXPECT_EQ(zema::PageFindByName(nullptr, "ZPD_IDC_PRESET_GROUP_COPIES"), nullptr);
}

// The generated page and control ids name what the page table holds: a page by its name, a
// control by the symbol it is bound to; a radio list's later buttons carry their id, and a
// dialog's buttons share their names with pages of their own.
TEST(PageAndControlIds, NameWhatThePageTableHolds) {
  namespace page = zema::page;
  namespace control = zema::control;
  const struct {
    int page_id;
    const char* page_name;
    int control_id;
    const char* symbol;
  } cases[] = {
      {page::ZPD_IDD_BASIC, "ZPD_IDD_BASIC", control::ZPD_IDC_BASIC_CHOICE_MEDIATYPE, "ZPD_IDC_BASIC_CHOICE_MEDIATYPE"},
      {page::ZPD_IDD_ADVANCED, "ZPD_IDD_ADVANCED", control::ZPD_IDC_ADVANCED_EDIT_NETWORK_KEY,
       "ZPD_IDC_ADVANCED_EDIT_NETWORK_KEY"},
      {page::ZPD_IDD_DIALOG_USER_BALANCE, "ZPD_IDD_DIALOG_USER_BALANCE", control::ZPD_RADIOLIST_15, "ZPD_RADIOLIST_15"},
      {page::ZPD_IDD_DIALOG_USER_BALANCE, "ZPD_IDD_DIALOG_USER_BALANCE", control::ZPD_RADIOLIST_15_2634,
       "ZPD_RADIOLIST_15"},
      {page::ZPD_IDD_DIALOG_OPTION, "ZPD_IDD_DIALOG_OPTION", control::ZPD_IDD_DIALOG_OPTION_OK,
       "ZPD_IDD_DIALOG_OPTION_OK"},
      {page::ZPD_IDD_DIALOG_OPTION_OK, "ZPD_IDD_DIALOG_OPTION_OK", 0, nullptr},
  };
  for (const auto& c : cases) {
    const zema::UiPage* found = zema::PageFindByName(nullptr, c.page_name);
    ASSERT_NE(found, nullptr) << c.page_name;
    EXPECT_EQ(found->page_id, c.page_id) << c.page_name;
    if (!c.symbol) continue;
    const zema::UiControl* bound = nullptr;
    for (int i = 0; i < found->control_count; ++i) {
      if (found->controls[i].control_id == c.control_id) bound = &found->controls[i];
    }
    ASSERT_NE(bound, nullptr) << c.page_name << " " << c.control_id;
    const zema::ModelSymbol* s = zema::ModelFindSymbol(bound->symbol);
    ASSERT_NE(s, nullptr) << c.symbol;
    EXPECT_STREQ(s->name(), c.symbol);
  }
  EXPECT_NE(control::ZPD_RADIOLIST_15, control::ZPD_RADIOLIST_15_2634);
}

TEST(PageFind, AContextSearchesItsOwnTable) {
  zema::UiPage page{1234, 0, 0, "ZPD_IDD_OWN", 0, nullptr, 0, nullptr, 0};
  zema::PageTable table{1, &page};
  DriverContext context = *ModelGetTemplate();
  context.pages = &table;
  EXPECT_EQ(zema::PageFind(&context, 1234), &page);
  EXPECT_EQ(zema::PageFind(&context, 1001), nullptr);
  EXPECT_EQ(zema::PageFindByName(&context, "ZPD_IDD_OWN"), &page);
}

// Every id that the pages, the resource libraries, the model files and the settings files rely
// on, one "kind, name, number" row each in fixed_ids.tsv beside this test: pages, message
// texts, message and hook symbols, the items the symbols name and the option values. The
// compiled-in tables must carry each one as stated.
bool HasOption(const zema::OptionTable* table, const std::string& name, int value, int item, int second) {
  for (int i = 0; i < table->count; ++i) {
    const auto& o = table->rows[i];
    if (name == o.name() && o.value == value && o.item == item && o.second == second) return true;
  }
  return false;
}

TEST(TemplateTables, EveryFixedIdIsInTheTables) {
  std::ifstream file(std::string(ZEMA_SOURCE_DIR_PATH) + "/tests/common/tables/fixed_ids.tsv");
  ASSERT_TRUE(file) << "fixed_ids.tsv";
  const DriverContext* t = ModelGetTemplate();
  int rows = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, name;
    int number = 0, item = 0, second = 0;
    std::getline(fields, kind, '\t');
    std::getline(fields, name, '\t');
    fields >> number >> item >> second;
    ++rows;
    if (kind == "page") {
      const zema::UiPage* page = zema::PageFindByName(nullptr, name.c_str());
      ASSERT_NE(page, nullptr) << name;
      EXPECT_EQ(page->page_id, number) << name;
    } else if (kind == "message" || kind == "message_text") {
      const zema::ModelMessage* message = zema::ModelFindMessageByName(nullptr, name.c_str());
      ASSERT_NE(message, nullptr) << name;
      EXPECT_EQ(kind == "message" ? message->number : message->string_id, number) << name;
    } else if (kind == "symbol" || kind == "item_symbol") {
      const zema::ModelSymbol* symbol = zema::ModelFindSymbolByName(name.c_str());
      ASSERT_NE(symbol, nullptr) << name;
      EXPECT_EQ(kind == "symbol" ? symbol->number : symbol->item, number) << name;
    } else if (kind == "option") {
      EXPECT_TRUE(HasOption(t->options1, name, number, item, second) || HasOption(t->options2, name, number, item, second))
          << name << " " << number << " of item " << item;
    } else {
      ADD_FAILURE() << "unknown kind " << kind;
    }
  }
  EXPECT_GT(rows, 0);
}

// Ids chosen here never take one the driver gives to another text: message texts are each used
// once, the user-ID messages have exactly their stated ids, and no message takes the id of a
// text that the pages show by id.
TEST(ModelMessages, TextIdsAreUsedOnceAndLeaveOtherTextsTheirIds) {
  std::set<int> ids;
  for (int i = 0; i < zema::ModelGetMessageCount(nullptr); ++i) {
    EXPECT_TRUE(ids.insert(zema::ModelGetMessage(nullptr, i)->string_id).second) << i;
  }
  std::set<int> user_id;
  for (const char* name : {"ZPD_ProofUserIDNullMessage", "ZPD_SecurityUserIDNullMessage", "ZPD_HoldUserIDNullMessage",
                           "ZPD_SaveUserIDNullMessage", "ZPD_PrnSaveUserIDNullMessage"}) {
    user_id.insert(zema::ModelFindMessageByName(nullptr, name)->string_id);
  }
  EXPECT_EQ(user_id, (std::set<int>{10003, 10004, 12025, 12026, 12031}));
  for (int other : {10023, 10073, 12001, 12013, 12014, 12034, 12041, 12045, 12046, 12047, 12049}) {
    EXPECT_EQ(ids.count(other), 0u) << other;
  }
}

}  // namespace

namespace {

// Every name of every table resolves to the first row of that name in table order (table 1 of the
// named constants before table 2), and names that are no row's resolve to nothing.
template <class Row>
const char* NameOf(const Row& row) {
  return row.name();
}
const char* NameOf(const zema::UiPage& page) { return page.name; }

template <class Row>
const Row* FirstByScan(const zema::ModelTable<Row>* table, const char* name) {
  for (int i = 0; i < table->count; ++i)
    if (std::strcmp(NameOf(table->rows[i]), name) == 0) return &table->rows[i];
  return nullptr;
}

TEST(NameLookups, AnswerTheFirstRowOfEachNameInTableOrder) {
  const DriverContext* t = ModelGetTemplate();
  for (int i = 0; i < t->symbols->count; ++i) {
    const char* name = t->symbols->rows[i].name();
    EXPECT_EQ(zema::ModelFindSymbolByName(name), FirstByScan(t->symbols, name)) << name;
  }
  for (const zema::OptionTable* table : {t->options1, t->options2}) {
    for (int i = 0; i < table->count; ++i) {
      const char* name = table->rows[i].name();
      const zema::ModelOption* first = FirstByScan(t->options1, name);
      EXPECT_EQ(zema::ModelFindOptionByName(name), first ? first : FirstByScan(t->options2, name)) << name;
    }
  }
  for (int i = 0; i < t->messages->count; ++i) {
    const char* name = t->messages->rows[i].name();
    EXPECT_EQ(zema::ModelFindMessageByName(nullptr, name), FirstByScan(t->messages, name)) << name;
  }
  for (int i = 0; i < t->pages->count; ++i) {
    const char* name = t->pages->rows[i].name;
    EXPECT_EQ(zema::PageFindByName(nullptr, name), FirstByScan(t->pages, name)) << name;
  }
  for (const char* unknown : {"", "IDOKBUTTON ", "idokbutton", "NO_SUCH_NAME"}) {
    EXPECT_EQ(zema::ModelFindSymbolByName(unknown), nullptr) << unknown;
    EXPECT_EQ(zema::ModelFindOptionByName(unknown), nullptr) << unknown;
    EXPECT_EQ(zema::ModelFindMessageByName(nullptr, unknown), nullptr) << unknown;
    EXPECT_EQ(zema::PageFindByName(nullptr, unknown), nullptr) << unknown;
  }
}

// The names in column `column` of data/tables/`file`, in line order.
std::vector<std::string> NamesOfTableFile(const char* file, int column) {
  std::ifstream in(std::string(ZEMA_SOURCE_DIR_PATH) + "/data/tables/" + file);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    for (int i = 0; i <= column; ++i) std::getline(fields, name, '\t');
    names.push_back(name);
  }
  return names;
}

// The three vocabularies keep their names in one pool and each row its name's offset there: a
// name placed or counted wrongly would give a row another name, a cut one or its neighbour's.
// Every row reads back as its line of the tables it was made from.
TEST(TemplateTables, EveryVocabularyRowIsNamedAsItsLine) {
  const DriverContext* t = ModelGetTemplate();
  const struct {
    const char* file;
    int column;
    int count;
    const char* (*name_of)(const DriverContext*, int);
  } cases[] = {
      {"symbols.tsv", 2, t->symbols->count, [](const DriverContext* c, int i) { return c->symbols->rows[i].name(); }},
      {"options1.tsv", 3, t->options1->count, [](const DriverContext* c, int i) { return c->options1->rows[i].name(); }},
      {"options2.tsv", 3, t->options2->count, [](const DriverContext* c, int i) { return c->options2->rows[i].name(); }},
      {"messages.tsv", 2, t->messages->count, [](const DriverContext* c, int i) { return c->messages->rows[i].name(); }},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> names = NamesOfTableFile(c.file, c.column);
    ASSERT_EQ(static_cast<int>(names.size()), c.count) << c.file;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(c.name_of(t, i), names[i]) << c.file << " row " << i;
  }
}

}  // namespace
