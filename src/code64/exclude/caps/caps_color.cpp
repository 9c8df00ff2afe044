// Colour and quality capabilities: colour printing, colour modes and adjustments with their
// ranges, print and balance macros with their names, user quality sets, toner saving and colour
// matching. Lists that load quality sets or switch the adjustment mode put every setting back.
#include <string>
#include <vector>

#include "api/api_levels.h"
#include "api/api_printer.h"
#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"
#include "caps/caps_query.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "resolve/working_copy.h"
#include "status/status_modules.h"
#include "storage/user_lists.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_color {

using Buffer = void*;

// Build feature under which a colour lock reads the lock word the other way round.
constexpr int kColorLockInvertedFeature = 19;
// The colour mode an application may ask for when the printer's API feature bit allows it.
constexpr std::int32_t kApiColorMode = 255;
// The leading entry of the quality sets and the first value of a stored set.
constexpr std::int32_t kQualityLead = 160;
constexpr std::int32_t kFirstUserMacro = 32;
// The first value of the user colour-matching entries of the colour module.
constexpr std::int32_t kFirstUserMatching = 200;
// Longest text of a quality set name read before it is converted.
constexpr int kSetNameChars = 260;
// Pages that may carry the toner-save switch.
constexpr int kTonerSavePages[] = {1006, 1029};

std::int32_t ColorPrinting(DriverContext* c, std::uint32_t, Buffer) {
  if (ItemGetNumber(c, item::zdmMachineTypeColor) != 1) return 0;
  if (!IsFeatureLevel(kCapsLockFeatureLevel) || !ItemIsColorLocked(c)) return 1;
  const std::int32_t lock = ItemGetNumber(c, item::wdmLock008Info);
  if (SysIsBuildFeatureOn(kColorLockInvertedFeature)) return lock == 1 ? 0 : 1;
  return lock == 2 ? 1 : 0;
}

// The adjustment mode switched from 1 to 0 for a look-up and back to 1 on every path.
class AdjustModeOff {
 public:
  explicit AdjustModeOff(DriverContext* context) : context_(context) {
    switched_ = ItemGetNumber(context, item::zdmAdjustMode) == 1;
    if (switched_) ItemSetValue(context, item::zdmAdjustMode, 0);
  }
  ~AdjustModeOff() {
    if (switched_) ItemSetValue(context_, item::zdmAdjustMode, 1);
  }
  AdjustModeOff(const AdjustModeOff&) = delete;
  AdjustModeOff& operator=(const AdjustModeOff&) = delete;

 private:
  DriverContext* context_;
  bool switched_ = false;
};

std::int32_t ColorModes(DriverContext* c, std::uint32_t, Buffer b) {
  // The switch marks items changed; the copy puts the whole working state back as well.
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  std::vector<std::int32_t> modes;
  {
    AdjustModeOff off(c);
    if (CapsVisibleValues(c, item::zdmColorMode, modes) < 0) return 0;
  }
  if (DrvApiHasFunction(c, kApiFuncColorMode)) modes.push_back(kApiColorMode);
  return CapsPutEntries(CapsList(b), 0, modes);
}

std::int32_t ColorPlanes(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmPlaneUseCMYKCyan); }
std::int32_t Adjustment(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmAdjustMode); }
std::int32_t Brightness(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmBrightness); }
std::int32_t Contrast(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmContrast); }
std::int32_t Saturation(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmSaturation); }
std::int32_t Balance(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmColorBalanceR); }
std::int32_t Revision(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmQualityFuncColorRevision); }
// The colour choices of a colour printer: the model's options the colour status takes. The
// keyword rules of the constraint vocabulary list monochrome alone, which would hide Colour from
// an application that builds its menu from this list.
std::int32_t ColorChoices(DriverContext* c, std::uint32_t, Buffer b) {
  return DrvCapsDispatch(c, 8, nullptr) == 1 ? CapsVisibleList(c, CapsList(b), item::dmColor, 0) : 0;
}
std::int32_t PerObject(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmAdjustObject); }

// The low 16 bits of a range end; 0xFFFF when the setting has no range.
std::int32_t Limit16(DriverContext* c, int setting, bool largest) {
  std::int32_t minimum = 0, maximum = 0;
  if (!DrvCapsNumericRange(c, setting, &minimum, &maximum)) return 0xFFFF;
  return (largest ? maximum : minimum) & 0xFFFF;
}
std::int32_t BrightnessMax(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmBrightness, true); }
std::int32_t BrightnessMin(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmBrightness, false); }
std::int32_t ContrastMax(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmContrast, true); }
std::int32_t ContrastMin(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmContrast, false); }
std::int32_t SaturationMax(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmSaturation, true); }
std::int32_t SaturationMin(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmSaturation, false); }
std::int32_t BalanceMax(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmColorBalanceR, true); }
std::int32_t BalanceMin(DriverContext* c, std::uint32_t, Buffer) { return Limit16(c, item::zdmColorBalanceR, false); }

std::int32_t PrintMacros(DriverContext* c, std::uint32_t, Buffer b) { return CapsVisibleList(c, CapsList(b), item::zdmPrintMacro, -1); }
// Names of a setting's visible values; like its list, nothing for a setting the model does not
// describe.
std::int32_t ValueNames(DriverContext* c, std::uint32_t n, Buffer b, int setting, int mode) {
  if (!CapsDefined(c, setting)) return 0;
  return DrvCapsValueNames(c, n, CapsNames(b), setting, kNameWidthPaper, mode);
}
std::int32_t PrintMacroNames(DriverContext* c, std::uint32_t n, Buffer b) { return ValueNames(c, n, b, item::zdmPrintMacro, 0); }
std::int32_t BalanceMacros(DriverContext* c, std::uint32_t, Buffer b) {
  return CapsVisibleList(c, CapsList(b), item::zdmBalanceMacro, -1);
}
std::int32_t BalanceMacroNames(DriverContext* c, std::uint32_t n, Buffer b) {
  return ValueNames(c, n, b, item::zdmBalanceMacro, 0);
}
std::int32_t UserMacros(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmUseUserMacro); }

// The quality sets: 160, then the macro value of each stored set, read by applying the set on a
// working copy that is put back afterwards.
int QualitySets(DriverContext* c, std::vector<std::int32_t>& sets, bool fetch) {
  sets.assign(1, kQualityLead);
  if (!DrvApiIsShownOnPage(c, item::zdmUserPrintMacro, 0)) return 1;
  const int count = UserListGetQualityCount(c);
  if (count <= 0) return 1;
  if (!fetch) {
    sets.resize(static_cast<std::size_t>(count) + 1, 0);
    return count + 1;
  }
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  for (int i = 0; i < count; ++i) {
    UserListApplyQuality(c, i);
    sets.push_back(ItemGetNumber(c, item::zdmUserPrintMacro));
  }
  return count + 1;
}
std::int32_t QualitySetList(DriverContext* c, std::uint32_t, Buffer b) {
  std::vector<std::int32_t> sets;
  if (QualitySets(c, sets, b != nullptr) < 0) return -1;
  return CapsPutEntries(CapsList(b), 0, sets);
}
std::int32_t QualitySetNames(DriverContext* c, std::uint32_t, Buffer b) {
  std::vector<std::int32_t> sets;
  const int count = QualitySets(c, sets, b != nullptr);
  if (count < 0 || !b) return count;
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  const ModelItem* name = ItemFind(c, item::wdmUserSetName);
  for (int i = 0; i < count; ++i) {
    UserListApplyQuality(c, sets[static_cast<std::size_t>(i)] - kFirstUserMacro);
    char16_t text[kSetNameChars + 1] = {};
    if (name) ItemDescGetString(c, name, text, kSetNameChars);
    int chars = 0;
    while (chars < kSetNameChars && text[chars] != 0) ++chars;
    if (!CapsAnsiEntry(CapsNames(b) + static_cast<std::size_t>(i) * kNameWidthPaper, kNameWidthPaper, text, chars)) return -1;
  }
  return count;
}

std::int32_t EcoColor(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmQualityFuncEcoColor); }
// The page that shows the toner-save switch: 1 the first of the two, 2 the second, 0 none.
std::int32_t TonerSavePage(DriverContext* c, std::uint32_t, Buffer) {
  for (int i = 0; i < 2; ++i)
    if (DrvApiIsShownOnPage(c, item::zdmFuncSelectTonerSave, kTonerSavePages[i])) return i + 1;
  return 0;
}
std::int32_t TonerSave(DriverContext* c, std::uint32_t n, Buffer b) {
  const std::int32_t page = TonerSavePage(c, n, nullptr);
  if (page == 0) return 0;
  if (DrvApiIsShownOnPage(c, item::zdmTonerSave, kTonerSavePages[page - 1]))
    return CapsVisibleList(c, CapsList(b), item::zdmTonerSave, -1);
  return CapsPutEntries(CapsList(b), 0, {ItemGetNumber(c, item::zdmTonerSave)});
}

// Windows 95 and Windows NT 4 have no colour management for the driver.
constexpr std::uint8_t kOsWin95 = 0, kOsNt4 = 1;
std::int32_t Matching(DriverContext* c, std::uint32_t, Buffer) {
  const std::uint8_t os = ContextGetEnvFlag(c, EnvFlag::OsKind);
  return os != kOsWin95 && os != kOsNt4 ? CapsDefined(c, item::zdmColorMatching) : 0;
}
bool MatchingOffered(DriverContext* c) {
  const std::int32_t answer = DrvCapsDispatch(c, 276, nullptr);
  return answer != 0 && answer != -1;
}
std::int32_t IcmTypes(DriverContext* c, std::uint32_t, Buffer b) {
  return MatchingOffered(c) ? CapsVisibleList(c, CapsList(b), item::zdmICMType, 0) : 0;
}
std::int32_t Intents(DriverContext* c, std::uint32_t, Buffer b) {
  return MatchingOffered(c) ? CapsVisibleList(c, CapsList(b), item::zdmICMIntent, 0) : 0;
}
std::int32_t IntentNames(DriverContext* c, std::uint32_t n, Buffer b) {
  if (!MatchingOffered(c)) return 0;
  const int answer = DrvCapsValueNames(c, n, CapsNames(b), item::zdmICMIntent, kNameWidthPaper, 1);
  return answer == -1 ? 0 : answer;
}
std::int32_t PrinterSide(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutputprinterSide); }

// The user colour-matching entries the colour module holds (its operation 0).
int UserMatchingCount(DriverContext* c) {
  DrvModuleRecord record{};
  return DrvModuleOperation(c, kModuleProfileCount, &record) == 1 ? static_cast<int>(record.a[0]) : 0;
}

// The name of user entry `index` (the module's operation 1, which loads the entry into the colour
// settings: the caller keeps a working copy) into an entry; false when it cannot be converted.
bool UserMatchingName(DriverContext* c, int index, char* entry) {
  char16_t name[kNameWidthPaper + 1] = {};
  DrvModuleRecord record{};
  record.a[0] = static_cast<std::uint32_t>(index);
  record.text = name;
  record.text_chars = kNameWidthPaper;
  if (DrvModuleOperation(c, kModuleLoadProfile, &record) != 1) name[0] = u'\0';
  name[kNameWidthPaper] = u'\0';
  return CapsAnsiEntry(entry, kNameWidthPaper, name, static_cast<int>(std::char_traits<char16_t>::length(name)));
}

std::int32_t MatchingModes(DriverContext* c, std::uint32_t, Buffer b) {
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  std::vector<std::int32_t> modes;
  {
    AdjustModeOff off(c);
    if (CapsVisibleValues(c, item::zdmColorMatchingMode, modes) < 0) modes.clear();
  }
  const int users = UserMatchingCount(c);
  for (int i = 0; i < users; ++i) modes.push_back(kFirstUserMatching + i);
  return CapsPutEntries(CapsList(b), 0, modes);
}
std::int32_t MatchingModeNames(DriverContext* c, std::uint32_t n, Buffer b) {
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  int listed = 0;
  {
    AdjustModeOff off(c);
    // As in the list: modes that cannot be listed leave the user entries alone.
    listed = ValueNames(c, n, b, item::zdmColorMatchingMode, 1);
    if (listed < 0) listed = 0;
  }
  const int users = UserMatchingCount(c);
  if (b) {
    for (int i = 0; i < users; ++i)
      if (!UserMatchingName(c, i, CapsNames(b) + static_cast<std::size_t>(listed + i) * kNameWidthPaper)) return -1;
  }
  return listed + users;
}

std::int32_t ColorMachine(DriverContext* c, std::uint32_t, Buffer) {
  return ItemGetNumber(c, item::zdmMachineTypeColor);
}
std::int32_t HeaderFooterLocked(DriverContext* c, std::uint32_t, Buffer) {
  return CapsLevelAbove(17) && IsFeatureLevel(kCapsLockFeatureLevel) && ItemIsHeaderFooterLocked(c) ? 1 : 0;
}

constexpr CapsHandlerRow kHandlers[] = {
    {8, ColorPrinting},     {55, ColorPlanes},     {60, Adjustment},       {61, ColorModes},
    {62, Brightness},       {63, Contrast},        {64, Saturation},       {65, Balance},
    {70, Revision},         {107, ColorChoices},   {257, PerObject},       {258, BrightnessMax},
    {259, BrightnessMin},   {260, ContrastMax},    {261, ContrastMin},     {262, SaturationMax},
    {263, SaturationMin},   {264, BalanceMax},     {265, BalanceMin},      {266, PrintMacros},
    {267, PrintMacroNames}, {268, BalanceMacros},  {269, BalanceMacroNames}, {270, UserMacros},
    {271, QualitySetList},  {272, QualitySetNames}, {273, EcoColor},       {274, TonerSavePage},
    {275, TonerSave},       {276, Matching},       {277, IcmTypes},        {278, Intents},
    {279, IntentNames},     {280, PrinterSide},    {281, MatchingModes},   {282, MatchingModeNames},
    {0x30000, ColorMachine}, {0x50000, HeaderFooterLocked},
};

}  // namespace caps_color

std::span<const CapsHandlerRow> DrvCapsColorHandlers() { return caps_color::kHandlers; }

}  // namespace zema
