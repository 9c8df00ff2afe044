// The profile commands, the kept colour-matching values, the repair of profile references and
// the events of the colour module, as all three libraries run them.
#include "features/colour/colour_module.h"

#include "context/driver_context.h"
#include "features/colour/colour_profiles.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"
#include "storage/user_lists.h"
#include "tables/fixed_tables.h"

namespace zema {
namespace {

constexpr const int* kMatchingItems = kColorMatchingItems;

// The profile command of the item that a load or store command names.
int ProfileOfItem(DriverContext* context, int item) { return ColorProfileIndexOfItem(context, item); }

void Relayout(DriverContext* context, const ColorDialogs* dialogs) {
  if (dialogs && dialogs->relayout) dialogs->relayout(context);
}

// Action 111: the fields become a new last profile while the list has room.
void AddProfile(DriverContext* context, const ColorDialogs* dialogs) {
  const int count = ColorGetProfileCount(context);
  if (count >= ColorGetProfileMax(context)) {
    if (dialogs && dialogs->list_full) dialogs->list_full(context);
    return;
  }
  // The entry is written before it is counted, so a file that cannot be installed adds nothing.
  if (ColorSaveProfileAt(context, count)) ColorSetProfileCount(context, count + 1);
}

// The item that action 124 loads the profile of: by the adjustment mode and object.
int AdjustedItem(DriverContext* context) {
  if (ItemGetValue(context, item::zdmAdjustMode, nullptr) == 0) return item::zdmColorMatchingMode;
  switch (ItemGetValue(context, item::zdmAdjustObject, nullptr)) {
    case 0: return item::wdmColorMatchingText;
    case 1: return item::wdmColorMatchingLine;
    default: return item::wdmColorMatchingImage;
  }
}

int ReadInt(const char16_t* section, const char16_t* key, const char16_t* file, bool* present) {
  char16_t text[16] = {};
  const DWORD got = IniReadString(section, key, u"", text, 16, file);
  if (present) *present = got > 0;
  int value = 0;
  for (const char16_t* p = text; *p >= u'0' && *p <= u'9' && value < 1000; ++p) value = value * 10 + (*p - u'0');
  return value;
}

void WriteInt(const char16_t* section, const char16_t* key, int value, const char16_t* file) {
  char16_t text[16] = {};
  wsprintfW(text, u"%d", value);
  IniWriteString(section, key, text, file);
}

// Event 15: the target takes the source's list limits, and its count falls back to the built-in
// profiles unless it keeps a count of its own.
int CopyProfileCounts(DriverContext* context, const ListsCopiedEvent* event) {
  const char16_t* section = ContextGetLanguageCode(context);
  if (!section || !section[0] || !event || !event->source || !event->target) return 0;
  const int max = ReadInt(section, u"CmmMax", event->source, nullptr);
  const int builtin = ReadInt(section, u"CmmDefault", event->source, nullptr);
  WriteInt(section, u"CmmMax", max, event->target);
  WriteInt(section, u"CmmDefault", builtin, event->target);
  bool has_count = false;
  ReadInt(section, u"CmmCount", event->target, &has_count);
  if (event->unchanged == 0 || !has_count) WriteInt(section, u"CmmCount", builtin, event->target);
  return 1;
}

// Event 16: the decorated text of a profile option is the profile's name; a profile without a
// stored name keeps the text of the resource library.
int ProfileName(DriverContext* context, ModuleStringEvent* event) {
  if (!event || event->string_id < kProfileOptionBase || event->string_id > kProfileOptionLast) return 0;
  ColorLoadProfile(context, event->string_id - kProfileOptionBase);
  const char16_t* name = ColorFieldName(context);
  if (name && name[0] && event->buffer && event->capacity > 0) lstrcpynW(event->buffer, name, event->capacity);
  return 1;
}

// Event 56: the density picture's elements move down as their density gets lighter.
int DensityOffset(DriverContext* context, PictureOffsetEvent* event) {
  constexpr int kDensityPicture = 3039;
  if (!event || event->control != kDensityPicture) return 1;
  int item = 0;
  if (event->element == 6990) item = item::zdmTonerSaveDensityImage;
  if (event->element == 6982) item = item::zdmTonerSaveDensityText;
  if (event->element == 7668) item = item::zdmTonerSaveDensityLine;
  if (!item) return 1;
  constexpr std::int32_t kOffsets[] = {25, 13, 0};
  const ItemValue value = ItemGetValue(context, item, nullptr);
  if (value >= 0 && value <= 2) event->answer = kOffsets[value];
  return 1;
}

}  // namespace

int ColorRunProfileCommand(DriverContext* context, int code, const ColorDialogs* dialogs) {
  switch (code) {
    case 111:
      AddProfile(context, dialogs);
      return 1;
    case 112: {
      const int selected = ColorGetSelectedProfile(context);
      ColorDeleteProfile(context, selected);
      if (selected >= ColorGetProfileCount(context)) ColorSelectProfile(context, -1);
      ColorRememberObjectMode(context);
      ModuleBroadcastEvent(context, kEventProfilesChanged, nullptr);
      Relayout(context, dialogs);
      return 1;
    }
    case 113:
      ColorSaveProfile(context, ColorGetSelectedProfile(context));
      return 1;
    case 114: case 115: case 116: case 117:
      ColorLoadProfileToBaseItems(context, ProfileOfItem(context, kMatchingItems[code - 114]));
      return 1;
    case 118: case 119: case 120: case 121:
      ColorSaveProfile(context, ProfileOfItem(context, kMatchingItems[code - 118]));
      return 1;
    case 122:
      ModuleBroadcastAction(context, 113);
      Relayout(context, dialogs);
      return 1;
    case 123:
      ModuleBroadcastAction(context, 111);
      ColorSelectProfile(context, ColorGetProfileCount(context) - 1);
      Relayout(context, dialogs);
      return 1;
    case 124: {
      const ItemValue mode = ItemGetValue(context, item::zdmAdjustMode, nullptr);
      if (!ItemIsBuiltinValue(item::zdmAdjustMode, static_cast<std::int32_t>(mode))) return 1;
      const int index = ProfileOfItem(context, AdjustedItem(context));
      if (index >= 0) ColorLoadProfileToBaseItems(context, index);
      return 1;
    }
    default:
      return 0;
  }
}

int ColorActionNoUi(DriverContext* context, int code, void*) { return ColorRunProfileCommand(context, code, nullptr); }

void ColorRememberObjectMode(DriverContext* context) {
  if (!context || !context->work) return;
  int kind = 0;
  if (ItemGetValue(context, item::zdmAdjustMode, nullptr) != 0) {
    const ItemValue object = ItemGetValue(context, item::zdmAdjustObject, nullptr);
    if (object < 0 || object > 2) return;
    kind = static_cast<int>(object) + 1;
  }
  context->work->kept_color_matching[kind] =
      static_cast<std::uint8_t>(ItemGetValue(context, kMatchingItems[kind], nullptr));
  context->work->kept_color_flags |= static_cast<std::uint8_t>(1u << kind);
}

int ColorFixProfileReferences(DriverContext* context) {
  const std::int32_t set = ItemGetActiveUserMacro(context);
  if (set < 0 || !context || !context->work) return 1;
  std::uint8_t before[4] = {}, from_set[4] = {};
  for (int i = 0; i < 4; ++i) before[i] = static_cast<std::uint8_t>(ItemGetValue(context, kMatchingItems[i], nullptr));
  // The set is read by loading it and putting every setting back afterwards.
  DevmodePushUndo(context);
  ItemTable* snapshot = ItemSnapshotTable(context);
  const int loaded = UserListApplyQuality(context, set);
  for (int i = 0; i < 4; ++i) from_set[i] = static_cast<std::uint8_t>(ItemGetValue(context, kMatchingItems[i], nullptr));
  DevmodePopUndo(context, true);
  ItemRestoreTable(context, snapshot);
  if (!loaded) return 1;
  const int count = ColorGetProfileCount(context);
  for (int i = 0; i < 4; ++i)
    if (before[i] >= kProfileValueBase && before[i] - kProfileValueBase >= count)
      ItemSetValue(context, kMatchingItems[i], from_set[i]);
  return 1;
}

int ColorEventHook(DriverContext* context, int event, void* argument, void*) {
  switch (event) {
    case kEventListsCopied:
      return CopyProfileCounts(context, static_cast<const ListsCopiedEvent*>(argument));
    case kEventDecorateString:
      return ProfileName(context, static_cast<ModuleStringEvent*>(argument));
    case kEventProfilesChanged:
      return ColorFixProfileReferences(context);
    case kEventPictureOffset:
      return DensityOffset(context, static_cast<PictureOffsetEvent*>(argument));
    case kEventScrollReversed: {
      auto* query = static_cast<ScrollReversedEvent*>(argument);
      if (query && (query->control == 3032 || query->control == 3035 || query->control == 3038)) query->answer = 1;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace zema
