// Finishing, layout and output capabilities: sort, staple, punch, fold, perfect binding, cutting,
// edge and corner processing, duplex and N-up layouts, covers and chapters, margins and shifts.
// Duplex and N-up lists look ahead by setting another setting and put every setting back.
#include <vector>

#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"
#include "caps/caps_query.h"
#include "devmode/caps_lists.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "resolve/working_copy.h"
#include "tables/fixed_tables.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_finishing {

using Buffer = void*;

// The N-up kind whose types are offered besides the plain ones.
constexpr std::int32_t kPosterKind = 9;

std::int32_t Covers(DriverContext* c, std::uint32_t, Buffer) {
  return CapsOffered(c, item::zdmFuncSelectCover) && ItemHasSortChoices(c) ? 1 : 0;
}
std::int32_t Always(DriverContext*, std::uint32_t, Buffer) { return 1; }
std::int32_t Duplex(DriverContext* c, std::uint32_t, Buffer) {
  if (IsFeatureLevel(kCapsLockFeatureLevel) && ItemIsDuplexLocked(c)) return 1;
  return DevmodeCapsHasDuplex(c) ? 1 : 0;
}

// One end of a length range as a value answer, -1 when the setting has no Numeric range. The
// settings keep margins, shifts and creep in 1/1200 inch; the answer is in 0.1 mm, the unit the
// status records that set them take, so a caller can send back the largest value it was told.
using RangeReader = int (*)(DriverContext*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*);
std::int32_t RangeEnd(DriverContext* c, RangeReader reader, int which) {
  constexpr std::uint32_t kStoredResolution = 1200;
  std::int32_t value = 0;
  std::int32_t* outs[4] = {nullptr, nullptr, nullptr, nullptr};
  outs[which] = &value;
  if (!reader(c, outs[0], outs[1], outs[2], outs[3])) return -1;
  const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const auto tenths = static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, magnitude, kStoredResolution));
  return value < 0 ? -tenths : tenths;
}
// which: 0 first minimum, 1 first maximum, 2 second minimum, 3 second maximum.
std::int32_t OddMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsMarginRange, 1); }
std::int32_t OddMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsMarginRange, 0); }
std::int32_t EvenMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsMarginRange, 3); }
std::int32_t EvenMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsMarginRange, 2); }
std::int32_t Shift(DriverContext* c, std::uint32_t, Buffer) {
  return DrvCapsNumericRange(c, item::zdmShiftMarginY, nullptr, nullptr);
}
std::int32_t ShiftXMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsShiftRange, 1); }
std::int32_t ShiftXMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsShiftRange, 0); }
std::int32_t ShiftYMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsShiftRange, 3); }
std::int32_t ShiftYMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsShiftRange, 2); }
std::int32_t CreepInMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsCreepRange, 1); }
std::int32_t CreepInMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsCreepRange, 0); }
std::int32_t CreepOutMax(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsCreepRange, 3); }
std::int32_t CreepOutMin(DriverContext* c, std::uint32_t, Buffer) { return RangeEnd(c, DrvCapsCreepRange, 2); }

// The selectable values of a switched finishing or layout setting that its status takes with its
// switch on: those the model's node for the setting accepts. The value rules may select a value
// the model has no option for (the "off" value 0 of a setting whose status turns the function
// off with its switch), which the status refuses. Answers the count written, or -1.
std::int32_t TakenOptionList(DriverContext* c, std::uint32_t n, Buffer b, int setting) {
  const int count = DrvCapsOptionList(c, n, nullptr, setting);
  if (count <= 0) return count;
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  if (DrvCapsOptionList(c, n, values.data(), setting) != count) return -1;
  std::vector<std::int32_t> taken;
  for (std::int32_t value : values) {
    const int check = ItemCheckValue(setting, value, c);
    if (check != kCheckInvalid && check != kCheckNoSymbol && check != kCheckNoNode) taken.push_back(value);
  }
  return CapsPutEntries(CapsList(b), 0, taken);
}

std::int32_t Sorts(DriverContext* c, std::uint32_t n, Buffer b) { return TakenOptionList(c, n, b, item::zdmSortType); }
std::int32_t Staples(DriverContext* c, std::uint32_t n, Buffer b) { return DrvCapsOptionList(c, n, CapsList(b), item::zdmStapleType); }
std::int32_t Punches(DriverContext* c, std::uint32_t n, Buffer b) { return DrvCapsOptionList(c, n, CapsList(b), item::zdmPunchType); }
std::int32_t Direction(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutputDirection); }
std::int32_t Orderly(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmExtOutputOrderly); }
std::int32_t WhitePaper(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutputWhitePaper); }
std::int32_t Rotation(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutputPaperRotation); }
std::int32_t VisibleStaples(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsDispatch(c, 40, nullptr) != 0 ? CapsVisibleList(c, CapsList(b), item::zdmStapleType, 0) : 0;
}
std::int32_t VisiblePunches(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsDispatch(c, 41, nullptr) != 0 ? CapsVisibleList(c, CapsList(b), item::zdmPunchType, 0) : 0;
}
std::int32_t FoldingKinds(DriverContext* c, std::uint32_t, Buffer b) {
  if (ItemGetValue(c, item::zdmOutputOption3TypeFoldingUnit, nullptr) == 0) return CapsPutEntries(CapsList(b), 0, {0});
  return CapsPutEntries(CapsList(b), 0, {0, 1, 2, 3});
}
std::int32_t SeparationCycle(DriverContext* c, std::uint32_t, Buffer) {
  if (!CapsOffered(c, item::zdmExtOutput2SeparationSheet)) return 0;
  std::int32_t maximum = 0;
  return DrvCapsNumericRange(c, item::zdmSeparationSheetCycle, nullptr, &maximum) ? maximum : -1;
}
std::int32_t BackCover(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectBack); }
std::int32_t ReverseCover(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectReverseCover); }
std::int32_t CoverMedia(DriverContext* c, std::uint32_t, Buffer) {
  for (int setting : {item::zdmCoverMediaType, item::zdmBackCoverMediaType, item::zdmMPInputMediaType,
                      item::zdmChapterMediaType, item::zdmReverseCoverMediaType})
    if (CapsOffered(c, setting)) return 1;
  return 0;
}
std::int32_t Chapters(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectChapter); }
std::int32_t MostChapters(DriverContext* c, std::uint32_t, Buffer) {
  if (!CapsOffered(c, item::zdmFuncSelectChapter)) return 0;
  return static_cast<std::int32_t>(ItemGetValue(c, item::wdmChapterMax, nullptr));
}
std::int32_t NupLayout(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmNupLayout); }
std::int32_t BookLayout(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmBookLayout); }

// The leading 0 (off) of a duplex or N-up list, left out when a lock fixes the choice on.
int Lead(Buffer b, bool locked) {
  if (locked) return 0;
  if (b) CapsList(b)[0] = 0;
  return 1;
}

// The duplex types that two-sided printing switched on offers: the binding edges the model shows
// for the sheet as it stands, each one the duplex status takes. The keyword rules of the
// constraint vocabulary name no duplex type, so their selectable values would offer none while
// the status takes three.
std::int32_t DuplexTypes(DriverContext* c, std::uint32_t, Buffer b) {
  if (DrvCapsDispatch(c, 25, nullptr) != 1) return 0;
  const int lead = Lead(b, IsFeatureLevel(kCapsLockFeatureLevel) && ItemIsDuplexLocked(c));
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  ItemSetValue(c, item::zdmFuncSelectDuplex, 1);
  std::vector<std::int32_t> values;
  if (CapsVisibleValues(c, item::zdmDuplexType, values) < 0) return lead;
  return CapsPutEntries(CapsList(b), lead, values);
}
std::int32_t VisibleDuplexTypes(DriverContext* c, std::uint32_t, Buffer b) {
  if (DrvCapsDispatch(c, 25, nullptr) != 1) return 0;
  const int lead = Lead(b, IsFeatureLevel(kCapsLockFeatureLevel) && ItemIsDuplexLocked(c));
  std::vector<std::int32_t> values;
  if (CapsVisibleValues(c, item::zdmDuplexType, values) < 0) return lead;
  return CapsPutEntries(CapsList(b), lead, values);
}

// The visible N-up types while the N-up kind is `kind`; every setting is put back afterwards.
int TypesOfKind(DriverContext* c, std::int32_t kind, std::vector<std::int32_t>& values) {
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  ItemSetValue(c, item::zdmNUPPOSTKind, kind);
  return CapsVisibleValues(c, item::zdmNUPType, values);
}

std::int32_t NupTypes(DriverContext* c, std::uint32_t n, Buffer b) {
  const int listed = TakenOptionList(c, n, b, item::zdmNUPType);
  if (listed < 0) return -1;
  if (ItemCheckValue(item::zdmNUPPOSTKind, kPosterKind, c) != 1) return listed;
  std::vector<std::int32_t> poster;
  if (TypesOfKind(c, kPosterKind, poster) < 0) return listed;
  return CapsPutEntries(CapsList(b), listed, poster);
}
std::int32_t NupTypesOfEveryKind(DriverContext* c, std::uint32_t, Buffer b) {
  int at = Lead(b, IsFeatureLevel(kCapsLockFeatureLevel) && ItemIsNupKindLocked(c));
  std::vector<std::int32_t> kinds;
  if (CapsVisibleValues(c, item::zdmNUPPOSTKind, kinds) < 0) return at;
  for (std::int32_t kind : kinds) {
    std::vector<std::int32_t> types;
    if (TypesOfKind(c, kind, types) >= 0) at = CapsPutEntries(CapsList(b), at, types);
  }
  return at;
}

std::int32_t EdgeCorner(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFunc2SelectEdgeCorner); }
std::int32_t Corners(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsDispatch(c, 108, nullptr) == 1 ? CapsVisibleList(c, CapsList(b), item::zdmCornerPosi, 0) : 0;
}
std::int32_t MarginOverlap(DriverContext* c, std::uint32_t, Buffer) {
  return DrvCapsDispatch(c, 108, nullptr) == 1 && CapsOffered(c, item::zdmFuncSelectMarginOverlap) ? 1 : 0;
}
std::int32_t Crops(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectCrops); }
std::int32_t Creep(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmCreepMarginInside); }
std::int32_t FoldingUnit(DriverContext* c, std::uint32_t, Buffer) {
  if (!CapsOffered(c, item::zdmFunc2SelectFolding)) return 0;
  for (int setting : {item::zdmOutputOption3TypeFoldingPunch, item::zdmOutputOption3TypeFoldingFan,
                      item::zdmOutputOption3TypeFoldingFolder})
    if (ItemGetValue(c, setting, nullptr) != 0) return 1;
  return 0;
}
std::int32_t PerfectBind(DriverContext* c, std::uint32_t, Buffer) { return CapsEnabled(c, item::zdmFunc2SelectPerfectBind); }
std::int32_t BodyPrint(DriverContext* c, std::uint32_t n, Buffer b) { return DrvCapsOptionList(c, n, CapsList(b), item::zdmBodyPrint); }
std::int32_t BindTrays(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOptionList(c, n, CapsList(b), item::zdmPerfectBindTray);
}

// The position-adjust row of a setting, or null.
const AdjustRangeRow* AdjustRow(int setting) {
  for (const AdjustRangeRow* row = ModelGetAdjustRangeTable(); row && row->item != 0; ++row)
    if (row->item == setting) return row;
  return nullptr;
}
std::int32_t Adjust(DriverContext* c, int setting, bool largest, Buffer b) {
  const AdjustRangeRow* row = AdjustRow(setting);
  const std::int32_t mm10 = row ? (largest ? row->max_mm10 : row->min_mm10) : 0;
  return CapsSignedMagnitude(b, row ? ItemGetUserUnits(c, 0, mm10) : 0);
}
std::int32_t VerMax(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmAjstPosVer, true, b); }
std::int32_t VerMin(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmAjstPosVer, false, b); }
std::int32_t HorMax(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmAjstPosHor, true, b); }
std::int32_t HorMin(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmAjstPosHor, false, b); }
std::int32_t CutAdjustMax(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmCutPosAdjst, true, b); }
std::int32_t CutAdjustMin(DriverContext* c, std::uint32_t, Buffer b) { return Adjust(c, item::zdmCutPosAdjst, false, b); }
std::int32_t ForeEdge(DriverContext*, bool largest, Buffer b) {
  const AdjustRangeRow* row = AdjustRow(item::zdmPosCutForeEdge);
  if (!row) return CapsSignedMagnitude(b, 0);
  const std::int32_t mm10 = largest ? row->max_mm10 : row->min_mm10;
  const auto magnitude = static_cast<std::int32_t>(
      ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(mm10 < 0 ? -mm10 : mm10), kStoredResolution));
  return CapsSignedMagnitude(b, mm10 < 0 ? -magnitude : magnitude);
}
std::int32_t ForeEdgeMax(DriverContext* c, std::uint32_t, Buffer b) { return ForeEdge(c, true, b); }
std::int32_t ForeEdgeMin(DriverContext* c, std::uint32_t, Buffer b) { return ForeEdge(c, false, b); }

// A cut position limit in user units; -1 with the buffer untouched when the setting has no range.
std::int32_t Cut(DriverContext* c, int setting, bool largest, Buffer b) {
  std::int32_t minimum = 0, maximum = 0;
  if (!DrvCapsNumericRange(c, setting, &minimum, &maximum)) return -1;
  return CapsSignedMagnitude(b, ItemGetUserUnits(c, 0, largest ? maximum : minimum));
}
std::int32_t HeadMax(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosHead, true, b); }
std::int32_t HeadMin(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosHead, false, b); }
std::int32_t TailMax(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosTail, true, b); }
std::int32_t TailMin(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosTail, false, b); }
std::int32_t ForeMax(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosFore, true, b); }
std::int32_t ForeMin(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosFore, false, b); }
std::int32_t WidthMax(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosWidth, true, b); }
std::int32_t WidthMin(DriverContext* c, std::uint32_t, Buffer b) { return Cut(c, item::zdmCutPosWidth, false, b); }

std::int32_t CutForeEdge(DriverContext* c, std::uint32_t, Buffer) { return CapsEnabled(c, item::zdmFunc2SelectCutForeEdge); }
std::int32_t Folding(DriverContext* c, std::uint32_t, Buffer) { return CapsEnabled(c, item::zdmFuncSelectFold); }
std::int32_t CentreFold(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFunc2SelectCUD); }

constexpr CapsHandlerRow kHandlers[] = {
    {22, Covers},        {24, Always},          {25, Duplex},           {26, OddMax},         {27, OddMin},
    {28, EvenMax},       {29, EvenMin},         {34, Shift},            {35, ShiftXMax},      {36, ShiftXMin},
    {37, ShiftYMax},     {38, ShiftYMin},       {39, Sorts},            {40, Staples},        {41, Punches},
    {42, Direction},     {43, Orderly},         {44, WhitePaper},       {48, Rotation},       {66, VisibleStaples},
    {67, VisiblePunches}, {75, FoldingKinds},   {76, SeparationCycle},  {96, BackCover},      {97, ReverseCover},
    {98, CoverMedia},    {99, Chapters},        {100, MostChapters},    {101, NupLayout},     {102, BookLayout},
    {103, DuplexTypes},  {104, VisibleDuplexTypes}, {105, NupTypes},    {106, NupTypesOfEveryKind},
    {108, EdgeCorner},   {109, Corners},        {110, MarginOverlap},   {111, Crops},         {112, Creep},
    {113, CreepInMax},   {114, CreepInMin},     {115, CreepOutMax},     {116, CreepOutMin},   {126, FoldingUnit},
    {128, PerfectBind},  {129, BodyPrint},      {130, BindTrays},       {131, VerMax},        {132, VerMin},
    {133, HorMax},       {134, HorMin},         {135, HeadMax},         {136, HeadMin},       {137, TailMax},
    {138, TailMin},      {139, ForeMax},        {140, ForeMin},         {141, WidthMax},      {142, WidthMin},
    {143, CutAdjustMax}, {144, CutAdjustMin},   {146, CutForeEdge},     {147, ForeEdgeMax},   {148, ForeEdgeMin},
    {149, Folding},      {150, CentreFold},
};
static_assert(sizeof kHandlers / sizeof kHandlers[0] == 66);

}  // namespace caps_finishing

std::span<const CapsHandlerRow> DrvCapsFinishingHandlers() { return caps_finishing::kHandlers; }

}  // namespace zema
