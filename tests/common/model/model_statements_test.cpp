/*
 * Parses model texts and checks what the statements leave behind: the nodes of items with their
 * options and value records, the command strings and groups, the fonts and the library names. An
 * OpenUI statement opens a node, the lines up to CloseUI fill the values it points to, and the
 * tests then find it through NodeByItem. Many faulty lines are ignored without being reported, so
 * an empty Dropped() does not mean that every line took effect, and the stored records have to be
 * checked as well. Each Parse call replaces the state, which ends the life of references taken
 * from the one before.
 */
#include <gtest/gtest.h>

#include "model/model_statements.h"
#include "items/item_ids.h"
#include "model_test_support.h"

namespace zema {
namespace {

// Vocabulary used below: item 8 (paper) is ZPD_IDC_PRESET_CHOICE_PAPERSIZE, item 7
// (orientation) ZPD_RADIOLIST_1, item 15 (colour) ZPD_IDC_PRESET_CHOICE_COLOR, item 10175
// (tray 1 paper) ZPD_Tray1PaperSize; A3 = 40, A4 = 41, letter = 48.
constexpr uint16_t kA3 = 40;
constexpr uint16_t kA4 = 41;
constexpr uint16_t kLetter = 48;

class ModelStatementsTest : public testing::ModelParseTest {};

// A type word is a set of bits: TypeUnknown adds 0x2000 to the 0x0001 of PickOne, with or without
// spaces around the bar. Only one added word counts. A third one, Boolean, would turn 0x2001 into
// 0x2005 but is ignored.
TEST_F(ModelStatementsTest, UiTypeWords) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"PickOne", 0x0001},
      {"PickOen", 0x0001},  // misspelt: a PickOne item
      {"PickOne|TypeUnknown", 0x2001},
      {"PickOne | TypeUnknown", 0x2001},
      {"PickOne | TypeUnknown | Boolean", 0x2001},
      {"PickOne|TypeUnknown|Boolean", 0x2001},
      {"Boolean", 0x0004},
      {"PickPage", 0x0101},
      {"FontTbl", 0x0401},
  };
  for (const auto& [word, type] : cases) {
    // A new node for each word keeps anything set for one case out of the next.
    ModelNode node;
    EXPECT_EQ(ModelParseUiType(word, node), type) << word;
  }
}

TEST_F(ModelStatementsTest, ListItemOptionsDefaultsAndDuplicates) {
  // The default line stands before the options it refers to, so it cannot be turned into an index
  // when it is read. The name has to be kept until the options are known.
  auto& state = Parse(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
      "*DefaultZPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_LETTER\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"A3\"\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_LETTER: \"Letter\"\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_LETTER: \"Again\"\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"Again\"\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE NOT_A_CONSTANT: \"x\"\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_RADIOLIST_1: PickOne\n"
      "*ZPD_RADIOLIST_1: IDList { IDC_PRESET_RADIO_PORTRAIT { IDC_PRESET_RADIO_LANDSCAPE \"Landscape\" } }\n"
      "*CloseUI: *ZPD_RADIOLIST_1\n");
  // Repeated options and the unknown constant are passed over silently; none of them counts as a
  // dropped statement.
  EXPECT_EQ(Dropped(), "");
  ModelNode* paper = state.NodeByItem(item::dmPaperSize);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->ui_type, kUiPickPage);
  // Six option lines leave three options. The first line for an id wins, so the texts reading
  // Again are lost and the order is that of first appearance.
  ASSERT_EQ(paper->values->options.size(), 3u);
  EXPECT_EQ(paper->values->options[0].option_id, kA3);
  EXPECT_EQ(paper->values->options[2].text, "Letter");
  EXPECT_EQ(paper->default_index, 2);  // the default named the third option

  ModelNode* orientation = state.NodeByItem(item::dmOrientation);
  ASSERT_NE(orientation, nullptr);
  ASSERT_EQ(orientation->values->options.size(), 2u);
  // A bare word in an IDList gives an option with no text at all, which is not the same as an
  // empty text. A braced pair supplies one.
  EXPECT_FALSE(orientation->values->options[0].text.has_value());
  EXPECT_EQ(orientation->values->options[1].text, "Landscape");
  EXPECT_EQ(orientation->default_index, 0);  // no default line: the first option
}

TEST_F(ModelStatementsTest, VariantAndIdentityNodesShareTheFirstNodesOptions) {
  auto& state = Parse(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"A3\"\n"
      "*DefaultZPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_A3\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE 2: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*CloseUI: *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*OpenUI *ZPD_Tray1PaperSize: Identity *ZPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
      "*CloseUI: *ZPD_Tray1PaperSize\n");
  EXPECT_EQ(Dropped(), "");
  ASSERT_EQ(state.nodes.size(), 3u);
  const ModelNode& first = *state.nodes[0];
  const ModelNode& variant = *state.nodes[1];
  const ModelNode& identity = *state.nodes[2];
  ASSERT_EQ(first.values->options.size(), 2u);  // the variant block's option went to the first node
  EXPECT_EQ(first.values->options[1].option_id, kA4);
  EXPECT_EQ(variant.variant, 2);
  // This compares pointers, not contents: both nodes refer to the same values, so an option added
  // through one of them is seen through the other. Changing the values of one node alone is
  // therefore not possible.
  EXPECT_EQ(variant.values, first.values);
  EXPECT_EQ(state.NodeByItem(item::dmPaperSize), &first);  // a variant takes no item slot
  // The identity node takes over the type of the node it points to and adds its own bit, so code
  // that tests for PickOne still recognises it.
  EXPECT_EQ(identity.ui_type, kUiIdentity | kUiPickOne);
  // In an identity node this field holds the symbol of the source item, while in a variant node it
  // holds the number from the OpenUI line. Check the type bits before reading it.
  EXPECT_EQ(identity.variant, first.symbol);
  EXPECT_EQ(identity.values, first.values);
  EXPECT_EQ(identity.default_index, 0);
  // Unlike a variant, an identity node belongs to an item of its own and takes that item's slot.
  EXPECT_EQ(state.NodeByItem(item::zdmTray1Paper), &identity);
}

TEST_F(ModelStatementsTest, BlocksDoNotNestAndOpenUiNeedsAKnownItem) {
  auto& state = Parse(
      "*OpenUI ZPD_RADIOLIST_1: PickOne\n"
      "*OpenUI *NO_SUCH_ITEM: PickOne\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne\n"
      "*OpenUI *ZPD_RADIOLIST_1: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*NoSuchKeyword: 1\n"
      "*CloseUI\n");
  // The first OpenUI lacks the star before the item name, the second names an unknown item, and
  // the last comes while the paper block is still open.
  EXPECT_EQ(Dropped(), "OpenUI OpenUI OpenUI NoSuchKeyword");
  ASSERT_EQ(state.nodes.size(), 1u);
  // The refused OpenUI inside the block neither closed nor replaced it, so the A4 line still
  // reaches the paper node.
  EXPECT_EQ(state.nodes[0]->values->options.size(), 1u);
  // CloseUI without an item name closes the open block too.
  EXPECT_FALSE(state.open_name.has_value());
}

TEST_F(ModelStatementsTest, ValueRecordsOfBooleanNumericAndStringItems) {
  auto& state = Parse(
      "*OpenUI *ZPD_RADIOLIST_1: Boolean\n"
      "*ZPD_RADIOLIST_1 True: \"On\"\n"
      "*ZPD_RADIOLIST_1 False: \"Off\"\n"
      "*DefaultZPD_RADIOLIST_1: True\n"
      "*CloseUI\n"
      "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
      "*NumericValue: 3 \"1 1 1 999 5 6\"\n"
      "*CloseUI\n"
      "*OpenUI *ZPD_DeviceName: String\n"
      "*StringValue: 31 ASCII|Password\n"
      "*CloseUI\n"
      "*OpenUI *ZPD_LogFileName: String\n"
      "*StringValue: 63 Capital | ShowSmall\n"
      "*DefaultZPD_LogFileName: IDS_PAPERSIZE_A4\n"
      "*CloseUI\n");
  EXPECT_EQ(Dropped(), "");
  // The type on the OpenUI line decides which record is filled, not the item: orientation, a list
  // elsewhere, is a Boolean here.
  const auto& boolean = state.NodeByItem(item::dmOrientation)->values->boolean;
  ASSERT_TRUE(boolean.has_value());
  EXPECT_EQ(boolean->default_value, 1);
  EXPECT_EQ(boolean->true_text, "On");
  EXPECT_EQ(boolean->false_text, "Off");

  const auto& numeric = state.NodeByItem(item::dmCopies)->values->numeric;
  ASSERT_TRUE(numeric.has_value());
  // The number before the quotes becomes lead, and those inside fill the other fields in order.
  // With six numbers given, the seventh field stays 0, so short lists are accepted.
  EXPECT_EQ(numeric->lead, 3);
  EXPECT_EQ(numeric->first, 1);
  EXPECT_EQ(numeric->default_value, 1);
  EXPECT_EQ(numeric->minimum, 1);
  EXPECT_EQ(numeric->maximum, 999);
  EXPECT_EQ(numeric->fifth, 5);
  EXPECT_EQ(numeric->sixth, 6);
  EXPECT_EQ(numeric->seventh, 0);

  const auto& password = state.NodeByItem(item::dmDeviceName)->values->string;
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(password->max_length, 31);
  EXPECT_EQ(password->kind, 2);
  EXPECT_EQ(password->show, 0);  // a bar against the kind word is not seen
  const auto& log = state.NodeByItem(item::wdmLogFileName)->values->string;
  ASSERT_TRUE(log.has_value());
  // With spaces around the bar both words are read: Capital gives the kind, ShowSmall the show
  // flag.
  EXPECT_EQ(log->kind, 8);
  EXPECT_EQ(log->show, 0x400);
  // The default of a string item is stored as the number of the constant, 41, and not as its name
  // or as an index.
  EXPECT_EQ(log->default_value, kA4);
}

TEST_F(ModelStatementsTest, PaperValuesSlotPapersAndItemCommands) {
  auto& state = Parse(
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"A4\"\n"
      "*PageMMValue Paper IDS_PAPERSIZE_A4: \"2000 2970\"\n"
      "*PageMMValue Paper IDS_PAPERSIZE_A4: \"2100 \"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: ZDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT \"100 100 4760 6816 4960 7016\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: 300 IDC_PRESET_RADIO_LANDSCAPE ZPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR \"1 2 3 4\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: NOT_A_RESOLUTION IDC_PRESET_RADIO_PORTRAIT \"1 2 3 4\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: 600 NOT_AN_ORIENTATION \"1 2 3 4\"\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: 600 IDC_PRESET_RADIO_PORTRAIT\n"
      "*PageValue Paper IDS_PAPERSIZE_A4: 600 IDC_PRESET_RADIO_PORTRAIT ZPD_RADIOLIST_1\n"
      "*OptionCommand: { \"@PJL SET PAPER=\" \"%\"\" }\n"
      "*CloseUI\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
      "*ZPD_IDC_PRESET_CHOICE_SOURCETRAY: IDList { IDS_SOURCE_TRAY1 IDS_SOURCE_TRAY2 IDS_SOURCE_TRAY3 }\n"
      "*SlotPaper Tray IDS_SOURCE_TRAY1: { IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A3 }\n"
      "*SlotPaper Tray IDS_SOURCE_TRAY2: {IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A3 }\n"
      "*SlotPaper Tray IDS_SOURCE_TRAY3: { IDS_PAPERSIZE_A4 NOT_A_PAPER }\n"
      "*CloseUI\n");
  // The unusable PageValue lines and the list with an unknown paper count as handled statements,
  // so they leave no trace in the report.
  EXPECT_EQ(Dropped(), "");
  ModelOptionRecord* a4 = state.NodeByItem(item::dmPaperSize)->values->FindOption(kA4);
  ASSERT_NE(a4, nullptr);
  // The second PageMMValue holds one number and replaces the width alone; the length of 2970 from
  // the first line stays. A later line therefore updates the record instead of starting it afresh.
  EXPECT_EQ(a4->mm_width, 2100);
  EXPECT_EQ(a4->mm_length, 2970);
  ASSERT_EQ(a4->page_values.size(), 2u);  // the records with unknown words were dropped
  // A resolution may be a constant name or a plain number: ZDMRESO_600DPI becomes 600, and 300 is
  // used as written.
  EXPECT_EQ(a4->page_values[0].resolution, 600);
  EXPECT_EQ(a4->page_values[0].orientation, 2026);
  EXPECT_EQ(a4->page_values[0].paper_length, 7016);
  EXPECT_EQ(a4->page_values[1].resolution, 300);
  // An item and an option between the orientation and the quoted numbers make the record
  // conditional: here it is tied to the colour item having the value 38.
  EXPECT_EQ(a4->page_values[1].cond_value, 38);
  EXPECT_NE(a4->page_values[1].cond_symbol, 0);
  EXPECT_EQ(a4->page_values[1].height, 4);
  // The quotes held four numbers instead of six, so the paper size of this record stays 0. Code
  // that uses it has to expect that.
  EXPECT_EQ(a4->page_values[1].paper_width, 0);
  ASSERT_TRUE(state.NodeByItem(item::dmPaperSize)->command);
  EXPECT_EQ(state.NodeByItem(item::dmPaperSize)->command->first, "@PJL SET PAPER=");
  // Inside quoted text a percent sign makes the next quote an ordinary character, so the second
  // string is a single quote mark.
  EXPECT_EQ(state.NodeByItem(item::dmPaperSize)->command->second, "\"");

  const auto& trays = state.NodeByItem(item::dmDefaultSource)->values->options;
  ASSERT_EQ(trays.size(), 3u);
  // The papers keep the order of the list, A4 before A3, although their ids would sort the other
  // way.
  EXPECT_EQ(trays[0].papers, (std::vector<uint16_t>{kA4, kA3}));
  EXPECT_EQ(trays[1].papers, trays[0].papers);  // a brace against the first word changes nothing
  EXPECT_TRUE(trays[2].papers.empty());         // one unknown paper spoils the list
}

TEST_F(ModelStatementsTest, CommandGroupsWithConditionsAndElseChains) {
  auto& state = Parse(
      "*Judge 1=IsColor: ZPD_IDC_PRESET_CHOICE_COLOR == IDS_COLOR\n"
      "*Judge 2: ZPD_RADIOLIST_1 == IDC_PRESET_RADIO_LANDSCAPE\n"
      "*CommandString 1: \"@PJL JOB<0A>\"\n"
      "*CommandString 2: \"@PJL SET RENDERMODE=COLOR\"\n"
      "*CommandString 3: \"@PJL SET ORIENTATION=LANDSCAPE\"\n"
      "*CommandString 4: \"@PJL SET RENDERMODE=GRAYSCALE\"\n"
      "*CommandGroup: JobStart {\n"
      "  Type : StringType 1\n"
      "  Type : GroupType ZPD_IDC_PRESET_EDIT_COPIES 2\n"
      "  Command : IsColor {\n"
      "    Type : StringType 2\n"
      "  } ElseIf : Judge2 {\n"
      "    Type : StringType 3\n"
      "  } Else {\n"
      "    Type : StringType 4\n"
      "  }\n"
      "  Type : FontType\n"
      "}\n"
      "*CommandGroup: PageStart {\n"
      "  Command : NoSuchJudge {\n"
      "    Type : StringType 2\n"
      "  } Else {\n"
      "    Type : StringType 4\n"
      "  }\n"
      "}\n"
      "*CommandGroup: NoSuchEvent { Type : StringType 1 }\n"
      "*CommandString: \"no number\"\n"
      "*CommandString 9: no quoted text\n");
  // Only string 9 is dropped, for want of quoted text. The group for an unknown event is ignored
  // without a report.
  EXPECT_EQ(Dropped(), "CommandString");
  ASSERT_EQ(state.command_strings.size(), 5u);
  EXPECT_EQ(state.command_strings[0].text, "@PJL JOB\n");
  // The code <0A> becomes one byte, which leaves nine characters of text. The size is 10, one more
  // than text.size(), so the two must not be used in place of each other.
  EXPECT_EQ(state.command_strings[0].size, 10u);
  // A string without a number is kept under number 0.
  EXPECT_EQ(state.command_strings[4].number, 0);

  const CommandBlock* job = state.command_groups[kJobStart].get();
  ASSERT_NE(job, nullptr);
  // The whole If, ElseIf and Else chain takes up one entry of the group, so the font entry after
  // it is the fourth.
  ASSERT_EQ(job->then_entries.size(), 4u);
  EXPECT_EQ(job->then_entries[0].kind, kEntryString);
  EXPECT_EQ(job->then_entries[1].kind, kEntryItem);
  EXPECT_EQ(job->then_entries[1].number, 2);
  EXPECT_EQ(job->then_entries[3].kind, kEntryFonts);
  // ElseIf has no entry kind of its own: it becomes a block nested in the else list of the block
  // before it. The chain in the text is therefore walked by going one level deeper for each
  // ElseIf.
  const CommandBlock& color = *job->then_entries[2].block;
  EXPECT_EQ(color.judge, 1);
  EXPECT_EQ(color.then_entries[0].string_number, 2);
  ASSERT_EQ(color.else_entries.size(), 1u);
  const CommandBlock& landscape = *color.else_entries[0].block;
  EXPECT_EQ(landscape.judge, 2);
  EXPECT_EQ(landscape.then_entries[0].string_number, 3);
  ASSERT_EQ(landscape.else_entries.size(), 1u);  // the Else belongs to the inner block
  EXPECT_EQ(landscape.else_entries[0].string_number, 4);

  // An unknown Judge gives an unconditional block; the Else after it is not read.
  const CommandBlock* page = state.command_groups[kPageStart].get();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->then_entries.size(), 1u);
  EXPECT_EQ(page->then_entries[0].block->judge, 0);
  EXPECT_TRUE(page->then_entries[0].block->else_entries.empty());
}

TEST_F(ModelStatementsTest, FontListsLibraryNamesAndFileVersion) {
  auto& state = Parse(
      "*FileVersion: \"9.01\" and a long tail\n"
      "*UIResDLLName: \"ZEMARES.DLL\"\n"
      "*ExcDepDLLName: \"ZEMAEXD.DLL\"\n"
      "*ExcDepDLLName: none\n"
      "*DeviceFonts: IDList { { \"Courier\" 1 } { \"Times\" 2 } { 3 } { \"Never\" 4 } }\n"
      "*FontCartridge: IDList{ { \"Barcode\" 7 } }\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_PAPERSIZE: FontTbl\n"
      "*ZPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"Substitution\"\n"
      "*TTFS Font IDS_PAPERSIZE_A4: IDList { { \"Arial\" \"Helvetica\" } { \"Times New Roman\" \"Times\" } { \"Lonely\" } }\n"
      "*CloseUI\n");
  EXPECT_EQ(Dropped(), "");
  // The version is the raw value, quotes included, cut after 14 characters. The library names
  // below are taken from inside their quotes instead.
  EXPECT_EQ(state.file_version, u"\"9.01\" and a l");
  EXPECT_EQ(state.ui_res_dll_name, u"ZEMARES.DLL");
  // The later line without quoted text clears the name set by the first one; it is not ignored.
  EXPECT_FALSE(state.exc_dep_dll_name.has_value());
  // The row { 3 } has no name and ends the list there, so the Never row after it is not read even
  // though it is well formed.
  ASSERT_EQ(state.device_fonts.size(), 2u);
  EXPECT_EQ(state.device_fonts[1].name, "Times");
  EXPECT_EQ(state.device_fonts[1].number, 2);
  ASSERT_EQ(state.font_cartridges.size(), 1u);
  const ModelOptionRecord* font = state.NodeByItem(item::dmPaperSize)->values->FindOption(kA4);
  ASSERT_NE(font, nullptr);
  // The two lists run in parallel and are read with the same index. The Lonely row has no second
  // text, and adding only its first would make their lengths differ.
  ASSERT_EQ(font->first_texts.size(), 2u);
  EXPECT_EQ(font->second_texts[1], "Times");
}

// A double-byte character whose trail byte is a brace stays one character inside a quoted
// string on a code-page 932 machine; read as code page 1252 the brace breaks the statement.
TEST_F(ModelStatementsTest, DoubleByteTextInQuotedStringsUnderCodePage932) {
  // In code page 932 the bytes 81 7B are one character, but 7B alone is an opening brace. A reader
  // that goes byte by byte would see that brace inside the quotes.
  const char* text =
      "*UIResDLLName: \"\x83\x65\x81\x7B.DLL\"\n"
      "*CommandString 1: \"@PJL JOB NAME=\x83\x65\x81\x7B\"\n";
  winsim::MachineProfile japanese;
  japanese.ansi_code_page = 932;
  // The profile has to be set before Parse, because the code page decides how the text is split
  // into characters.
  machine_.SetProfile(japanese);
  auto& state = Parse(text);
  EXPECT_EQ(Dropped(), "");
  EXPECT_EQ(state.ui_res_dll_name, u"\u30C6\uFF0B.DLL");
  ASSERT_EQ(state.command_strings.size(), 1u);
  // Command text keeps its original bytes, while the library name above is converted to UTF-16.
  EXPECT_EQ(state.command_strings[0].text, "@PJL JOB NAME=\x83\x65\x81\x7B");

  machine_.SetProfile(winsim::MachineProfile{});
  // This call destroys the state that the earlier reference points to, so state must not be read
  // below this line.
  auto& western = Parse(text);
  EXPECT_EQ(Dropped(), "UIResDLLName CommandString");
  EXPECT_TRUE(western.command_strings.empty());
}

}  // namespace
}  // namespace zema
