// Tables of the property sheets that the core carries: help topics, owner-drawn sizes, preview
// picture parts, picture hot spots and the main control of items. The coordinates, sizes and
// topic paths belong to the UI resource library and the help file; the rows here are the ones the
// core itself needs, and the sheets' own work fills in the rest.
#include "tables/fixed_tables.h"
#include "items/item_ids.h"
#include "pages/page_ids.h"

namespace zema {
namespace {

constinit const HelpTopicRow help_topics[] = {
    {101, u"zemaContext_rtf/IDH_KEY_COM_OK.htm"},
    {102, u"zemaContext_rtf/IDH_KEY_COM_CANCEL.htm"},
    {103, u"zemaContext_rtf/IDH_KEY_COM_HELP.htm"},
    {28005, u"zema_rtf/IDH_TAB_MISC.htm#shiftprint"},
    {0, nullptr},
};

constinit const MeasureItemRow measure_items[] = {
    {control::ZPD_IDC_PRESET_ICONLIST, 108, 107},
    {2009, 16, 14},
    {control::ZPD_IDC_PRESET_CHOICE_SOURCETRAY2, 16, 14},
    {control::ZPD_IDC_PRESET_CHOICE_OUTPUT, 16, 14},
    // The quality-set list, and the save dialog's list of the sets' places, draw their 20-pixel set
    // tiles in a square as high as a row.
    {2134, 0, 22},
    {2457, 0, 22},
    {0, 0, 0},
};

constinit const PicturePartRow picture_parts[] = {
    {6001, 0, 0, 0, 0, 108, 91, 0, 0}, {6002, 0, 0, 0, 0, 108, 91, 0, 0},
    {6003, 0, 0, 0, 0, 108, 91, 0, 0}, {6004, 0, 0, 0, 0, 108, 91, 0, 0},
    // The sheets of the printer picture and the copy-guard previews stand in the middle of their
    // window (centre and middle, 0x10 | 0x40): the watermark and copy-guard previews are drawn
    // centred on the window and must land on the sheet. Standing sheets are 50 x 69, lying 68 x 50.
    {6013, 0, 0, 0, 0x50, 50, 69, 0, 0}, {6014, 0, 0, 0, 0x50, 68, 50, 0, 0},
    {6015, 0, 0, 0, 0x50, 68, 50, 0, 0}, {6016, 0, 0, 0, 0x50, 50, 69, 0, 0},
    {6017, 0, 0, 0, 0x50, 50, 69, 0, 0}, {6018, 0, 0, 0, 0x50, 68, 50, 0, 0},
    {6019, 0, 0, 0, 0x50, 50, 69, 0, 0}, {6020, 0, 0, 0, 0x50, 68, 50, 0, 0},
    {6021, 0, 0, 0, 0x50, 50, 69, 0, 0}, {6022, 0, 0, 0, 0x50, 68, 50, 0, 0},
    // The tray pictures lie where their hot spots are measured from: the paper sources from the
    // picture's left edge, the output trays (the standard tray, the upper tray, the finisher) from
    // its right edge.
    {6451, 0, 0, 0, 0, 72, 36, 0, 0}, {6452, 0, 0, 0, 0x20, 72, 36, 0, 0},
    {6802, 0, 0, 0, 0x20, 72, 36, 0, 0}, {6803, 0, 0, 0, 0x20, 72, 36, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The trays of the sample models' paper-source picture: the bypass tray down the left side, trays
// 1 and 2 stacked on the right. The output-tray picture is measured from its right edge: the standard
// tray, the upper tray above it and the finisher beside them, each only while it is installed.
constinit const HotspotRow source_hotspots[] = {
    {1, 0, 0, 22, 36, 0, 4 /* IDS_SOURCE_MANUAL */, 0, 0, nullptr},
    {2, 22, 0, 72, 18, 0, 2 /* IDS_SOURCE_TRAY1 */, 0, 0, nullptr},
    {3, 22, 18, 72, 36, 0, 3 /* IDS_SOURCE_TRAY2 */, 0, 0, nullptr},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};
constinit const HotspotRow output_hotspots[] = {
    {1, 0, 0, -24, 18, item::zdmOutputOptionTypeUpperBin, 28 /* IDS_OUTPUT_UPPERBIN */, 0, 0, nullptr},
    {2, 0, 18, -24, 36, 0, 339 /* IDS_OUTPUT_STANDARD */, 0, 0, nullptr},
    {3, -24, 0, -72, 36, item::zdmOutputOption2TypeFinMF, 29 /* IDS_OUTPUT_PRINTPOST1 */, 0, 0, nullptr},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};
constinit const HotspotRowEx no_hotspots[] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};

constinit const LanguageRow languages[] = {
    {0, 0x11, 0, 9, u"jp"},  {1, 0x09, 0, 1, u"us"},  {2, 0x05, 0, 1, u"cz"},  {3, 0x06, 0, 1, u"dn"},
    {4, 0x07, 0, 1, u"gm"},  {5, 0x0A, 0, 1, u"sp"},  {6, 0x0C, 0, 1, u"fr"},  {7, 0x10, 0, 1, u"it"},
    {8, 0x0E, 0, 1, u"hn"},  {9, 0x13, 0, 1, u"dt"},  {10, 0x14, 0, 1, u"nw"}, {11, 0x15, 0, 1, u"pl"},
    {12, 0x16, 0, 1, u"pr"}, {13, 0x0B, 0, 1, u"fn"}, {14, 0x1D, 0, 1, u"sw"}, {16, 0x04, 2, 9, u"cs"},
    {17, 0x04, 1, 9, u"ct"}, {18, 0x12, 0, 9, u"kr"}, {15, 0x19, 0, 9, u"ru"}, {20, 0x1F, 0, 1, u"tr"},
    {21, 0x03, 0, 1, u"ca"}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, nullptr},
};

constinit const ItemControlRow item_controls[] = {
    {item::dmDefaultSource, page::ZPD_IDD_BASIC, control::ZPD_IDC_PRESET_CHOICE_SOURCETRAY2},
    {item::zdmMediaType, page::ZPD_IDD_BASIC, control::ZPD_IDC_BASIC_CHOICE_MEDIATYPE},
    {item::zdmOutputTrayID, page::ZPD_IDD_BASIC, control::ZPD_IDC_BASIC_CHOICE_OUTPUT},
    {item::dmPaperSize, page::ZPD_IDD_BASIC, control::ZPD_IDC_PRESET_CHOICE_PAPERSIZE2},
    {item::zdmOutPaperSize, page::ZPD_IDD_BASIC, control::ZPD_IDC_BASIC_CHOICE_PRINTSIZE},
    {item::zdmPrnMethod, page::ZPD_IDD_BASIC, control::ZPD_IDC_BASIC_CHOICE_PRINT_TYPE},
    {item::zdmFuncSelectCover, page::ZPD_IDD_CVRMARK, control::ZPD_IDC_BASIC_CHOICE_COVER2},
    {item::zdmFuncSelectMark, page::ZPD_IDD_CVRMARK, control::ZPD_IDC_BASIC_CHOICE_MARKPAPER2},
    {item::zdmAdjustMode, page::ZPD_IDD_DIALOG_USER_BALANCE, control::ZPD_RADIOLIST_15},
    {item::zdmAdjustObject, page::ZPD_IDD_DIALOG_USER_BALANCE, control::ZPD_RADIOLIST_16},
    {item::zdmPresetNo, page::ZPD_IDD_PRESET, control::ZPD_IDC_PRESET_ICONLIST},
};

}  // namespace

const HelpTopicRow* PageGetHelpTopicTable() { return help_topics; }
const MeasureItemRow* PageGetMeasureItemTable() { return measure_items; }
const PicturePartRow* PageGetPicturePartTable() { return picture_parts; }
// Both sample models share the pictures' layout.
const HotspotRow* ModelGetSourceHotspots(int) { return source_hotspots; }
const HotspotRow* ModelGetOutputHotspots(int) { return output_hotspots; }
const HotspotRowEx* ModelGetOutputHotspotsEx(int) { return no_hotspots; }
const LanguageRow* ModelGetLanguageTable() { return languages; }
const ItemControlRow* ModelGetItemControlTable() { return item_controls; }
int ModelGetItemControlCount() { return static_cast<int>(sizeof item_controls / sizeof item_controls[0]); }

// The status and version sub-dialogs only show information; closing them changes nothing.
bool PageSubDialogMarksChanged(int sub_dialog_id) {
  return sub_dialog_id != page::ZPD_IDD_DIALOG_STATUS && sub_dialog_id != page::ZPD_IDD_DIALOG_VERSION;
}

}  // namespace zema
