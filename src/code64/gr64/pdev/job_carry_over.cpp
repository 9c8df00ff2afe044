// The carry-over of job settings at a device reset.
#include "pdev/job_carry_over.h"

#include <cstring>
#include <vector>

#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "devmode/public_layout.h"
#include "clients/job_code_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"

namespace zema::gr {
namespace {

// How a page field is taken: the item's value, or the whole byte or 16-bit word its bit is in,
// or its single bit.
enum class Take { kValue, kByte, kWord, kBit };

struct PageField {
  int item;
  Take take;
};

constexpr PageField kLeadFields[] = {
    {item::zdmExtPrintArea, Take::kValue}, {item::dmOrientation, Take::kValue}, {item::dmPaperSize, Take::kValue},
    {item::dmCopies, Take::kValue},        {item::zdmScaleH, Take::kValue},      {item::zdmScaleV, Take::kValue},
};
// Taken only when the target's output size is the automatic one.
constexpr PageField kOutputFields[] = {
    {item::zdmOutPaperSize, Take::kValue}, {item::dmDefaultSource, Take::kValue}, {item::dmMediaType, Take::kValue},
    {item::zdmMediaType, Take::kValue},    {item::zdmOutputTrayID, Take::kValue},
};
constexpr PageField kQualityFields[] = {
    {item::zdmImagePrint, Take::kValue},
    {item::zdmColorProcess, Take::kValue},
    {item::zdmExtOutputEMFSpool, Take::kBit},
    {item::zdmColorMatching, Take::kValue},
    {item::zdmColorMatchingMode, Take::kValue},
    {item::zdmICMType, Take::kValue},
    {item::zdmICMIntent, Take::kValue},
    {item::zdmAdjustMode, Take::kValue},
    {item::zdmAdjustObject, Take::kValue},
    {item::zdmColorMode, Take::kValue},
    {item::zdmCharBlack, Take::kByte},
    {item::zdmAutoCorrectPhoto, Take::kValue},
    {item::zdmDitherType, Take::kValue},
    {item::zdmBrightness, Take::kValue},
    {item::zdmContrast, Take::kValue},
    {item::zdmSaturation, Take::kValue},
    {item::zdmColorBalanceR, Take::kValue},
    {item::zdmColorBalanceG, Take::kValue},
    {item::zdmColorBalanceB, Take::kValue},
    {item::zdmPlaneUseCMYKCyan, Take::kByte},
    {item::zdmDstResolutionBoth, Take::kValue},
    {item::zdmQualityFunc168Line, Take::kWord},
    {item::zdmUseUserMacro, Take::kByte},
    {item::zdmPrintMacro, Take::kValue},
    {item::zdmBalanceMacro, Take::kValue},
    {item::zdmUserPrintMacro, Take::kValue},
    {item::zdmTTFont, Take::kValue},
    {item::zdmResBorder, Take::kValue},
    {item::zdmSmoothing, Take::kValue},
    {item::zdmExtOutputprinterSide, Take::kBit},
    {item::zdmCosmeticLine, Take::kValue},
    {item::zdmFuncSelectTonerSave, Take::kBit},
    {item::zdmTonerSave, Take::kValue},
    {item::zdmTonerSaveDensityType, Take::kValue},
    {item::zdmTonerSaveDensityText, Take::kValue},
    {item::zdmTonerSaveDensityLine, Take::kValue},
    {item::zdmTonerSaveDensityImage, Take::kValue},
};

// The item's descriptor of the template: a devmode copy has no context of its own.
const ModelItem* Field(int id) { return ItemFind(nullptr, id); }

void TakeField(std::uint8_t* target, std::uint8_t* source, const PageField& field) {
  const ModelItem* item = Field(field.item);
  std::uint8_t* to = ItemDescGetValuePtrIn(target, item);
  std::uint8_t* from = ItemDescGetValuePtrIn(source, item);
  if (!to || !from) return;
  switch (field.take) {
    case Take::kValue: std::memcpy(to, from, ItemSize(*item)); break;
    case Take::kByte: *to = *from; break;
    case Take::kWord: std::memcpy(to, from, 2); break;
    case Take::kBit: {
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((ItemKind(*item) - kKindFirstBit) % 8));
      *to = static_cast<std::uint8_t>((*to & ~bit) | (*from & bit));
      break;
    }
  }
}

ItemValue ValueIn(std::uint8_t* devmode, int id) { return ItemDescGetValueIn(devmode, Field(id)); }

std::uint32_t WholeSize(const std::uint8_t* devmode) {
  return std::uint32_t{ReadU16(devmode, dm::kSize)} + ReadU16(devmode, dm::kDriverExtra);
}

// One text or number item copied from context to context.
void CarryItem(DriverContext* to, DriverContext* from, int id) {
  ModelItem* target = ItemFind(to, id);
  if (!target || !ItemFind(from, id)) return;
  ItemDescSetValue(to, target, ItemGetValue(from, id, nullptr));
}

}  // namespace

void JobSettingsCarryOver(DriverContext* to, DriverContext* from) {
  if (!to || !from) return;
  // The items of job-code fields 1 to 8, the passwords as the job prints them; the
  // authentication texts of fields 9 to 11 only at feature level 0.
  constexpr DWORD kLastJobField = 8, kLastAuthenticationField = 11;
  const DWORD last = IsFeatureLevel(0) ? kLastAuthenticationField : kLastJobField;
  for (DWORD field = 1; field <= last; ++field) CarryItem(to, from, JobCodeFieldJobItem(field));
}

bool JobSettingsSameJob(std::uint8_t* a, std::uint8_t* b) {
  return ValueIn(a, item::dmColor) == ValueIn(b, item::dmColor) &&
         ValueIn(a, item::dmPrintQuality) == ValueIn(b, item::dmPrintQuality) &&
         ValueIn(a, item::zdmFuncSelectDuplex) == ValueIn(b, item::zdmFuncSelectDuplex);
}

void JobSettingsTakePageFields(std::uint8_t* target, std::uint8_t* source) {
  for (const PageField& field : kLeadFields) TakeField(target, source, field);
  if (ValueIn(target, item::zdmOutPaperSize) == 1024)
    for (const PageField& field : kOutputFields) TakeField(target, source, field);
  for (const PageField& field : kQualityFields) TakeField(target, source, field);
}

bool JobSettingsMergeDevmodes(std::uint8_t* old_copy, std::uint8_t* new_copy) {
  if (!old_copy || !new_copy) return false;
  // Only whole devmodes of this driver of one size: the items' bytes are inside both, and the
  // old copy fits the new one's room.
  const std::uint32_t size = WholeSize(new_copy);
  if (size != WholeSize(old_copy) || size < DevmodeGetSize()) return false;
  if (!JobSettingsSameJob(old_copy, new_copy)) return false;
  std::vector<std::uint8_t> page(new_copy, new_copy + size);
  std::memcpy(new_copy, old_copy, size);
  JobSettingsTakePageFields(new_copy, page.data());
  return true;
}

}  // namespace zema::gr
