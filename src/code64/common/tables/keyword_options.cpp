// The rows of the built-in keyword option table: keywords, their values and the settings each
// value implies or needs.
#include "items/item_ids.h"
#include "tables/keyword_options.h"

namespace zema {
namespace {

// Builds, as constant data, the rows that tie an option keyword to an item id and, for option-list
// keywords, to the numbers its value words stand for. SettingLink chains come first, value lists
// point at them, and the rule rows point at the lists, so definition order matters. A caller takes
// the rows from ModelGetOptionTable and their number from ModelGetOptionTableCount, because the
// rows have no end mark. ModelGetOptionValueCount then gives a list's length, but only for lists
// also entered in known_lists. Nothing here is written after start-up, and the context argument is
// ignored.
constexpr OptionValue V(const char* keyword, std::int64_t value, const SettingLink* implies = nullptr,
                        const SettingLink* needs = nullptr, std::uint64_t flags = 0) {
  return {flags, value, keyword, implies, needs, {0, 0}};
}
// Marks the row with kOptionValueOff. The flag comes from this helper and not from the keyword
// text, so a row made with V stays unflagged even when its keyword reads OFF.
constexpr OptionValue Off(const char* keyword, std::int64_t value, const SettingLink* implies = nullptr,
                          const SettingLink* needs = nullptr) {
  return V(keyword, value, implies, needs, kOptionValueOff);
}
// Takes no needs chain: a repeat row can imply settings but cannot ask for any. The flag marks a
// further number under a keyword the list already has.
constexpr OptionValue Again(const char* keyword, std::int64_t value, const SettingLink* implies = nullptr) {
  return V(keyword, value, implies, nullptr, kOptionValueRepeat);
}

// Settings chains: a single record, or two records joined by connective 1.
constinit const SettingLink sort_on = {nullptr, 0, 61, 1};
constinit const SettingLink sort_off = {nullptr, 0, 61, 0};
constinit const SettingLink lower_48_tail = {nullptr, 0, 10296, 0};
// Read from the head: item 10297 at 0, then, through connective 1, item 10296 at 0. The tail is
// defined first because the head takes its address.
constinit const SettingLink lower_48 = {&lower_48_tail, 1, 10297, 0};
constinit const SettingLink lower_49_tail = {nullptr, 0, 10296, 1};
constinit const SettingLink lower_49 = {&lower_49_tail, 0, 10297, 1};  // as the table has it: 0 then 0
constinit const SettingLink roll2_on = {nullptr, 0, 10036, 1};
constinit const SettingLink cut_tray_on = {nullptr, 0, 10035, 1};
constinit const SettingLink scale_on = {nullptr, 0, 55, 1};
constinit const SettingLink scale_off = {nullptr, 0, 55, 0};
constinit const SettingLink nup_on = {nullptr, 0, 56, 1};
constinit const SettingLink nup_off = {nullptr, 0, 56, 0};
constinit const SettingLink nup2_tail = {nullptr, 0, 56, 1};
// The multi-page chains set item 91 to the kind of layout and item 56 to 1. The kinds 1, 2, 3 and
// 4 go with the 2, 4, 9 and 16 page keywords, the same pairs as in nup_kinds of media_tables.cpp.
constinit const SettingLink nup2 = {&nup2_tail, 1, 91, 1};
constinit const SettingLink nup4_tail = {nullptr, 0, 56, 1};
constinit const SettingLink nup4 = {&nup4_tail, 1, 91, 2};
constinit const SettingLink nup9_tail = {nullptr, 0, 56, 1};
constinit const SettingLink nup9 = {&nup9_tail, 1, 91, 3};
constinit const SettingLink nup16_tail = {nullptr, 0, 56, 1};
constinit const SettingLink nup16 = {&nup16_tail, 1, 91, 4};
constinit const SettingLink macro_300_tail = {nullptr, 0, 176, 0};
// Differs from macro_600 only in the value of item 178, 18 here and 17 there; both chains end with
// item 176 at 0.
constinit const SettingLink macro_300 = {&macro_300_tail, 1, 178, 18};
constinit const SettingLink macro_600_tail = {nullptr, 0, 176, 0};
constinit const SettingLink macro_600 = {&macro_600_tail, 1, 178, 17};

// Defines the row array and the list that points at it. The count comes from the array's size, so
// adding a row needs no other edit. The last definition has no semicolon, which each use must
// supply.
#define ZEMA_LIST(name, ...)                                  \
  constinit const OptionValue name##_values[] = {__VA_ARGS__}; \
  constinit const OptionValueList name = {sizeof name##_values / sizeof name##_values[0], name##_values}

ZEMA_LIST(collate, V("SORT", 1, &sort_on), V("ROTATEALL", 6, &sort_on), Off("OFF", 0, &sort_off));
// LOWER has two rows, 48 and 49, told apart by their needs chains and not by a flag; 48 needs
// items 10297 and 10296 at 0. UPPER stands for 47 first and for 0 as a repeat.
ZEMA_LIST(outbin, V("UPPER", 47), V("LOWER", 48, nullptr, &lower_48), V("LOWER", 49, nullptr, &lower_49),
          Again("UPPER", 0));
// ROLL2 brings item 10036 to 1 as an implied setting, while CUTTRAY needs item 10035 at 1. The
// null before cut_tray_on keeps that chain in the needs position.
ZEMA_LIST(tray, V("ALL", 7), V("ROLL1", 287), V("ROLL2", 288, &roll2_on), V("CUTTRAY", 295, nullptr, &cut_tray_on),
          V("MANUAL", 4));
// Roll sizes have their own numbers: A0 is 538 here but 267 in manual_paper, and A4 is 525 here
// but 9 there. The size lists therefore can't be merged by keyword.
ZEMA_LIST(roll_paper, V("NONE", 0), V("A0", 538), V("A1", 533), V("A2", 529), V("A3", 527), V("A4", 525),
          V("JISB1", 536), V("JISB2", 532), V("JISB3", 528), V("JISB4", 526), V("CUSTOM", 256));
ZEMA_LIST(tray_paper, V("NONE", 0), V("A3", 8), V("A4", 9), V("JISB4", 12), V("LETTER", 1), V("LEGAL", 5),
          V("LEDGER", 3), V("A3WIDE", 512), V("CUSTOM", 256));
ZEMA_LIST(manual_paper, V("NONE", 0), V("A0", 267), V("A1", 268), V("A2", 66), V("A3", 8), V("A4", 9),
          V("JISB1", 270), V("JISB2", 271), V("JISB3", 269), V("JISB4", 12), V("LETTER", 1), V("LEGAL", 5),
          V("LEDGER", 3), V("A3WIDE", 512), V("ANSIC", 518), V("CUSTOM", 256));
ZEMA_LIST(paper_orient, V("PORTRAIT", 0), V("LANDSCAPE", 1));
// Serves four rules: both roll media keywords, MANUALPAPERMEDIA and MEDIATYPE. A change here
// reaches all of them; tray_media is the shorter list without TRANSLUCENT and FILM.
ZEMA_LIST(roll_media, V("PLAINORRECYCLED", 300), V("AUTO", 301), V("PLAIN", 1), V("RECYCLED", 260),
          V("TRANSLUCENT", 263), V("FILM", 294));
ZEMA_LIST(tray_media, V("PLAINORRECYCLED", 300), V("AUTO", 301), V("PLAIN", 1), V("RECYCLED", 260));
ZEMA_LIST(page_size, V("A0", 267), V("A1", 268), V("A2", 66), V("A3", 8), V("A4", 9), V("JISB1", 270),
          V("JISB2", 271), V("JISB3", 269), V("JISB4", 12), V("LETTER", 1), V("LEGAL", 5), V("LEDGER", 3),
          V("A3WIDE", 512), V("ANSIC", 518), V("CUSTOM", 256));
ZEMA_LIST(page_layout, V("PORTRAIT", 1), V("LANDSCAPE", 2));
// CUSTOM covers eleven numbers here: 448 first, then 384 to 393 as repeats. A search by keyword
// that takes the first match gets 448, while each of the other ten still leads back to the same
// word. The other size lists use 256 for CUSTOM.
ZEMA_LIST(paper, V("SAME", 1024), V("A0", 267), V("A1", 268), V("A2", 66), V("A3", 8), V("A4", 9),
          V("JISB1", 270), V("JISB2", 271), V("JISB3", 269), V("JISB4", 12), V("LETTER", 1), V("LEGAL", 5),
          V("LEDGER", 3), V("A3WIDE", 512), V("ANSIC", 518), V("CUSTOM", 448), Again("CUSTOM", 384),
          Again("CUSTOM", 385), Again("CUSTOM", 386), Again("CUSTOM", 387), Again("CUSTOM", 388),
          Again("CUSTOM", 389), Again("CUSTOM", 390), Again("CUSTOM", 391), Again("CUSTOM", 392),
          Again("CUSTOM", 393));
ZEMA_LIST(scale_type, V("PAPERDEFSCALE", 2, &scale_on), V("PAPERSCALE", 1, &scale_on), Off("OFF", 0, &scale_off));
// From 4IN1 on, a value is 32 times (kind - 1) plus 1, 5, 2 or 6 for P1 to P4, the kind being the
// value of item 91 in the chain. So 4IN1P2 is 32 + 5 = 37 and 16IN1P2 is 96 + 5 = 101. The 2IN1
// rows use 1 and 2, with 3 as a second number for 2IN1P1.
ZEMA_LIST(nup, V("2IN1P1", 1, &nup2), V("2IN1P2", 2, &nup2), Again("2IN1P1", 3, &nup2), V("4IN1P1", 33, &nup4),
          V("4IN1P2", 37, &nup4), V("4IN1P3", 34, &nup4), V("4IN1P4", 38, &nup4), V("9IN1P1", 65, &nup9),
          V("9IN1P2", 69, &nup9), V("9IN1P3", 66, &nup9), V("9IN1P4", 70, &nup9), V("16IN1P1", 97, &nup16),
          V("16IN1P2", 101, &nup16), V("16IN1P3", 98, &nup16), V("16IN1P4", 102, &nup16), Off("OFF", 0, &nup_off));
// Both rows, OFF included, need item 56 at 1, the setting that the NUP page layouts imply.
ZEMA_LIST(nup_enclosure, V("CHAINSTITCH", 1, nullptr, &nup_on), V("OFF", 0, nullptr, &nup_on));
// Shared by the source and destination resolution rules in both directions, so choosing 300
// through any of the four implies the same macro_300 chain.
ZEMA_LIST(resolution, V("300", 300, &macro_300), V("600", 600, &macro_600));
ZEMA_LIST(color, V("MONO", 1));
#undef ZEMA_LIST

// An existing list with no rows, as opposed to a null list pointer. ModelGetOptionValueCount
// answers 0 for both.
constinit const OptionValueList no_values = {0, nullptr};

// The arguments follow reading order, not field order: the keyword comes second here but after
// value_type in the struct. The conditions field is null in every row made this way.
constexpr ItemValueRule R(std::uint16_t item, const char* keyword, std::uint32_t kind, std::uint32_t mask,
                          std::uint32_t type, const OptionValueList* values) {
  return {item, 0, kind, mask, type, keyword, 0, values, nullptr};
}

// Kind 1 rows carry a list of words; kind 2 rows take a free value and have a null or empty list.
// The mask adds the use bits, so 3 means document and printer, 1 document only and 4 device state
// only.
constinit const ItemValueRule rules[] = {
    R(item::zdmSortType, "COLLATE", 1, 3, 1, &collate),
    R(item::zdmOutputTrayID, "OUTBIN", 1, 3, 1, &outbin),
    R(item::dmDefaultSource, "TRAY", 1, 3, 1, &tray),
    R(item::zdmPrinterMemory, "MEMORYSIZE", 2, 4, 1, nullptr),
    R(item::zdmUserCode, "USERCODE", 2, 4, 16, nullptr),
    R(item::zdmTray17Paper, "ROLLPAPER1", 1, 4, 1, &roll_paper),
    R(item::zdmTray18Paper, "ROLLPAPER2", 1, 4, 1, &roll_paper),
    R(item::zdmTray15Paper, "TRAYPAPER2", 1, 4, 1, &tray_paper),
    R(item::zdmTray28PaperManual, "MANUALPAPER", 1, 4, 1, &manual_paper),
    R(item::zdmTrayOrient16, "ROLLPAPERORIENT1", 1, 4, 1, &paper_orient),
    R(item::zdmTrayOrient17, "ROLLPAPERORIENT2", 1, 4, 1, &paper_orient),
    R(item::zdmTrayOrient14, "TRAYPAPERORIENT1", 1, 4, 1, &paper_orient),
    R(item::zdmTrayOrient27, "MANUALPAPERORIENT", 1, 4, 1, &paper_orient),
    R(item::zdmTray17Media, "ROLLPAPERMEDIA1", 1, 4, 1, &roll_media),
    R(item::zdmTray18Media, "ROLLPAPERMEDIA2", 1, 4, 1, &roll_media),
    R(item::zdmTray15Media, "TRAYPAPERMEDIA1", 1, 4, 1, &tray_media),
    R(item::zdmTray28MediaManual, "MANUALPAPERMEDIA", 1, 4, 1, &roll_media),
    R(item::dmPaperSize, "APLPAGESIZE", 1, 1, 1, &page_size),
    R(item::dmOrientation, "APLPAGELAYOUT", 1, 1, 1, &page_layout),
    R(item::zdmOutPaperSize, "PAPER", 1, 3, 1, &paper),
    R(item::dmCopies, "COPIES", 2, 1, 8, nullptr),
    R(item::zdmScaleType, "SCALETYPE", 1, 1, 1, &scale_type),
    R(item::zdmScaleV, "PAPERSCALEH", 2, 1, 8, &no_values),
    R(item::zdmScaleH, "PAPERSCALEW", 2, 1, 8, &no_values),
    R(item::zdmMarginOdd, "MARGINODD", 2, 1, 8, nullptr),
    R(item::zdmMarginEven, "MARGINEVEN", 2, 1, 8, nullptr),
    R(item::zdmNUPType, "NUP", 1, 1, 1, &nup),
    R(item::zdmNUPLine, "NUPENCLOSURE", 1, 1, 1, &nup_enclosure),
    R(item::zdmMediaType, "MEDIATYPE", 1, 1, 1, &roll_media),
    R(item::zdmDstResolutionH, "DSTRESOLUTIONH", 1, 1, 1, &resolution),
    R(item::zdmDstResolutionW, "DSTRESOLUTIONW", 1, 1, 1, &resolution),
    R(item::dmYResolution, "SRCRESOLUTIONH", 1, 1, 1, &resolution),
    R(item::dmPrintQuality, "SRCRESOLUTIONW", 1, 1, 1, &resolution),
    R(item::dmColor, "COLORSELECT", 1, 1, 1, &color),
};
constexpr int kRuleCount = sizeof rules / sizeof rules[0];
// The count stays 0, so a loop bounded by it would see no rows; kRuleCount is the real bound.
constinit const ItemValueRuleTable rule_table = {0, rules};

// Must name every list that a rule uses. A list left out still works as data, but
// ModelGetOptionValueCount would report it as empty.
constinit const OptionValueList* const known_lists[] = {
    &collate,      &outbin,     &tray,       &roll_paper, &tray_paper,    &manual_paper,  &paper_orient,
    &roll_media,   &tray_media, &page_size,  &page_layout, &paper,        &scale_type,    &nup,
    &nup_enclosure, &resolution, &color,     &no_values,
};

}  // namespace

const ItemValueRuleTable* ModelGetOptionTable(const DriverContext*) { return &rule_table; }

int ModelGetOptionTableCount(const DriverContext*) { return kRuleCount; }

// Compares addresses and never reads through the argument, so a null or foreign pointer gives 0. A
// copy of a list with the same rows also gives 0.
int ModelGetOptionValueCount(const OptionValueList* list) {
  for (const OptionValueList* known : known_lists) {
    if (known == list) return static_cast<int>(known->count);
  }
  return 0;
}

}  // namespace zema
