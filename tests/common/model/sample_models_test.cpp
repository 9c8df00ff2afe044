/*
 * Parses the two sample model descriptions and pins down what they declare. Install puts a sample
 * file on the test machine and hands back the path that the parser or the version reader takes.
 * Summary then flattens the parsed state into text, which has to equal the text stored for that
 * model in kModels, byte for byte. The other tests walk the same kModels table to compare file
 * versions and to check that the options of a choice stay distinct once they are stored. A
 * deliberate change to a sample model therefore usually means a change to its expected text here.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "items/item_access.h"
#include "tables/model_tables.h"
#include "model/model_parse.h"
#include "model_test_support.h"

namespace zema {
namespace {

// What a model description declares, one line per item node and a line of counts, so that a
// model that grows or loses something shows up here.
std::string Summary(const ModelParseState& state) {
  // The text is built in one stream and later compared as a whole, so spacing, line ends and the
  // order of the parts all belong to the expected result.
  std::ostringstream out;
  // Nodes are printed in the order the parser holds them, without sorting. Moving a declaration so
  // that its node changes place alters the summary even when nothing was added or removed.
  for (const auto& node : state.nodes) {
    // A symbol number that has no entry gives null, and the line then starts with "?" instead of a
    // name. The node still shows up in the summary, so an unknown symbol appears as a difference
    // rather than as a crash.
    const ModelSymbol* symbol = ModelFindSymbol(node->symbol);
    // Only the type is written in hexadecimal, so "type 101" in the expected text means 0x101 and
    // "type 10" means 0x10. std::hex stays in force on the stream until it is reset; without
    // std::dec an option count of 20 further along the line would come out as 14.
    out << (symbol ? symbol->name() : "?") << " " << node->item_id << " type " << std::hex << node->ui_type << std::dec;
    // Only list types get the option count and default. The copies node, for example, has type 8
    // and prints just "ZPD_IDC_PRESET_EDIT_COPIES 12 type 8 command". A list node without options
    // still prints "options 0 default 0", which is how most of the plain buttons and static texts
    // appear.
    if (ModelIsListType(node->ui_type)) {
      // The default is an index into the node's options, not an option id. "options 20 default 1"
      // thus means that the second of twenty options is the default, and inserting an option ahead
      // of it can change this number.
      out << " options " << node->values->options.size() << " default " << node->default_index;
    }
    // Only the presence of a command is recorded, not its content. A node that loses its command
    // changes its line, while a command with a different text leaves the line as it was.
    if (node->command) out << " command";
    // Each node ends its line, including the last one, so the line of counts that follows starts
    // on a line of its own.
    out << "\n";
  }
  // These two totals run over all options of all nodes and appear only in the closing line. They
  // show that a page value or slot paper came or went, but not at which option; the node lines
  // above do not print them.
  size_t page_values = 0;
  size_t papers = 0;
  for (const auto& node : state.nodes) {
    // Unlike the option count above, this reads the values of every node whatever its type, so the
    // parser has to give each node a values object, even nodes that are not lists. Nodes without
    // options simply add nothing.
    for (const auto& option : node->values->options) {
      page_values += option.page_values.size();
      papers += option.papers.size();
    }
  }
  // Counts the rows inside the sections instead of the sections themselves. Two sections with 3
  // and 4 rows give 7, and an empty container gives 0. The parameter is generic so that the items,
  // actions, transacts, alert actions and alerts can all go through it, as long as their elements
  // have a rows member.
  auto rows = [](const auto& sections) {
    size_t n = 0;
    for (const auto& s : sections) n += s.rows.size();
    return n;
  };
  // The list of command groups can hold null entries, so its size would count too many. The
  // comparison binds tighter than the addition and yields 1 for a group that exists and 0 for an
  // empty place; a list with five groups and three gaps gives 5.
  size_t groups = 0;
  for (const auto& group : state.command_groups) groups += group != nullptr;
  // The closing line mixes two kinds of count: judges, rules, command strings, device fonts and
  // cartridges are sizes of their lists, while the counts passed through rows add up the rows of
  // all sections. The labels and their order must match the last line of each entry in kModels, so
  // a new count has to be added in both places.
  out << "page values " << page_values << ", slot papers " << papers << ", judges " << state.judges.size()
      << ", item rows " << rows(state.items) << ", actions " << rows(state.actions) << ", transacts "
      << rows(state.transacts) << ", alert actions " << rows(state.alert_actions) << ", alerts " << rows(state.alerts)
      << ", rules " << state.rules.size() << ", command strings " << state.command_strings.size() << ", groups "
      << groups << ", device fonts " << state.device_fonts.size() << ", cartridges " << state.font_cartridges.size();
  // No line end follows the counts, and the expected texts accordingly stop right after the number
  // of cartridges.
  return out.str();
}

// One sample model with its expected summary. Both members point at string literals, which live as
// long as the program, so nothing has to be copied or freed.
struct SampleModel {
  // File name without its extension. The tests append ".ZCS" for the model description or ".ZCD"
  // for the data file.
  const char* base;
  // The complete text that Summary must produce for this model, not an excerpt.
  const char* summary;
};

class SampleModelsTest : public testing::ModelParseTest {
 protected:
  // The name must include the extension. The returned path is the one to open; the file goes to
  // the fixture's machine, so a test has to install each file it wants to read before it passes
  // the path on.
  std::u16string Install(const std::string& file) { return testing::InstallModelFile(machine_, file); }
};

// The nodes both sample models give the Covers and Chapters dialog's controls that only rules act on.
#define SAMPLE_COVER_DIALOG_NODES \
    "ZPD_IDC_CVRMARK_CHOICE_BACKCOVER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_BUTTON_BACKCOVER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_CHOICE_REVERSECOVER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_BUTTON_REVERSECOVER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_CHOICE_CHAPTERLIST 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_BUTTON_CHAPTER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_STATUS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_NUMBER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_PAGE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_KIND 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_COLON 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_TRAY 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_STATIC_PRINT 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_BUTTON_DEFAULT 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_COVER_STATIC_MEDIATYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_COVER_CHOICE_MEDIATYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_MARK_STATIC_MEDIATYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_MARK_CHOICE_MEDIATYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CHAPTER_STATIC_MEDIATYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CHAPTER_CHOICE_MEDIATYPE 0 type 1 options 0 default 0\n"

// The nodes both sample models give the quality-set, profile, option-page and summary controls.
#define SAMPLE_BUTTON_NODES(sources) \
    "ZPD_IDC_PRINTQUALITY_CHOICE_USER 176 type 4\n" \
    "ZPD_IDC_PRINTQUALITY_CHOICE_USER_TYPE 179 type 1 options 8 default 0\n" \
    "ZPD_IDC_PRINTQUALITY_BUTTON_USER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_SAVE_USER_EDIT_NAME 950 type 10\n" \
    "ZPD_IDC_SAVE_USER_CHOICE_USER_TYPE 951 type 1 options 8 default 0\n" \
    "ZPD_IDC_USER_QUALITY_CHOICE_ICMMODE 0 type 1 options 16 default 0\n" \
    "ZPD_IDC_EDIT_BUTTON_ICMMODE_ADD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_EDIT_BUTTON_ICMMODE_DELL 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_EDIT_BUTTON_ICMMODE_MOD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OPTION_CHOICE_OPTION 1633 type 1 options 4 default 0\n" \
    "ZPD_IDC_OPTION_CHOICE_SOURCE 1634 type 1 options 3 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_OPTION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_BASIC_BMP_PRINTER 1631 type 2 options 10 default 0\n" \
    "ZPD_IDC_BASIC_BMP_ORIENTATION 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_PRESET_BMP_ORIENTATION 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_INIT_BMP_PRINTER 0 type 2 options 5 default 0\n" \
    "ZPD_IDC_INIT_BMP_SHOWTYPE_PRESET 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_INIT_BMP_SHOWTYPE_TAB 0 type 2 options 1 default 0\n" \
    "ZPD_RADIOLIST_12 36 type 1 options 2 default 0\n" \
    "ZPD_IDD_PRESET 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_COVER_BMP_PRINTER 0 type 2 options " sources " default 0\n" \
    "ZPD_IDC_MARK_BMP_PRINTER 0 type 2 options " sources " default 0\n" \
    "ZPD_IDC_SORT_BMP_STANDARD 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_SORT_BMP_ROTATION 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_SORT_BMP_SHIFT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_ROTATION_BMP_ILLUSTRATION1 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_ROTATION_BMP_ILLUSTRATION2 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_OPTION_BMP_PRINTER 0 type 2 options 5 default 0\n" \
    "ZPD_IDC_OPTION_BMP_PORTLAIT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_OPTION_BMP_LANDSCAPE 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_ORIENTATION_BMP_PORTLAIT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_ORIENTATION_BMP_LANDSCAPE 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_FREESIZE_BMP_PORTLAIT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_FREESIZE_BMP_LANDSCAPE 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_FREESIZE_BMP_PORTRAIT_ROLL1 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_FREESIZE_BMP_LANDSCAPE_ROLL1 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_INIT_BMP_A4FIT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_IMAGEOVERLAY_BMP_DIRECTION_SAME 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_IMAGEOVERLAY_BMP_DIRECTION_SAME2 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_IMAGEOVERLAY_BMP_DIRECTION_ROTATION 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_IMAGEOVERLAY_BMP_DIRECTION_ROTATION2 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_COVER_BMP_NOPRINT 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_COVER_BMP_SPRINT 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_COVER_BMP_DPRINT 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_COVER_BMP_COVER 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_MARK_BMP_NOPRINT 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_MARK_BMP_PRINT 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_MARK_BMP_MARK 0 type 2 options 2 default 0\n" \
    "ZPD_IDC_INIT_BMP_EXTENSIONS 0 type 2 options 0 default 0\n" \
    "ZPD_IDC_OPTION_BMP_EXTENSIONS 0 type 2 options 0 default 0\n" \
    "ZPD_IDC_COVER_BMP_INPUT 0 type 2 options 0 default 0\n" \
    "ZPD_IDC_MARK_BMP_INPUT 0 type 2 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_BMP_TRAY 0 type 2 options 0 default 0\n" \
    "ZPD_IDC_BASIC_BMP_INPUT 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_BASIC_BMP_OUTPUT 0 type 2 options 3 default 0\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_USER_QUALITY_SAMPLE 0 type 2 options 1 default 0\n" \
    "ZPD_IDC_PRINTQUALITY_BUTTON_STATUS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_BUTTON_SAVE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_BUTTON_RESTORE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_EDIT_BUTTON_ILLEGALCOPY_PROTECT 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_STAMP_IMAGE_BUTTON_REFERENCE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OVERLAY_BUTTON_REFERENCE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_EXTENSIONS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_AUTHENTICATION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_ROTATION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FREESIZE_BUTTON_UNIT 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_COMMAND 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_SORT 0 type 1 options 0 default 0\n" \
    "ZPD_RADIOLIST_7 119 type 1 options 3 default 0\n" \
    "ZPD_IDC_INIT_STATIC_TRAY3 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_STATIC_TRAY4 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_STATIC_TRAY5 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_STATIC_NTRAY5 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_STATIC_MULTITRAY 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_STATIC_LCTTRAY 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_PRINTPOST 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_MULTITRAY_ORIENTATION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_PAPER_POS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_DIALOG_PAPER_POS_CHOICE_ORIENTATION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_ACTION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_FREESIZE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_MIDFILES 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_BUTTON_USERCODE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_USERCODE_BUTTON_CHANGE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_UTILITY_BUTTON_IMAGEOVERLAY 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_UTILITY_BUTTON_REFRESH_INFO 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_ADVANCED_BUTTON_TTFMOD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_ADVANCED_BUTTON_PRINTPOST 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OPTION_CHOICE_PAPERSIZE 1635 type 1 options 8 default 0\n" \
    "ZPD_IDC_OPTION_CHOICE_PAPERMEDIA 1636 type 1 options 5 default 0\n" \
    "ZPD_IDC_OPTION_BUTTON_EXTENSIONS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OPTION_BUTTON_VERSION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRESET_BUTTON_PRINTTYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_BASIC_BUTTON_PRINT_TYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRESET_BUTTON_UTILITY 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_CHOICE_SHARED_PRNDATA 609 type 1 options 2 default 0\n" \
    "ZPD_IDC_FREESIZE_CHOICE_SOURCETRAY 941 type 1 options 3 default 0\n" \
    "ZPD_IDC_ADVANCED_EDIT_NETWORK_KEY 1146 type 10\n" \
    "ZPD_IDC_AUTHENTICATION_EDIT_USER 1144 type 10\n" \
    "ZPD_IDC_AUTHENTICATION_EDIT_PASSWORD 1145 type 10\n" \
    "ZPD_IDC_POP_EDIT_USERNAME 1144 type 10\n" \
    "ZPD_IDC_POP_EDIT_USERPASSWORD 1145 type 10\n"

// The administrator lock: the device sheet's box, the lock dialog's boxes and its resolution list.
#define SAMPLE_LOCK_NODES \
    "ZPD_IDC_ADVANCED_CHOICE_LIMITATION_SETTING 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_LIMITATION_BUTTON_STATUS 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_LIMITATION_CHOICE_SOURCETRAY 10419 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_PRINT_TYPE 10424 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_MEDIATYPE 10420 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_RESOLUTION 10425 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_NUP 10421 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY 10422 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_DUPLEX 10423 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_MARGIN 10427 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_COLOR 10426 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_DOCUMENT_DEFAULT 10418 type 4\n" \
    "ZPD_IDC_LIMITATION_CHOICE_COMBO_RESOLUTION 10442 type 1 options 1 default 0\n"

// The texts of the print types that go into a job, in both sample models.
#define SAMPLE_JOB_TYPE_NODES \
    "ZPD_IDC_PRINTTYPE_EDIT_USERID2 202 type 10 command\n" \
    "ZPD_IDC_PRINTTYPE_EDIT_OWNER 204 type 10 command\n" \
    "ZPD_IDC_PRINTTYPE_EDIT_DOCUMENT 206 type 10 command\n" \
    "ZPD_IDC_PRINTTYPE_EDIT_BILLINGCODE 1251 type 10 command\n" \
    "ZPD_JOBPassword 1148 type 10 command\n" \
    "ZPD_StoredPassword 1149 type 10 command\n" \
    "ZPD_IDC_PRINTTYPE_EDIT_PASSWORD 207 type 10\n" \
    "ZPD_IDC_PRINTTYPE_EDIT_PASSWORD_STORED 208 type 10\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_USERID 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_USERID_HELP 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD_HELP 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD_HELP2 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_OWNER 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_OWNER_HELP 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_NAME 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_PRINTTYPE_STATIC_DOCUMENT_HELP 0 type 1 options 0 default 0\n"

// The nodes both sample models give the device sheet's user-code and utility combos.
#define SAMPLE_DEVICE_NODES \
    "ZPD_IDC_USERCODE_CHOICE_SERVER 10001 type 1 options 2 default 0\n" \
    "ZPD_IDC_USERCODE_CHOICE_USERCODE 10002 type 1 options 2 default 0\n" \
    "ZPD_IDC_UTILITY_CHOICE_IMAGEOVERLAY 1193 type 1 options 2 default 0\n" \
    "ZPD_RADIOLIST_31 1196 type 1 options 2 default 0\n" \
    "ZPD_IDC_UTILITY_CHOICE_PREVIEW 603 type 1 options 2 default 0\n"

// The nodes both sample models give the quality settings that the settings summary shows.
#define SAMPLE_SUMMARY_NODES \
    "ZPD_IDC_USER_QUALITY_CHOICE_IMAGE 181 type 1 options 3 default 0\n" \
    "ZPD_IDC_USER_QUALITY_CHOICE_CHARBLACK 135 type 4\n" \
    "ZPD_IDC_USER_OTHERS_CHOICE_IMAGE 174 type 4\n" \
    "ZPD_IDC_USER_OTHERS_CHOICE_APPLICATION 175 type 4\n" \
    "ZPD_IDC_USER_QUALITY_CHOICE_DITHERING 137 type 1 options 3 default 0\n" \
    "ZPD_DitherTypeText 990 type 1 options 3 default 0\n" \
    "ZPD_DitherTypeLine 991 type 1 options 3 default 0\n" \
    "ZPD_DitherTypeImage 992 type 1 options 3 default 0\n" \
    "ZPD_IDC_USER_QUALITY_EDIT_BRIGHTNESS 138 type 8\n" \
    "ZPD_BrightnessText 993 type 8\n" \
    "ZPD_BrightnessLine 994 type 8\n" \
    "ZPD_BrightnessImage 995 type 8\n" \
    "ZPD_IDC_USER_QUALITY_EDIT_CONTRAST 139 type 8\n" \
    "ZPD_ContrastText 996 type 8\n" \
    "ZPD_ContrastLine 997 type 8\n" \
    "ZPD_ContrastImage 998 type 8\n"

// The nodes both sample models give the borders and page order of the Layout page.
#define SAMPLE_NUP_NODES \
    "ZPD_IDC_EDIT_CHOICE_NUP_LINE 93 type 4\n" \
    "ZPD_IDC_EDIT_CHOICE_NUP_TYPE 92 type 1 options 27 default 0\n"

// The nodes both sample models give the toner save, emulation, finishing and About controls of
// the document sheet; the folding dialog names the model's paper and output sizes.
#define SAMPLE_LAYOUT_NODES(papers, outputs) \
    "ZPD_IDC_PRINTQUALITY_CHOICE_TONERSAVE_MODE 68 type 4 command\n" \
    "ZPD_IDC_PRINTQUALITY_CHOICE_TONERSAVE 200 type 1 options 2 default 0 command\n" \
    "ZPD_IDC_OTHERS_CHOICE_EMULATION 201 type 1 options 3 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_STAPLE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_STATIC_STAPLE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_INIT_CHOICE_A4FIT 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_CHOICE_INDEX 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_CHOICE_JAMBACKUPOFF 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_CHOICE_FACE_UP 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_CVRMARK_EDIT_NAME 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_STATIC_STAPLE_TERM 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_PUNCH 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_STATIC_PUNCH 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_PUNCH_TYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_Z_FOLD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_STATIC_Z_FOLD 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_Z_FOLD_TYPE 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FINISH_CHOICE_FOLDING 545 type 4\n" \
    "ZPD_IDC_FINISH_BUTTON_FOLDING 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_FOLDING_COMMBO_LONGFAN 696 type 1 options 9 default 0 command\n" \
    "ZPD_IDC_FOLDING_COMMBO_CUSTOM 697 type 1 options 2 default 0 command\n" \
    "ZPD_IDC_FOLDING_COMMBO_PROGRAM 698 type 1 options 4 default 0 command\n" \
    "ZPD_RADIOLIST_34 695 type 1 options 8 default 5 command\n" \
    "ZPD_IDC_FOLDING_CHOICE_PUNCH 546 type 4 command\n" \
    "ZPD_IDC_FOLDING_CHOICE_STAMP 548 type 4 command\n" \
    "ZPD_IDC_FOLDING_CHOICE_FOLD_CORNER 547 type 4 command\n" \
    "ZPD_IDC_FOLDING_STATIC_PAPERSIZE 0 type 1 options " papers " default 0\n" \
    "ZPD_IDC_FOLDING_STATIC_PAPERSIZE_OUTPUT 0 type 1 options " outputs " default 0\n" \
    "ZPD_IDC_FINISH_EDIT_SEPARATIONSHEETCYCLE 413 type 8 command\n" \
    "ZPD_IDC_FINISH_CHOICE_SEPARATIONSHEET 390 type 4\n" \
    "ZPD_IDC_FINISH_CHOICE_PRINTERSTAMP 71 type 4\n" \
    "ZPD_IDC_EDIT_CHOICE_STAMP 60 type 4\n" \
    "ZPD_IDC_EDIT_CHOICE_ILLEGALCOPY_PROTECT 79 type 4\n" \
    "ZPD_IDC_OTHERS_CHOICE_DIRECTION 183 type 4\n" \
    "ZPD_IDC_OTHERS_CHOICE_ORDER 184 type 4\n" \
    "ZPD_IDC_OTHERS_CHOICE_REVERSAL 187 type 4\n" \
    "ZPD_IDC_OTHERS_BUTTON_VERSION 0 type 1 options 0 default 0\n" \
    "ZPD_IDC_OTHERS_BUTTON_SAVE_RESTORE 0 type 1 options 0 default 0\n"

// The nodes both sample models give the watermark, overlay and copy-guard dialogs: every property
// the printer draws them with has its command.
#define SAMPLE_WATERMARK_NODES \
    "ZPD_IDC_STAMP_CHAR_CHOICE_POSITION 962 type 1 options 14 default 0 command\n" \
    "ZPD_IDC_STAMP_IMAGE_CHOICE_POSITION 962 type 1 options 14 default 0\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_TILING 963 type 4 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_OPAQUE 958 type 4 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_ORIGINALPAGE 1130 type 4 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_2PLANEPRINT 1113 type 4 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_PAGE 964 type 4 command\n" \
    "ZPD_IDC_STAMP_IMAGE_CHOICE_PAGE 964 type 4\n" \
    "ZPD_IDC_OVERLAY_CHOICE_PAGE 964 type 4 command\n" \
    "ZPD_WmStartPage 965 type 8 command\n" \
    "ZPD_WmEndPage 966 type 8 command\n" \
    "ZPD_OverlayStarPage 965 type 8 command\n" \
    "ZPD_OverleyEndPage 966 type 8 command\n" \
    "ZPD_WmFontName 968 type 10 command\n" \
    "ZPD_IDC_STAMP_CHAR_EDIT_SIZE 969 type 8 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_FONTSTYLE 974 type 1 options 4 default 0 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_EFFECT 961 type 1 options 4 default 0 command\n" \
    "ZPD_IDC_STAMP_CHAR_CHOICE_COLOR 970 type 1 options 7 default 0 command\n" \
    "ZPD_IDC_STAMP_CHAR_EDIT_DENSITY 960 type 8 command\n" \
    "ZPD_IDC_STAMP_CHAR_EDIT_ANGLE 967 type 8 command\n" \
    "ZPD_IDC_STAMP_IMAGE_EDIT_FILE 953 type 10 command\n" \
    "ZPD_IDC_STAMP_IMAGE_EDIT_SIZE 975 type 8 command\n" \
    "ZPD_IDC_OVERLAY_EDIT_FILE 953 type 10 command\n" \
    "ZPD_IDC_OVERLAY_CHOICE_FRONT 958 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_COPY_GUARD 517 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_COLOR 514 type 1 options 4 default 0 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_DENSITY 515 type 8 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_PATTERN 518 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_PATTERN_TYPE 524 type 1 options 10 default 0 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_SWITCH 516 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_CHAR 526 type 10 command\n" \
    "ZPD_CopyProtectFontName 527 type 10 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_FONTSTYLE 528 type 1 options 4 default 0 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SIZE 529 type 8 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_POSITION 525 type 1 options 7 default 0 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_ANGLE 530 type 8 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_TILING 521 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SPACE 531 type 8 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_RETURN 522 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_OUTLINE 519 type 4 command\n" \
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_BG_WHITE 520 type 4 command\n"

// Each summary is one long string that the compiler joins from adjacent literals and the SAMPLE_
// macros. Every node literal has to carry its own "\n", or two nodes run together on one line. A
// macro stands where its nodes come in the parse order, and its lines are shared, so editing one
// changes what both models must declare. Where the models differ, a macro takes the count as a
// quoted string, because it is pasted between literals: SAMPLE_LAYOUT_NODES("20", "21") repeats
// the 20 paper sizes and 21 print sizes of the first model, and the second passes "21" and "22".
const SampleModel kModels[] = {
    {"ZEMH3210",
    "ZPD_OptionDuplex 10014 type 4\n"
    "ZPD_OptionUpperBin 10056 type 4\n"
    "ZPD_OptionHDD 10070 type 4\n"
    "ZPD_OptionFinMF 10082 type 4\n"
    "ZPD_IDC_OPTION_CHOICE_TOTALRAM 10012 type 1 options 2 default 1\n"
    "ZPD_IDC_INIT_STATIC_RAMTYPE 0 type 1 options 2 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM 0 type 1 options 0 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM_TYPE 0 type 1 options 0 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM_SUB 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM_TYPE 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM_SUB 0 type 1 options 0 default 0\n"
    SAMPLE_DEVICE_NODES
    "ZPD_IDC_INIT_CHOICE_PRINTAREA 173 type 1 options 3 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_PAPERSIZE 8 type 101 options 20 default 1 command\n"
    "ZPD_SrcPaperWidth 41 type 8 command\n"
    "ZPD_SrcPaperLength 40 type 8 command\n"
    "ZPD_IDC_PRESET_CHOICE_PRINTSIZE 46 type 1 options 21 default 0 command\n"
    "ZPD_DstPaperWidth 48 type 8 command\n"
    "ZPD_DstPaperLength 47 type 8 command\n"
    "ZPD_RADIOLIST_1 7 type 1 options 2 default 0 command\n"
    "ZPD_IDC_PRESET_CHOICE_SOURCETRAY 13 type 201 options 4 default 0 command\n"
    "ZPD_Tray1PaperSize 10175 type 1 options 10 default 2\n"
    "ZPD_Tray2PaperSize 10176 type 1001 options 10 default 2\n"
    "ZPD_ManualPaperSize 10202 type 1001 options 10 default 2\n"
    "ZPD_Tray1Orient 10143 type 4\n"
    "ZPD_Tray2Orient 10144 type 4\n"
    "ZPD_ManualOrient 10170 type 4\n"
    "ZPD_Tray1MediaType 10207 type 1 options 5 default 0\n"
    "ZPD_Tray2MediaType 10208 type 1001 options 5 default 0\n"
    "ZPD_ManualMediaType 10234 type 1001 options 5 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_MEDIATYPE 54 type 1 options 6 default 0 command\n"
    "ZPD_IDC_PRESET_CHOICE_OUTPUT 53 type 1 options 4 default 0 command\n"
    "ZPD_IDC_PRESET_EDIT_COPIES 12 type 8 command\n"
    "ZPD_IDC_BASIC_EDIT_SCALE 89 type 8 command\n"
    "ZPD_IDC_BASIC_EDIT_SCALE_V 90 type 8\n"
    "ZPD_IDC_PRESET_CHOICE_COLOR 15 type 1 options 1 default 0\n"
    "ZPD_PrintQuality 14 type 1 options 2 default 1\n"
    "ZPD_IDC_USER_QUALITY_CHOICE_RESOLUTION 38 type 1 options 2 default 1\n"
    SAMPLE_SUMMARY_NODES
    "ZPD_RADIOLIST_3 177 type 1 options 5 default 0 command\n"
    "ZPD_RADIOLIST_4 178 type 1 options 3 default 1 command\n"
    "ZPD_IDC_EDIT_CHOICE_DUPLEX 58 type 4\n"
    "ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE 94 type 1 options 6 default 0\n"
    "ZPD_IDC_FINISH_CHOICE_MARGIN 67 type 4\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN 96 type 8 command\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN_FACE 98 type 8 command\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN_BACK 99 type 8 command\n"
    "ZPD_IDC_EDIT_CHOICE_NUP 56 type 4\n"
    "ZPD_IDC_EDIT_CHOICE_NUP_KIND 91 type 1 options 4 default 0\n"
    SAMPLE_NUP_NODES
    "ZPD_IDC_EDIT_STATUS_PAPERSIZE 0 type 1 options 20 default 0\n"
    "ZPD_IDC_EDIT_STATUS_PRINTSIZE 0 type 1 options 21 default 0\n"
    SAMPLE_LAYOUT_NODES("20", "21")
    "ZPD_IDC_PRESET_BUTTON_DEFAULT 0 type 1 options 0 default 0\n"
    "ZPD_IDC_BASIC_CHOICE_SCALE_TYPE 87 type 1 options 2 default 0\n"
    "ZPD_IDC_BASIC_CHOICE_CENTERING 88 type 4\n"
    "ZPD_IDC_COVER_CHOICE_TRAY 125 type 1 options 3 default 0 command\n"
    "ZPD_RADIOLIST_9 124 type 1 options 3 default 0 command\n"
    "ZPD_IDC_MARK_CHOICE_TRAY 123 type 1 options 3 default 0\n"
    "ZPD_RADIOLIST_10 122 type 1 options 2 default 0\n"
    SAMPLE_COVER_DIALOG_NODES
    "ZPD_IDC_PRESET_STATIC_COLOR 0 type 1 options 0 default 0\n"
    "ZPD_IDC_BASIC_STATIC_COLOR 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRESET_ICONLIST 37 type 1 options 16 default 0\n"
    "ZPD_IDC_MAINTENANCE_ICONLIST 1632 type 1 options 16 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_PRINTTYPE 209 type 1 options 5 default 0\n"
    SAMPLE_JOB_TYPE_NODES
    "ZPD_DeviceName 1 type 10\n"
    "ZPD_LogFileName 1015 type 2010\n"
    "ZPD_IDC_STAMP_CHAR_EDIT_CHAR 952 type 10 command\n"
    SAMPLE_WATERMARK_NODES
    "ZPD_LanguageID 169 type 1 options 4 default 0\n"
    "ZPD_StampKind 117 type 1 options 3 default 0\n"
    "ZPD_IDC_USER_OTHERS_CHOICE_TTF 167 type 401 options 3 default 2\n"
    "ZPD_IDC_BASIC_CHOICE_COVER 65 type 4 command\n"
    "ZPD_IDC_CVRMARK_CHOICE_CHAPTER 69 type 4 command\n"
    "ZPD_IDC_CHAPTER_PAGE 1024 type 10\n"
    "ZPD_IDC_CHAPTER_CHOICE_KIND 1025 type 1 options 4 default 0\n"
    "ZPD_IDC_CHAPTER_CHOICE_TRAY 1026 type 1 options 3 default 0\n"
    "ZPD_IDC_CHAPTER_CHOICE_PRINT 1027 type 4\n"
    SAMPLE_BUTTON_NODES("4")
    SAMPLE_LOCK_NODES
    "ZPD_IDC_LIMITATION_EDIT_COLOR 0 type 1 options 0 default 0\n"
    "page values 121, slot papers 32, judges 230, item rows 170, actions 73, transacts 64, alert actions 4, alerts 5, rules 204, command strings 60, groups 5, device fonts 5, cartridges 1"},
    {"ZEMH4810",
    "ZPD_OptionDuplex 10014 type 4\n"
    "ZPD_OptionUpperBin 10056 type 4\n"
    "ZPD_OptionHDD 10070 type 4\n"
    "ZPD_OptionFinMF 10082 type 4\n"
    "ZPD_IDC_OPTION_CHOICE_TOTALRAM 10012 type 1 options 4 default 3\n"
    "ZPD_IDC_INIT_STATIC_RAMTYPE 0 type 1 options 4 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM 0 type 1 options 0 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM_TYPE 0 type 1 options 0 default 0\n"
    "ZPD_IDC_INIT_STATIC_OPTIONRAM_SUB 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM_TYPE 0 type 1 options 0 default 0\n"
    "ZPD_IDC_OPTION_STATIC_OPTIONRAM_SUB 0 type 1 options 0 default 0\n"
    SAMPLE_DEVICE_NODES
    "ZPD_IDC_INIT_CHOICE_PRINTAREA 173 type 1 options 3 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_PAPERSIZE 8 type 101 options 21 default 1 command\n"
    "ZPD_SrcPaperWidth 41 type 8 command\n"
    "ZPD_SrcPaperLength 40 type 8 command\n"
    "ZPD_IDC_PRESET_CHOICE_PRINTSIZE 46 type 1 options 22 default 0 command\n"
    "ZPD_DstPaperWidth 48 type 8 command\n"
    "ZPD_DstPaperLength 47 type 8 command\n"
    "ZPD_RADIOLIST_1 7 type 1 options 2 default 0 command\n"
    "ZPD_IDC_PRESET_CHOICE_SOURCETRAY 13 type 201 options 5 default 0 command\n"
    "ZPD_Tray1PaperSize 10175 type 1 options 11 default 2\n"
    "ZPD_Tray2PaperSize 10176 type 1001 options 11 default 2\n"
    "ZPD_ManualPaperSize 10202 type 1001 options 11 default 2\n"
    "ZPD_Tray3PaperSize 10177 type 1001 options 11 default 2\n"
    "ZPD_Tray1Orient 10143 type 4\n"
    "ZPD_Tray2Orient 10144 type 4\n"
    "ZPD_Tray3Orient 10145 type 4\n"
    "ZPD_ManualOrient 10170 type 4\n"
    "ZPD_Tray1MediaType 10207 type 1 options 5 default 0\n"
    "ZPD_Tray2MediaType 10208 type 1001 options 5 default 0\n"
    "ZPD_ManualMediaType 10234 type 1001 options 5 default 0\n"
    "ZPD_Tray3MediaType 10209 type 1001 options 5 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_MEDIATYPE 54 type 1 options 6 default 0 command\n"
    "ZPD_IDC_PRESET_CHOICE_OUTPUT 53 type 1 options 4 default 0 command\n"
    "ZPD_IDC_PRESET_EDIT_COPIES 12 type 8 command\n"
    "ZPD_IDC_BASIC_EDIT_SCALE 89 type 8 command\n"
    "ZPD_IDC_BASIC_EDIT_SCALE_V 90 type 8\n"
    "ZPD_IDC_PRESET_CHOICE_COLOR 15 type 1 options 2 default 1\n"
    "ZPD_PrintQuality 14 type 1 options 2 default 0\n"
    "ZPD_IDC_USER_QUALITY_CHOICE_RESOLUTION 38 type 1 options 2 default 0\n"
    SAMPLE_SUMMARY_NODES
    "ZPD_RADIOLIST_3 177 type 1 options 6 default 0 command\n"
    "ZPD_RADIOLIST_4 178 type 1 options 3 default 1 command\n"
    "ZPD_IDC_EDIT_CHOICE_DUPLEX 58 type 4\n"
    "ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE 94 type 1 options 6 default 0\n"
    "ZPD_IDC_FINISH_CHOICE_MARGIN 67 type 4\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN 96 type 8 command\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN_FACE 98 type 8 command\n"
    "ZPD_IDC_EDIT_EDIT_MARGIN_BACK 99 type 8 command\n"
    "ZPD_IDC_EDIT_CHOICE_NUP 56 type 4\n"
    "ZPD_IDC_EDIT_CHOICE_NUP_KIND 91 type 1 options 4 default 0\n"
    SAMPLE_NUP_NODES
    "ZPD_IDC_EDIT_STATUS_PAPERSIZE 0 type 1 options 21 default 0\n"
    "ZPD_IDC_EDIT_STATUS_PRINTSIZE 0 type 1 options 22 default 0\n"
    SAMPLE_LAYOUT_NODES("21", "22")
    "ZPD_IDC_PRESET_BUTTON_DEFAULT 0 type 1 options 0 default 0\n"
    "ZPD_IDC_BASIC_CHOICE_SCALE_TYPE 87 type 1 options 2 default 0\n"
    "ZPD_IDC_BASIC_CHOICE_CENTERING 88 type 4\n"
    "ZPD_IDC_COVER_CHOICE_TRAY 125 type 1 options 4 default 0 command\n"
    "ZPD_RADIOLIST_9 124 type 1 options 3 default 0 command\n"
    "ZPD_IDC_MARK_CHOICE_TRAY 123 type 1 options 4 default 0\n"
    "ZPD_RADIOLIST_10 122 type 1 options 2 default 0\n"
    SAMPLE_COVER_DIALOG_NODES
    "ZPD_IDC_PRESET_ICONLIST 37 type 1 options 16 default 0\n"
    "ZPD_IDC_MAINTENANCE_ICONLIST 1632 type 1 options 16 default 0\n"
    "ZPD_IDC_PRESET_CHOICE_PRINTTYPE 209 type 1 options 5 default 0\n"
    SAMPLE_JOB_TYPE_NODES
    "ZPD_DeviceName 1 type 10\n"
    "ZPD_LogFileName 1015 type 2010\n"
    "ZPD_IDC_STAMP_CHAR_EDIT_CHAR 952 type 10 command\n"
    SAMPLE_WATERMARK_NODES
    "ZPD_LanguageID 169 type 1 options 4 default 0\n"
    "ZPD_StampKind 117 type 1 options 3 default 0\n"
    "ZPD_IDC_USER_OTHERS_CHOICE_TTF 167 type 401 options 3 default 2\n"
    "ZPD_IDC_BASIC_CHOICE_COVER 65 type 4 command\n"
    "ZPD_IDC_CVRMARK_CHOICE_CHAPTER 69 type 4 command\n"
    "ZPD_IDC_CHAPTER_PAGE 1024 type 10\n"
    "ZPD_IDC_CHAPTER_CHOICE_KIND 1025 type 1 options 4 default 0\n"
    "ZPD_IDC_CHAPTER_CHOICE_TRAY 1026 type 1 options 3 default 0\n"
    "ZPD_IDC_CHAPTER_CHOICE_PRINT 1027 type 4\n"
    SAMPLE_BUTTON_NODES("5")
    "ZPD_IDC_PRINTPOST_BMP_PRINTER 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY1 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY2 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY3 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY4 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY5 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY6 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY7 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY8 0 type 1 options 0 default 0\n"
    "ZPD_IDC_PRINTPOST_STATIC_TRAY9 0 type 1 options 0 default 0\n"
    SAMPLE_LOCK_NODES
    "page values 133, slot papers 36, judges 241, item rows 168, actions 76, transacts 67, alert actions 4, alerts 5, rules 210, command strings 61, groups 5, device fonts 5, cartridges 2"},
};

TEST_F(SampleModelsTest, EachModelParsesWithoutADroppedStatement) {
  // Both models run in one test, so every check that can fail carries the model's base name or a
  // text that leads to it; without that a failure would not tell which file to look at.
  for (const auto& model : kModels) {
    // Declared inside the loop so that each model starts with an empty report. A shared one could
    // blame the second model for statements dropped from the first.
    ModelParseReport report;
    // Install is evaluated as an argument and therefore finishes before the parse begins. The
    // parser fills the report as well as returning the state, and the two are checked separately:
    // a file can parse and still have dropped statements.
    auto state = ModelParseFile(Install(std::string(model.base) + ".ZCS"), &report);
    // This has to be fatal, since everything below dereferences the state. A fatal failure leaves
    // the whole test and not just this round of the loop, so if the first model does not parse,
    // the second is not looked at.
    ASSERT_NE(state, nullptr) << model.base;
    // The report should list nothing. Going through the entries, rather than only checking that
    // there are none, puts the keyword and position of each dropped statement into the output.
    for (const auto& dropped : report.dropped) {
      // Adds a failure without stopping, so one run shows all dropped statements and still reaches
      // the summary comparison. The offset marks where the statement ends, so the text to look at
      // lies before that byte.
      ADD_FAILURE() << model.base << ": dropped " << dropped.keyword << " ending at byte " << dropped.offset;
    }
    // The version is kept as UTF-16 text and compared as text, not as a number, so "9.1" or
    // "9.010" would not match. The data file test expects the same version, and both have to
    // change together when the sample files get a new one.
    EXPECT_EQ(state->file_version, u"9.01");
    // The rules read the built-in option rules, a feature module's condition and a judge hook.
    auto reads = [&](uint16_t item) {
      // Searches the conditions of all judges, record by record, and returns at the first match.
      // The summary gives only the number of judges, so it would not notice a condition that was
      // rewritten to ask about a different item; this search does.
      for (const auto& judge : state->judges) {
        for (const auto& record : judge.program) {
          // The kind has to be checked along with the value. A constant or an operator record uses
          // the same value field, so a comparison with the constant 858 would otherwise pass for a
          // use of item 858.
          if (record.kind == kProgramItem && record.value == item) return true;
        }
      }
      // Reached only when no program of any judge names the item. A model without judges ends up
      // here too.
      return false;
    };
    // Each of the three items has its own check, and none of them is fatal, so a model that lost
    // several of these conditions reports each one.
    EXPECT_TRUE(reads(858)) << model.base;
    EXPECT_TRUE(reads(1491)) << model.base;
    EXPECT_TRUE(reads(1507)) << model.base;
    // Compared last, after the more specific checks have had their say. For strings of several
    // lines gtest prints a diff on failure, which points at the node lines that were added, lost
    // or changed. If the difference lies in a shared macro, the other model is affected by the
    // edit as well.
    EXPECT_EQ(Summary(*state), model.summary) << model.base;
  }
}

// Reads the version through ModelReadFileVersion alone, without a full parse, and does so for both
// files of each model. All four files must give the same version that the parser reports in the
// test above.
TEST_F(SampleModelsTest, DataFileAndModelAgreeOnTheFileVersion) {
  for (const auto& model : kModels) {
    // Each extension is installed and read on its own, so a data file and a model description that
    // disagree fail separately, with the full file name in the message.
    for (const char* ext : {".ZCD", ".ZCS"}) {
      // The buffer starts with a text that is not a version. If the reader returned without
      // writing, the comparison below would see "unchanged" instead of leftover memory. "9.01"
      // with its terminator takes 5 of the 15 places.
      WCHAR version[15] = u"unchanged";
      // Not fatal, so the text is compared even after a failed read, and the output then shows
      // what the buffer held. The function returns a Windows BOOL, which is why it is compared
      // with TRUE.
      EXPECT_EQ(ModelReadFileVersion(Install(std::string(model.base) + ext), version), TRUE);
      // Building the string from the array copies up to the first null character. The reader
      // therefore has to terminate what it writes, while remains of the starting text behind the
      // terminator do no harm. Comparing strings also makes gtest print the contents instead of
      // two addresses.
      EXPECT_EQ(std::u16string(version), u"9.01") << model.base << ext;
    }
  }
}

// Each one-of-many choice of both models keeps apart the options it offers: no two of them are
// stored as one value, which would read back as whichever the item's value list names first.
TEST_F(SampleModelsTest, NoTwoOptionsOfAChoiceShareAStoredValue) {
  // A fresh state is parsed for each model here; the tests share no parsed data, so each can run
  // alone and in any order.
  for (const auto& model : kModels) {
    // No report is passed, because dropped statements are already covered by the parse test. The
    // parser accepts null for it.
    auto state = ModelParseFile(Install(std::string(model.base) + ".ZCS"), nullptr);
    // Fatal for the same reason as in the parse test: the loop below reads the nodes through this
    // pointer.
    ASSERT_NE(state, nullptr) << model.base;
    for (const auto& node : state->nodes) {
      const ModelSymbol* symbol = ModelFindSymbol(node->symbol);
      // Finds the item that stores the choice. Each step guards the next: an unknown symbol is not
      // dereferenced, and a symbol whose item is 0 is not looked up, since such a control has no
      // stored value in which two options could collide. The null context means the item's
      // description is found without a device or document behind it.
      const ModelItem* item = symbol && symbol->item > 0 ? ItemFind(nullptr, symbol->item) : nullptr;
      // Leaves out nodes without an item and those that are not a choice of one. The type is
      // masked before the comparison because the raw list types vary, for instance 1, 101, 201 and
      // 1001 in the summaries, and a direct comparison would take just one of these forms.
      if (!item || ModelMaskedType(node->ui_type) != kUiPickOne) continue;
      // Maps each stored value to the first option that produced it. It is made anew for every
      // node on purpose: two controls may share an item, as the text and image watermark positions
      // both use item 962, and the same value offered by both of them is no collision.
      std::map<std::int32_t, std::uint16_t> offered;
      for (const auto& option : node->values->options) {
        // Converts the option id shown in the user interface into the value the item would keep.
        // The ids themselves differ between options; it is after this conversion that two of them
        // can fall together, so the converted value is the key.
        const std::int32_t value = ItemUiToValue(nullptr, item, option.option_id);
        // emplace leaves an existing entry untouched and returns an iterator to it along with
        // false. If options 40 and 41 both convert to 3, the first call stores 3 with 40, and the
        // second returns the entry holding 40, so the message can name both. A third option with
        // the same value is again reported against 40.
        const auto [at, added] = offered.emplace(value, option.option_id);
        // Not fatal, so one run lists all collisions in both models. The symbol can be
        // dereferenced in the message because a node gets this far only with an item, which in
        // turn needs a symbol.
        EXPECT_TRUE(added) << model.base << " " << symbol->name() << ": options " << at->second << " and "
                           << option.option_id << " are both stored as " << value;
      }
    }
  }
}

}  // namespace
}  // namespace zema
