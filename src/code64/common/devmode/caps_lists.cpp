/*
 * Answers the device capability queries by walking the options of a model item and turning each
 * listed one into a code, a name or a size. Codes, names and paper sizes share one walker, which
 * keeps the count and hands each callback the index to write at; resolutions have a walk of their
 * own because two items can supply them. Counting and filling are separate calls over the same
 * context, so the context must not change between them. The paper queries load the user's free
 * sizes before they walk. The remaining functions read limits from the model record or judge a
 * default devmode's colour.
 */
#include "devmode/caps_lists.h"

#include <algorithm>
#include <cstring>

#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "context/model_record.h"
#include "tables/model_tables.h"
#include "texts/strings.h"
#include "system/services.h"
#include "devmode/private_devmode.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"
#include "modules/module_registry.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Asks the modules whether bins hidden by the rules are listed too; resolutions have an event of
// their own.
constexpr int kEventAllBins = 33;

// The option walk of one item node: the node when its type is `type` and it has options.
struct OptionWalk {
  ImageRecord node;
  // Head of the option chain; the later options are reached through ModelNodeNextOption with the
  // same node.
  ImageRecord first;
};

// Fails on a missing node, item id 0, another masked type or no first option. The node may already
// be filled in on failure, so the walk is used only after true.
bool WalkOf(DriverContext* context, int item, std::uint16_t type, OptionWalk* walk) {
  walk->node = ModelGetItemNode(item, context);
  if (!walk->node || walk->node.U16(image_node::kItemId) == 0) return false;
  if (ModelMaskedType(static_cast<std::uint16_t>(ModelGetItemType(item, context))) != type) return false;
  walk->first = ModelGetItemOptions(item, context, nullptr);
  return static_cast<bool>(walk->first);
}

// Visits the options of `item` in the model's order; `visit` (option, id, hidden, index) answers
// -1 to end the list as unusable, 0 to leave the option out, 1 to count it.
template <class Visit>
int VisitOptions(DriverContext* context, int item, std::uint16_t type, Visit visit) {
  OptionWalk walk;
  if (!WalkOf(context, item, type, &walk)) return -1;
  int count = 0;
  for (ImageRecord option = walk.first; option; option = ModelNodeNextOption(walk.node, option)) {
    const int id = ModelNodeGetOptionId(walk.node, option, nullptr);
    const int answer = visit(option, id, RuleIsOptionHidden(walk.node, id, context), count);
    // Elements written before this point stay in the output; only the -1 tells the caller to
    // discard them.
    if (answer < 0) return -1;
    // The running count is also the next index, so leaving options out makes no gaps: with A,
    // hidden B and C, C is written at index 1.
    count += answer;
  }
  // An empty list answers -1 like an unusable one, so 0 is never returned.
  return count > 0 ? count : -1;
}

// The DEVMODE code of an option: its named constant. `strict`: a record without its flag counts
// as missing.
const ModelOption* Constant(int item, int option, bool strict) {
  const ModelOption* record = ModelFindOption(item, option);
  if (!record || (strict && record->flag == 0)) return nullptr;
  return record;
}

// The event starts at zero, so hidden options stay out unless a module sets the field. Bins borrow
// the record made for resolutions.
bool AllListed(DriverContext* context, int event) {
  ModuleResolutionsEvent all{0, 0};
  ModuleBroadcastEvent(context, event, &all);
  return all.all_resolutions != 0;
}

void ClearSlot(char16_t* slot, int chars) { std::fill(slot, slot + chars, u'\0'); }

// Clearing first leaves an empty name if the load writes nothing, and the forced last zero
// terminates a text that fills the slot. Needs at least one character of room.
void LoadName(DriverContext* context, int option, char16_t* slot, int chars) {
  ClearSlot(slot, chars);
  ResLoadString(context, static_cast<unsigned>(option), slot, chars);
  slot[chars - 1] = u'\0';
}

// Turns a stored length at 1200 dots per inch into 0.1 mm, so 1200 gives 254. Negative values
// become 0 first, because the unsigned cast would make them huge.
std::int32_t MetricOf(std::int32_t stored) {
  return static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(std::max(stored, 0)), 1200));
}

// Codes (bins, papers): -1 as soon as an option has no code.
int CodeList(DriverContext* context, int item, std::uint16_t type, bool all, std::uint16_t* out) {
  return VisitOptions(context, item, type, [&](ImageRecord, int id, bool hidden, int index) {
    const ModelOption* code = Constant(item, id, true);
    // The code is looked up before the hidden test, so even a hidden option without a code makes
    // the whole list -1.
    if (!code) return -1;
    if (!all && hidden) return 0;
    if (out) out[index] = static_cast<std::uint16_t>(code->second);
    return 1;
  });
}

// A resolution element: a pair of dpi, or in the settings API one resolution code.
struct ResolutionWriter {
  std::int32_t* out;
  bool codes;
  // Counts elements, not array places: as dpi pairs, element 2 fills out[4] and out[5].
  int count = 0;
  // One dpi is written as both x and y, so in pair mode a caller may pass only square resolutions.
  void Pair(std::int32_t dpi, std::int32_t code) {
    if (out) {
      if (codes) {
        out[count] = code;
      } else {
        out[2 * count] = dpi;
        out[2 * count + 1] = dpi;
      }
    }
    ++count;
  }
};

// The cut to a signed 16-bit number makes a code with its top bit set negative, as 0xFFFF becomes
// -1.
std::int32_t CodeOfDpi(std::int32_t dpi) {
  return static_cast<std::int16_t>(DevmodeFindResolutionCode(dpi, dpi));
}

// The resolutions of items 38 and 152; false when the list falls back to the default.
bool ResolutionList(DriverContext* context, bool all, ResolutionWriter* writer) {
  ImageRecord node = ModelGetItemNode(item::zdmDstResolutionW, context);
  if (!node) return false;
  const std::uint16_t type = ModelMaskedType(node.U16(image_node::kUiType));
  // A pick-one item 38 lists its own options. When it is numeric, item 152 decides between the
  // current value alone and a list of its own.
  if (type == kUiPickOne) {
    ImageRecord option = ModelGetItemOptions(item::zdmDstResolutionW, context, nullptr);
    if (!option) return false;
    // Codes are checked before anything is written, so a fall back never follows a partial list.
    for (ImageRecord o = option; o; o = ModelNodeNextOption(node, o))
      if (!Constant(item::zdmDstResolutionW, ModelNodeGetOptionId(node, o, nullptr), true)) return false;
    for (; option; option = ModelNodeNextOption(node, option)) {
      const int id = ModelNodeGetOptionId(node, option, nullptr);
      if (!all && RuleIsOptionHidden(node, id, context)) continue;
      // The loop above found a code for every option, hidden ones included, so the pointer needs
      // no test here.
      const std::int32_t dpi = Constant(item::zdmDstResolutionW, id, true)->second;
      writer->Pair(dpi, CodeOfDpi(dpi));
    }
    return writer->count > 0;
  }
  // A numeric item has no options to walk, so its current value stands in; 0 gives nothing to list
  // and falls back.
  const std::int32_t current = static_cast<std::int32_t>(ItemGetValue(context, item::zdmDstResolutionW, nullptr));
  if (type != kUiNumeric || current == 0) return false;
  ImageRecord both = ModelGetItemNode(item::zdmDstResolutionBoth, context);
  if (!both) return false;
  const std::uint16_t both_type = ModelMaskedType(both.U16(image_node::kUiType));
  if (both_type == kUiNumeric) {
    writer->Pair(current, CodeOfDpi(current));
    return true;
  }
  ImageRecord option = ModelGetItemOptions(item::zdmDstResolutionBoth, context, nullptr);
  if (both_type != kUiPickOne || !option) return false;
  for (ImageRecord o = option; o; o = ModelNodeNextOption(both, o)) {
    const int id = ModelNodeGetOptionId(both, o, nullptr);
    // Every option needs a code, but only those that will be listed need a resolution row, since
    // the second loop reads the row of those alone.
    const ModelOption* code = Constant(item::zdmDstResolutionBoth, id, true);
    if (!code || ((all || !RuleIsOptionHidden(both, id, context)) && !DevmodeFindResolution(code->second)))
      return false;
  }
  std::int32_t last_x = 0, last_y = 0;
  for (; option; option = ModelNodeNextOption(both, option)) {
    const int id = ModelNodeGetOptionId(both, option, nullptr);
    if (!all && RuleIsOptionHidden(both, id, context)) continue;
    const std::int32_t code = Constant(item::zdmDstResolutionBoth, id, true)->second;
    const ResolutionRow* row = DevmodeFindResolution(code);
    // A code can name different x and y dpi, so the code list keeps such resolutions, while the
    // pair list below drops them.
    if (writer->codes) {
      writer->Pair(row->x_dpi, code);
      continue;
    }
    if (row->x_dpi != row->y_dpi) continue;
    // Skips a square resolution equal to the last square one: 600, 600, 1200 gives two elements.
    // Only neighbours are compared, so 600, 1200, 600 gives three.
    if (row->x_dpi != last_x && row->y_dpi != last_y) writer->Pair(row->x_dpi, code);
    last_x = row->x_dpi;
    last_y = row->y_dpi;
  }
  return writer->count > 0;
}

// The document's paper is a page list; the other paper settings (the output paper) are plain lists.
std::uint16_t PaperListType(int paper_item) { return paper_item == item::dmPaperSize ? kUiPickPage : kUiPickOne; }

// The bound 0x7FFF keeps the result positive even when it is read as a signed 16-bit number.
std::int32_t Clamp16(std::int32_t v) { return std::clamp(v, 0, 0x7FFF); }

}  // namespace

int DevmodeCapsBins(DriverContext* context, std::uint16_t* out) {
  // Uses the same event answer as DevmodeCapsBinNames, which keeps codes and names in step when
  // hidden bins are listed.
  return CodeList(context, item::dmDefaultSource, kUiPickSlot, AllListed(context, kEventAllBins), out);
}

int DevmodeCapsBinNames(DriverContext* context, char16_t* out, int slot_chars) {
  if (slot_chars <= 0) return -1;
  const bool all = AllListed(context, kEventAllBins);
  // Names are loaded by option id, so an option without a code does not end this list.
  return VisitOptions(context, item::dmDefaultSource, kUiPickSlot, [&](ImageRecord, int id, bool hidden, int index) {
    if (!all && hidden) return 0;
    if (out) LoadName(context, id, out + static_cast<std::size_t>(index) * slot_chars, slot_chars);
    return 1;
  });
}

int DevmodeCapsPapers(DriverContext* context, std::uint16_t* out, int paper_item) {
  // The rules that leave out the named sizes no one named read the slots: the list of codes
  // answers as the list of names does.
  UserListLoadFreeSizes(context);
  return CodeList(context, paper_item, PaperListType(paper_item), false, out);
}

int DevmodeCapsPaperNames(DriverContext* context, char16_t* out, int slot_chars, int paper_item) {
  if (slot_chars <= 0) return -1;
  UserListLoadFreeSizes(context);
  return VisitOptions(context, paper_item, PaperListType(paper_item), [&](ImageRecord, int id, bool hidden, int index) {
    if (hidden) return 0;
    if (!out) return 1;
    char16_t* slot = out + static_cast<std::size_t>(index) * slot_chars;
    // Not strict: an option without a code, or whose record has no flag, still gets a name here.
    const ModelOption* code = Constant(paper_item, id, false);
    if (code && UserListIsFreeSizePaper(code->second)) {
      ClearSlot(slot, slot_chars);
      // At most 64 characters are requested, even when the slot is larger; the rest of the slot
      // stays zero.
      UserListGetFreeSizeDisplayName(context, UserListFreeSizeSlotOf(context, code->second), slot, std::min(slot_chars, 64));
      slot[slot_chars - 1] = u'\0';
    } else {
      LoadName(context, id, slot, slot_chars);
    }
    return 1;
  });
}

int DevmodeCapsPaperSizes(DriverContext* context, std::int32_t* out) {
  UserListLoadFreeSizes(context);
  return VisitOptions(context, item::dmPaperSize, kUiPickPage, [&](ImageRecord option, int id, bool hidden, int index) {
    if (hidden) return 0;
    if (!out) return 1;
    // The model's own size is the starting point. Free-size papers and code 256 replace it with
    // the user's slot, provided the context has its work record.
    std::int32_t width = option.I32(image_option::kMmWidth), length = option.I32(image_option::kMmLength);
    const ModelOption* code = Constant(item::dmPaperSize, id, false);
    if (code && context && context->work && (UserListIsFreeSizePaper(code->second) || code->second == 256)) {
      const int slot = UserListFreeSizeSlotOf(context, code->second);
      // The slot is read after this call, so the size below is the one the capture leaves there.
      UserListCaptureCustomSize(context, code->second, slot);
      width = MetricOf(context->work->free_sizes[slot].width);
      length = MetricOf(context->work->free_sizes[slot].length);
    }
    out[2 * index] = width;
    out[2 * index + 1] = length;
    return 1;
  });
}

int DevmodeCapsResolutions(DriverContext* context, std::int32_t* out) {
  ModuleResolutionsEvent all{0, 0};
  ModuleBroadcastEvent(context, kEventAllResolutions, &all);
  // In the Exc library the caller's buffer holds one number per element instead of two.
  const bool codes = GetCoreVariant() == CoreVariant::Exc;
  // The walk counts first, so a list that falls back has written nothing.
  ResolutionWriter counter{nullptr, codes};
  if (ResolutionList(context, all.all_resolutions != 0, &counter)) {
    ResolutionWriter writer{out, codes};
    ResolutionList(context, all.all_resolutions != 0, &writer);
    return writer.count;
  }
  const std::int32_t dpi = ModelGetContextRecord(context).default_resolution;
  ResolutionWriter fallback{out, codes};
  fallback.Pair(dpi, CodeOfDpi(dpi));
  return 1;
}

// Any output may be null. The limits come in the record's own units, which MetricOf must convert
// before they are used as 0.1 mm.
void ModelGetPaperLimits(DriverContext* context, std::int32_t* min_width, std::int32_t* min_length,
                         std::int32_t* max_width, std::int32_t* max_length) {
  const ModelRecord& r = ModelGetContextRecord(context);
  if (min_width) *min_width = r.custom_width_min;
  if (min_length) *min_length = r.custom_length_min;
  if (max_width) *max_width = r.custom_width_max;
  if (max_length) *max_length = r.custom_length_max;
}
std::int32_t ModelGetMinPaperWidth(DriverContext* c) { return ModelGetContextRecord(c).custom_width_min; }
std::int32_t ModelGetMinPaperLength(DriverContext* c) { return ModelGetContextRecord(c).custom_length_min; }
std::int32_t ModelGetMaxPaperWidth(DriverContext* c) { return ModelGetContextRecord(c).custom_width_max; }
std::int32_t ModelGetMaxPaperLength(DriverContext* c) { return ModelGetContextRecord(c).custom_length_max; }
std::int32_t ModelGetLandscapeAngle(DriverContext* c) { return ModelGetContextRecord(c).landscape_angle; }

void DevmodeCapsCustomLimit(DriverContext* context, int which, std::int32_t* width, std::int32_t* length) {
  const bool largest = which != 0;
  std::int32_t w = MetricOf(largest ? ModelGetMaxPaperWidth(context) : ModelGetMinPaperWidth(context));
  std::int32_t l = MetricOf(largest ? ModelGetMaxPaperLength(context) : ModelGetMinPaperLength(context));
  // The answer is in 0.1 mm, so the limits are too: a context whose user shows inches would
  // otherwise clamp a metric width to a count of hundredths of an inch.
  std::int32_t low = 0, high = 0;
  // std::clamp needs low <= high, so a high limit below the low one is raised to it: low 1000 with
  // high 0 gives exactly 1000.
  if (ItemGetCustomSizeLimitsIn(context, item::wdmFreeSizeWidth, kUnitsMetric, &low, &high))
    w = std::clamp(w, low, std::max(low, high));
  if (ItemGetCustomSizeLimitsIn(context, item::wdmFreeSizeLength, kUnitsMetric, &low, &high))
    l = std::clamp(l, low, std::max(low, high));
  if (width) *width = w;
  if (length) *length = l;
}

std::uint32_t DevmodeCapsExtent(DriverContext* context, std::uint16_t* out, int capability) {
  std::int32_t w = 0, l = 0;
  DevmodeCapsCustomLimit(context, capability == 4 ? 0 : 1, &w, &l);
  // Clamping comes before the cast, so 70000 answers 32767 and not 4464.
  const auto width = static_cast<std::uint16_t>(Clamp16(w)), length = static_cast<std::uint16_t>(Clamp16(l));
  if (out) {
    out[0] = width;
    out[1] = length;
  }
  // A limit of 2100 by 2970 is packed as 2970 * 65536 + 2100 = 194644020.
  return (static_cast<std::uint32_t>(length) << 16) | width;
}

int DevmodeCapsHasDuplex(DriverContext* context) {
  return ItemGetValue(context, item::zdmSourceOptionTypeDuplex, nullptr) != 0 ? 1 : 0;
}

// Only bits 0 to 7 are read; any other number answers 0 instead of shifting by an invalid count.
int SysGetBit(std::uint32_t value, int bit) { return bit >= 0 && bit < 8 ? ((value & 0xFF) >> bit) & 1 : 0; }

int DevmodeCapsIsColorDevice(int lock_byte, const std::uint8_t* d) {
  // The total size must cover the driver's devmode and the public part must match exactly, because
  // the readers below expect their fields at this layout's offsets.
  if (!d || static_cast<std::uint32_t>(DmSize(d)) + DmDriverExtra(d) < DevmodeGetSize() || DmSize(d) != DevmodeGetPublicSize())
    return 0;
  if (SysGetBit(DevmodeGetMachineType(d), 0) == 0) return 0;
  // An unreadable lock byte counts as no lock.
  const std::uint32_t lock = lock_byte < 0 ? 0 : static_cast<std::uint32_t>(lock_byte);
  // The lock alone does not deny colour; the default devmode must be set to monochrome as well.
  if (SysGetBit(lock, 0) && DevmodeGetColor(d) == DMCOLOR_MONOCHROME) return 0;
  return 1;
}

}  // namespace zema
