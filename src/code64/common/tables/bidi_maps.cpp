// Maps from what the printer reports (its own ids) to the values of the driver's items: which
// tray field an id stands for, and which paper size or media type a reported code means.
#include <array>

#include "tables/fixed_tables.h"

namespace zema {
namespace {

constexpr std::uint32_t kTrayIds[] = {3, 4, 12, 5, 6, 8, 9, 7, 11, 1, 2, 101, 70, 103, 102};
constexpr std::uint16_t kTrayFieldOffsets[] = {0, 1, 1, 2, 3, 5, 6, 25, 25, 27, 28, 29, 13, 30, 31};

// One block of tray items (fields, orientation, paper, media, lock) for every reported tray id.
struct TrayFallback {
  std::array<BidiMapRow, 16> rows{};
  constexpr explicit TrayFallback(std::uint16_t first_item) {
    for (int i = 0; i < 15; ++i) rows[i] = {static_cast<std::uint16_t>(first_item + kTrayFieldOffsets[i]), kTrayIds[i]};
  }
};
constinit const TrayFallback field_fallback(10111);
constinit const TrayFallback orient_fallback(10143);
constinit const TrayFallback paper_fallback(10175);
constinit const TrayFallback media_fallback(10207);
constinit const TrayFallback lock_fallback(10239);
constinit const BidiMapRow bin_fallback[] = {
    {1, 3},   {3, 4},   {5, 12},  {2, 5},   {256, 6},   {262, 8},   {263, 9},   {11, 11},
    {11, 7},  {4, 1},   {4, 2},   {286, 101}, {300, 103}, {299, 102}, {298, 70}, {0, 0},
};

// The trays of the models as their sheets show them. The printer numbers its first and second
// paper trays 51 and 52 and its sheet feeder 60, which the driver offers as Tray 1, Tray 2 and the
// bypass tray (the manual feed, 1, is the bypass tray too); the large-capacity tray 3 is reported
// under the id the family gives its third paper tray. Each lands in the items of the tray the
// sheets draw and offer, so what the printer reports is what they show, and a default tray it
// names is a tray the lists hold.
constinit const BidiMapRow field_table[] = {{10111, 51}, {10112, 52}, {10138, 60}, {10138, 1}, {10113, 5}, {0, 0}};
constinit const BidiMapRow orient_table[] = {{10143, 51}, {10144, 52}, {10170, 60}, {10170, 1}, {10145, 5}, {0, 0}};
constinit const BidiMapRow paper_table[] = {{10175, 51}, {10176, 52}, {10202, 60}, {10202, 1}, {10177, 5}, {0, 0}};
constinit const BidiMapRow media_table[] = {{10207, 51}, {10208, 52}, {10234, 60}, {10234, 1}, {10209, 5}, {0, 0}};
constinit const BidiMapRow lock_table[] = {{10239, 51}, {10240, 52}, {10266, 60}, {10266, 1}, {10241, 5}, {0, 0}};
constinit const BidiMapRow bin_table[] = {{1, 51}, {3, 52}, {4, 60}, {4, 1}, {2, 5}, {0, 0}};

// Paper fed upright; 2048 and 2049 stand for no paper.
constinit const BidiMapRow paper_upright[] = {
    {2048, 0},  {1, 23},    {3, 58},    {5, 21},    {6, 27},    {7, 25},    {512, 69},  {66, 72},
    {8, 5},     {9, 9},     {11, 13},   {269, 73},  {12, 7},    {13, 11},   {518, 75},  {14, 62},
    {28, 31},   {31, 33},   {37, 52},   {43, 34},   {82, 70},   {70, 17},   {88, 15},   {513, 28},
    {514, 60},  {20, 53},   {27, 32},   {517, 64},  {93, 66},   {2049, 1},  {449, 2},   {267, 90},
    {268, 91},  {270, 92},  {271, 93},  {538, 257}, {533, 258}, {529, 259}, {527, 260}, {525, 261},
    {536, 270}, {532, 271}, {528, 272}, {526, 273}, {541, 103}, {542, 104}, {544, 106}, {545, 108},
    {546, 110}, {547, 111}, {548, 112}, {552, 274}, {553, 275}, {554, 276}, {555, 277}, {556, 278},
    {557, 279}, {558, 280}, {559, 281}, {560, 282}, {561, 283}, {562, 284}, {0, 0},
};

// Paper fed rotated, consulted when the upright map has no match.
constinit const BidiMapRow paper_rotated[] = {
    {2048, 0}, {1, 22},   {3, 57},   {5, 20},   {6, 26},   {7, 24},   {512, 76},  {268, 88},
    {66, 86},  {8, 4},    {9, 8},    {11, 12},  {271, 89}, {269, 87}, {12, 6},    {13, 10},
    {14, 61},  {28, 81},  {31, 82},  {37, 80},  {43, 78},  {82, 71},  {70, 16},   {88, 14},
    {514, 59}, {20, 79},  {27, 83},  {517, 63}, {93, 65},  {542, 105}, {544, 107}, {545, 109},
    {518, 74}, {2049, 1}, {449, 2},  {541, 116}, {543, 119}, {0, 0},
};

// Media types; a later row with an id already mapped is never reached.
constinit const BidiMapRow media_types[] = {
    {2048, 0},  {1, 1},     {2, 3},     {257, 6},   {258, 5},   {260, 2},   {262, 13},  {263, 4},
    {264, 9},   {265, 10},  {266, 11},  {267, 12},  {268, 14},  {269, 15},  {270, 16},  {271, 20},
    {513, 18},  {515, 19},  {272, 8},   {3, 21},    {264, 22},  {279, 23},  {263, 4},   {274, 24},
    {517, 25},  {280, 26},  {281, 27},  {282, 28},  {283, 29},  {284, 30},  {285, 31},  {286, 32},
    {287, 33},  {288, 34},  {294, 7},   {292, 6},   {293, 17},  {297, 39},  {291, 40},  {298, 41},
    {276, 36},  {275, 37},  {259, 38},  {302, 43},  {519, 44},  {299, 42},  {520, 45},  {303, 46},
    {387, 47},  {1025, 100}, {1026, 101}, {1027, 102}, {1028, 103}, {1029, 104}, {1030, 105}, {1031, 106},
    {1032, 107}, {1033, 108}, {1034, 109}, {1035, 110}, {1036, 111}, {1037, 112}, {1038, 113}, {1039, 114},
    {1040, 115}, {0, 0},
};

}  // namespace

const BidiMapRow* ModelGetBidiTrayFieldFallback() { return field_fallback.rows.data(); }
const BidiMapRow* ModelGetBidiTrayOrientFallback() { return orient_fallback.rows.data(); }
const BidiMapRow* ModelGetBidiTrayPaperFallback() { return paper_fallback.rows.data(); }
const BidiMapRow* ModelGetBidiTrayMediaFallback() { return media_fallback.rows.data(); }
const BidiMapRow* ModelGetBidiTrayLockFallback() { return lock_fallback.rows.data(); }
const BidiMapRow* ModelGetBidiTrayBinFallback() { return bin_fallback; }
const BidiMapRow* ModelGetBidiTrayFieldTable() { return field_table; }
const BidiMapRow* ModelGetBidiTrayOrientTable() { return orient_table; }
const BidiMapRow* ModelGetBidiTrayPaperTable() { return paper_table; }
const BidiMapRow* ModelGetBidiTrayMediaTable() { return media_table; }
const BidiMapRow* ModelGetBidiTrayLockTable() { return lock_table; }
const BidiMapRow* ModelGetBidiTrayBinTable() { return bin_table; }
const BidiMapRow* ModelGetBidiPaperTable() { return paper_upright; }
const BidiMapRow* ModelGetBidiPaperRotatedTable() { return paper_rotated; }
const BidiMapRow* ModelGetBidiMediaTable() { return media_types; }

}  // namespace zema
