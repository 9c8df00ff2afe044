#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "../../common/model/image_context_fixture.h"
#include "commands/color_matching_files.h"
#include "commands/command_text.h"
#include "commands/command_sink.h"
#include "commands/page_form_texts.h"
#include "context/driver_context.h"
#include "features/chapters/chapter_merge.h"
#include "features/chapters/page_list.h"
#include "items/item_ids.h"
#include "model/model_tree.h"
#include "texts/strings.h"

namespace zema {
namespace {

using testing::ImageContextTest;
using testing::Option;
using Entry = int32_t (*)(DriverContext*, int32_t, char*, int32_t*);

// A setting by its model symbol: an option name, or a number when `option` is null.
struct Setting {
  const char* symbol;
  const char* option;
  int32_t number = 0;
};

class CommandTextTest : public ImageContextTest {
 protected:
  int ItemOf(const char* symbol) {
    auto ref = ModelLookupSymbol(symbol);
    EXPECT_TRUE(ref.has_value()) << symbol;
    return ref ? ref->item_id : 0;
  }
  void Apply(const std::vector<Setting>& settings) {
    for (const Setting& s : settings) SetUi(ItemOf(s.symbol), s.option ? Option(s.option) : s.number);
  }

  // Both passes as the page sequence runs them; the passes must agree and the fill pass must end
  // the text with its terminator and touch nothing behind it.
  std::string Build(Entry entry, int32_t* size_result = nullptr) {
    int32_t length = -7;
    const int32_t sized = entry(context_, 0, nullptr, &length);
    if (size_result) *size_result = sized;
    if (sized < 0) return "<failed>";
    std::string text(static_cast<size_t>(length) + 2, '~');
    int32_t filled = -7;
    EXPECT_EQ(entry(context_, length, text.data(), &filled), 0);
    EXPECT_EQ(filled, length);
    // An empty text makes the second call a size pass that writes nothing.
    EXPECT_EQ(text[length], length > 0 ? '\0' : '~');
    EXPECT_EQ(text[length + 1], '~') << "the fill pass wrote past its text and terminator";
    text.resize(length);
    return text;
  }
};

// The sample models' own templates. COPIES also shows a numeric node without multiplier and
// divisor: its value goes out unscaled.
TEST_F(CommandTextTest, TheSampleModelsTemplatesComposeTheJobFromTheSettings) {
  const std::vector<Setting> portrait_a4 = {
      {"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, 2},
      {"ZPD_IDC_PRESET_CHOICE_PAPERSIZE", "IDS_PAPERSIZE_A4"},
      {"ZPD_IDC_PRESET_CHOICE_SOURCETRAY", "IDS_SOURCE_TRAY1"},
      {"ZPD_RADIOLIST_1", "IDC_PRESET_RADIO_PORTRAIT"},
      {"ZPD_IDC_PRESET_CHOICE_MEDIATYPE", "IDS_MEDIATYPE_NORMAL"},
      {"ZPD_IDC_PRESET_CHOICE_OUTPUT", "IDS_OUTPUT_STANDARD"},
      {"ZPD_IDC_USER_QUALITY_CHOICE_RESOLUTION", "ZDMRESO_600DPI"},
      {"ZPD_IDC_EDIT_CHOICE_DUPLEX", nullptr, 0},
      {"ZPD_IDC_FINISH_CHOICE_SORT", nullptr, 0},
      {"ZPD_IDC_PRESET_CHOICE_PRINTTYPE", "IDS_PRINTTYPE_NORMAL"},
  };
  const std::vector<Setting> landscape_duplex_stored = {
      {"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, 12},
      {"ZPD_IDC_PRESET_CHOICE_PAPERSIZE", "IDS_PAPERSIZE_A3"},
      {"ZPD_IDC_PRESET_CHOICE_SOURCETRAY", "IDS_SOURCE_MANUAL"},
      {"ZPD_RADIOLIST_1", "IDC_PRESET_RADIO_LANDSCAPE"},
      {"ZPD_IDC_PRESET_CHOICE_MEDIATYPE", "IDS_MEDIATYPE_THICK"},
      {"ZPD_IDC_PRESET_CHOICE_OUTPUT", "IDS_OUTPUT_PRINTPOST1"},
      {"ZPD_IDC_USER_QUALITY_CHOICE_RESOLUTION", "ZDMRESO_300DPI"},
      {"ZPD_IDC_EDIT_CHOICE_DUPLEX", nullptr, 1},
      {"ZPD_IDC_FINISH_CHOICE_SORT", nullptr, 1},
      {"ZPD_IDC_PRESET_CHOICE_PRINTTYPE", "IDS_PRINTTYPE_STORED"},
  };
  const std::string head = "\x1b%-12345X@PJL\r\n@PJL JOB\r\n";
  // The print mode and toner saving at their defaults; the settings hold no quality balance, so
  // no balance line goes out.
  const std::string tail =
      "@PJL SET RENDERMODE=GRAYSCALE\r\n@PJL SET PRINTMODE=STANDARD\r\n@PJL SET ECONOMODE=OFF\r\n";
  const std::string enter = "@PJL ENTER LANGUAGE=ZEMA\r\n";
  struct Case {
    const char* model;
    const std::vector<Setting>* settings;
    std::string job_start;
    std::string page_start;
  } cases[] = {
      {"ZEMH3210", &portrait_a4,
       head + "@PJL SET COPIES = 2 \r\n@PJL SET PAPER=A4\r\n@PJL SET MEDIASOURCE=TRAY1\r\n"
              "@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET MEDIATYPE=PLAIN\r\n@PJL SET OUTBIN=STANDARD\r\n"
              "@PJL SET RESOLUTION=600\r\n@PJL SET DUPLEX=OFF\r\n@PJL SET COLLATE=OFF\r\n" + tail + enter,
       "\x1b[ZP@PJL SET ORIENTATION=PORTRAIT\r\n"},
      {"ZEMH4810", &portrait_a4,
       head + "@PJL SET COPIES = 2 \r\n@PJL SET PAPER=A4\r\n@PJL SET MEDIASOURCE=TRAY1\r\n"
              "@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET MEDIATYPE=PLAIN\r\n@PJL SET OUTBIN=STANDARD\r\n"
              "@PJL SET RESOLUTION=600\r\n@PJL SET DUPLEX=OFF\r\n@PJL SET COLLATE=OFF\r\n" + tail + enter,
       "\x1b[ZP@PJL SET ORIENTATION=PORTRAIT\r\n"},
      {"ZEMH3210", &landscape_duplex_stored,
       head + "@PJL SET COPIES = 12 \r\n@PJL SET PAPER=A3\r\n@PJL SET MEDIASOURCE=MANUAL\r\n"
              "@PJL SET ORIENTATION=LANDSCAPE\r\n@PJL SET MEDIATYPE=THICK\r\n@PJL SET OUTBIN=FINISHER\r\n"
              "@PJL SET RESOLUTION=300\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL SET BINDINGSIDE=TOP\r\n@PJL SET COLLATE=SORT\r\n" + tail +
              "@PJL SET JOBTYPE=STORED\r\n@PJL SET HOLD=ON\r\n" + enter,
       "\x1b[ZP@PJL SET ORIENTATION=LANDSCAPE\r\n"},
      {"ZEMH4810", &landscape_duplex_stored,
       head + "@PJL SET COPIES = 12 \r\n@PJL SET PAPER=A3\r\n@PJL SET MEDIASOURCE=MANUAL\r\n"
              "@PJL SET ORIENTATION=LANDSCAPE\r\n@PJL SET MEDIATYPE=THICK\r\n@PJL SET OUTBIN=FINISHER\r\n"
              "@PJL SET RESOLUTION=600\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL SET BINDINGSIDE=TOP\r\n@PJL SET COLLATE=SORT\r\n" + tail +
              "@PJL SET JOBTYPE=STORED\r\n@PJL SET HOLD=ON\r\n" + enter,
       "\x1b[ZP@PJL SET ORIENTATION=LANDSCAPE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    UseSample(c.model);
    Apply(*c.settings);
    EXPECT_EQ(Build(CmdTextJobStart), c.job_start);
    EXPECT_EQ(Build(CmdTextPageStart), c.page_start);
    EXPECT_EQ(Build(CmdTextPageEnd), "\x1b[ZE");
  }
}

// Collated copies go out sorted the way the sort type says. Shift goes out only while the finisher
// that shifts the sets is fitted: settings made for another printer may hold it, and a printer
// without one sorts them plainly. Uncollated copies are not sorted at all.
TEST_F(CommandTextTest, TheSortTypePicksTheCollateLineOfTheSampleModels) {
  struct Case {
    int32_t collated;
    const char* sort;
    int32_t finisher;
    const char* line;
  } cases[] = {
      {1, "IDC_SORT_RADIO_STANDARD", 1, "SORT"},  {1, "IDC_SORT_RADIO_ROTATION", 0, "ROTATEALL"},
      {1, "IDC_SORT_RADIO_ROTATION", 1, "ROTATEALL"}, {1, "IDC_SORT_RADIO_SHIFT", 1, "SHIFT"},
      {1, "IDC_SORT_RADIO_SHIFT", 0, "SORT"},     {0, "IDC_SORT_RADIO_SHIFT", 1, "OFF"},
      {0, "IDC_SORT_RADIO_ROTATION", 0, "OFF"},
  };
  for (const char* model : {"ZEMH3210", "ZEMH4810"}) {
    UseSample(model);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(model) + " " + c.sort + " collated " + std::to_string(c.collated) + " finisher " +
                   std::to_string(c.finisher));
      Apply({{"ZPD_IDC_FINISH_CHOICE_SORT", nullptr, c.collated},
             {"ZPD_RADIOLIST_7", c.sort},
             {"ZPD_OptionFinMF", nullptr, c.finisher}});
      const std::string text = Build(CmdTextJobStart);
      std::vector<std::string> lines;
      for (size_t at = text.find("@PJL SET COLLATE="); at != std::string::npos;
           at = text.find("@PJL SET COLLATE=", at + 1))
        lines.push_back(text.substr(at + 17, text.find('\r', at) - at - 17));
      EXPECT_EQ(lines, std::vector<std::string>{c.line}) << text;
    }
  }
}

// Items of every UI type, and the conditions and literals around them.
constexpr char kItems[] = R"(
*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric
*NumericValue: "1 1 -9999 9999 1 10 254 100"
*OptionCommand: { "N=" ";" }
*CloseUI: *ZPD_IDC_PRESET_EDIT_COPIES
*OpenUI *ZPD_RADIOLIST_1: PickOne
*ZPD_RADIOLIST_1 IDC_PRESET_RADIO_PORTRAIT: "P"
*ZPD_RADIOLIST_1 IDC_PRESET_RADIO_LANDSCAPE: ""
*OptionCommand: { "O=" ";" }
*CloseUI: *ZPD_RADIOLIST_1
*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX: Boolean
*ZPD_IDC_EDIT_CHOICE_DUPLEX False: "off"
*OptionCommand: { "D=" ";" }
*CloseUI: *ZPD_IDC_EDIT_CHOICE_DUPLEX
*OpenUI *ZPD_IDC_EDIT_CHOICE_NUP_KIND: PickMany
*ZPD_IDC_EDIT_CHOICE_NUP_KIND IDS_NUP_2IN1: "2"
*OptionCommand: { "K=" ";" }
*CloseUI: *ZPD_IDC_EDIT_CHOICE_NUP_KIND
*OpenUI *ZPD_DeviceName: String
*StringValue: 31 MultiByte
*OptionCommand: { "S=<22>" "<22>;" }
*CloseUI: *ZPD_DeviceName
*OpenUI *ZPD_IniFileName: String
*StringValue: 15 ASCII
*OptionCommand: { "P=" ";" }
*CloseUI: *ZPD_IniFileName
*OpenUI *ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT: String
*StringValue: 16 ASCII
*OptionCommand: { "I=" ";" }
*CloseUI: *ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT
*OpenUI *ZPD_IDC_MARGIN_EDIT_MARGIN: Numeric
*NumericValue: "0 0 -9999 9999 1 10 1 1"
*OptionCommand: { "X=" ";" }
*CloseUI: *ZPD_IDC_MARGIN_EDIT_MARGIN
*OpenUI *ZPD_IDC_MARGIN_EDIT_MARGIN_TB: Numeric
*NumericValue: "0 0 -9999 9999 1 10 1 1"
*OptionCommand: { "Y=" ";" }
*CloseUI: *ZPD_IDC_MARGIN_EDIT_MARGIN_TB
*OpenUI *ZPD_PrintMethodTime: Boolean
*OptionCommand: { "@PJL SET TIME = " " <0D><0A>" }
*CloseUI: *ZPD_PrintMethodTime
*OpenUI *ZPD_LogFileName: String | TypeUnknown
*StringValue: 259 ASCII
*OptionCommand: { "L=" ";" }
*CloseUI: *ZPD_LogFileName
*OpenUI *ZPD_StampKind: FontTbl
*ZPD_StampKind ZDMWATER_TXT: "table"
*ZPD_StampKind ZDMWATER_IMG: "none"
*TTFS Fonts ZDMWATER_TXT: IDList {
  { "Arial" "Helvetica" }
}
*OptionCommand: { "F=" ";" }
*CloseUI: *ZPD_StampKind
*OpenUI *ZPD_PrintQuality: String
*StringValue: 15 ASCII
*CloseUI: *ZPD_PrintQuality
*OpenUI *ZPD_IDC_HF_CHOICE_PAGE_FORM: PickOne
*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HF_PAGE_FORM_ALPHABET: "a"
*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HF_PAGE_FORM_HYPHEN: "-"
*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HF_PAGE_FORM_NUMONLY: ""
*OptionCommand: { "G=" ";" }
*CloseUI: *ZPD_IDC_HF_CHOICE_PAGE_FORM
*Judge 1=Never: ZPD_IDC_EDIT_CHOICE_DUPLEX == 5
*Judge 2=Always: ZPD_IDC_EDIT_CHOICE_DUPLEX != 5
*CommandString 1: "A"
*CommandString 2: ""
*CommandString 3: "B"
)";

class CommandListTest : public CommandTextTest {
 protected:
  void UseJobStart(const std::string& body) {
    UseText(std::string(kItems) + "*CommandGroup: JobStart {\n" + body + "\n}\n");
  }
};

TEST_F(CommandListTest, ListsProduceTheirLiteralsAndTheValuesOfTheirSettings) {
  struct Case {
    const char* body;
    std::vector<Setting> settings;
    std::string text;
    int32_t size_result;
  } cases[] = {
      {"Command : Never {\n Type : StringType 1\n}", {}, "", 0},
      {"Command : Never {\n Type : StringType 1\n} Else {\n Type : StringType 3\n}", {}, "B", 1},
      {"Command : Never {\n Type : StringType 1\n} ElseIf : Always {\n Type : StringType 3\n}", {}, "B", 1},
      {"Command : Always {\n Command : Always {\n Type : StringType 1\n }\n Type : StringType 3\n}", {}, "AB", 1},
      {"Type : StringType 2\nType : StringType 1", {}, "A", 1},
      {"Type : GroupType ZPD_IDC_EDIT_CHOICE_NUP_KIND 0\nType : StringType 1", {}, "A", 1},
      {"Type : GroupType ZPD_RADIOLIST_1 0", {{"ZPD_RADIOLIST_1", "IDC_PRESET_RADIO_PORTRAIT"}}, "O=P;", 1},
      {"Type : GroupType ZPD_RADIOLIST_1 0", {{"ZPD_RADIOLIST_1", "IDC_PRESET_RADIO_LANDSCAPE"}}, "", 0},
      {"Type : GroupType ZPD_RADIOLIST_1 0", {{"ZPD_RADIOLIST_1", nullptr, 77}}, "", 0},
      {"Type : GroupType ZPD_IDC_EDIT_CHOICE_DUPLEX 0", {{"ZPD_IDC_EDIT_CHOICE_DUPLEX", nullptr, 0}}, "D=off;", 1},
      {"Type : GroupType ZPD_IDC_EDIT_CHOICE_DUPLEX 0", {{"ZPD_IDC_EDIT_CHOICE_DUPLEX", nullptr, 1}}, "", 0},
      {"Type : GroupType ZPD_IDC_PRESET_EDIT_COPIES 0", {{"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, 1000}}, "N=2540;", 1},
      {"Type : GroupType ZPD_IDC_PRESET_EDIT_COPIES 0", {{"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, -300}}, "N=-762;", 1},
      {"Type : GroupType ZPD_LogFileName 0\nType : StringType 1", {}, "A", 1},
      {"Type : GroupType ZPD_StampKind 0", {{"ZPD_StampKind", "ZDMWATER_IMG"}}, "F=none;", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    UseJobStart(c.body);
    Apply(c.settings);
    int32_t sized = 0;
    EXPECT_EQ(Build(CmdTextJobStart, &sized), c.text);
    EXPECT_EQ(sized, c.size_result);
  }
}

// Texts from settings and from the font tables of the printer go into job-language lines; they
// stay on their line and cannot close the quotes around them.
TEST_F(CommandListTest, SettingTextsAndFontNamesStayInsideTheirLine) {
  UseJobStart("Type : GroupType ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT 0");
  char document[17] = "x\"y\tz\n";
  Set(ItemOf("ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT"), reinterpret_cast<ItemValue>(document));
  EXPECT_EQ(Build(CmdTextJobStart), "I=x'yz;");

  // A stored text that fills its setting without a terminator is read no further than the setting.
  std::memset(document, 'q', sizeof document);
  Set(ItemOf("ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT"), reinterpret_cast<ItemValue>(document));
  EXPECT_EQ(Build(CmdTextJobStart), "I=" + std::string(17, 'q') + ";");

  struct DeviceFont {
    uint32_t code;
    char16_t name[32];
  };
  static_assert(sizeof(DeviceFont) == 68);
  DeviceFont fonts[] = {{1, u"Courier"}, {0xFFFF, u"skipped"}, {5, u"He\"lv\r\n"}, {7, {}}};
  std::fill(std::begin(fonts[3].name), std::end(fonts[3].name), u'W');  // no terminator
  UseJobStart("Type : FontType");
  Set(10006, 4);
  Set(10007, reinterpret_cast<ItemValue>(fonts));
  EXPECT_EQ(Build(CmdTextJobStart),
            "@PJL SET DEVFONTID = \"1+Courier/5+He'lv/7+" + std::string(32, 'W') + "\" \r\n");
  Set(10006, 2);
  fonts[0].code = 0xFFFF;
  EXPECT_EQ(Build(CmdTextJobStart), "") << "a list whose every font is skipped sends no line";
  Set(10006, 0);
  Set(10007, 0);

  char16_t pairs[2][2][32] = {{u"Arial", u"Helvetica"}, {u"Times \"New\"", u"Times\nRoman"}};
  UseJobStart("Type : GroupType ZPD_StampKind 0");
  SetUi(ItemOf("ZPD_StampKind"), Option("ZDMWATER_TXT"));
  Set(10004, 2);
  Set(10005, reinterpret_cast<ItemValue>(pairs));
  EXPECT_EQ(Build(CmdTextJobStart), "F=table;@PJL SET SUBFONTTABLE = \"Arial+Helvetica/Times 'New'+TimesRoman\" \r\n");
  Set(10004, 0);
  Set(10005, 0);
  EXPECT_EQ(Build(CmdTextJobStart), "F=table;");
}

// Settings whose job text is not their value: margins in device dots at the job's resolution,
// turned by the shift direction, the date and time, and the driver and printer names, which stay
// on their line whatever they hold.
TEST_F(CommandListTest, SpecialCommandsWriteWhatTheSettingStandsFor) {
  UseJobStart("Type : GroupType ZPD_IDC_MARGIN_EDIT_MARGIN 0\nType : GroupType ZPD_IDC_MARGIN_EDIT_MARGIN_TB 0");
  struct Case {
    ItemValue direction;
    const char* text;
  } cases[] = {{1, "X=300;Y=300;"}, {2, "X=-300;Y=300;"}, {3, "X=300;Y=-300;"}, {4, "X=-300;Y=-300;"}};
  for (const Case& c : cases) {
    Set(item::zdmDstResolutionW, 600);
    Set(item::zdmShiftMarginX, 600);  // half an inch in 1/1200 inch
    Set(item::zdmShiftMarginY, 600);
    Set(item::zdmShiftDir, c.direction);
    EXPECT_EQ(Build(CmdTextJobStart), c.text) << c.direction;
  }

  UseJobStart("Type : GroupType ZPD_PrintMethodTime 0");
  const std::string when = Build(CmdTextJobStart);
  EXPECT_TRUE(std::regex_match(when, std::regex("@PJL SET DATE = \"\\d{4}/\\d\\d/\\d\\d\" \r\n"
                                                "@PJL SET TIME = \"\\d\\d:\\d\\d:\\d\\d\" \r\n")))
      << when;

  UseJobStart("Type : GroupType ZPD_DeviceName 0");
  lstrcpynW(context_->work->driver_name, u"ORVEN \"x\"\r\n@PJL RESET", kPrinterNameChars);
  lstrcpynW(context_->work->printer_name, u"Front\x01 desk", kPrinterNameChars);
  EXPECT_EQ(Build(CmdTextJobStart), "@PJL SET ZEMADRIVERNAME = \"ORVEN 'x'@PJL RESET\" \r\nS=\"\"Front desk\"\";");
}

// The special command is the one the setting's descriptor carries, whatever setting it is: a
// text without hyphens and brackets, the colour-matching file of a colour model, and a number
// that names no special command leaves the setting's own value.
TEST_F(CommandListTest, ASettingRunsTheSpecialCommandItsDescriptorCarries) {
  UseJobStart("Type : GroupType ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT 0");
  const int id = ItemOf("ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT");
  char number[17] = "(03) 555-0199";
  Set(id, reinterpret_cast<ItemValue>(number));
  ModelItem* descriptor = ItemFind(context_, id);
  ASSERT_NE(descriptor, nullptr);
  Set(item::zdmMachineTypeColor, 1);
  Set(item::zdmColorMatchingMode, 1);
  Set(item::zdmAdjustMode, 0);
  CmdTextSink counter;
  CmdColorMatchingFile(context_, 101, Node(id), counter);
  std::string color_file(static_cast<size_t>(counter.position()), '\0');
  CmdTextSink filler(color_file.data(), counter.position());
  CmdColorMatchingFile(context_, 101, Node(id), filler);
  ASSERT_FALSE(color_file.empty());
  const struct {
    std::uint32_t special;
    std::string text;
  } cases[] = {{8, "I=03 5550199;"}, {101, color_file}, {4, "I=(03) 555-0199;"}, {0, "I=(03) 555-0199;"}};
  for (const auto& c : cases) {
    descriptor->special_command = c.special;
    EXPECT_EQ(Build(CmdTextJobStart), c.text) << c.special;
  }
  // A text of hyphens and brackets only gives no line at all.
  std::strcpy(number, "(-)");
  Set(id, reinterpret_cast<ItemValue>(number));
  descriptor->special_command = 8;
  EXPECT_EQ(Build(CmdTextJobStart), "");
}

// The page-number form: a form of the texts table goes out as its text in the display language,
// loaded into the table's row (whatever an escape put there before); any other form as its
// option's text; a form without text, or without an option, produces nothing.
TEST_F(CommandListTest, ThePageNumberFormGoesOutInTheDisplayLanguage) {
  UseJobStart("Type : GroupType ZPD_IDC_HF_CHOICE_PAGE_FORM 0");
  std::vector<uint8_t> block(gr::kEscapeTextRecordBytes, 0);
  const std::u16string escaped = u"from an escape";
  std::memcpy(block.data() + 4, escaped.data(), escaped.size() * sizeof(char16_t));
  gr::GrStoreEscapeTexts(block.data(), static_cast<uint32_t>(block.size()));

  SetUi(ItemOf("ZPD_IDC_HF_CHOICE_PAGE_FORM"), Option("IDS_HF_PAGE_FORM_ALPHABET"));
  const std::string line = Build(CmdTextJobStart);
  char16_t row[gr::kEscapeTextChars] = {};
  ASSERT_TRUE(gr::GrEscapeText(Option("IDS_HF_PAGE_FORM_ALPHABET"), row, gr::kEscapeTextChars, nullptr));
  EXPECT_NE(std::u16string(row), escaped) << "the row is reloaded before use";
  char16_t loaded[gr::kEscapeTextChars] = {};
  ResLoadString(context_, 15000, loaded, gr::kEscapeTextChars, 0);
  EXPECT_EQ(std::u16string(row), std::u16string(loaded));
  EXPECT_EQ(line, "G=" + PjlSafeWideText(loaded, gr::kEscapeTextChars, 260) + ";");

  const struct {
    const char* option;
    std::string text;
  } cases[] = {{"IDS_HF_PAGE_FORM_HYPHEN", "G=-;"}, {"IDS_HF_PAGE_FORM_NUMONLY", ""}, {"IDS_HF_PAGE_FORM_CHAR", ""}};
  for (const auto& c : cases) {
    SetUi(ItemOf("ZPD_IDC_HF_CHOICE_PAGE_FORM"), Option(c.option));
    EXPECT_EQ(Build(CmdTextJobStart), c.text) << c.option;
  }
}

ImageRecord FirstEntry(ImageRecord block) { return block.Follow(image_block::kThenEntries); }

TEST_F(CommandListTest, AFailingItemFailsTheWholeList) {
  // A setting that the model gives no node.
  UseJobStart("Type : StringType 1\nType : GroupType ZPD_LanguageID 0\nType : StringType 3");
  int32_t length = -1;
  EXPECT_EQ(CmdTextJobStart(context_, 0, nullptr, &length), -1);
  EXPECT_EQ(length, 1) << "the items before the failure were produced";

  // A String node over a setting that stores no text.
  UseJobStart("Type : StringType 1\nType : GroupType ZPD_PrintQuality 0");
  EXPECT_EQ(CmdTextJobStart(context_, 0, nullptr, nullptr), -1);

  // An item of an unknown kind deep inside a nested block ends the outer list too.
  UseJobStart("Type : StringType 1\nCommand : Always {\n Type : StringType 3\n Type : StringType 1\n}\nType : StringType 3");
  ImageRecord block{image_.get(), image_->HeaderRef(image_header::kCommandGroups + 8 * kJobStart)};
  ImageRecord nested = FirstEntry(block).Follow(image_entry::kNext).Follow(image_entry::kBlock);
  ImageRecord second = FirstEntry(nested).Follow(image_entry::kNext);
  ASSERT_TRUE(second);
  WriteField<uint64_t>(image_->mutable_bytes().data(), second.at + image_entry::kKind, 5);
  EXPECT_EQ(CmdTextJobStart(context_, 0, nullptr, &length), -1);
  EXPECT_EQ(length, 2);
  std::string buffer(8, '~');
  EXPECT_EQ(CmdTextJobStart(context_, 7, buffer.data(), &length), -1);
}

// The fill pass writes at most the counted length and its terminator, whatever happened to the
// settings since the size pass.
TEST_F(CommandListTest, TheFillPassNeverWritesPastTheCountedLength) {
  UseJobStart("Type : GroupType ZPD_RADIOLIST_1 0\nType : GroupType ZPD_IDC_PRESET_EDIT_COPIES 0");
  Apply({{"ZPD_RADIOLIST_1", "IDC_PRESET_RADIO_PORTRAIT"}, {"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, 3}});
  int32_t length = 0;
  ASSERT_EQ(CmdTextJobStart(context_, 0, nullptr, &length), 1);
  ASSERT_EQ(length, 8);  // O=P;N=7;
  Apply({{"ZPD_IDC_PRESET_EDIT_COPIES", nullptr, 30}});  // the text grows by two bytes
  std::string buffer(length + 4, '~');
  EXPECT_EQ(CmdTextJobStart(context_, length, buffer.data(), &length), -1);
  EXPECT_EQ(buffer.substr(9), "~~~") << "nothing was written behind the buffer of length + 1 bytes";

  // A fill flag of 0 is a size pass: nothing is written.
  std::string untouched(4, '~');
  EXPECT_EQ(CmdTextJobStart(context_, 0, untouched.data(), &length), 1);
  EXPECT_EQ(untouched, "~~~~");
}

// The chapter switch of the sample models and the lines of the entries: one tray line pair per
// distinct tray, then each entry by its kind, a designated range by its first and last page.
TEST_F(CommandTextTest, TheChapterListGoesIntoTheJobAfterItsSwitch) {
  UseSample("ZEMH3210");
  Set(item::wdmChapterMax, 10);
  Set(item::wdmChapterTrayMax, 2);
  const std::string off = Build(CmdTextJobStart);
  EXPECT_EQ(off.find("CHAPTER"), std::string::npos) << "no chapter text while the function is off";
  Set(item::zdmFuncSelectChapter, 1);
  EXPECT_NE(Build(CmdTextJobStart).find("@PJL SET CHAPTER = ON \r\n@PJL ENTER"), std::string::npos)
      << "the switch alone without entries";

  constexpr int kTray2 = 3, kManual = 4;
  struct Input {
    const char16_t* text;
    int kind, tray, print;
  } inputs[] = {{u"3", 0, kTray2, 1}, {u"5-9", 3, kManual, 0}, {u"12", 1, 0, 0}, {u"15", 0, kTray2, 0}};
  for (const Input& in : inputs) {
    Set(item::wdmChapterKind, in.kind);
    Set(item::wdmChapterTray, in.tray);
    Set(item::wdmChapterPrint, in.print);
    PageList list{};
    int message = 0;
    ASSERT_GT(ChapterParsePageList(in.text, 16, in.kind, 10, &list, &message), 0);
    ASSERT_EQ(ChapterMergePages(context_, list, &message), 0) << message;
  }
  Set(item::zdmFuncSelectDuplex, 1);
  const std::string lines =
      "@PJL SET CHAPTER = ON \r\n"
      "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 \r\n@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
      "@PJL SET CHAPTERPRINTTRAY2 = MANUAL \r\n@PJL SET CHAPTERPRINTDUPLEX2 = OFF \r\n"
      "@PJL SET CHAPTERPAGENUMBER1 = 3 \r\n@PJL SET CHAPTERPAGE1 = COPY \r\n"
      "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
      "@PJL SET CHAPTERPAGESTART2 = 5 \r\n@PJL SET CHAPTERPAGEEND2 = 9 \r\n"
      "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY2 \r\n"
      "@PJL SET CHAPTERPAGENUMBER3 = 12 \r\n@PJL SET CHAPTERPAGE3 = BREAK \r\n"
      "@PJL SET CHAPTERPAGENUMBER4 = 15 \r\n@PJL SET CHAPTERPAGE4 = BLANK \r\n"
      "@PJL SET CHAPTERPAGETRAY4 = CHAPTERPRINTTRAY1 \r\n";
  const std::string job = Build(CmdTextJobStart);
  EXPECT_NE(job.find(lines + "@PJL ENTER LANGUAGE=ZEMA\r\n"), std::string::npos) << job;
  // Without duplex every tray's sheets are printed on one side.
  Set(item::zdmFuncSelectDuplex, 0);
  EXPECT_NE(Build(CmdTextJobStart).find("CHAPTERPRINTDUPLEX1 = OFF"), std::string::npos);
}

}  // namespace
}  // namespace zema
