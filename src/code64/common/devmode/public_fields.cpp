#include "devmode/public_fields.h"

#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "library/switches.h"
#include "context/model_record.h"
#include "devmode/devmode_merge.h"
#include "devmode/form_names.h"
#include "devmode/public_layout.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "rules/option_rules.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr int kEventCustomSizeMerged = 44;

const ModelRecord& ContextRecord(DriverContext* context) { return ModelGetContextRecord(context); }

bool InNodeRange(int item, DriverContext* context, std::int32_t v) {
  std::int32_t low = 0, high = 0;
  return DevmodeNodeRange(item, context, &low, &high) && FieldBetween(v, low, high);
}

void SetFormName(std::uint8_t* d, const char16_t* name) { DevmodeSetFormName(d, name); }
bool FormNameEmpty(const std::uint8_t* d) { return ReadField<char16_t>(d, dm::kFormName) == 0; }
void CopyFormName(std::uint8_t* to, const std::uint8_t* from) {
  char16_t name[dm::kFormNameChars] = {};
  for (std::uint32_t i = 0; i + 1 < dm::kFormNameChars; ++i) name[i] = ReadField<char16_t>(from, dm::kFormName + 2 * i);
  SetFormName(to, name);
}

// A short field checked by `accepts`; a refused value goes back to the item's default. The field
// bit is set afterwards when `bit` is given.
void CheckShort(std::uint8_t* w, DriverContext* context, int item, std::uint32_t offset, std::int32_t fallback,
                bool (*accepts)(std::int32_t, DriverContext*), std::uint32_t bit) {
  if (!accepts(DmShort(w, offset), context)) DevmodeResetOr(context, item, fallback);
  if (bit) DmAddFields(w, bit);
}

// The same for a 32-bit field whose valid value also sets its bit.
void CheckLong(std::uint8_t* w, DriverContext* context, int item, std::uint32_t offset, std::int32_t fallback,
               bool (*accepts)(std::int32_t, DriverContext*), std::uint32_t bit) {
  if (accepts(static_cast<std::int32_t>(DmLong(w, offset)), context)) {
    DmAddFields(w, bit);
  } else {
    DevmodeResetOr(context, item, fallback);
  }
}

}  // namespace

std::uint16_t DevmodeNodeType(int item, DriverContext* context) {
  if (!ModelGetItemNode(item, context)) return 0;
  return ModelMaskedType(static_cast<std::uint16_t>(ModelGetItemType(item, context)));
}

bool DevmodeNodeRange(int item, DriverContext* context, std::int32_t* low, std::int32_t* high) {
  ImageRecord node = ModelGetItemNode(item, context);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return false;
  ImageRecord numeric = node.Follow(image_node::kValues);
  if (!numeric) return false;
  *low = numeric.I32(image_numeric::kMinimum);
  *high = numeric.I32(image_numeric::kMaximum);
  return true;
}

bool DevmodeIsLandscape(DriverContext* context) {
  const std::uint8_t* d = ContextGetDevmode(context);
  return d && DmShort(d, dm::kOrientation) == 2;
}

void ItemResetToDefault(DriverContext* context, ModelItem* item) {
  if (item) ItemDescSetUiValue(context, item, ModelGetItemDefault(item->id, context));
}

void DevmodeResetOr(DriverContext* context, int id, std::int32_t fallback) {
  if (ModelGetItemNode(id, context)) {
    ItemResetToDefault(context, ItemFind(context, id));
  } else {
    ItemSetValue(context, id, fallback);
  }
}

void DevmodeValidatePublicFields(int, DriverContext* context) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return;
  const ModelRecord& r = ContextRecord(context);
  auto type = [&](int item) { return DevmodeNodeType(item, context); };
  auto value = [&](std::uint32_t offset) { return static_cast<std::int32_t>(DmShort(w, offset)); };
  // Header fields: kept when the model describes them.
  const struct {
    int item;
    std::uint32_t offset;
    std::uint32_t fallback;
    bool wide;
  } kHeader[] = {{2, dm::kSpecVersion, r.spec_version, false},
                 {3, dm::kDriverVersion, r.driver_version, false},
                 {4, dm::kSize, DevmodeGetPublicSize(), false},
                 {5, dm::kDriverExtra, DevmodeGetSize() - DevmodeGetPublicSize(), false},
                 {6, dm::kFields, r.default_fields, true}};
  for (const auto& h : kHeader) {
    if (type(h.item)) continue;
    if (h.wide) {
      DmSetLong(w, h.offset, h.fallback);
    } else {
      WriteU16(w, h.offset, static_cast<std::uint16_t>(h.fallback));
    }
  }
  auto fix = [&](int, std::uint32_t offset, std::int32_t fallback, bool ok, std::uint32_t bit, bool bit_always) {
    if (!ok) DmSetShort(w, offset, fallback);
    if (bit && (ok || bit_always)) DmAddFields(w, bit);
  };
  const std::int32_t orientation = value(dm::kOrientation);
  fix(7, dm::kOrientation, r.default_orientation, type(7) == kUiPickOne && FieldBetween(orientation, 1, 2), DM_ORIENTATION, true);
  const std::int32_t paper = value(dm::kPaperSize);
  fix(8, dm::kPaperSize, r.default_paper_size, type(8) == kUiPickPage && (FieldBetween(paper, 1, 118) || paper >= 256),
      DM_PAPERSIZE, true);
  // Custom length and width.
  const struct {
    int item;
    std::uint32_t offset, other;
    std::int32_t fallback;
  } kSizes[] = {{9, dm::kPaperLength, dm::kPaperWidth, r.default_paper_length},
                {10, dm::kPaperWidth, dm::kPaperLength, r.default_paper_width}};
  for (const auto& s : kSizes) {
    const std::int32_t v = value(s.offset);
    const std::uint32_t bit = s.item == item::dmPaperLength ? DM_PAPERLENGTH : DM_PAPERWIDTH;
    if (type(s.item) != kUiNumeric) {
      DmSetShort(w, s.offset, s.fallback);
      DmClearFields(w, bit);
    } else if (v > 0) {
      DmSetFieldBits(w, bit, value(s.other) > 0);
    } else if (v < 0) {
      DmSetShort(w, s.offset, s.fallback);
    }
  }
  const std::int32_t scale = value(dm::kScale);
  fix(11, dm::kScale, r.default_scale,
      (type(11) == kUiNumeric && InNodeRange(item::dmScale, context, scale)) || (type(11) == kUiPickOne && scale > 0),
      0, false);
  const std::int32_t copies = value(dm::kCopies);
  fix(12, dm::kCopies, r.default_copies,
      type(12) == kUiNumeric && InNodeRange(item::dmCopies, context, copies) && copies > 0, DM_COPIES, true);
  const std::int32_t source = value(dm::kDefaultSource);
  fix(13, dm::kDefaultSource, r.default_source, type(13) == kUiPickSlot && (FieldBetween(source, 1, 15) || source >= 256),
      DM_DEFAULTSOURCE, true);
  const std::int32_t quality = value(dm::kPrintQuality);
  const bool quality_described = type(14) == kUiPickOne || type(14) == kUiNumeric;
  const bool quality_ok =
      quality_described &&
      ((type(14) == kUiPickOne && quality > 0) ||
       (type(14) == kUiNumeric && InNodeRange(item::dmPrintQuality, context, quality)) || FieldBetween(quality, -4, -1));
  fix(14, dm::kPrintQuality, r.default_print_quality, quality_ok, DM_PRINTQUALITY, true);
  fix(15, dm::kColor, r.default_color, type(15) == kUiPickOne && value(dm::kColor) > 0, DM_COLOR, false);
  fix(16, dm::kDuplex, r.default_duplex, (type(16) == kUiPickOne || type(16) == kUiBoolean) && value(dm::kDuplex) > 0,
      DM_DUPLEX, true);
  const std::int32_t y = value(dm::kYResolution);
  if ((type(17) == kUiPickOne && y > 0) || (type(17) == kUiNumeric && InNodeRange(item::dmYResolution, context, y))) {
    DmAddFields(w, DM_YRESOLUTION);
  } else {
    DmSetShort(w, dm::kYResolution, quality_described ? value(dm::kPrintQuality) : r.default_y_resolution);
  }
  fix(18, dm::kTTOption, r.default_tt_option, type(18) == kUiPickOne && value(dm::kTTOption) > 0, DM_TTOPTION, true);
  if (!ItemHasSortChoices(context)) {
    DmClearFields(w, DM_COLLATE);
    DmSetShort(w, dm::kCollate, 0);
  } else if (!(DmFields(w) & DM_COLLATE)) {
    DmSetShort(w, dm::kCollate, ItemGetNumber(context, item::zdmFuncSelectSort) != 0 ? 1 : 0);
    DmAddFields(w, DM_COLLATE);
  }
  if (type(20) && !FormNameEmpty(w)) {
    DmAddFields(w, DM_FORMNAME);
  } else {
    SetFormName(w, r.default_form_name);
    DmClearFields(w, DM_FORMNAME);
  }
  const struct {
    int item;
    std::uint32_t offset, bit;
    std::int32_t fallback;
  } kLongs[] = {{27, dm::kICMMethod, DM_ICMMETHOD, r.default_icm_method},
                {28, dm::kICMIntent, DM_ICMINTENT, r.default_icm_intent},
                {30, dm::kDitherType, DM_DITHERTYPE, r.default_dither_type}};
  for (const auto& l : kLongs) {
    if (type(l.item) == kUiPickOne && DmLong(w, l.offset) != 0) {
      DmAddFields(w, l.bit);
    } else {
      DmSetLong(w, l.offset, static_cast<std::uint32_t>(l.fallback));
    }
  }
  if (!(type(29) == kUiPickOne && DmLong(w, dm::kMediaType) != 0))
    DmSetLong(w, dm::kMediaType, static_cast<std::uint32_t>(r.default_media_type));
}

void DevmodeDefaultPublicFields(std::uint8_t* d, DriverContext* context) {
  if (!d) return;
  const ModelRecord& r = ContextRecord(context);
  WriteU16(d, dm::kSpecVersion, static_cast<std::uint16_t>(r.spec_version));
  WriteU16(d, dm::kDriverVersion, static_cast<std::uint16_t>(r.driver_version));
  WriteU16(d, dm::kSize, static_cast<std::uint16_t>(DevmodeGetPublicSize()));
  WriteU16(d, dm::kDriverExtra, static_cast<std::uint16_t>(DevmodeGetSize() - DevmodeGetPublicSize()));
  DmSetFields(d, r.default_fields);
  const struct {
    std::uint32_t offset;
    std::int32_t value;
  } kShorts[] = {{dm::kOrientation, r.default_orientation}, {dm::kPaperSize, r.default_paper_size},
                 {dm::kPaperLength, r.default_paper_length}, {dm::kPaperWidth, r.default_paper_width},
                 {dm::kScale, r.default_scale}, {dm::kCopies, r.default_copies},
                 {dm::kDefaultSource, r.default_source}, {dm::kPrintQuality, r.default_print_quality},
                 {dm::kColor, r.default_color}, {dm::kDuplex, r.default_duplex},
                 {dm::kYResolution, r.default_y_resolution}, {dm::kTTOption, r.default_tt_option},
                 {dm::kCollate, r.default_collate}};
  for (const auto& s : kShorts) DmSetShort(d, s.offset, s.value);
  SetFormName(d, r.default_form_name);
  std::memset(d + 166, 0, 188 - 166);
  DmSetLong(d, dm::kICMMethod, static_cast<std::uint32_t>(r.default_icm_method));
  DmSetLong(d, dm::kICMIntent, static_cast<std::uint32_t>(r.default_icm_intent));
  DmSetLong(d, dm::kMediaType, static_cast<std::uint32_t>(r.default_media_type));
  DmSetLong(d, dm::kDitherType, static_cast<std::uint32_t>(r.default_dither_type));
  std::memset(d + 212, 0, 8);
  DmAddFields(d, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_DUPLEX |
                     DM_TTOPTION);
  DmClearFields(d, kLengthWidth | DM_FORMNAME);
}

void DevmodeInitPublicFields(std::uint8_t* d, int mode, DriverContext* context) {
  if (mode == 1 || mode == 2) {
    if (mode == 2) {
      DevmodeInitItemDefaults(context);
      DevmodeApplyPrinterDefault(context);
    }
    DevmodeValidatePublicFields(mode, context);
  } else {
    DevmodeDefaultPublicFields(d, context);
  }
}

void DevmodeMergeFields(std::uint8_t* w, std::uint8_t* in, DriverContext* context) {
  if (!w || !in || !context) return;
  const ModelRecord& r = ContextRecord(context);
  std::uint32_t f = DmFields(in);
  // 1. The raw fields named by the input's bits. The paper lengths are not among them: the paper
  // case below takes them with a custom size, and a length taken raw beside a paper code stayed
  // on that paper until the result was merged again and got the paper's own extent.
  const struct {
    std::uint32_t bit, offset, width;
  } kRaw[] = {{DM_ORIENTATION, dm::kOrientation, 2}, {DM_PAPERSIZE, dm::kPaperSize, 2},
              {DM_COPIES, dm::kCopies, 2},
              {DM_DEFAULTSOURCE, dm::kDefaultSource, 2}, {DM_PRINTQUALITY, dm::kPrintQuality, 2},
              {DM_COLOR, dm::kColor, 2},             {DM_DUPLEX, dm::kDuplex, 2},
              {DM_YRESOLUTION, dm::kYResolution, 2}, {DM_TTOPTION, dm::kTTOption, 2},
              {DM_COLLATE, dm::kCollate, 2},         {DM_ICMMETHOD, dm::kICMMethod, 4},
              {DM_ICMINTENT, dm::kICMIntent, 4},     {DM_MEDIATYPE, dm::kMediaType, 4},
              {DM_DITHERTYPE, dm::kDitherType, 4}};
  const std::int32_t own_paper = DmShort(w, dm::kPaperSize);
  const std::uint32_t own_media = DmLong(w, dm::kMediaType);
  for (const auto& raw : kRaw)
    if (f & raw.bit) std::memcpy(w + raw.offset, in + raw.offset, raw.width);
  // 2, 3. Source and orientation.
  if (f & DM_DEFAULTSOURCE) {
    const std::int32_t v = DmShort(in, dm::kDefaultSource);
    if (DevmodeCheckDefaultSource(v, context)) DmSetShort(w, dm::kDefaultSource, v);
    else
      DevmodeResetOr(context, item::dmDefaultSource, r.default_source);
    DmAddFields(w, DM_DEFAULTSOURCE);
  }
  if (f & DM_ORIENTATION) {
    const std::int32_t v = DmShort(in, dm::kOrientation);
    if (DevmodeCheckOrientation(v, context)) DmSetShort(w, dm::kOrientation, v);
    else
      DevmodeResetOr(context, item::dmOrientation, r.default_orientation);
    DmAddFields(w, DM_ORIENTATION);
  }
  // 4. Paper: a custom size, a paper code, the orientation alone, or the form name.
  if (DmShort(in, dm::kPaperSize) == 256) f = (f & ~DM_PAPERSIZE) | kLengthWidth;
  const bool long_paper = ItemGetNumber(context, item::zdmFuncSelectFreeShortOver) == 1;
  if (long_paper) f = (f & ~kLengthWidth) | DM_PAPERSIZE;
  const std::int32_t in_length = DmShort(in, dm::kPaperLength), in_width = DmShort(in, dm::kPaperWidth);
  auto extent_into_w = [&] {
    PaperExtent e;
    if (!ModelGetPaperExtentByItem(context, &e, item::dmPaperSize)) return;
    DmSetShort(w, dm::kPaperLength, e.length);
    DmSetShort(w, dm::kPaperWidth, e.width);
  };
  const bool custom_taken = (f & kLengthWidth) == kLengthWidth && in_width >= 1 && in_length >= 1 && !(f & DM_PAPERSIZE);
  // A named custom size whose name was cleared (or that no one named) is no paper: a paper code
  // naming it counts as a code the model does not have.
  const std::int32_t in_code = DmShort(in, dm::kPaperSize);
  const bool gone = UserListIsFreeSizePaper(in_code) && !UserListIsFreeSizeInUse(context, in_code);
  if (custom_taken) {
    // The caller's paper code goes with its size, unless the model has no such paper: then the
    // result says "custom size" (256). Left standing beside the paper bit, an unknown code sent
    // the next merge of the result to the default paper, dropping the size.
    const std::int32_t code = in_code;
    const bool known =
        code == 256 || (!gone && (ItemIsCustomSlotPaper(code, context) || DevmodeCheckPaperSize(code, context)));
    DmSetShort(w, dm::kPaperSize, known ? code : 256);
    DmSetShort(w, dm::kPaperLength, in_length);
    DmSetShort(w, dm::kPaperWidth, in_width);
    DmAddFields(w, kLengthWidth);
    DmSetFieldBits(w, DM_PAPERSIZE, ItemGetNumber(context, item::zdmHidden2Func24) != 0);
    ModuleBroadcastEvent(context, kEventCustomSizeMerged, w);
    ItemSetValue(context, item::zdmPaperFreeSizeLength,
                 ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(in_length), 1200));
    ItemSetValue(context, item::zdmPaperFreeSizeWidth,
                 ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(in_width), 1200));
  } else if (f & DM_PAPERSIZE) {
    const std::int32_t code = in_code;
    if (!gone && ItemIsCustomSlotPaper(code, context)) {
      DmSetShort(w, dm::kPaperSize, code);
      if (long_paper) {
        DmClearFields(w, kLengthWidth);
      } else {
        UserListLoadFreeSizes(context);
        const int slot_no = UserListFreeSizeSlotOf(context, code);
        UserListCaptureCustomSize(context, code, slot_no);
        if (context && context->work) {
          const FreeSizeSlot& slot = context->work->free_sizes[slot_no];
          const auto length = ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(slot.length > 0 ? slot.length : 0), 1200);
          const auto width = ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(slot.width > 0 ? slot.width : 0), 1200);
          DmSetShort(w, dm::kPaperLength, static_cast<std::int32_t>(length));
          DmSetShort(w, dm::kPaperWidth, static_cast<std::int32_t>(width));
        }
        DmAddFields(w, kLengthWidth);
      }
    } else if (!gone && DevmodeCheckPaperSize(code, context)) {
      DmSetShort(w, dm::kPaperSize, code);
      DmClearFields(w, kLengthWidth);
      if (!long_paper) extent_into_w();
    } else {
      DevmodeResetOr(context, item::dmPaperSize, r.default_paper_size);
      DmClearFields(w, kLengthWidth);
    }
    DmAddFields(w, DM_PAPERSIZE);
  } else {
    // Paper 256 without a length and width to take is no paper at all: the working devmode keeps
    // its own. Left standing, the code came back as a custom size with the paper bit, which the
    // next merge, taking the size, handed back without it.
    DmSetShort(w, dm::kPaperSize, own_paper);
  }
  if (!custom_taken && !(f & DM_PAPERSIZE) && (f & DM_ORIENTATION)) {
    const std::uint32_t wf = DmFields(w);
    const bool valid_custom = (wf & kLengthWidth) == kLengthWidth && DmShort(w, dm::kPaperLength) > 0 &&
                              DmShort(w, dm::kPaperWidth) > 0 && !(wf & DM_PAPERSIZE);
    if (!valid_custom && (wf & DM_PAPERSIZE) && !ItemIsCustomSlotPaper(DmShort(w, dm::kPaperSize), context))
      extent_into_w();
  }
  // The form name whatever the paper case was: a name taken only when no paper bit came with it
  // would be lost again when the result, which carries the paper bits, is handed in once more.
  // An empty name asks for no form: the working devmode keeps its own name without the bit, as
  // the driver's default carries it. Emptied, the name would come back from the working devmode
  // when the result, which no longer claims a form, is handed in again.
  if (f & DM_FORMNAME) {
    if (FormNameEmpty(in) || FormNameEmpty(w)) {
      DmClearFields(w, DM_FORMNAME);
    } else {
      CopyFormName(w, in);
      DmAddFields(w, DM_FORMNAME);
    }
  }
  // 5, 6. Scale and copies. The driver scales through its own settings and never claims
  // DM_SCALE, so a merge that took the caller's dmScale would hand back a value the next merge
  // drops: the working devmode keeps its own scale, and the bit stays clear.
  DmClearFields(w, DM_SCALE);
  if (f & DM_COPIES) {
    std::int32_t low = r.copies_min, high = r.copies_max;
    DevmodeNodeRange(item::dmCopies, context, &low, &high);
    if (!FieldBetween(DmShort(w, dm::kCopies), low, high)) DmSetShort(w, dm::kCopies, r.default_copies);
    DmAddFields(w, DM_COPIES);
  }
  // 7. Media type. A working devmode that does not claim DM_MEDIATYPE takes no media type into
  // its settings and keeps its own field: the caller's value left standing there was handed back
  // without the bit, and the next merge of the result gave the settings' media again.
  if ((f & DM_MEDIATYPE) && !(DmFields(w) & DM_MEDIATYPE)) {
    DmSetLong(w, dm::kMediaType, own_media);
  } else if ((f & DM_MEDIATYPE) && !DevmodeCheckMediaType(static_cast<std::int32_t>(DmLong(w, dm::kMediaType)), context)) {
    DevmodeResetOr(context, item::dmMediaType, r.default_media_type);
  }
  // 8, 9. Print quality, then the y resolution follows it.
  if (f & DM_PRINTQUALITY) {
    const int forced = SysIsBuildFeatureOn(29) ? ModelGetForcedPrintQuality(context) : 0;
    if (forced != 0 && forced != DmShort(in, dm::kPrintQuality)) {
      DmSetShort(in, dm::kPrintQuality, forced);
      DmSetShort(w, dm::kPrintQuality, forced);
    }
    DevmodeMergePrintQuality(w, in, context);
  }
  DmSetShort(w, dm::kYResolution, DmShort(w, dm::kPrintQuality));
  DmAddFields(w, DM_YRESOLUTION);
  // 10 to 12. Duplex, colour and TrueType option.
  if (f & DM_DUPLEX)
    CheckShort(w, context, item::dmDuplex, dm::kDuplex, r.default_duplex, DevmodeCheckDuplex, DM_DUPLEX);
  if (f & DM_COLOR) CheckShort(w, context, item::dmColor, dm::kColor, r.default_color, DevmodeCheckColor, DM_COLOR);
  if (f & DM_TTOPTION) {
    if (DevmodeCheckTTOption(DmShort(w, dm::kTTOption), context)) DmAddFields(w, DM_TTOPTION);
    else
      DevmodeResetOr(context, item::dmTTOption, r.default_tt_option);
  }
  // 13. Collation exists only with sort choices.
  DmClearFields(w, DM_COLLATE);
  DmSetShort(w, dm::kCollate, 0);
  if (ItemHasSortChoices(context)) {
    DmAddFields(w, DM_COLLATE);
    const bool on = (f & DM_COLLATE) ? DmShort(in, dm::kCollate) == 1 : ItemGetNumber(context, item::zdmFuncSelectSort) != 0;
    DmSetShort(w, dm::kCollate, on ? 1 : 0);
  }
  // 14. Colour-management and dithering fields.
  if (f & DM_ICMMETHOD)
    CheckLong(w, context, item::dmICMMethod, dm::kICMMethod, r.default_icm_method, DevmodeCheckICMMethod, DM_ICMMETHOD);
  if (f & DM_ICMINTENT)
    CheckLong(w, context, item::dmICMIntent, dm::kICMIntent, r.default_icm_intent, DevmodeCheckICMIntent, DM_ICMINTENT);
  if (f & DM_DITHERTYPE)
    CheckLong(w, context, item::dmDitherType, dm::kDitherType, r.default_dither_type, DevmodeCheckDitherType,
              DM_DITHERTYPE);
}

void DevmodeMergePrintQuality(std::uint8_t* w, std::uint8_t* in, DriverContext* context) {
  if (!w || !in || !context) return;
  const ModelRecord& r = ContextRecord(context);
  const std::int32_t q = DmShort(in, dm::kPrintQuality);
  if (DevmodeIsResolutionKeyword(q)) {
    DevmodeResetOr(context, item::dmPrintQuality, r.default_print_quality);
  } else if (DevmodeCheckPrintQuality(q, context)) {
    DmSetShort(w, dm::kPrintQuality, q);
  } else if (ItemFind(context, item::zdmDstResolutionW)) {
    ResolutionChoiceEvent choice{w, 38, q};
    ModuleBroadcastEvent(context, kEventResolutionChoice, &choice);
    DmSetShort(w, dm::kPrintQuality, choice.value);
  } else {
    DmSetShort(w, dm::kPrintQuality, r.default_print_quality);
  }
  // The resolution item that the quality must suit.
  const int resolution_item = DevmodeNodeType(item::zdmDstResolutionW, context) == kUiNumeric ? 152 : 38;
  ModelItem* resolution = ItemFind(context, resolution_item);
  const std::int32_t quality = DmShort(w, dm::kPrintQuality);
  std::int32_t candidate = quality;
  if (resolution_item == 152) {
    const std::int32_t code = ItemGetNumber(context, item::zdmDstResolutionBoth);
    const ResolutionRow* row = DevmodeFindResolution(code);
    if (ItemGetNumber(context, item::zdmUseUserMacro) != 1 || !row || row->x_dpi != quality) {
      candidate = quality;
      for (std::int32_t c = DevmodeFindResolutionCodeByX(quality); c != 0; c = DevmodeNextResolutionCodeByX(quality, c)) {
        if (ItemCheckFieldByNode(resolution, item::zdmDstResolutionBoth, c, context) == kCheckValid) {
          candidate = c;
          break;
        }
      }
    } else {
      candidate = code;
    }
  }
  if (resolution) {
    const std::int32_t answer = ItemCheckFieldByNode(resolution, resolution_item, candidate, context);
    if (answer != kCheckValid && answer != kCheckDisabled) {
      ResolutionChoiceEvent choice{w, resolution_item, candidate};
      ModuleBroadcastEvent(context, kEventResolutionChoice, &choice);
      if (resolution_item == 152) {
        if (const ResolutionRow* row = DevmodeFindResolution(choice.value)) DmSetShort(w, dm::kPrintQuality, row->x_dpi);
      } else {
        DmSetShort(w, dm::kPrintQuality, choice.value);
      }
    }
  }
  // A user macro's quality list may name another resolution.
  const std::uint32_t flags = ItemGetMergeFlags(context);
  if (ItemGetNumber(context, item::zdmUseUserMacro) == 1 && (flags & kMergeDocumentSheets) && (flags & kMergeInPrompt)) {
    const std::int32_t macro = ItemGetNumber(context, item::zdmUserPrintMacro);
    if (FieldBetween(macro, 32, 39) || macro == 160) {
      const std::int32_t before = DmShort(w, dm::kPrintQuality);
      DevmodePushUndo(context);
      UserListApplyQuality(context, macro - 32);
      const std::int32_t chosen = ItemGetNumber(context, item::zdmDstResolutionW);
      DevmodePopUndo(context, true);
      if (chosen != before) DmSetShort(w, dm::kPrintQuality, chosen);
    }
  }
  if (!(flags & kMergeSettingsFile)) {
    const std::int32_t allowed = RuleGetAllowedPrintQuality(context, 0);
    if (allowed != 0) DmSetShort(w, dm::kPrintQuality, allowed);
  }
  DmAddFields(w, DM_PRINTQUALITY);
}

void DevmodeResolutionFromQuality(std::uint8_t* d, DriverContext* context) {
  if (!d) return;
  const std::int32_t quality = DmShort(d, dm::kPrintQuality);
  const bool new_resolution = ItemGetNumber(context, item::zdmDstResolutionW) != quality;
  DmSetShort(d, dm::kYResolution, quality);
  ItemSetValue(context, item::zdmDstResolutionW, quality);
  ItemSetValue(context, item::zdmDstResolutionH, quality);
  // A new resolution brings the quality balance that suits it; the same resolution coming back
  // (every merge and rule refresh passes here) keeps the balance a person chose for the job.
  if (new_resolution) ModelSetDefaultBalanceMacro(quality, context);
}

void DevmodeQualityFromResolution(std::uint8_t* d, DriverContext* context) {
  if (!d) return;
  const std::int32_t resolution = ItemGetNumber(context, item::zdmDstResolutionW);
  ItemSetValue(context, item::zdmDstResolutionH, resolution);
  DmSetShort(d, dm::kPrintQuality, resolution);
  DmSetShort(d, dm::kYResolution, resolution);
}

int DevmodeGetResolutionLimit(DriverContext*) { return 0; }

const ResolutionRow* DevmodeFindResolution(std::int32_t code) {
  if (code == 0) return nullptr;
  for (const ResolutionRow* row = ModelGetResolutionTable(); row->code != 0; ++row)
    if (row->code == code) return row;
  return nullptr;
}

std::int32_t DevmodeFindResolutionCode(std::int32_t x, std::int32_t y) {
  if (x == 0 || y == 0) return 0;
  for (const ResolutionRow* row = ModelGetResolutionTable(); row->code != 0; ++row)
    if (row->x_dpi == x && row->y_dpi == y) return row->code;
  return 0;
}

std::int32_t DevmodeFindResolutionCodeByX(std::int32_t x) {
  for (const ResolutionRow* row = ModelGetResolutionTable(); row->code != 0; ++row)
    if (row->x_dpi == x) return row->code;
  return 0;
}

std::int32_t DevmodeNextResolutionCodeByX(std::int32_t x, std::int32_t code) {
  const ResolutionRow* row = ModelGetResolutionTable();
  while (row->code != 0 && row->code != code) ++row;
  if (row->code == 0) return 0;
  for (++row; row->code != 0; ++row)
    if (row->x_dpi == x) return row->code;
  return 0;
}

}  // namespace zema
