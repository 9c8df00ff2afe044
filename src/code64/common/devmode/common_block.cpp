/*
 * Exchanges settings with clients through the common block, a small run of bytes in the devmode
 * that holds compact codes instead of item values. An incoming request is carried out in the
 * working devmode: each field sets its item and adds a bit to a mask, and the rules run over that
 * mask only after all fields are in. The result is then copied to the devmode the request came in.
 * In the other direction, the selectable values of the items become bit sets that tell a client
 * what it may ask for. Stamping prepares the working devmode with the model texts, the mark and
 * empty blocks.
 */
#include "devmode/common_block.h"

#include <cstring>
#include <vector>

#include "clients/outside_clients.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "library/switches.h"
#include "context/model_record.h"
#include "system/services.h"
#include "devmode/caps_lists.h"
#include "devmode/devmode_merge.h"
#include "devmode/field_apply.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "storage/item_persistence.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/selectable_values.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

// Each text field is 16 bytes, so the third ends at 276, where the mark begins.
constexpr std::uint32_t kModelStringOffsets[3] = {228, 244, 260};
constexpr std::uint32_t kMarkOffset = 276, kVersionOffset = 284;
// An item's position is its bit in the change mask and its turn when the rules run: 727 is bit 0,
// 38 bit 1 and 173 bit 18. The mask has 32 bits, so the table cannot grow beyond 32 entries.
constexpr int kCommonItems[] = {727, 38, 46, 53, 55, 56, 58, 61, 62, 63, 87, 89, 91, 92, 94, 119, 120, 121, 173};
// Passed on as the value of an unlisted code; in the tables it also holds the place of a code that
// names nothing.
constexpr std::int32_t kNone = -1;

// A request field of an on/off item and its value item: 0 nothing, 1 off, 2 onwards on with the
// code's value (-1 for a code the table does not list).
std::uint32_t ApplySwitch(DriverContext* context, std::uint8_t code, int switch_item, int value_item,
                          const std::int32_t* values, int count) {
  if (code == 0) return 0;
  // Switching off leaves the value item as it was.
  if (code == 1) return ItemSetCommonValue(context, switch_item, 0);
  std::uint32_t mask = ItemSetCommonValue(context, switch_item, 1);
  // Codes 0 and 1 have returned, so the index starts at 0: staple code 4 reads values[2], which is
  // 50. For an unlisted code the switch is still turned on.
  const int index = code - 2;
  return mask | ItemSetCommonValue(context, value_item, index < count ? values[index] : kNone);
}

// A request field of a value item alone: codes from 1.
std::uint32_t ApplyValue(DriverContext* context, std::uint8_t code, int item, const std::int32_t* values, int count) {
  if (code == 0) return 0;
  // There is no off code here, so the first value belongs to code 1: resolution code 2 gives 600.
  const int index = code - 1;
  return ItemSetCommonValue(context, item, index < count ? values[index] : kNone);
}

std::int32_t ScaleOf(std::uint16_t code) {
  constexpr std::int32_t kFixed[] = {67, 70, 75, 80, 88, 100, 115};
  // 16388 gives kFixed[3], which is 80; a code outside the range is taken as the scale itself.
  if (code >= 16385 && code <= 16391) return kFixed[code - 16385];
  return code;
}

std::uint32_t ApplyRequest(DriverContext* context, const std::uint8_t* r) {
  static constexpr std::int32_t kDuplex[] = {1, 2, 3};
  static constexpr std::int32_t kSort[] = {1, 4, 6};
  static constexpr std::int32_t kPunch[] = {1, 2, 3};
  static constexpr std::int32_t kStaple[] = {34, 33, 50, 49, 50, 49, 65, 67, 66, 50, 49};
  static constexpr std::int32_t kResolution[] = {400, 600, 1200};
  static constexpr std::int32_t kArea[] = {0, 1};
  static constexpr std::int32_t kPaper[] = {8, 9, 11, 70, 12, 13, 88, 1, 5, 43, 6, 3, 267, 268, 66, kNone, kNone, 269};
  const FinisherRow* finisher = ModelFindInstalledFinisher(context);
  const std::int32_t column_a = finisher ? finisher->code_a : 0, column_b = finisher ? finisher->code_b : 0;
  // Rebuilt on each call because two entries come from the installed finisher: tray code 14 gives
  // column_b and 15 gives column_a, both 0 without one.
  const std::int32_t tray[] = {0, 2, 13, 4, 15, 16, 17, 18, 19, 20, 21, 22, 23, column_b, column_a, 14, 1};

  // Done for every field request, whichever fields it carries.
  std::uint32_t mask = ItemSetCommonValue(context, item::kJobBindingMode, 0);
  mask |= ApplySwitch(context, r[2], item::zdmFuncSelectDuplex, item::zdmDuplexType, kDuplex, 3);
  mask |= ApplySwitch(context, r[3], item::zdmFuncSelectSort, item::zdmSortType, kSort, 3);
  // Collate follows the sort switch as it reads after being set, not the requested code, so the
  // two agree.
  if (r[3] != 0) DmSetShort(context->working_devmode, dm::kCollate, ItemGetNumber(context, item::zdmFuncSelectSort) != 0 ? 1 : 0);
  mask |= ApplySwitch(context, r[4], item::zdmFuncSelectPunch, item::zdmPunchType, kPunch, 3);
  mask |= ApplySwitch(context, r[5], item::zdmFuncSelectStaple, item::zdmStapleType, kStaple, 11);
  mask |= ApplyValue(context, r[6], item::zdmOutputTrayID, tray, 17);
  mask |= ApplyValue(context, r[7], item::zdmDstResolutionW, kResolution, 3);
  mask |= ApplyValue(context, r[8], item::zdmExtPrintArea, kArea, 2);
  const std::uint16_t scale = ReadU16(r, 10);
  if (scale != 0) {
    mask |= ItemSetCommonValue(context, item::zdmFuncSelectScale, 1);
    mask |= ItemSetCommonValue(context, item::zdmScaleType, 1);
    mask |= ItemSetCommonValue(context, item::zdmScaleH, ScaleOf(scale));
  }
  const std::uint8_t nup = r[12];
  if (nup == 1) {
    mask |= ItemSetCommonValue(context, item::zdmFuncSelectNup, 0);
  } else if (nup >= 2) {
    static constexpr std::int32_t kFour[] = {33, 34, 37, 38};
    // The working devmode holds the request's own devmode by now, so this is the orientation sent
    // with it. Any value but 2 counts as portrait.
    const bool portrait = DmShort(context->working_devmode, dm::kOrientation) != 2;
    std::int32_t kind = kNone, layout = kNone;
    if (nup == 2) kind = 1, layout = portrait ? 1 : 3;
    if (nup == 3) kind = 1, layout = 2;
    // Code 5 gives kind 2 with layout 34. Codes above 7 leave kind and layout at -1, though the
    // switch still goes on.
    if (nup >= 4 && nup <= 7) kind = 2, layout = kFour[nup - 4];
    mask |= ItemSetCommonValue(context, item::zdmFuncSelectNup, 1);
    mask |= ItemSetCommonValue(context, item::zdmNUPPOSTKind, kind);
    mask |= ItemSetCommonValue(context, item::zdmNUPType, layout);
  }
  // Codes 16 and 17 name no paper and give -1; their places keep code 18 on 269.
  mask |= ApplyValue(context, r[13], item::zdmOutPaperSize, kPaper, 18);
  return mask;
}

// The values of an item's selectable list (empty when it has none); false when it cannot be read.
bool SelectableValues(DriverContext* context, int id, std::vector<std::int64_t>* values) {
  int count = 0;
  // The first call only asks for the count, the second fills the vector; the count it reports then
  // trims the unused tail.
  const int first = ItemGetSelectableValues(context, id, 0, nullptr, &count);
  if (first == -1) return false;
  values->assign(count > 0 ? count : 0, 0);
  if (count <= 0) return true;
  return ItemGetSelectableValues(context, id, count, values->data(), &count) == 0 &&
         (values->resize(count > 0 ? count : 0), true);
}

// The first code owns bit 0, the next bit 1: with codes 1, 4, 6 and the values 6 and 1 present the
// result is 5. Callers store the result in one byte, so a list may hold at most eight codes.
template <class List>
std::uint32_t BitsOf(const List& present, std::initializer_list<std::int32_t> codes) {
  std::uint32_t bits = 0, bit = 1;
  for (std::int32_t code : codes) {
    for (auto v : present)
      if (v == code) bits |= bit;
    bit <<= 1;
  }
  return bits;
}

// Request `r` of devmode `d` carried out into `d`: a reset kind (2 the model defaults, 3 the
// device's state, 4 both with the stored settings) or the fields of the request.
int CarryOutRequest(DriverContext* context, std::uint8_t* d, const std::uint8_t* r) {
  std::uint8_t* w = ContextGetDevmode(context);
  const std::uint32_t size = DevmodeGetSize();
  // The reset kinds leave their result in the working devmode too, unlike a field request, which
  // restores it.
  switch (r[0]) {
    case 2:
      DevmodeInitDefaults(context);
      std::memcpy(d, w, size);
      return 1;
    case 3:
      if (!BidiUpdateSilent(context)) return 0;
      std::memcpy(d, w, size);
      return 1;
    case 4:
      DevmodeInitDefaults(context);
      PrnDataLoadSettings(context->printer, 2, context);
      // Copied before the device is asked, so if that fails `d` still holds the defaults with the
      // stored settings, although the answer is 0.
      std::memcpy(d, w, size);
      if (!BidiUpdateSilent(context)) return 0;
      std::memcpy(d, w, size);
      return 1;
    default: break;
  }
  // The item functions act on the working devmode, so it is lent to the request and its own bytes
  // are put back at the end.
  std::vector<std::uint8_t> saved(w, w + size);
  std::memcpy(w, d, size);
  const std::uint32_t mask = ApplyRequest(context, r);
  RuleRunCommonItems(context, mask);
  // Quality and duplex are derived after the rules, which may still change the items they come
  // from.
  DevmodeQualityFromResolution(w, context);
  DevmodeSetDuplex(w, context);
  std::memcpy(d, w, size);
  std::memcpy(w, saved.data(), size);
  return 1;
}

}  // namespace

void DevmodeStampCommonBlock(DriverContext* context) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w) return;
  const ModelRecord& r = ModelGetContextRecord(context);
  const char16_t* texts[3] = {r.settings_ini, r.model_string2, r.model_string3};
  for (int i = 0; i < 3; ++i) {
    // Zeroing first removes the tail of a longer earlier text and leaves the field empty when the
    // model has none.
    std::memset(w + kModelStringOffsets[i], 0, 16);
    if (texts[i]) SysWideToAnsi(reinterpret_cast<char*>(w + kModelStringOffsets[i]), texts[i], 16);
  }
  std::memset(w + kMarkOffset, 0, 8);
  if (ModelUsesCommonFeatures() && GetCoreVariant() == CoreVariant::Ui) {
    // Seven letters and the terminator fill the eight bytes.
    std::memcpy(w + kMarkOffset, "ZCOMMON", 8);
    w[kVersionOffset] = 5;
  } else {
    w[kVersionOffset] = 0;
  }
  // Clears the request block and the block of equal size behind it.
  std::memset(w + kCommonRequestOffset, 0, 2 * kCommonBlockBytes);
}

// An item outside the table is neither set nor reported, so a new request field needs an entry in
// kCommonItems. The bit is answered whether or not the value changed.
std::uint32_t ItemSetCommonValue(DriverContext* context, int id, std::int32_t value) {
  for (std::uint32_t i = 0; i < sizeof kCommonItems / sizeof kCommonItems[0]; ++i) {
    if (kCommonItems[i] != id) continue;
    ItemSetValue(context, id, value);
    return 1u << i;
  }
  return 0;
}

// Runs in table order, not in the order the values were set; an item the model has no node for is
// skipped.
void RuleRunCommonItems(DriverContext* context, std::uint32_t mask) {
  for (std::uint32_t i = 0; i < sizeof kCommonItems / sizeof kCommonItems[0]; ++i) {
    if (!(mask & (1u << i))) continue;
    if (ImageRecord node = ModelGetItemNode(kCommonItems[i], context)) RuleRunItemTransact(node, context);
  }
}

int DevmodeImportCommonBlock(DriverContext* context, std::uint8_t* d) {
  std::uint8_t* w = ContextGetDevmode(context);
  if (!w || !d) return 1;
  std::uint8_t r[kCommonBlockBytes];
  // A local copy is needed because carrying out the request overwrites `d`, its block included.
  std::memcpy(r, d + kCommonRequestOffset, sizeof r);
  // Without a request the import counts as done, and `d` and the merge flags stay untouched.
  if (r[1] != 1) return 1;
  // Set before the work starts, so the flag remains even when the request fails.
  ItemSetMergeFlags(context, ItemGetMergeFlags(context) | kMergeCommonBlockImported);
  const int result = CarryOutRequest(context, d, r);
  // A request is carried out once: the devmode it came in (and the working devmode the merge
  // fills from it) leaves without it, so a later merge, settings-file load or defaults reload
  // never repeats what the user may have changed since.
  std::memset(d + kCommonRequestOffset, 0, kCommonBlockBytes);
  return result;
}

int ItemGetVisibleOptionValues(DriverContext* context, std::int32_t* out, int id) {
  ImageRecord node = ModelGetItemNode(id, context);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiPickOne) return -1;
  ImageRecord option = ModelGetItemOptions(id, context, nullptr);
  if (!option) return -1;
  ModelItem* item = ItemFind(context, id);
  int count = 0;
  for (; option; option = ModelNodeNextOption(node, option)) {
    const int option_id = ModelNodeGetOptionId(node, option, nullptr);
    if (RuleIsOptionHidden(node, option_id, context)) continue;
    // Option ids are converted to item values, the form in which the tray codes are compared.
    if (out) out[count] = ItemUiToValue(context, item, option_id);
    ++count;
  }
  return count > 0 ? count : -1;
}

int DevmodeGetOutputTrayValues(DriverContext* context, std::int32_t* out) {
  return ItemGetVisibleOptionValues(context, out, item::zdmOutputTrayID);
}

int DevmodeExportCommonCaps(DriverContext* context) {
  std::vector<std::int64_t> sort, punch, staple, papers;
  // All four lists are read before either item is written, so a failure leaves both as they were.
  if (!SelectableValues(context, item::zdmSortType, &sort) || !SelectableValues(context, item::zdmPunchType, &punch) ||
      !SelectableValues(context, item::zdmStapleType, &staple) ||
      !SelectableValues(context, item::zdmOutPaperSize, &papers))
    return 0;
  std::vector<std::int32_t> trays;
  const int tray_count = DevmodeGetOutputTrayValues(context, nullptr);
  // A tray list that cannot be given stays empty and does not fail the export.
  if (tray_count > 0) {
    trays.assign(tray_count, 0);
    DevmodeGetOutputTrayValues(context, trays.data());
  }
  std::vector<std::int32_t> square;
  const int pairs = DevmodeCapsResolutions(context, nullptr);
  if (pairs > 0) {
    std::vector<std::int32_t> list(2 * static_cast<std::size_t>(pairs), 0);
    DevmodeCapsResolutions(context, list.data());
    for (int i = 0; i < pairs; ++i)
      if (list[2 * i] == list[2 * i + 1]) square.push_back(list[2 * i]);
  }
  const FinisherRow* finisher = ModelFindInstalledFinisher(context);
  const std::int32_t column_a = finisher ? finisher->code_a : 0, column_b = finisher ? finisher->code_b : 0;

  // Bytes not assigned below, such as 0, 9 and 16, go out as zero.
  std::uint8_t c[kCommonBlockBytes] = {};
  c[1] = DevmodeCapsHasDuplex(context) ? 7 : 0;
  c[2] = static_cast<std::uint8_t>(BitsOf(sort, {1, 4, 6}));
  c[3] = 3;
  c[4] = static_cast<std::uint8_t>(BitsOf(punch, {1, 2, 3}));
  // The staple values need more than eight bits, so they run on into the next byte, where 66 is
  // bit 0.
  c[5] = static_cast<std::uint8_t>(BitsOf(staple, {34, 33, 18, 17, 2, 1, 65, 67}));
  c[6] = static_cast<std::uint8_t>(BitsOf(staple, {66, 50, 49}));
  // Bit 1, the place of tray value 2, is set even when the list lacks it.
  c[7] = static_cast<std::uint8_t>(BitsOf(trays, {0, 2, 13, 4, 15, 16, 17, 18}) | 0x2);
  // Without an installed finisher its columns name no tray.
  c[8] = static_cast<std::uint8_t>(
      BitsOf(trays, {19, 20, 21, 22, 23, column_b ? column_b : kNone, column_a ? column_a : kNone, 14}));
  c[10] = static_cast<std::uint8_t>(BitsOf(square, {400, 600, 1200}));
  c[11] = 1;
  c[12] = 63;
  c[13] = static_cast<std::uint8_t>(BitsOf(papers, {8, 9, 11, 70, 12, 13, 88, 1}));
  c[14] = static_cast<std::uint8_t>(BitsOf(papers, {5, 43, 6, 3, 267, 268, 66}));
  // The placeholder takes bit 0, so that 269 is bit 1.
  c[15] = static_cast<std::uint8_t>(BitsOf(papers, {kNone, 269}));
  c[17] = 1;
  const std::uint8_t cleared[kCommonBlockBytes] = {};
  // Both items receive the address of a block; publishing the capabilities also resets the member
  // block to zeros.
  ItemSetValue(context, item::zdmRcomCaps, reinterpret_cast<ItemValue>(c));
  ItemSetValue(context, item::zdmRcomMember, reinterpret_cast<ItemValue>(cleared));
  return 1;
}

}  // namespace zema
