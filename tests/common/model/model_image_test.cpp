#include <gtest/gtest.h>

#include <functional>

#include "grown_image.h"
#include "model/model_image.h"
#include "model/model_vocabulary.h"
#include "model_test_support.h"

namespace zema {
namespace {

using namespace image_header;

class ModelImageTest : public testing::ModelParseTest {
 protected:
  std::vector<uint8_t> Stored(std::string_view text) {
    auto state = ModelParseText(text);
    EXPECT_NE(state, nullptr);
    return ModelBuildStoredImage(std::move(state), &tables_);
  }
  // The relocated image of a text; the stored form must pass the load checks.
  std::unique_ptr<ModelImage> Image(std::string_view text) {
    auto stored = Stored(text);
    EXPECT_TRUE(ModelCheckStoredImage(stored, tables_));
    return ModelImageFromStored(std::move(stored), tables_);
  }
  std::vector<uint8_t> SampleStored(const std::string& base) {
    return ModelBuildStoredImage(ModelParseFile(testing::InstallModelFile(machine_, base + ".ZCS")), &tables_);
  }
  static uint16_t Option(const char* name) { return ModelLookupOption(name).value_or(0); }
  // Where the rule area's tables lie in the image built last.
  ImageRuleTables tables_;
};

// Nodes of the stored list, head first.
std::vector<ImageRecord> Nodes(const ModelImage& image) {
  std::vector<ImageRecord> nodes;
  for (ImageRecord node{&image, image.HeaderRef(kNodeList)}; node; node = node.Follow(image_node::kNext)) {
    nodes.push_back(node);
  }
  return nodes;
}

TEST_F(ModelImageTest, SampleModelsBuildTheSameCheckedImageEveryTime) {
  for (const char* base : {"ZEMH3210", "ZEMH4810"}) {
    auto state = ModelParseFile(testing::InstallModelFile(machine_, std::string(base) + ".ZCS"));
    ASSERT_NE(state, nullptr);
    uint32_t total = kImageHeaderSize + ModelSizeRules(*state) + ModelSizeNodes(*state) + ModelSizeCommands(*state);
    std::vector<uint8_t> stored = ModelBuildStoredImage(std::move(state), &tables_);
    EXPECT_EQ(stored.size(), total) << base;
    EXPECT_EQ(ReadField<uint32_t>(stored.data(), kTotalSize), total) << base;
    EXPECT_EQ(ModelStoredFileVersion(stored), u"9.01");
    EXPECT_TRUE(ModelCheckStoredImage(stored, tables_)) << base;
    EXPECT_EQ(tables_.bounds[kRuleTableRules], ReadField<uint64_t>(stored.data(), kRuleList)) << base;
    EXPECT_EQ(SampleStored(base), stored) << base;
    auto image = ModelImageFromStored(stored, tables_);
    ASSERT_NE(image, nullptr) << base;
    EXPECT_NE(image->HeaderRef(kRuleList), 0u);
    EXPECT_EQ(image->WideText(image->HeaderRef(kUiResDllName)), u"ZEMA32us.DLL");
  }
}

TEST_F(ModelImageTest, ImageWithoutItemsHasNoNodeList) {
  auto image = Image("*FileVersion: 9.01\n*UIResDLLName: \"ZEMA32us.DLL\"\n");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->HeaderRef(kNodeList), 0u);
  EXPECT_EQ(image->size(), kImageHeaderSize + ImageWideTextSize(12));
}

TEST_F(ModelImageTest, VariantAndIdentityNodesLeadTheListAndShareTheSourceValues) {
  auto image = Image(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"A3\"\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE 2: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_Tray1PaperSize: Identity *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*CloseUI: *ZPD_Tray1PaperSize\n");
  ASSERT_NE(image, nullptr);
  auto nodes = Nodes(*image);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].U16(image_node::kItemId), 10175);  // the Identity node, declared last
  EXPECT_EQ(nodes[1].U16(image_node::kVariant), 2);
  EXPECT_EQ(nodes[2].U16(image_node::kVariant), 0);
  uint32_t values = image->Ref(nodes[2].at + image_node::kValues);
  EXPECT_NE(values, 0u);
  EXPECT_EQ(image->Ref(nodes[1].at + image_node::kValues), values);
  EXPECT_EQ(image->Ref(nodes[0].at + image_node::kValues), values);
  // The item's slot names its main definition.
  EXPECT_EQ(image->HeaderRef(ImageItemSlotOffset(8)), nodes[2].at);
  EXPECT_EQ(image->HeaderRef(ImageItemSlotOffset(10175)), nodes[0].at);
}

TEST_F(ModelImageTest, AnIdentityNodeReopenedWithValuesOfItsOwnBuildsACheckedImage) {
  auto image = Image(
      "*OpenUI *ZPD_Tray1PaperSize: Identity *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*CloseUI: *ZPD_Tray1PaperSize\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A5: \"A5\"\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_Tray1PaperSize:\n"
      "*StringValue\n");
  ASSERT_NE(image, nullptr);
  // The Identity node came before the item it names, so it has no type to read the paper list
  // under: it keeps no values rather than pointing at records its type does not have.
  auto nodes = Nodes(*image);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].U16(image_node::kItemId), 10175);
  EXPECT_EQ(image->Ref(nodes[0].at + image_node::kValues), 0u);
  EXPECT_NE(image->Ref(nodes[1].at + image_node::kValues), 0u);  // the paper list itself
}

TEST_F(ModelImageTest, RecordsAndTextsArePackedWithoutGaps) {
  auto image = Image(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
      "*ZPD_IDC_PRESET_CHOICE_SOURCETRAY: IDList { { IDS_SOURCE_TRAY1 \"12345678\" } }\n"
      "*SlotPaper Tray IDS_SOURCE_TRAY1: { IDS_PAPERSIZE_A3 IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A5 }\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_SOURCETRAY\n");
  ASSERT_NE(image, nullptr);
  ImageRecord node{image.get(), image->HeaderRef(ImageItemSlotOffset(13))};
  ImageRecord slot = node.Follow(image_node::kValues);
  ASSERT_TRUE(slot);
  uint32_t papers = image->Ref(slot.at + image_option::kPapers);
  uint32_t text = image->Ref(slot.at + image_option::kText);
  EXPECT_EQ(slot.U32(image_option::kPaperCount), 3u);
  EXPECT_EQ(papers, kImageHeaderSize);
  EXPECT_EQ(text, papers + 6);  // three papers of two bytes, then the text at once
  EXPECT_EQ(slot.at, text + 16);  // eight characters and the NUL take 16 bytes
  EXPECT_EQ(slot.Text(image_option::kText), "12345678");
  EXPECT_EQ(image->U16(papers + 4), Option("IDS_PAPERSIZE_A5"));
  EXPECT_EQ(node.at, slot.at + image_option::kSlotSize);
}

TEST_F(ModelImageTest, RulesSharingATransactSectionShareItsRowsAfterRelocation) {
  auto image = Image(
      "*Judge 1=On: ZPD_RADIOLIST_1 == 1\n"
      "*Action 1=Off: { { ZPD_RADIOLIST_1 0 } }\n"
      "*Transact 1=Fix: { { On Off } { NULL Off } }\n"
      "*Exclusive: {\n"
      "  { ZPD_RADIOLIST_1 NULL On NULL NULL Fix NULL NULL }\n"
      "  { ZPD_RADIOLIST_3 On NULL NULL NULL Fix Fix NULL }\n"
      "}\n");
  ASSERT_NE(image, nullptr);
  ImageRecord first{image.get(), image->HeaderRef(kRuleList)};
  ImageRecord second = first.Follow(image_rule::kNext);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.at, first.at + image_rule::kSize);
  ImageRecord row = first.Follow(image_rule::kTransacts);
  ASSERT_TRUE(row);
  EXPECT_EQ(second.Follow(image_rule::kTransacts), row);
  EXPECT_EQ(second.Follow(image_rule::kSecondTransacts), row);
  // Converted once: the rows name each other and the program by plain offsets.
  EXPECT_EQ(row.Follow(image_transact::kNext).at, row.at + image_transact::kSize);
  EXPECT_EQ(row.Follow(image_transact::kProgram).at, kImageHeaderSize);
  EXPECT_EQ(first.Follow(image_rule::kDisabledProgram).at, kImageHeaderSize);
  EXPECT_EQ(second.Follow(image_rule::kHiddenProgram).at, kImageHeaderSize);
}

TEST_F(ModelImageTest, RulesWithoutAnySectionAreSizedButNotStored) {
  auto stored = Stored(
      "*OpenUI *ZPD_RADIOLIST_1: PickOne\n"
      "*ZPD_RADIOLIST_1: IDList { { IDC_PRESET_RADIO_PORTRAIT \"Portrait\" } }\n"
      "*CloseUI: *ZPD_RADIOLIST_1\n"
      "*Exclusive: { { ZPD_RADIOLIST_1 NULL NULL NULL NULL NULL NULL NULL } }\n");
  auto image = ModelImageFromStored(stored, tables_);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->HeaderRef(kRuleList), 0u);
  auto nodes = Nodes(*image);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].Follow(image_node::kRule).at, 0u);
  // The node area starts right after the header with the option's text ("Portrait" and its
  // NUL take 16 bytes); the rule's 72 bytes stay zero at the end.
  EXPECT_EQ(image->Ref(nodes[0].at + image_node::kValues), kImageHeaderSize + 16);
  EXPECT_EQ(std::vector<uint8_t>(stored.end() - image_rule::kSize, stored.end()),
            std::vector<uint8_t>(image_rule::kSize, 0));
}

// A stored sample image and one way to spoil it.
struct Corruption {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> spoil;
};

uint64_t Get64(const std::vector<uint8_t>& b, uint64_t at) { return ReadField<uint64_t>(b.data(), at); }
void Set64(std::vector<uint8_t>& b, uint64_t at, uint64_t v) { WriteField<uint64_t>(b.data(), at, v); }
// The first rule with a disabled condition, and that condition's program.
uint64_t DisabledRule(const std::vector<uint8_t>& b) {
  uint64_t rule = Get64(b, kRuleList);
  while (Get64(b, rule + image_rule::kDisabledProgram) == 0) rule += image_rule::kSize;
  return rule;
}

// A rule whose transaction rows set items through action rows.
uint64_t RuleWithActions(const std::vector<uint8_t>& b) {
  for (uint64_t rule = Get64(b, kRuleList);; rule += image_rule::kSize) {
    uint64_t transact = Get64(b, rule + image_rule::kTransacts) >> 4;
    if (transact != 0 && Get64(b, transact + image_transact::kActions) != 0) return rule;
  }
}
// Lays a list of transaction rows over the action rows that a rule's first transaction names:
// the bytes then hold two records, and the action rows' links would be converted twice.
void TransactsOverActions(std::vector<uint8_t>& b) {
  uint64_t rule = RuleWithActions(b);
  uint64_t transact = Get64(b, rule + image_rule::kTransacts) >> 4;
  uint64_t actions = Get64(b, transact + image_transact::kActions) >> 4;
  Set64(b, actions + image_transact::kProgram, Get64(b, transact + image_transact::kProgram));
  Set64(b, actions + image_transact::kActions, 0);
  Set64(b, rule + image_rule::kSecondTransacts, ImageTag(static_cast<uint32_t>(actions)));
}

// The first row that a rule's field of `field` leads to (through its tagged offset).
uint64_t FirstRowOfRules(const std::vector<uint8_t>& b, uint32_t field) {
  for (uint64_t rule = Get64(b, kRuleList); rule != 0; rule = Get64(b, rule + image_rule::kNext)) {
    if (uint64_t row = Get64(b, rule + field) >> 4; row != 0) return row;
  }
  ADD_FAILURE() << "no rule leads to a row through field " << field;
  return kImageHeaderSize;
}
uint64_t FirstActionRow(const std::vector<uint8_t>& b) {
  return Get64(b, (Get64(b, RuleWithActions(b) + image_rule::kTransacts) >> 4) + image_transact::kActions) >> 4;
}
uint64_t FirstAlertActionRow(const std::vector<uint8_t>& b) {
  for (uint64_t alert = FirstRowOfRules(b, image_rule::kAlerts); alert != 0; alert = Get64(b, alert) >> 4) {
    if (uint64_t row = Get64(b, alert + image_alert::kAlertActions) >> 4; row != 0) return row;
  }
  ADD_FAILURE() << "no alert row leads to an alert action row";
  return kImageHeaderSize;
}
// The first node that names a rule.
uint64_t NodeWithRule(const std::vector<uint8_t>& b) {
  for (uint64_t node = Get64(b, kNodeList); node != 0; node = Get64(b, node + image_node::kNext)) {
    if (Get64(b, node + image_node::kRule) != 0) return node;
  }
  ADD_FAILURE() << "no node names a rule";
  return kImageHeaderSize;
}
// A row whose tagged Next names the row itself: a list in a circle.
void RowInACircle(std::vector<uint8_t>& b, uint64_t row) { Set64(b, row, ImageTag(static_cast<uint32_t>(row))); }
uint64_t ProgramPastTheEnd(const std::vector<uint8_t>& b) { return ((b.size() - 4) << 4) | 1; }

const Corruption kCorruptions[] = {
    {"cut short", [](auto& b) { b.pop_back(); }},
    {"size field off", [](auto& b) { WriteField<uint32_t>(b.data(), kTotalSize, b.size() + 8); }},
    {"header alone", [](auto& b) { b.resize(kImageHeaderSize); WriteField<uint32_t>(b.data(), kTotalSize, kImageHeaderSize); }},
    {"version without end", [](auto& b) { for (int i = 0; i < 16; ++i) WriteField<uint16_t>(b.data(), 2 * i, u'9'); }},
    {"node list past the end", [](auto& b) { Set64(b, kNodeList, b.size() - 8); }},
    {"node list into the header", [](auto& b) { Set64(b, kNodeList, 64); }},
    {"node list in a circle", [](auto& b) { uint64_t head = Get64(b, kNodeList); Set64(b, head + image_node::kNext, head); }},
    {"slot naming no node", [](auto& b) { Set64(b, ImageItemSlotOffset(8), Get64(b, ImageItemSlotOffset(8)) + 8); }},
    {"slot of another item", [](auto& b) { Set64(b, ImageItemSlotOffset(8), Get64(b, ImageItemSlotOffset(7))); }},
    {"rule list off the rules", [](auto& b) { Set64(b, kRuleList, Get64(b, kRuleList) + 8); }},
    {"rule chain broken", [](auto& b) { Set64(b, Get64(b, kRuleList) + image_rule::kNext, Get64(b, kRuleList)); }},
    {"untagged program", [](auto& b) { uint64_t r = DisabledRule(b); Set64(b, r + image_rule::kDisabledProgram, Get64(b, r + image_rule::kDisabledProgram) - 1); }},
    {"unaligned program", [](auto& b) { uint64_t r = DisabledRule(b); Set64(b, r + image_rule::kDisabledProgram, Get64(b, r + image_rule::kDisabledProgram) + 32); }},
    {"program past the end", [](auto& b) { uint64_t r = DisabledRule(b); Set64(b, r + image_rule::kDisabledProgram, ((b.size() - 4) << 4) | 1); }},
    {"program that pops an empty stack", [](auto& b) {
       uint64_t program = Get64(b, DisabledRule(b) + image_rule::kDisabledProgram) >> 4;
       WriteField<uint16_t>(b.data(), program, kProgramOperator);
       WriteField<uint16_t>(b.data(), program + 2, kOpEqual);
     }},
    {"group block past the end", [](auto& b) { Set64(b, kCommandGroups, b.size() - 8); }},
    {"font count beyond the array", [](auto& b) { WriteField<uint32_t>(b.data(), kDeviceFontCount, 0x10000000); }},
    {"library name past the end", [](auto& b) { Set64(b, kUiResDllName, b.size()); }},
    {"transaction rows laid over action rows", TransactsOverActions},
    {"library name laid over a program", [](auto& b) {
       Set64(b, kUiResDllName, Get64(b, DisabledRule(b) + image_rule::kDisabledProgram) >> 4);
     }},
    {"blocks nested past the limit", [](auto& b) { testing::AddDoublingBlocks(b, 70); }},
    // A damaged row of each kind of rule row, and a node naming a rule off the rules' grid.
    {"item rule rows in a circle", [](auto& b) { RowInACircle(b, FirstRowOfRules(b, image_rule::kItemRules)); }},
    {"item rule program past the end", [](auto& b) {
       Set64(b, FirstRowOfRules(b, image_rule::kItemRules) + image_item_rule::kLockProgram, ProgramPastTheEnd(b));
     }},
    {"transaction rows in a circle", [](auto& b) { RowInACircle(b, FirstRowOfRules(b, image_rule::kTransacts)); }},
    {"transaction program past the end", [](auto& b) {
       Set64(b, FirstRowOfRules(b, image_rule::kTransacts) + image_transact::kProgram, ProgramPastTheEnd(b));
     }},
    {"action rows in a circle", [](auto& b) { RowInACircle(b, FirstActionRow(b)); }},
    {"action rows past the end", [](auto& b) {
       Set64(b, (Get64(b, RuleWithActions(b) + image_rule::kTransacts) >> 4) + image_transact::kActions,
             ImageTag(static_cast<uint32_t>(b.size() - 8)));
     }},
    {"alert rows in a circle", [](auto& b) { RowInACircle(b, FirstRowOfRules(b, image_rule::kAlerts)); }},
    {"alert program past the end", [](auto& b) {
       Set64(b, FirstRowOfRules(b, image_rule::kAlerts) + image_alert::kProgram, ProgramPastTheEnd(b));
     }},
    {"alert action rows in a circle", [](auto& b) { RowInACircle(b, FirstAlertActionRow(b)); }},
    {"alert action rows laid over a program", [](auto& b) {
       Set64(b, FirstRowOfRules(b, image_rule::kAlerts) + image_alert::kAlertActions,
             Get64(b, DisabledRule(b) + image_rule::kDisabledProgram));
     }},
    {"node naming the inside of a rule", [](auto& b) {
       uint64_t node = NodeWithRule(b);
       Set64(b, node + image_node::kRule, Get64(b, node + image_node::kRule) + 8);
     }},
    {"node naming a rule past the last", [](auto& b) {
       uint64_t last = Get64(b, kRuleList);
       while (Get64(b, last + image_rule::kNext) != 0) last += image_rule::kSize;
       Set64(b, NodeWithRule(b) + image_node::kRule, last + image_rule::kSize);
     }},
};

TEST_F(ModelImageTest, SpoiledStoredImagesAreRefused) {
  const std::vector<uint8_t> good = SampleStored("ZEMH3210");
  ASSERT_TRUE(ModelCheckStoredImage(good, tables_));
  for (const auto& corruption : kCorruptions) {
    std::vector<uint8_t> spoiled = good;
    corruption.spoil(spoiled);
    EXPECT_FALSE(ModelCheckStoredImage(spoiled, tables_)) << corruption.what;
    EXPECT_EQ(ModelImageFromStored(spoiled, tables_), nullptr) << corruption.what;
  }
}

// The bounds of the rule area's tables come from outside the image (a cache file's trailer), so
// bounds that do not fit the image are refused as a spoiled image is: each case moves one bound
// of the sample's tables.
TEST_F(ModelImageTest, RuleTableBoundsThatDoNotFitTheImageAreRefused) {
  const std::vector<uint8_t> good = SampleStored("ZEMH3210");
  const ImageRuleTables written = tables_;
  ASSERT_TRUE(ModelCheckStoredImage(good, written));
  const uint32_t rules = written.bounds[kRuleTableRules];
  EXPECT_EQ(Get64(good, kRuleList), rules);
  // Every table of the sample holds rows, so each bound between two tables lies between rows.
  for (int table = 0; table < kRuleTableCount; ++table) {
    ASSERT_LT(written.bounds[table], written.bounds[table + 1]) << table;
  }
  const struct {
    const char* what;
    int table;
    int64_t by;
  } cases[] = {
      {"programs not at the header's end", kRuleTablePrograms, 4},
      {"programs ending inside a program", kRuleTableItemRows, -4},
      {"item rows ending inside a row", kRuleTableActionRows, -8},
      {"an item row taken as an action row", kRuleTableActionRows, -static_cast<int64_t>(image_item_rule::kSize)},
      {"a transaction row taken as an action row", kRuleTableTransactRows, image_transact::kSize},
      {"an alert action row taken as an alert row", kRuleTableAlertRows, -static_cast<int64_t>(image_alert::kSize)},
      {"rules not where the rule list says", kRuleTableRules, image_rule::kSize},
      {"the last rule left out", kRuleTableCount, -static_cast<int64_t>(image_rule::kSize)},
      {"rules past the end of the block", kRuleTableCount, static_cast<int64_t>(good.size())},
      {"a table ending before it starts", kRuleTableTransactRows, -2 * static_cast<int64_t>(good.size())},
  };
  for (const auto& c : cases) {
    ImageRuleTables tables = written;
    tables.bounds[c.table] = static_cast<uint32_t>(tables.bounds[c.table] + c.by);
    EXPECT_FALSE(ModelCheckStoredImage(good, tables)) << c.what;
    EXPECT_EQ(ModelImageFromStored(good, tables), nullptr) << c.what;
  }
}

// A record that starts in free bytes and runs into one checked before it is refused, however far
// before that record it starts and wherever in the block the two lie, even when they share a
// single byte; one that ends right before it is taken. (The two library names, checked one after
// the other, are laid in bytes added at the end: the second starts `before` bytes before the
// first, and its NUL takes the byte before the first name and that name's first byte, which
// is 0 in the name's first character.)
TEST_F(ModelImageTest, ARecordRunningIntoAnotherIsRefusedWhereverTheyLie) {
  const std::vector<uint8_t> good = SampleStored("ZEMH3210");
  for (uint64_t shift = 0; shift < 64; ++shift) {
    for (uint64_t before : {3, 7, 31, 63, 65, 67}) {
      std::vector<uint8_t> image = good;
      const uint64_t first = testing::AppendZeros(image, 256) + 96 + shift, second = first - before;
      WriteField<uint16_t>(image.data(), first, 0x4100);
      for (uint64_t at = second; at + 3 <= first; at += 2) WriteField<uint16_t>(image.data(), at, u'B');
      Set64(image, kUiResDllName, first);
      Set64(image, kExcDepDllName, second);
      EXPECT_FALSE(ModelCheckStoredImage(image, tables_)) << "shift " << shift << " before " << before;
      // One byte further on, the second name ends where the byte before the first name does.
      Set64(image, kExcDepDllName, second + 1);
      EXPECT_TRUE(ModelCheckStoredImage(image, tables_)) << "shift " << shift << " before " << before;
    }
  }
}

// Records that many parents share are checked once: a short tower of blocks that each list the
// one below twice and thousands of nodes offering one long option list are checked at once, and
// the image they make is relocated and read like any other.
TEST_F(ModelImageTest, SharedRecordsAreCheckedOnce) {
  const std::vector<uint8_t> good = SampleStored("ZEMH3210");
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> grow;
  } cases[] = {
      {"doubling blocks", [](auto& b) { testing::AddDoublingBlocks(b, 6); }},
      {"nodes sharing one option list", [](auto& b) { testing::AddNodesSharingOneOptionList(b, 20000, 20000); }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> grown = good;
    c.grow(grown);
    auto image = ModelImageFromStored(grown, tables_);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->size(), grown.size()) << c.what;
  }
}

// The command walk visits a shared block once for every path to it: a tower of blocks that each
// list the one below twice asks 2^levels steps of it from a few hundred bytes. An image whose
// walk of a command group would take more steps than it has bytes is refused (and its check
// still takes one pass); a short tower is taken.
TEST_F(ModelImageTest, ACommandWalkLongerThanTheImageIsRefused) {
  const std::vector<uint8_t> good = SampleStored("ZEMH3210");
  const struct {
    int levels;
    int event;
    bool accepted;
  } cases[] = {
      {6, kJobStart, true},   {6, kPageStart, true},  {20, kJobStart, false},
      {28, kJobStart, false}, {40, kJobStart, false}, {40, kPageEnd, false}, {63, kDocReset, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> grown = good;
    testing::AddDoublingBlocks(grown, c.levels, c.event);
    EXPECT_EQ(ModelCheckStoredImage(grown, tables_), c.accepted) << c.levels << " levels, group " << c.event;
    EXPECT_EQ(ModelImageFromStored(grown, tables_) != nullptr, c.accepted) << c.levels << " levels, group " << c.event;
  }
}

// Relocation converts each tagged field once, and the fields it converts are exactly those the
// check accepted: the relocated image differs from the stored one only in them.
TEST_F(ModelImageTest, RelocationConvertsOnlyTheFieldsTheCheckAccepted) {
  const std::vector<uint8_t> stored = SampleStored("ZEMH4810");
  std::vector<uint32_t> fields;
  ASSERT_TRUE(ModelCheckStoredImage(stored, tables_, &fields));
  ASSERT_FALSE(fields.empty());
  auto image = ModelImageFromStored(stored, tables_);
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> expected = stored;
  for (uint32_t field : fields) {
    EXPECT_EQ(Get64(stored, field) & 0xF, 1u) << field;
    Set64(expected, field, Get64(stored, field) >> 4);
  }
  EXPECT_EQ(std::vector<uint8_t>(image->bytes().begin(), image->bytes().end()), expected);
}

TEST_F(ModelImageTest, AnImagePastTheSizeLimitIsRefused) {
  std::vector<uint8_t> huge = SampleStored("ZEMH3210");
  testing::AppendZeros(huge, kMaxModelImageSize);
  EXPECT_FALSE(ModelCheckStoredImage(huge, tables_));
}

}  // namespace
}  // namespace zema
