// The decoration of loaded strings: some texts of the resource library show live values beside
// their fixed words (a tray name after its number, a custom size with its dimensions, the unit of
// the display, the limits of a custom size). The table says which ids are decorated and how.
#include <iterator>
#include <type_traits>
#include <utility>

#include "features/custom_sizes/free_size_limits.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "texts/numbers.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "modules/module_registry.h"
#include "pages/page_ids.h"

namespace zema {
namespace {

enum DecorationKind : int {
  kAppendItemText = 1,  // ":" and the text of the parameter's item
  kSizeText = 2,        // parameters 1-10: custom-size slot; 11, 12: the free paper and print sizes
  kUnitText = 3,        // the unit of the display
  kModuleText = 4,      // the feature modules write the text
  kSizeLimits = 5,      // the limits of the custom size being edited
  kPaperTypeName = 6,   // custom paper-type names: not decorated in this system
};

// Runs of consecutive string ids; within a run the parameter grows by `step` from `parameter`.
struct DecorationRun {
  int first_id;
  int count;
  int parameter;
  int step;
  int kind;
};

constexpr DecorationRun kDecorations[] = {
    {29, 9, 1540, 1, kAppendItemText},    {813, 9, 1540, 1, kAppendItemText},
    {50017, 9, 1540, 1, kAppendItemText}, {109, 10, 1, 1, kSizeText},
    {752, 1, 11, 0, kSizeText},           {13379, 1, 11, 0, kSizeText},
    {753, 1, 12, 0, kSizeText},           {13383, 1, 12, 0, kSizeText},
    {153, 2, 0, 0, kUnitText},            {565, 16, 0, 0, kModuleText},
    {13273, 4, 0, 0, kSizeLimits},        {13708, 16, 1599, 1, kPaperTypeName},
};

constexpr int RowCount() {
  int rows = 0;
  for (const DecorationRun& run : kDecorations) rows += run.count;
  return rows;
}
static_assert(RowCount() == 79, "the decoration table has 79 rows");

constexpr int kSlotParameters = 10;
constexpr int kFreePaperSize = 11;
constexpr int kLimitTextChars = 32;
constexpr int kFormatChars = 1024;  // what wsprintfW writes at most

void Append(char16_t* buffer, int capacity, const char16_t* text) {
  int used = lstrlenW(buffer);
  for (int i = 0; text[i] != u'\0' && used + 1 < capacity; ++i) buffer[used++] = text[i];
  buffer[used] = u'\0';
}

std::int32_t ClampSide(std::int32_t value, int maximum, int minimum) {
  if (value > maximum) return maximum;
  if (value < minimum) return minimum;
  return value;
}

void AppendItemText(DriverContext* context, int item_id, char16_t* buffer, int capacity) {
  Append(buffer, capacity, u":");
  const int used = lstrlenW(buffer);
  if (used + 1 < capacity) ItemDescGetString(context, ItemFind(context, item_id), buffer + used, capacity - used);
}

// A named custom size: its name and, a blank after it, its size clamped into the limits of its tray
// and orientation ("Custom Size 1 (8.27 x 11.69 in.)"; a name that ends in a blank keeps just that).
// A slot no one has named keeps the loaded label ("Custom Size 3") in place of the name.
void SlotText(DriverContext* context, int parameter, char16_t* buffer, int capacity) {
  if (!context || !context->work) return;
  const FreeSizeSlot& slot = context->work->free_sizes[parameter - 1];
  std::int32_t width = slot.width, length = slot.length;
  int maximum = 0, minimum = 0;
  if (FreeSizeGetLimits(context, slot.tray, slot.orientation, &maximum, &minimum, 0))
    width = ClampSide(width, maximum, minimum);
  if (FreeSizeGetLimits(context, slot.tray, slot.orientation, &maximum, &minimum, 1))
    length = ClampSide(length, maximum, minimum);
  constexpr std::size_t kNameChars = std::extent_v<decltype(FreeSizeSlot::name)>;
  char16_t name[kNameChars + 1] = {};
  lstrcpynW(name, slot.name[0] ? slot.name : buffer, static_cast<int>(kNameChars));
  buffer[0] = u'\0';
  Append(buffer, capacity, name);
  const int used = lstrlenW(name);
  if (used > 0 && name[used - 1] != u' ') Append(buffer, capacity, u" ");
  ResAppendSizeText(context, buffer, capacity, width, length);
}

void SizeText(DriverContext* context, int parameter, char16_t* buffer, int capacity) {
  if (parameter >= 1 && parameter <= kSlotParameters) return SlotText(context, parameter, buffer, capacity);
  const bool paper = parameter == kFreePaperSize;
  const std::int32_t width = static_cast<std::int32_t>(ItemGetValue(context, paper ? 342 : 346, nullptr));
  const std::int32_t length = static_cast<std::int32_t>(ItemGetValue(context, paper ? 343 : 347, nullptr));
  ResAppendSizeText(context, buffer, capacity, width, length);
}

// The loaded text is a format with two text placeholders: the minimum and the maximum of the
// custom size being edited on its page, in the user's unit.
void LimitsText(DriverContext* context, unsigned id, char16_t* buffer, int capacity) {
  const bool metric = ItemIsMetric(context);
  char16_t minimum_text[kLimitTextChars], maximum_text[kLimitTextChars];
  lstrcpynW(minimum_text, metric ? u"0" : u"0.00", kLimitTextChars);
  lstrcpynW(maximum_text, minimum_text, kLimitTextChars);
  const int page = context ? context->current_page : 0;
  if (page == page::ZPD_IDD_DIALOG_FREESIZE || page == page::ZPD_IDD_DIALOG_FREESIZE_INPUT) {
    int tray_item = 941, orientation_item = 942;
    if (page == page::ZPD_IDD_DIALOG_FREESIZE_INPUT) {
      const bool paper = ItemGetValue(context, item::wdmInputFreeSizeType, nullptr) == 1;
      tray_item = paper ? 344 : 348;
      orientation_item = paper ? 345 : 349;
    }
    const int length_pair = id <= 13274 ? 1 : 0;
    int maximum = 0, minimum = 0;
    FreeSizeGetLimits(context, static_cast<int>(ItemGetValue(context, tray_item, nullptr)),
                      static_cast<int>(ItemGetValue(context, orientation_item, nullptr)), &maximum, &minimum,
                      length_pair);
    const int scale = metric ? 10 : 100;
    for (auto [value, text] : {std::pair{minimum, minimum_text}, std::pair{maximum, maximum_text}}) {
      ResFormatFixedPoint(text, kLimitTextChars, scale, ItemGetUserUnits(context, 0, value), context);
      // Whole millimetres are shown without their ".0".
      const int length = lstrlenW(text);
      if (metric && length >= 2 && text[length - 1] == u'0') text[length - 2] = u'\0';
    }
  }
  char16_t format[kFormatChars];
  lstrcpynW(format, buffer, kFormatChars);
  char16_t formatted[kFormatChars];
  wsprintfW(formatted, format, minimum_text, maximum_text);
  lstrcpynW(buffer, formatted, capacity);
}

const DecorationRun* FindRun(unsigned id, int* parameter) {
  for (const DecorationRun& run : kDecorations) {
    const int offset = static_cast<int>(id) - run.first_id;
    if (offset < 0 || offset >= run.count) continue;
    *parameter = run.parameter + offset * run.step;
    return &run;
  }
  return nullptr;
}

}  // namespace

void ResDecorateString(DriverContext* context, unsigned id, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  int parameter = 0;
  const DecorationRun* run = FindRun(id, &parameter);
  if (!run) return;
  switch (run->kind) {
    case kAppendItemText: return AppendItemText(context, parameter, buffer, capacity);
    case kSizeText: return SizeText(context, parameter, buffer, capacity);
    case kUnitText:
      ResLoadString(context, ItemIsMetric(context) ? kStringUnitMm : kStringUnitInch, buffer, capacity, 0);
      return;
    case kModuleText: {
      ModuleStringEvent event{static_cast<std::int32_t>(id), buffer, capacity};
      ModuleBroadcastEvent(context, kEventDecorateString, &event);
      return;
    }
    case kSizeLimits: return LimitsText(context, id, buffer, capacity);
    default: return;
  }
}

}  // namespace zema
