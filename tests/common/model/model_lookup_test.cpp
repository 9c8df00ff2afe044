/*
 * Checks what the lookup functions answer about a compiled model image: the node of an item, its
 * type, default, options and rule, the printable area of a paper, and the font tables. A test
 * first loads a model with UseSample or UseText, then sets item values with Set or SetUi, since
 * resolution, orientation and conditions are read from the context at the time of the call.
 * Expected values come from sample models, from small models written inline, or from a plain walk
 * of the node list that the item index must agree with. Some tests write into the image bytes to
 * reach states that no model text here produces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image_context_fixture.h"
#include "items/item_ids.h"
#include "model/model_item_index.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

using testing::Option;

// Adds nothing to the image fixture; it names the suite and is the base that ItemIndexTest extends
// with its comparison helpers.
class ModelLookupTest : public testing::ImageContextTest {};

TEST_F(ModelLookupTest, ItemNodesTypesDefaultsAndOptionsOfASampleModel) {
  UseSample("ZEMH3210");
  struct Case {
    int item;
    uint32_t type;
    int32_t default_value;
    // 0 is the count of an item that has a type but no list, such as a boolean or a numeric one;
    // -1 goes with type 0 and default 0, so a caller can tell the two apart only by the sign.
    int options;
  } cases[] = {
      {8, kUiPickPage, Option("IDS_PAPERSIZE_A4"), 20},  // ten papers and the ten named custom sizes
      {13, kUiPickSlot, Option("IDS_SOURCE_AUTO"), 4},
      {10176, kUiPickOne, Option("IDS_PAPERSIZE_A4"), 10},  // an Identity node, read through its source's list
      {10014, kUiBoolean, 1, 0},
      {10056, kUiBoolean, 0, 0},
      {12, kUiNumeric, ModelImageGetItemDefault(item::dmCopies, image_.get()), 0},
      {item::wdmMedia16NameCharSet, 0, 0, -1},
      {0, 0, 0, -1},
  };
  // All three questions are put to the same id, because they must agree on which node they read.
  for (const auto& c : cases) {
    EXPECT_EQ(ModelGetItemType(c.item, context_), c.type) << c.item;
    EXPECT_EQ(ModelGetItemDefault(c.item, context_), c.default_value) << c.item;
    EXPECT_EQ(ModelGetOptionCount(c.item, context_), c.options) << c.item;
  }
  // The type word keeps the kUiIdentity flag beside the type, while ModelGetItemType gives the
  // bare kUiPickOne for the Identity node in the table above. Code comparing types must not use
  // the word unmasked.
  EXPECT_EQ(ModelGetItemTypeWord(item::zdmTray2Paper, context_), kUiPickOne | kUiIdentity);
  int default_index = -1;
  // The default index counts from 0: A3 is option 0 and A4 option 1, so index 1 agrees with the A4
  // default in the table.
  ImageRecord first = ModelGetItemOptions(item::dmPaperSize, context_, &default_index);
  EXPECT_EQ(default_index, 1);
  EXPECT_EQ(ModelNodeGetOptionId(Node(8), first, nullptr), Option("IDS_PAPERSIZE_A3"));
  EXPECT_EQ(ModelNodeGetOptionId(Node(8), ModelNodeNextOption(Node(8), first), nullptr), Option("IDS_PAPERSIZE_A4"));
  // The optional third argument receives the conditions attached to the option. Here the first of
  // them names the postcard size, read from the same field that holds an option id in a rule.
  ImageRecord conditions;
  ModelNodeGetOptionId(Node(8), first, &conditions);
  EXPECT_EQ(conditions.U16(image_item_rule::kOptionId), Option("IDS_PAPERSIZE_POSTCARD"));
  // Stepping on from the options of an item without a list must end at once with an empty record,
  // so a loop over options needs no separate check for numeric items.
  EXPECT_FALSE(ModelNodeNextOption(Node(12), ModelGetItemOptions(item::dmCopies, context_, nullptr)));
  // Put back from 1, so that the -1 expected below shows that the failed lookup reported no index
  // of its own.
  default_index = -1;
  EXPECT_FALSE(ModelGetItemOptions(item::wdmMedia16NameCharSet, context_, &default_index));
  EXPECT_EQ(default_index, -1);
  EXPECT_EQ(ModelGetUiResDllName(context_), u"ZEMA32us.DLL");
}

// The index is checked against the option count when the default is read. With 20 options the
// valid indexes are 0 to 19, so writing 20 is the smallest value that must be refused, and the
// answer falls back to 0.
TEST_F(ModelLookupTest, ADefaultIndexBeyondTheListGivesNoDefault) {
  UseSample("ZEMH3210");
  // Without a default other than 0 beforehand, the 0 expected at the end would prove nothing.
  ASSERT_NE(ModelGetItemDefault(item::dmPaperSize, context_), 0);
  // The record's position is an offset from the start of the image, which is why it can be added
  // to a field offset and applied to the raw bytes below.
  const uint32_t node = Node(8).at;
  const int options = ModelGetOptionCount(item::dmPaperSize, context_);
  WriteField<uint16_t>(image_->mutable_bytes().data(), node + image_node::kDefaultIndex, static_cast<uint16_t>(options));
  EXPECT_EQ(ModelGetItemDefault(item::dmPaperSize, context_), 0);
}

TEST_F(ModelLookupTest, AnItemAboveTheSlotTablesIsFoundInTheNodeList) {
  UseText(
      "*OpenUI *ZPD_IDC_BASIC_BMP_PRINTER: Boolean\n"
      "*ZPD_IDC_BASIC_BMP_PRINTER True: \"Yes\"\n"
      "*ZPD_IDC_BASIC_BMP_PRINTER False: \"No\"\n"
      "*DefaultZPD_IDC_BASIC_BMP_PRINTER: True\n"
      "*CloseUI: *ZPD_IDC_BASIC_BMP_PRINTER\n");
  // This id has no slot in the image header, so the answer has to come from the node list. The
  // same node must also be found by its symbol, and its default of 1 is the boolean's True.
  ImageRecord node = ModelLookupItemNode(1631, context_);
  ASSERT_TRUE(node);
  EXPECT_EQ(node.U16(image_node::kItemId), 1631);
  EXPECT_EQ(ModelGetItemDefault(1631, context_), 1);
  EXPECT_EQ(ModelFindNodeBySymbol(node.U16(image_node::kSymbol), context_), node);
}

// What the item index stands for: an item's header slot, or the first node of the list with its id.
ImageRecord WalkedNode(int item, const ModelImage* image) {
  // Must come before the cast below, which would turn -1 into a huge unsigned id.
  if (item <= 0) return {};
  // A slot settles the answer even if its reference is empty; the list is not searched as a second
  // chance.
  if (uint32_t slot = ImageItemSlotOffset(static_cast<uint32_t>(item)); slot != 0) return {image, image->HeaderRef(slot)};
  ImageRecord found;
  // The callback returns true to go on and false to stop, so the first node in list order wins
  // when several carry the id.
  ModelForEachNode(image, [&](ImageRecord node) {
    if (node.U16(image_node::kItemId) != item) return true;
    found = node;
    return false;
  });
  return found;
}

// Holds the index to the answers of the plain walk. The comparison reads the image as it stands at
// each call, so a test can alter bytes and run it again.
class ItemIndexTest : public ModelLookupTest {
 protected:
  // Every id a node can carry, and some beyond, answers as the walk: the node, whether its rule
  // has transactions, and its default.
  void ExpectAnswersAsTheWalk(const std::string& model) {
    std::vector<int> wrong;
    with_transacts_ = 0;
    // Made anew on each call, since it describes the image at the time it is built and the tests
    // rewrite nodes between calls.
    const ImageItemTransacts pass_transacts(image_.get());
    // The nodes of each id in list order, of every variant: those the searches among one id's
    // definitions test (the first active one, a command's node of one variant).
    std::map<int, std::vector<uint32_t>> listed;
    ModelForEachNode(image_.get(), [&](ImageRecord node) {
      listed[node.U16(image_node::kItemId)].push_back(node.at);
      return true;
    });
    // Node ids are 16 bits wide, so 0 to 0xFFFF covers what a node can carry; -1, 0x10000 and
    // 0x10001 lie outside and must give empty lists. Indexing the map creates an empty list for an
    // id without nodes, which is the expected answer for it.
    for (int item = -1; item <= 0x10001; ++item) {
      const ImageIdNodes indexed = ModelImageIdNodes(item, image_.get());
      const std::vector<uint32_t>& expected = listed[item];
      std::vector<uint32_t> visited;
      // Returning false at the second node checks that the visit ends there: for an id with three
      // nodes exactly two may be seen, for an id with one the visit ends by itself.
      ModelForEachNodeWithId(item, image_.get(), [&](ImageRecord node) {
        visited.push_back(node.at);
        return visited.size() < 2;
      });
      const size_t stopped = std::min<size_t>(expected.size(), 2);
      // The indexed flag is required too, as right nodes found without the index would not test
      // it.
      if (!indexed.indexed || !std::equal(indexed.nodes.begin(), indexed.nodes.end(), expected.begin(), expected.end()) ||
          !std::equal(visited.begin(), visited.end(), expected.begin(), expected.begin() + static_cast<long>(stopped)))
        wrong.push_back(item);
    }
    for (int item = -1; item <= 0x10001; ++item) {
      const ImageRecord walked = WalkedNode(item, image_.get());
      // For these two the context lookup may choose another definition than the first node, so
      // only their answers from the image alone are compared with the walk.
      const bool free_size = item == 342 || item == 343;  // looked up by their active definition
      // Following a reference from an empty record gives another empty one, so an id without a
      // node or without a rule comes out as having no transactions.
      const bool transacts = static_cast<bool>(walked.Follow(image_node::kRule).Follow(image_rule::kTransacts));
      with_transacts_ += transacts;
      if (ModelLookupItemNode(item, context_) != walked ||
          ModelImageItemHasTransacts(item, image_.get()) != transacts || pass_transacts.Of(item) != transacts ||
          ModelImageGetItemDefault(item, image_.get()) != ModelNodeDefault(walked) ||
          (!free_size && ModelGetItemDefault(item, context_) != ModelNodeDefault(walked))) {
        wrong.push_back(item);
      }
    }
    // The message is built only when the check fails, so front() is not reached with an empty
    // list. An id that fails in both loops is counted twice.
    EXPECT_TRUE(wrong.empty()) << model << ": " << wrong.size() << " ids, the first " << wrong.front();
    // The pass over the ids with transactions, with two more ids (one of them already listed when
    // it has transactions) and ids no node carries: ascending, each once, and it stops when asked.
    std::vector<int> expected, visited;
    for (int item = 1; item <= ImageItemTransacts::kLargestNodeId; ++item)
      if (ModelImageItemHasTransacts(item, image_.get()) || item == 342 || item == 343) expected.push_back(item);
    // The extra ids come unsorted, with 343 twice and three ids out of range, so sorting, merging
    // and dropping are all needed to match the expected list. The result is true because the
    // callback did not stop the pass.
    ASSERT_TRUE(pass_transacts.ForEachListed({343, 0, 342, -5, 0x10000, 343}, [&](int id) {
      visited.push_back(id);
      return true;
    }));
    EXPECT_EQ(visited, expected) << model;
    visited.clear();
    pass_transacts.ForEachListed({342, 343}, [&](int id) {
      visited.push_back(id);
      return visited.size() < 2;
    });
    EXPECT_EQ(visited, std::vector<int>(expected.begin(), expected.begin() + std::min<size_t>(2, expected.size()))) << model;
  }
  // Counts by walking the list, independently of the index, so the tests can confirm that a byte
  // change had the intended effect before the index is judged.
  int NodesOf(int item) {
    int count = 0;
    ModelForEachNode(image_.get(), [&](ImageRecord node) {
      count += node.U16(image_node::kItemId) == item;
      return true;
    });
    return count;
  }
  int with_transacts_ = 0;  // the ids the last walk found with transactions
};

TEST_F(ItemIndexTest, AnswersAsAWalkOfTheNodeListForEveryId) {
  for (const char* sample : {"ZEMH3210", "ZEMH4810"}) {
    UseSample(sample);
    ExpectAnswersAsTheWalk(sample);
    EXPECT_GT(with_transacts_, 0) << sample;
  }
  // Only the second item has transactions.
  UseText(
      "*OpenUI *ZPD_IDC_BASIC_BMP_PRINTER: Boolean\n*DefaultZPD_IDC_BASIC_BMP_PRINTER: False\n"
      "*CloseUI: *ZPD_IDC_BASIC_BMP_PRINTER\n"
      "*OpenUI *ZPD_IDC_HIDDEN_FUNC: Numeric\n*NumericValue: 7 \"1 1 1 999 1 1\"\n*CloseUI\n"
      "*Judge 1=Many: ZPD_IDC_HIDDEN_FUNC > 4\n"
      "*Action 1=One: { { ZPD_IDC_HIDDEN_FUNC 1 } }\n"
      "*Transact 1=Fix: { { Many One } }\n"
      "*Exclusive: { { ZPD_IDC_HIDDEN_FUNC NULL NULL NULL NULL Fix NULL NULL } }\n");
  // The steps below depend on one node for each id; a second one here would make the rewritten
  // image mean something else.
  ASSERT_EQ(NodesOf(1631), 1);
  ASSERT_EQ(NodesOf(1642), 1);
  ExpectAnswersAsTheWalk("two items above the slot tables");
  EXPECT_TRUE(ModelImageItemHasTransacts(1642, image_.get()));
  EXPECT_FALSE(ModelImageItemHasTransacts(1631, image_.get()));
  // The two defaults differ, so a second node of 1631 answering in place of the first shows.
  EXPECT_EQ(ModelGetItemDefault(1631, context_), 0);
  EXPECT_NE(ModelGetItemDefault(1642, context_), 0);
  // Bytes written after the index was made: a second node of 1631, and none of 1642 left.
  const ImageRecord numeric = ModelLookupItemNode(1642, context_);
  // Changing the id in place turns the numeric node into a second node of 1631. Asking for the
  // writable bytes drops the index, so the next lookup has to build it from the changed nodes.
  WriteField<uint16_t>(image_->mutable_bytes().data(), numeric.at + image_node::kItemId, 1631);
  ASSERT_EQ(NodesOf(1631), 2);
  ExpectAnswersAsTheWalk("two nodes of one id");
  // The first of them a variant: the search for an active definition passes it over.
  const ImageRecord first_1631 = ModelLookupItemNode(1631, context_);
  WriteField<uint16_t>(image_->mutable_bytes().data(), first_1631.at + image_node::kVariant, 1);
  ExpectAnswersAsTheWalk("a variant before a plain node of one id");
  // The index must keep list order within an id, because the first node is the one a plain lookup
  // returns.
  const std::span<const uint32_t> both = ModelImageIdNodes(1631, image_.get()).nodes;
  EXPECT_EQ(std::vector<uint32_t>(both.begin(), both.end()), (std::vector<uint32_t>{first_1631.at, numeric.at}));
  // Both nodes of the id of one variant other than 0.
  WriteField<uint16_t>(image_->mutable_bytes().data(), numeric.at + image_node::kVariant, 2);
  WriteField<uint16_t>(image_->mutable_bytes().data(), first_1631.at + image_node::kVariant, 2);
  ExpectAnswersAsTheWalk("two variants of one id");
  // Both nodes become plain again, so the checks that follow are about a duplicated id and a
  // vanished one, with variants playing no part.
  WriteField<uint16_t>(image_->mutable_bytes().data(), numeric.at + image_node::kVariant, 0);
  WriteField<uint16_t>(image_->mutable_bytes().data(), first_1631.at + image_node::kVariant, 0);
  EXPECT_FALSE(ModelLookupItemNode(1642, context_));
  EXPECT_EQ(ModelGetItemDefault(1642, context_), 0);
  // The transactions now lie on the second node of 1631, which no lookup gives.
  EXPECT_FALSE(ModelImageItemHasTransacts(1631, image_.get()));
  EXPECT_FALSE(ModelImageItemHasTransacts(1642, image_.get()));
}

// Readers of one image that has no index yet make it at once: each answers as the walk, and
// they share the index that was kept (the race is for the sanitizer build to see).
TEST_F(ItemIndexTest, ReadersMakingTheIndexAtOnceAnswerAsTheWalk) {
  UseSample("ZEMH4810");
  std::map<int, std::vector<uint32_t>> listed;
  ModelForEachNode(image_.get(), [&](ImageRecord node) {
    listed[node.U16(image_node::kItemId)].push_back(node.at);
    return true;
  });
  // Eight rounds give the threads several chances to meet while the index is being built; one
  // round could easily run in sequence.
  for (int round = 0; round < 8; ++round) {
    image_->mutable_bytes();  // drops the index
    std::atomic<int> ready{0}, wrong{0};
    // One element for each reader, written by that reader alone and read after the joins, so the
    // array needs no lock.
    const ImageItemIndex* used[4] = {};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
      readers.emplace_back([&, reader] {
        // Each reader reports itself and waits until all four have, which brings their first calls
        // for the index close together.
        for (++ready; ready < 4;) std::this_thread::yield();
        used[reader] = image_->ItemIndex();
        for (int item = reader; item <= 11000; ++item) {
          const std::span<const uint32_t> nodes = ModelImageIdNodes(item, image_.get()).nodes;
          // find leaves the shared map unchanged. Indexing with brackets, as the comparison helper
          // does, would insert missing ids and race between the readers.
          const auto expected = listed.find(item);
          const bool right = expected == listed.end()
                                 ? nodes.empty()
                                 : std::equal(nodes.begin(), nodes.end(), expected->second.begin(), expected->second.end());
          wrong += right ? 0 : 1;
        }
      });
    }
    // The joins must come before the checks, and before the next round drops the index that the
    // readers use.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0) << "round " << round;
    // Readers may each build an index at once, but one is kept and all must be given that one, or
    // a pointer held by a reader could differ from what later calls return.
    for (const ImageItemIndex* index : used) EXPECT_EQ(index, image_->ItemIndex()) << "round " << round;
  }
}

TEST_F(ModelLookupTest, TheActiveDefinitionIsTheFirstWhoseConditionsFail) {
  // Two symbols bound to the copies item: two definitions of one item, both main ones.
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: 1 \"1 1 1 999 1 1\"\n*CloseUI\n"
      "*OpenUI *ZPD_IDC_BASIC_EDIT_COPIES: Numeric\n*NumericValue: 2 \"1 1 1 999 1 1\"\n*CloseUI\n"
      "*Judge 1=Over4: ZPD_IDC_PRESET_EDIT_COPIES > 4\n"
      "*Judge 2=Over8: ZPD_IDC_PRESET_EDIT_COPIES > 8\n"
      "*Exclusive: {\n"
      "  { ZPD_IDC_PRESET_EDIT_COPIES Over4 NULL NULL NULL NULL NULL NULL }\n"
      "  { ZPD_IDC_BASIC_EDIT_COPIES Over8 Over4 NULL NULL NULL NULL NULL }\n"
      "}\n");
  // The plain lookup gives the first of the two in model order; the second can be reached only by
  // its symbol here.
  const ImageRecord first = ModelLookupItemNode(item::dmCopies, context_);
  const ImageRecord second = ModelFindNodeBySymbol(ModelLookupSymbol("ZPD_IDC_BASIC_EDIT_COPIES")->symbol, context_);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  ASSERT_NE(first, second);
  // Flag 1 makes the conditions count. With 1 copy none holds and the first is active; with 5,
  // Over4 rules out the first, but the second needs Over8 as well and stays; with 9 both are ruled
  // out. With flags 0 the first is given even at 9. Flags 3 at 5 give nothing instead of the
  // second, and flags 2 give the first.
  struct Case {
    ItemValue copies;
    int flags;
    ImageRecord active;
  } cases[] = {
      {1, 1, first}, {5, 1, second}, {9, 1, {}}, {9, 0, first}, {5, 3, {}}, {5, 2, first},
  };
  for (const auto& c : cases) {
    Set(12, c.copies);
    EXPECT_EQ(ModelFindActiveItemNode(item::dmCopies, context_, c.flags), c.active) << c.copies << " flags " << c.flags;
  }
}

TEST_F(ModelLookupTest, PrintableAreaOfAPaperAtTheCurrentResolutionAndOrientation) {
  UseSample("ZEMH3210");
  // The printable area is kept in dots for each resolution, so this must be set before asking. At
  // 300 dots per inch, the 210 mm width of A4 is about 2480 dots.
  SetUi(38, Option("ZDMRESO_300DPI"));
  struct Case {
    const char* orientation;
    RECT rectangle;
    PaperExtent size;
  } cases[] = {
      {"IDC_PRESET_RADIO_PORTRAIT", {50, 50, 2430, 3458}, {2480, 3508}},
      {"IDC_PRESET_RADIO_LANDSCAPE", {50, 50, 3458, 2430}, {3508, 2480}},
  };
  for (const auto& c : cases) {
    SetUi(7, Option(c.orientation));
    RECT rectangle{};
    PaperExtent size;
    // The paper is passed in, while resolution and orientation come from the context.
    ASSERT_TRUE(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_PAPERSIZE_A4"))) << c.orientation;
    EXPECT_EQ(std::vector<LONG>({rectangle.left, rectangle.top, rectangle.right, rectangle.bottom}),
              std::vector<LONG>({c.rectangle.left, c.rectangle.top, c.rectangle.right, c.rectangle.bottom}));
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.length, c.size.length);
  }
  RECT rectangle{};
  PaperExtent size;
  // An option that is no paper has no geometry and must be refused.
  EXPECT_FALSE(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_OUTPUT_UPPERBIN")));
  PaperExtent extent;
  // This call reads the paper from its item instead of an argument, and answers in tenths of a
  // millimetre, not dots: 2970 by 2100, turned by the orientation left from the loop.
  SetUi(8, Option("IDS_PAPERSIZE_A4"));
  ASSERT_TRUE(ModelGetPaperExtentByItem(context_, &extent, 0));
  EXPECT_EQ(extent.width, 2970);  // landscape still
  EXPECT_EQ(extent.length, 2100);
}

// The conditions of the job-start group's first choice: its own and its ElseIf's. In both
// sample models they are the resolution judges IsHighRes and IsLowRes.
std::pair<ImageRecord, ImageRecord> FirstChoiceConditions(const ModelImage* image) {
  ImageRecord group{image, image->HeaderRef(image_header::kCommandGroups)};
  for (ImageRecord entry = group.Follow(image_block::kThenEntries); entry; entry = entry.Follow(image_entry::kNext)) {
    // Entries of other kinds can stand before the first choice and are passed over.
    if (entry.U32(image_entry::kKind) != kEntryBlock) continue;
    ImageRecord block = entry.Follow(image_entry::kBlock);
    // An ElseIf is stored as a block inside the first else entry, so its condition is that inner
    // block's program.
    ImageRecord else_if = block.Follow(image_block::kElseEntries).Follow(image_entry::kBlock);
    return {block.Follow(image_block::kProgram), else_if.Follow(image_block::kProgram)};
  }
  // The empty pair fails the caller's check that both conditions were found.
  return {};
}

// The resolution item holds dots per inch, the unit its paper records and conditions name.
TEST_F(ModelLookupTest, TheResolutionItemIsDotsPerInchInEachSampleModel) {
  // The same number can fall on different sides: 600 is the high resolution of the first model and
  // the low one of the second. At 300 the second model has no A4 record, yet its low condition
  // still holds, so the conditions do not depend on a paper being found.
  struct Case {
    const char* model;
    int32_t dpi;
    bool found;
    RECT rectangle;
    PaperExtent size;
    uint32_t high, low;
  } cases[] = {
      {"ZEMH3210", 300, true, {50, 50, 2430, 3458}, {2480, 3508}, 0, 1},
      {"ZEMH3210", 600, true, {99, 99, 4862, 6917}, {4961, 7016}, 1, 0},
      {"ZEMH4810", 300, false, {}, {}, 0, 1},
      {"ZEMH4810", 600, true, {99, 99, 4862, 6917}, {4961, 7016}, 0, 1},
      {"ZEMH4810", 1200, true, {198, 198, 9723, 13833}, {9921, 14031}, 1, 0},
  };
  for (const auto& c : cases) {
    UseSample(c.model);
    SetUi(7, Option("IDC_PRESET_RADIO_PORTRAIT"));
    // The plain number is stored, and reading it back as an option must give the same number; a
    // translation between the two would break the match with the paper records.
    Set(38, c.dpi);
    EXPECT_EQ(Ui(38), c.dpi) << c.model;
    RECT rectangle{};
    PaperExtent size;
    ASSERT_EQ(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_PAPERSIZE_A4")), c.found)
        << c.model << " " << c.dpi;
    if (c.found) {
      EXPECT_EQ(std::vector<LONG>({rectangle.left, rectangle.top, rectangle.right, rectangle.bottom}),
                std::vector<LONG>({c.rectangle.left, c.rectangle.top, c.rectangle.right, c.rectangle.bottom}))
          << c.model << " " << c.dpi;
      EXPECT_EQ(size.width, c.size.width);
      EXPECT_EQ(size.length, c.size.length);
    }
    auto [high, low] = FirstChoiceConditions(image_.get());
    ASSERT_TRUE(high && low) << c.model;
    EXPECT_EQ(RuleEvalProgram(high, context_), c.high) << c.model << " " << c.dpi;
    EXPECT_EQ(RuleEvalProgram(low, context_), c.low) << c.model << " " << c.dpi;
  }
}

// When only a portrait record exists, landscape is made by exchanging the axes. The record gives
// left 10, top 20, width 300, height 400 and a page of 320 by 440, which is 10, 20, 310, 420
// upright and 20, 10, 420, 310 turned.
TEST_F(ModelLookupTest, APortraitOnlyPaperAnswersLandscapeTurned) {
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*PageMMValue Paper IDS_PAPERSIZE_A4: \"2100 2970\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_300DPI IDC_PRESET_RADIO_PORTRAIT \"10 20 300 400 320 440\"\n"
      "*CloseUI\n");
  SetUi(38, Option("ZDMRESO_300DPI"));
  SetUi(7, Option("IDC_PRESET_RADIO_LANDSCAPE"));
  RECT rectangle{};
  PaperExtent size;
  ASSERT_TRUE(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_PAPERSIZE_A4")));
  EXPECT_EQ(std::vector<LONG>({rectangle.left, rectangle.top, rectangle.right, rectangle.bottom}),
            std::vector<LONG>({20, 10, 420, 310}));
  EXPECT_EQ(size.width, 440);
  EXPECT_EQ(size.length, 320);
  // Only the orientation has such a fallback: a resolution without a record gives no answer, and
  // nothing is scaled from 300.
  SetUi(38, Option("ZDMRESO_600DPI"));
  EXPECT_FALSE(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_PAPERSIZE_A4")));
}

// Sizes at the end of the 32-bit range, as a damaged or hostile model can give them: an edge
// that no RECT holds leaves its record unused, and the size search does not wrap round.
TEST_F(ModelLookupTest, PaperValuesAtTheEndOfTheRangeDoNotWrapRound) {
  // Left 2147483600 plus width 100 passes the largest 32-bit value by 53, and top -2147483600 plus
  // height -100 passes the smallest by 52. One record tests each end, told apart by resolution.
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*PageMMValue Paper IDS_PAPERSIZE_A4: \"2147483647 2147483647\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_300DPI IDC_PRESET_RADIO_PORTRAIT "
      "\"2147483600 20 100 400 320 440\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT "
      "\"10 -2147483600 300 -100 320 440\"\n"
      "*CloseUI\n");
  SetUi(7, Option("IDC_PRESET_RADIO_PORTRAIT"));
  for (const char* resolution : {"ZDMRESO_300DPI", "ZDMRESO_600DPI"}) {
    SetUi(38, Option(resolution));
    // Filled with recognisable values, because a refused call must leave the caller's rectangle as
    // it was.
    RECT rectangle{1, 2, 3, 4};
    PaperExtent size{5, 6};
    EXPECT_FALSE(ModelGetPaperGeometry(context_, &rectangle, &size, Option("IDS_PAPERSIZE_A4"))) << resolution;
    EXPECT_EQ(std::vector<LONG>({rectangle.left, rectangle.top, rectangle.right, rectangle.bottom}),
              std::vector<LONG>({1, 2, 3, 4}))
        << resolution;
  }
  // In 32 bits the smallest value minus 2147483647 wraps to 1, which would look like a paper
  // within the tolerance. The answer must be 0, no paper.
  EXPECT_EQ(ModelFindPaperBySize(context_, INT32_MIN, INT32_MIN, true), 0);
}

TEST_F(ModelLookupTest, PaperBySizeEitherWayRoundAndWithinTheTolerance) {
  UseSample("ZEMH3210");
  const int32_t a4 = ItemUiToValue(context_, ItemFind(context_, item::dmPaperSize), Option("IDS_PAPERSIZE_A4"));
  // 0 is the answer for no match, so a code of 0 would make the cases below meaningless.
  ASSERT_NE(a4, 0);
  // The tolerance works upward only: 17 tenths of a millimetre over (2117 by 2987) still matches,
  // 18 over does not, and neither does 1 under. Without it the size must be exact, though either
  // way round.
  struct Case {
    int32_t width, length;
    bool tolerant;
    int32_t code;
  } cases[] = {
      {2100, 2970, false, a4}, {2970, 2100, false, a4}, {2117, 2987, true, a4}, {2117, 2987, false, 0},
      {2118, 2970, true, 0},   {2099, 2970, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelFindPaperBySize(context_, c.width, c.length, c.tolerant), c.code) << c.width << "x" << c.length;
  }
}

// A paper the output paper item does not offer is no answer: the size search goes on to the
// next record, and ends with none.
TEST_F(ModelLookupTest, PaperBySizeSkipsAPaperTheOutputSizeRefuses) {
  std::ifstream file(testing::ModelsFolder() / "ZEMH3210.ZCS", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // This line offers the postcard for the output size only. Removing it leaves the paper known to
  // the paper size item, so the refusal can come only from the output side.
  const std::string offered = "*ZPD_IDC_PRESET_CHOICE_PRINTSIZE IDS_PAPERSIZE_POSTCARD: \"Postcard\"\n";
  const std::size_t at = text.find(offered);
  // Stops the test if the sample no longer has this exact line; erasing at npos would throw.
  ASSERT_NE(at, std::string::npos);
  UseText(text);
  const int32_t postcard = ItemUiToValue(context_, ItemFind(context_, item::dmPaperSize), Option("IDS_PAPERSIZE_POSTCARD"));
  ASSERT_NE(postcard, 0);
  // Confirms that the size is found while the line is present, so the 0 after its removal is
  // caused by the removal.
  EXPECT_EQ(ModelFindPaperBySize(context_, 1000, 1480, false), postcard);
  UseText(text.erase(at, offered.size()));
  EXPECT_EQ(ModelFindPaperBySize(context_, 1000, 1480, false), 0);
}

TEST_F(ModelLookupTest, FontTablesOfASampleModel) {
  UseSample("ZEMH3210");
  int count = -1;
  auto fonts = ModelGetDeviceFonts(context_, &count);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(fonts[1].code, 2u);
  EXPECT_EQ(std::u16string(fonts[1].name), u"Letter Gothic");
  auto cartridges = ModelGetOptionFonts(context_, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::u16string(cartridges[0].name), u"OCR-B");
  auto table = ModelGetFontSubstTable(context_, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::u16string(table[1].true_type), u"Times New Roman");
  EXPECT_EQ(std::u16string(table[1].device), u"Times");
  // Without an image the call gives a null table and must also reset the count, which still holds
  // 3 from the call before.
  context_->image = nullptr;
  EXPECT_EQ(ModelGetDeviceFonts(context_, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(ModelLookupTest, FreeSizeNodesAreChosenForDirectInputAndTheInputTypeIsPutBack) {
  UseSample("ZEMH3210");
  for (int item : {342, 343}) {
    Set(1051, 3);
    // Cleared so that the mark found afterwards can only come from the lookup.
    ItemFind(context_, item::wdmInputFreeSizeType)->state &= ~kItemStateChangedMask;
    // The result is not needed: the lookup changes the input type for its own search, and the test
    // looks at what it leaves behind. The value is back at 3, but the item stays marked as
    // changed.
    ModelGetItemNode(item, context_);
    EXPECT_EQ(ItemGetValue(context_, item::wdmInputFreeSizeType, nullptr), 3) << item;
    EXPECT_EQ(ItemFind(context_, item::wdmInputFreeSizeType)->state & kItemStateChangedMask, 1u) << item;
  }
  // A negative position gives an empty record.
  EXPECT_EQ(ModelGetItemNodeAt(context_, -1), ImageRecord{});
}

TEST_F(ModelLookupTest, PositionsTurnIntoTenthsOfAMillimetreAwayFromZero) {
  // 1200 dots make 254 tenths, one inch. 4 dots are about 0.85 tenths and become 1, 5 are about
  // 1.06 and become 2; negative values mirror this, so the smallest offset does not vanish.
  const std::pair<int16_t, int32_t> cases[] = {{-1, -1}, {-4, -1}, {-5, -2}, {1, 1}, {4, 1}, {5, 2}, {0, 0}, {1200, 254}};
  for (auto [dots, tenths] : cases) {
    Set(704, dots);
    EXPECT_EQ(ItemGetPositionMm(context_, 1), tenths) << dots;
  }
  // The item still holds 1200 from the last case, so this 0 comes from the argument 8 and not from
  // the stored position.
  EXPECT_EQ(ItemGetPositionMm(context_, 8), 0);
}

}  // namespace
}  // namespace zema
