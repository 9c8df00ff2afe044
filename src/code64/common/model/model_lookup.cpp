/*
 * Answers questions about a context's items by following records in its model image, and brings in
 * item values and rule results where the answer depends on the current job. A query typically goes
 * from an item id or symbol to a node, from the node to its value list, and along that list to an
 * option. The type and option queries share ModelGetItemNode, which for the two free-size items
 * writes the input type and restores it, so even these reads touch context state for a moment.
 * Lists hold option ids, which ItemUiToValue turns into job values.
 */
#include "model/model_lookup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "model/model_item_index.h"
#include "model/model_values.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "items/selectable_values.h"

namespace zema {
namespace {

const ModelImage* ImageOf(DriverContext* context) { return context != nullptr ? context->image : nullptr; }

// The value list of the paper item: the records of its PickPage options.
ImageRecord PaperOptions(DriverContext* context) {
  // Takes the node straight from the image with no rule evaluated, so papers that a rule hides are
  // in the list too.
  ImageRecord node = ModelImageGetItemNode(item::dmPaperSize, ImageOf(context));
  return node.Follow(image_node::kValues);
}

// `option_id` is the model's own id of the paper, not the job value; ModelFindPaperBySize shows
// the conversion between them. An id not in the list gives an empty record.
ImageRecord FindPaper(DriverContext* context, int option_id) {
  for (ImageRecord paper = PaperOptions(context); paper; paper = paper.Follow(image_option::kNext)) {
    if (paper.U16(image_option::kOptionId) == option_id) return paper;
  }
  return {};
}

// Null with a count of 0 when there is no image, no array or a zero count in the header. The array
// starts zeroed, so if a reference is missing, the entries from there on stay zero while `count`
// still gives the header's number.
std::unique_ptr<DeviceFontEntry[]> FontList(DriverContext* context, uint32_t list_field, uint32_t count_field, int* count) {
  if (count != nullptr) *count = 0;
  const ModelImage* image = ImageOf(context);
  if (image == nullptr) return nullptr;
  uint32_t n = image->HeaderU32(count_field);
  ImageRecord array{image, image->HeaderRef(list_field)};
  if (n == 0 || !array) return nullptr;
  auto fonts = std::make_unique<DeviceFontEntry[]>(n);
  uint32_t filled = 0;
  for (; filled < n; ++filled) {
    // The array holds references eight bytes apart, each leading to one font record: entry 3 is
    // reached through offset 24.
    ImageRecord entry = array.Follow(8 * filled);
    if (!entry) break;
    fonts[filled].code = entry.U32(image_font::kNumber);
    std::u16string name = SysAnsiToWide(entry.Text(image_font::kName), 31);
    // At most 31 units go into the 32-unit field, so the zero already in the last place ends the
    // name.
    name.copy(fonts[filled].name, 31);
  }
  if (count != nullptr) *count = static_cast<int>(n);
  return fonts;
}

// The printable area a page-value record gives, turned for the other orientation when `turned`.
// False, with `rectangle` untouched, when an edge lies beyond what a RECT holds, as no sound model
// gives it.
bool PrintableArea(ImageRecord record, bool turned, RECT* rectangle) {
  using namespace image_page_value;
  // The sums are made in 64 bits so that a large width cannot wrap before the range test. With
  // left 10, top 20, width 100 and height 200 the result is {10, 20, 110, 220}, or turned {20, 10,
  // 220, 110}.
  const int64_t left = record.I32(kLeft), top = record.I32(kTop);
  const int64_t right = left + record.I32(kWidth), bottom = top + record.I32(kHeight);
  auto fits = [](int64_t edge) { return edge >= INT32_MIN && edge <= INT32_MAX; };
  if (!fits(right) || !fits(bottom)) return false;
  *rectangle = turned ? RECT{static_cast<LONG>(top), static_cast<LONG>(left), static_cast<LONG>(bottom),
                             static_cast<LONG>(right)}
                      : RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                             static_cast<LONG>(bottom)};
  return true;
}

}  // namespace

ImageRecord ModelLookupItemNode(int item_id, DriverContext* context) { return ModelImageGetItemNode(item_id, ImageOf(context)); }

ImageRecord ModelGetItemNode(int item_id, DriverContext* context) {
  if (item_id != item::zdmPaperFreeSizeWidth && item_id != item::zdmPaperFreeSizeLength)
    return ModelLookupItemNode(item_id, context);
  // The free-size width and length have one definition per input type; the one that counts is
  // that of direct input.
  ItemValue saved = ItemGetValue(context, item::wdmInputFreeSizeType, nullptr);
  ItemSetValue(context, item::wdmInputFreeSizeType, 1);
  ImageRecord node = ModelFindActiveItemNode(item_id, context, 1);
  ItemSetValue(context, item::wdmInputFreeSizeType, saved);
  return node;
}

ImageRecord ModelGetItemNodeAt(DriverContext* context, int index) {
  if (context == nullptr || context->items == nullptr || index < 0 || index >= context->items->count) return {};
  return ModelGetItemNode(context->items->rows[index].id, context);
}

// Tries the node of the plain lookup first and, if a rule holds it back, walks the definitions
// with the same id for the first one of variant 0 that is not held. Flags 1 tests hidden only, 3
// tests both conditions, and without either bit the plain node is returned untested. When no
// definition passes, the record is empty.
ImageRecord ModelFindActiveItemNode(int item_id, DriverContext* context, int flags) {
  ImageRecord node = ModelLookupItemNode(item_id, context);
  if ((flags & 3) == 0) return node;
  auto held = [&](ImageRecord candidate) {
    ImageRecord rule = candidate.Follow(image_node::kRule);
    return ((flags & 1) != 0 && RuleEvalHidden(rule, 0, context)) ||
           ((flags & 2) != 0 && RuleEvalDisabled(rule, 0, context));
  };
  if (node && !held(node)) return node;
  ImageRecord found;
  ModelForEachNodeWithId(item_id, ImageOf(context), [&](ImageRecord candidate) {
    if (candidate.U16(image_node::kVariant) != 0 || held(candidate)) return true;
    found = candidate;
    return false;
  });
  return found;
}

ImageRecord ModelFindNodeBySymbol(int symbol, DriverContext* context) {
  ImageRecord found;
  ModelForEachNode(ImageOf(context), [&](ImageRecord node) {
    if (node.U16(image_node::kSymbol) != symbol) return true;
    found = node;
    return false;
  });
  return found;
}

uint32_t ModelGetItemType(int item_id, DriverContext* context) {
  // Clears bits 12 and 13 of the type word: 0x3002 becomes 0x0002.
  return ModelGetItemTypeWord(item_id, context) & 0xFFFFCFFFu;
}

uint32_t ModelGetItemTypeWord(int item_id, DriverContext* context) {
  return ModelGetItemNode(item_id, context).U16(image_node::kUiType);
}

ModelItemDefaults::ModelItemDefaults(DriverContext* context) : context_(context), image_(ImageOf(context)) {}

// Goes through ModelGetItemNode, so the context's input type is switched and restored during the
// call although the method is const.
int32_t ModelItemDefaults::DirectInputDefault(int item_id) const {
  return ModelNodeDefault(ModelGetItemNode(item_id, context_));
}

int32_t ModelGetItemDefault(int item_id, DriverContext* context) { return ModelItemDefaults(context).Of(item_id); }

ImageRecord ModelGetItemOptions(int item_id, DriverContext* context, int* default_index) {
  ImageRecord node = ModelGetItemNode(item_id, context);
  if (!node) return {};
  // Written only when the low type bit is set; otherwise the caller's variable keeps its value, so
  // it needs a start value.
  if (default_index != nullptr && (node.U16(image_node::kUiType) & 1) != 0) *default_index = node.U16(image_node::kDefaultIndex);
  return node.Follow(image_node::kValues);
}

// Tells a missing node (-1) from an item whose type has no list to count (0).
int ModelGetOptionCount(int item_id, DriverContext* context) {
  ImageRecord node = ModelGetItemNode(item_id, context);
  if (!node) return -1;
  switch (ModelMaskedType(node.U16(image_node::kUiType))) {
    case kUiBoolean: case kUiNumeric: case kUiString: return 0;
    default: return ModelCountList(node.Follow(image_node::kValues));
  }
}

// Types with low byte 1 or 2 take the id from the option record, and strings read their own field
// of the value record. Other types give 0, and a value of 0 also empties `conditions`.
uint16_t ModelNodeGetOptionId(ImageRecord node, ImageRecord option, ImageRecord* conditions) {
  uint16_t type = node.U16(image_node::kUiType);
  uint16_t value = 0;
  if ((type & 0xFF) == 1 || (type & 0xFF) == 2) {
    value = option.U16(image_option::kOptionId);
  } else if (ModelMaskedType(type) == kUiString) {
    value = option.U16(image_string::kDefault);
  }
  if (conditions != nullptr) {
    *conditions = value == 0 ? ImageRecord{} : node.Follow(image_node::kRule).Follow(image_rule::kItemRules);
  }
  return value;
}

// Uses the same low-byte test as ModelNodeGetOptionId; for other types the value record has no
// successor, so a loop over options ends after one step.
ImageRecord ModelNodeNextOption(ImageRecord node, ImageRecord option) {
  uint16_t low = node.U16(image_node::kUiType) & 0xFF;
  return low == 1 || low == 2 ? option.Follow(image_option::kNext) : ImageRecord{};
}

int ModelCountList(ImageRecord list) {
  int count = 0;
  // Relies on each record starting with the reference to the next one, at offset 0.
  for (; list; list = list.Follow(0)) ++count;
  return count;
}

std::u16string ModelGetUiResDllName(DriverContext* context) {
  const ModelImage* image = ImageOf(context);
  return image == nullptr ? std::u16string{} : image->WideText(image->HeaderRef(image_header::kUiResDllName));
}

bool ItemIsHidden(DriverContext* context, int symbol) {
  // Option 0 asks about the item itself rather than one of its choices. Symbol 0 names no item and
  // counts as not hidden.
  return symbol != 0 && RuleIsOptionHidden(ModelFindNodeBySymbol(symbol, context), 0, context);
}

bool ModelNodeIsHidden(DriverContext* context, ImageRecord node, int option) {
  if (!node) return false;
  if (RuleIsOptionHidden(node, 0, context)) return true;
  return ModelIsListType(node.U16(image_node::kUiType)) && RuleIsOptionHidden(node, option, context);
}

bool RuleProgramUsesChangedItem(DriverContext* context, ImageRecord program) {
  if (!program) return false;
  // A program is a run of four-byte records, a 16-bit kind followed by a 16-bit value. The bound
  // stops the walk at the end of the image if no end operator comes first.
  for (uint32_t at = program.at; at + 4 <= program.image->size(); at += 4) {
    uint16_t kind = program.image->U16(at), value = program.image->U16(at + 2);
    if (kind == kProgramOperator && value == kOpEnd) return false;
    if (kind != kProgramItem) continue;
    ModelItem* item = ItemFind(context, value);
    if (item != nullptr && (item->state & kItemStateChangedMask) == 1) return true;
  }
  return false;
}

bool ModelGetPaperExtentByItem(DriverContext* context, PaperExtent* out, int item_id) {
  ImageRecord node = ModelImageGetItemNode(item::dmPaperSize, ImageOf(context));
  if (!node || out == nullptr) return false;
  // An `item_id` of 0 means the paper item itself, read through its symbol.
  int32_t code = item_id != 0 ? ItemGetUiValue(context, item_id, nullptr)
                              : ItemGetUiValueBySymbol(context, node.U16(image_node::kSymbol), nullptr);
  ImageRecord paper = FindPaper(context, code);
  if (!paper) return false;
  out->width = paper.I32(image_option::kMmWidth);
  out->length = paper.I32(image_option::kMmLength);
  // Orientation 2 is landscape: a paper of 2100 by 2970 is reported as 2970 by 2100.
  if (ItemGetValue(context, item::dmOrientation, nullptr) == 2) std::swap(out->width, out->length);
  return true;
}

// Looks first for a page-value record that matches resolution, orientation and condition, then for
// one that matches without regard to orientation. Both outputs are written together on success and
// left alone when the answer is false.
bool ModelGetPaperGeometry(DriverContext* context, RECT* rectangle, PaperExtent* size, int option_id) {
  if (!ModelImageGetItemNode(item::dmPaperSize, ImageOf(context)) || rectangle == nullptr || size == nullptr)
    return false;
  int32_t resolution = ItemGetUiValue(context, item::zdmDstResolutionW, nullptr);
  int32_t orientation = ItemGetUiValue(context, item::dmOrientation, nullptr);
  ImageRecord paper = FindPaper(context, option_id);
  if (!paper) return false;
  using namespace image_page_value;
  // A record with condition symbol 0 applies unconditionally.
  auto condition_met = [&](ImageRecord record) {
    uint16_t symbol = record.U16(kCondSymbol);
    return symbol == 0 || ItemGetUiValueBySymbol(context, symbol, nullptr) == record.U16(kCondValue);
  };
  ImageRecord first = paper.Follow(image_option::kPageValues);
  for (ImageRecord record = first; record; record = record.Follow(image_page_value::kNext)) {
    if (record.U16(kResolution) != resolution || record.U16(kOrientation) != orientation || !condition_met(record)) {
      continue;
    }
    if (!PrintableArea(record, false, rectangle)) continue;
    *size = {record.I32(kPaperWidth), record.I32(kPaperLength)};
    return true;
  }
  // A record for the other orientation serves, turned.
  for (ImageRecord record = first; record; record = record.Follow(image_page_value::kNext)) {
    if (record.U16(kResolution) != resolution || !condition_met(record)) continue;
    // Turning swaps the edges here and the paper's width and length below; the two must stay in
    // step.
    if (!PrintableArea(record, true, rectangle)) continue;
    *size = {record.I32(kPaperLength), record.I32(kPaperWidth)};
    return true;
  }
  return false;
}

// Returns the job value of the first paper in list order that fits in either orientation, or 0 for
// none. The tolerance works upward only: with a paper width of 2100, tolerant accepts 2100 to 2117
// but neither 2099 nor 2118.
int32_t ModelFindPaperBySize(DriverContext* context, int32_t width, int32_t length, bool tolerant) {
  ModelItem* paper_item = ItemFind(context, item::dmPaperSize);
  const int32_t tolerance = tolerant ? 17 : 0;
  // The sum in 64 bits: the sizes come from the model, and one near the end of the range must not
  // wrap round.
  auto within = [&](int32_t value, int32_t low) { return value >= low && value <= int64_t{low} + tolerance; };
  for (ImageRecord paper = PaperOptions(context); paper; paper = paper.Follow(image_option::kNext)) {
    int32_t w = paper.I32(image_option::kMmWidth), l = paper.I32(image_option::kMmLength);
    if (!(within(width, w) && within(length, l)) && !(within(width, l) && within(length, w))) continue;
    int32_t code = ItemUiToValue(context, paper_item, paper.U16(image_option::kOptionId));
    // These codes are passed over even when the size fits, and the search goes on with later
    // papers.
    if (code == 256 || (code >= 384 && code <= 393)) continue;
    // A paper the output paper item would refuse is no answer for a paper size of the job.
    if (ItemCheckValue(item::zdmOutPaperSize, code, context) != 1) continue;
    return code;
  }
  return 0;
}

std::unique_ptr<DeviceFontEntry[]> ModelGetDeviceFonts(DriverContext* context, int* count) {
  return FontList(context, image_header::kDeviceFonts, image_header::kDeviceFontCount, count);
}

std::unique_ptr<DeviceFontEntry[]> ModelGetOptionFonts(DriverContext* context, int* count) {
  return FontList(context, image_header::kFontCartridges, image_header::kFontCartridgeCount, count);
}

// Uses the first option with a nonzero pair count. `count` is written only on success, so a caller
// must go by the returned pointer.
std::unique_ptr<FontSubstEntry[]> ModelGetFontSubstTable(DriverContext* context, int* count) {
  ImageRecord table;
  ModelForEachNode(ImageOf(context), [&](ImageRecord node) {
    if (node.U16(image_node::kUiType) != kUiFontTbl) return true;
    for (ImageRecord option = node.Follow(image_node::kValues); option; option = option.Follow(image_option::kNext)) {
      if (option.U32(image_option::kPairCount) != 0) {
        table = option;
        break;
      }
    }
    // Ends the walk at the first font-table node, whether or not it had a usable option.
    return false;
  });
  if (!table) return nullptr;
  uint32_t pairs = table.U32(image_option::kPairCount);
  auto entries = std::make_unique<FontSubstEntry[]>(pairs);
  ImageRecord firsts = table.Follow(image_option::kFirstTexts), seconds = table.Follow(image_option::kSecondTexts);
  // Text i of the one list belongs with text i of the other; both step eight bytes per entry.
  for (uint32_t i = 0; i < pairs; ++i) {
    SysAnsiToWide(firsts.Text(8 * i), 31).copy(entries[i].true_type, 31);
    SysAnsiToWide(seconds.Text(8 * i), 31).copy(entries[i].device, 31);
  }
  if (count != nullptr) *count = static_cast<int>(pairs);
  return entries;
}

int32_t ItemGetPositionMm(DriverContext* context, int which) {
  static constexpr int kItems[] = {item::zdmAjstPosVer, item::zdmAjstPosHor,  item::zdmCutPosHead, item::zdmCutPosTail,
                                   item::zdmCutPosFore, item::zdmCutPosWidth, item::zdmCutPosAdjst};
  // `which` counts from 1; a number outside 1 to 7 reads no item and gives 0.
  int32_t value = which >= 1 && which <= 7 ? static_cast<int32_t>(ItemGetValue(context, kItems[which - 1], nullptr)) : 0;
  // Rounded away from zero: the smallest tenth of a millimetre that covers the value.
  int64_t n = int64_t{value} * 254 / 1200;
  // The division truncates toward zero, so the loops step outward until the result covers the
  // value. For 5, 5 * 254 / 1200 gives 1, which covers only 4, so the answer is 2; -5 gives -2 and
  // 1200 gives exactly 254.
  if (value > 0) {
    while (n * 1200 / 254 < value) ++n;
  } else if (value < 0) {
    while (n * 1200 / 254 > value) --n;
  }
  return static_cast<int32_t>(n);
}

int32_t ItemGetCustomFuncBit(DriverContext* context, int item_id) {
  return item_id >= 1549 && item_id <= 1580 ? static_cast<int32_t>(ItemGetValue(context, item_id, nullptr)) : 0;
}

bool ItemUseGenericTrayNote() { return false; }

bool ModelIsColourModel(DriverContext* context) {
  constexpr int32_t kColourChoice = 2;  // DMCOLOR_COLOR
  ImageRecord node = ModelGetItemNode(item::dmColor, context);
  ModelItem* item = ItemFind(context, item::dmColor);
  if (!node || item == nullptr) return false;
  for (ImageRecord option = ModelGetItemOptions(item::dmColor, context, nullptr); option;
       option = ModelNodeNextOption(node, option))
    if (ItemUiToValue(context, item, ModelNodeGetOptionId(node, option, nullptr)) == kColourChoice) return true;
  return false;
}

bool ItemHasSortChoices(DriverContext* context) {
  std::int64_t values[16] = {};
  int count = 0;
  // A list longer than the buffer answers 1 with the count stored: more than one value is enough.
  if (ItemGetSelectableValues(context, item::zdmSortType, 16, values, &count) < 0) return false;
  // A single value other than 0 also counts as a choice.
  return count > 1 || (count == 1 && values[0] != 0);
}

bool InstallIsSwitchOn(int index) { return index == 1; }

bool SysIsTrayRemapSwitchOn() { return SysIsBuildFeatureOn(15) != 0; }

}  // namespace zema
