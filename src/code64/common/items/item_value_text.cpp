#include "items/item_value_text.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "items/item_ids.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"

namespace zema {
namespace {

// Several options may share one text: 2565 and 2132 both show string 60405. No string id here is
// also an option, so at present a value is replaced once at most; a new row that breaks this would
// chain with the rows after it.
constexpr ValueTextSubstitution kSubstitutions[] = {
    {2284, 261},   {2285, 262},   {2286, 263},   {2431, 1012},  {2435, 1013},  {2436, 1014},  {2447, 1018},
    {2448, 1019},  {2747, 1130},  {2746, 1131},  {2745, 1132},  {2856, 1143},  {2857, 1144},  {2122, 60401},
    {2126, 60402}, {2127, 60403}, {2128, 60404}, {2481, 491},   {2565, 60405}, {2883, 13014}, {2131, 60407},
    {2132, 60405}, {2026, 13479}, {2027, 13480}, {2701, 13463}, {2702, 13464}, {2514, 13467}, {2515, 13468},
    {3087, 13469}, {3088, 13470}, {2669, 92},    {2670, 13471}, {2671, 13472}, {2672, 92},    {2673, 13471},
    {2674, 13473}, {2184, 13474}, {2186, 13475}, {2185, 13476}, {2840, 13463}, {2841, 13464}, {3053, 13477},
    {3055, 13478}, {3197, 13537}, {3169, 13493}, {3170, 13494}, {3171, 13495}, {2001, 13376}, {3217, 13644},
    {3218, 13645}, {3219, 13646}, {3220, 13647}, {3221, 13648}, {3222, 13649}, {3224, 13650}, {3226, 13651},
    {3228, 13652},
    // The fine photo mode is named as the other print modes are, for the sheet and for the API.
    {2977, 60406}};

constexpr unsigned kStringOn = 370, kStringOff = 371, kStringNoWatermark = 96;

// Copies an ASCII text into the UTF-16 buffer, bounded and terminated.
void Put(char16_t* buffer, int capacity, const char* text) {
  // The terminator is written even when nothing fits, so capacity must be at least 1. The cast
  // keeps bytes above 0x7F from being sign-extended.
  int i = 0;
  for (; i + 1 < capacity && text[i] != '\0'; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[i] = u'\0';
}

void PutWide(char16_t* buffer, int capacity, const char16_t* text) {
  int i = 0;
  for (; i + 1 < capacity && text[i] != u'\0'; ++i) buffer[i] = text[i];
  buffer[i] = u'\0';
}

int Length(const char16_t* text) {
  int n = 0;
  while (text[n] != u'\0') ++n;
  return n;
}

// A number in the user's unit: tenths of a millimetre or hundredths of an inch, as a decimal.
void FormatMeasurement(DriverContext* context, const ModelItem* item, std::int32_t v, char* text, std::size_t size) {
  // Without this flag a negative value is shown as its bare magnitude.
  const bool is_signed = (item->runtime_flags & 0x40000000u) != 0;
  const std::int32_t e = ItemGetUserUnits(context, 0, v);
  // Widened before negating, because the most negative 32-bit value has no positive counterpart in
  // 32 bits.
  const long long magnitude = e < 0 ? -static_cast<long long>(e) : e;
  const char* sign = is_signed && e < 0 ? "-" : "";
  if (ItemIsMetric(context)) {
    // Built from integers, so no rounding enters: metric 1005 gives 100.5, and 850 in inches gives
    // 8.50 below.
    std::snprintf(text, size, "%s%lld.%01lld", sign, magnitude / 10, magnitude % 10);
  } else {
    std::snprintf(text, size, "%s%lld.%02lld", sign, magnitude / 100, magnitude % 100);
  }
}

void NumericText(DriverContext* context, const ModelItem* item, ImageRecord node, std::int32_t v, char16_t* buffer,
                 int capacity) {
  char text[48];
  // This runtime flag marks a length to be shown in the user's unit; other numbers are printed as
  // they are.
  if (item && (item->runtime_flags & 0x80000000u) != 0) {
    FormatMeasurement(context, item, v, text, sizeof text);
  } else {
    std::snprintf(text, sizeof text, "%d", v);
  }
  Put(buffer, capacity, text);
  // The point is exchanged before the unit text is appended, so a point inside the unit text
  // survives.
  if (ItemUsesDecimalComma(context)) {
    for (char16_t* p = buffer; *p != u'\0'; ++p) {
      if (*p == u'.') *p = u',';
    }
  }
  const int used = Length(buffer);
  const auto lead = node.Follow(image_node::kValues).U16(image_numeric::kLead);
  // The unit text goes over the number's terminator, and only when there is room for at least one
  // character and a new terminator.
  if (used + 1 < capacity) ResLoadString(context, lead, buffer + used, capacity - used);
}

void OtherText(DriverContext* context, const ModelItem* item, std::int32_t v, char16_t* buffer, int capacity) {
  const int id = item ? item->id : 0;
  if (id == item::zdmWmKind) {
    static constexpr const char16_t* kKinds[] = {u"文字ｽﾀﾝﾌﾟ", u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ", u"合成"};
    if (v >= 1 && v <= 3) return PutWide(buffer, capacity, kKinds[v - 1]);
    ResLoadString(context, kStringNoWatermark, buffer, capacity);
    return;
  }
  if (id == item::zdmWmID) {
    static constexpr int kControls[] = {2310, 2339, 2584};
    const std::int32_t kind = ItemGetUiValue(context, item::zdmWmKind, nullptr);
    // The text is that of the control belonging to the current kind, so the value v plays no part
    // here. A kind outside 1 to 3 shows the no-watermark string.
    if (kind >= 1 && kind <= 3) return ItemGetStringOfControl(context, kControls[kind - 1], buffer, capacity);
    ResLoadString(context, kStringNoWatermark, buffer, capacity);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  Put(buffer, capacity, text);
}

}  // namespace

const ValueTextSubstitution* ItemGetValueTextSubstitutions(int* count) {
  if (count) *count = static_cast<int>(std::size(kSubstitutions));
  return kSubstitutions;
}

std::int32_t ItemSubstituteValueText(std::int32_t option) {
  // The loop goes on after a match, comparing later rows with the replaced id. An option without a
  // row is returned unchanged and serves as the string id itself.
  for (const ValueTextSubstitution& row : kSubstitutions) {
    if (row.option == option) option = row.string_id;
  }
  return option;
}

void ItemGetValueText(DriverContext* context, int symbol, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  ImageRecord node = ModelFindNodeBySymbol(symbol, context);
  ModelItem* item = nullptr;
  const std::int32_t v = ItemGetUiValueBySymbol(context, symbol, &item);
  if (!node) return;
  buffer[0] = u'\0';
  switch (node.U16(image_node::kUiType) & 0xFF) {
    case 1:
    case 2: {
      const std::int32_t id = ItemSubstituteValueText(v);
      // A missing or empty string leaves a visible message with the id, such as "2999 is not
      // string-ID", rather than a blank field.
      if (ResLoadString(context, static_cast<unsigned>(id), buffer, capacity) == 0 || buffer[0] == u'\0') {
        char text[40];
        std::snprintf(text, sizeof text, "%d is not string-ID", id);
        Put(buffer, capacity, text);
      }
      return;
    }
    case 4: ResLoadString(context, v != 0 ? kStringOn : kStringOff, buffer, capacity); return;
    case 8: NumericText(context, item, node, v, buffer, capacity); return;
    case 16: ItemDescGetString(context, item, buffer, capacity); return;
    default: OtherText(context, item, v, buffer, capacity); return;
  }
}

}  // namespace zema
