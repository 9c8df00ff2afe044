// Paper, tray, media and size capabilities: the input and output trays, media types and paper
// sizes offered now with their names, the paper extents, the custom-size, scale and copy limits
// and a few paper-handling switches.
#include <array>
#include <vector>

#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"
#include "caps/caps_query.h"
#include "devmode/caps_lists.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_paper {

using Buffer = void*;

// The automatic-selection tray code.
constexpr std::int32_t kAutoTray = 7;
// DeviceCapabilities codes of the paper extents.
constexpr int kDcMinExtent = 4;
constexpr int kDcMaxExtent = 5;

// The shared device-capability builders in the shapes the settings API's builders take. The
// trays and papers an application is offered here are the ones the device capabilities give.
int Bins(DriverContext* context, std::uint16_t* codes, int) { return DevmodeCapsBins(context, codes); }
int BinNames(DriverContext* context, char16_t* names, int width, int) { return DevmodeCapsBinNames(context, names, width); }
int Papers(DriverContext* context, std::uint16_t* codes, int setting) { return DevmodeCapsPapers(context, codes, setting); }
int PaperNames(DriverContext* context, char16_t* names, int width, int setting) {
  return DevmodeCapsPaperNames(context, names, width, setting);
}

// Each list hands out what its status set takes: the codes of the model's options that are
// neither hidden nor disabled (a disabled choice would not stand after the set), named by the
// builders that name them for the device capabilities or by the options' own texts. With no
// tray disabled the trays are the device capabilities' bins.
std::int32_t InputTrays(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedList(c, n, CapsList(b), item::dmDefaultSource, DrvApiOfferedOptionCodes);
}
std::int32_t InputTrayNames(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedNames(c, n, CapsNames(b), item::dmDefaultSource, kNameWidthTray, Bins, BinNames);
}
std::int32_t MediaTypes(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedList(c, n, CapsList(b), item::zdmMediaType, DrvApiOfferedOptionCodes);
}
std::int32_t MediaNames(DriverContext* c, std::uint32_t n, Buffer b, int width) {
  return DrvCapsOfferedNames(c, n, CapsNames(b), item::zdmMediaType, width, DrvApiOfferedOptionCodes,
                             DrvApiOfferedOptionNames);
}
std::int32_t MediaTypeNames(DriverContext* c, std::uint32_t n, Buffer b) { return MediaNames(c, n, b, kNameWidthPaper); }
std::int32_t LongMediaTypeNames(DriverContext* c, std::uint32_t n, Buffer b) { return MediaNames(c, n, b, kNameWidthPath); }
std::int32_t OutputTrays(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedList(c, n, CapsList(b), item::zdmOutputTrayID, DrvApiOfferedOptionCodes);
}
std::int32_t OutputTrayNames(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedNames(c, n, CapsNames(b), item::zdmOutputTrayID, kNameWidthPaper, DrvApiOfferedOptionCodes,
                             DrvApiOfferedOptionNames);
}
std::int32_t Landscape(DriverContext* c, std::uint32_t, Buffer) { return ModelGetLandscapeAngle(c) != 0 ? 1 : 0; }
std::int32_t PaperSizes(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsCodeList(c, n, CapsList(b), item::dmPaperSize, Papers);
}
std::int32_t PaperSizeNames(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsNameList(c, n, CapsNames(b), kNameWidthPaper, item::dmPaperSize, PaperNames);
}
std::int32_t PaperExtents(DriverContext* c, std::uint32_t, Buffer b) { return DevmodeCapsPaperSizes(c, CapsList(b)); }
std::int32_t Extent(DriverContext* c, int which, Buffer b) {
  std::uint16_t pair[2] = {0, 0};
  DevmodeCapsExtent(c, pair, which);
  return CapsPair16(b, pair[0], pair[1]);
}
std::int32_t LargestPaper(DriverContext* c, std::uint32_t, Buffer b) { return Extent(c, kDcMaxExtent, b); }
std::int32_t SmallestPaper(DriverContext* c, std::uint32_t, Buffer b) { return Extent(c, kDcMinExtent, b); }
std::int32_t OutputPapers(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedList(c, n, CapsList(b), item::zdmOutPaperSize, DrvApiOfferedOptionCodes);
}
std::int32_t OutputPaperNames(DriverContext* c, std::uint32_t n, Buffer b) {
  return DrvCapsOfferedNames(c, n, CapsNames(b), item::zdmOutPaperSize, kNameWidthPaper, Papers, PaperNames);
}
std::int32_t MostCopies(DriverContext* c, std::uint32_t, Buffer) { return DrvCapsMaxCopies(c); }

std::int32_t Scaling(DriverContext* c, std::uint32_t, Buffer) {
  std::vector<std::int32_t> kinds;
  if (CapsVisibleValues(c, item::zdmScaleType, kinds) < 0) return -1;
  for (std::int32_t kind : kinds)
    if (kind >= 1 && kind <= 3) return 1;
  return 0;
}
std::int32_t ScaleLimit(DriverContext* c, bool largest, Buffer b) {
  std::uint16_t minima[2] = {0, 0}, maxima[2] = {0, 0};
  if (!DrvCapsScaleRange(c, minima, maxima)) return -1;
  const std::uint16_t* pair = largest ? maxima : minima;
  return CapsPair16(b, pair[0], pair[1]);
}
std::int32_t LargestScale(DriverContext* c, std::uint32_t, Buffer b) { return ScaleLimit(c, true, b); }
std::int32_t SmallestScale(DriverContext* c, std::uint32_t, Buffer b) { return ScaleLimit(c, false, b); }

// Separator marks need a choice of trays: more than one tray other than automatic selection.
std::int32_t SeparatorMarks(DriverContext* c, std::uint32_t, Buffer) {
  if (!CapsOffered(c, item::zdmFuncSelectMark)) return 0;
  const int count = InputTrays(c, 2, nullptr);
  std::vector<std::int32_t> trays;
  try {
    trays.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  } catch (...) {
    return count > 1 ? 1 : 0;
  }
  if (count <= 0 || InputTrays(c, 2, trays.data()) != count) return 0;
  int others = 0;
  for (std::int32_t tray : trays)
    if (tray != kAutoTray) ++others;
  return others > 1 ? 1 : 0;
}

std::int32_t PrintAreas(DriverContext* c, std::uint32_t, Buffer b) {
  return CapsVisibleList(c, CapsList(b), item::zdmExtPrintArea, -1);
}

// The papers of separator marks end with a 0 entry; a model without its own choice offers [1, 0].
std::int32_t SeparatorMarkPapers(DriverContext* c, std::uint32_t, Buffer b) {
  if (DrvCapsDispatch(c, 23, nullptr) != 1) return 0;
  ImageRecord node = ModelGetItemNode(item::zdmMarkPaperType, c);
  if (node && !RuleIsOptionHidden(node, 0, c)) {
    std::vector<std::int32_t> values;
    if (CapsVisibleValues(c, item::zdmMarkPaperType, values) < 0) return b ? -1 : 2;
    values.push_back(0);
    return CapsPutEntries(CapsList(b), 0, values);
  }
  return CapsPutEntries(CapsList(b), 0, {1, 0});
}

std::int32_t FitToA4(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutput2A4Fit); }
std::int32_t ManualTrayOrientation(DriverContext* c, std::uint32_t, Buffer) {
  return CapsOffered(c, item::zdmExtOutput2OrientationManualTray);
}
std::int32_t PaperFace(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmExtOutput2PaperFace); }
std::int32_t NearStandard(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmExtOutput2NearStandard); }
std::int32_t LargestCustom(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsCustomSizeLimit(c, static_cast<std::int32_t*>(b), 1);
}
std::int32_t SmallestCustom(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsCustomSizeLimit(c, static_cast<std::int32_t*>(b), 0);
}

constexpr CapsHandlerRow kHandlers[] = {
    {2, InputTrays},        {3, InputTrayNames},      {4, MediaTypes},        {5, MediaTypeNames},
    {6, OutputTrays},       {7, OutputTrayNames},     {9, Landscape},         {10, PaperSizes},
    {11, PaperSizeNames},   {12, PaperExtents},       {13, LargestPaper},     {14, SmallestPaper},
    {15, OutputPapers},     {16, OutputPaperNames},   {17, MostCopies},       {19, Scaling},
    {20, LargestScale},     {21, SmallestScale},      {23, SeparatorMarks},   {47, PrintAreas},
    {56, SeparatorMarkPapers}, {69, FitToA4},         {88, ManualTrayOrientation}, {117, PaperFace},
    {119, NearStandard},    {124, LargestCustom},     {125, SmallestCustom},  {127, LongMediaTypeNames},
};

}  // namespace caps_paper

std::span<const CapsHandlerRow> DrvCapsPaperHandlers() { return caps_paper::kHandlers; }

}  // namespace zema
