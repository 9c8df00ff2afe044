/*
 * Converts between the value texts of commands and setting values, in both directions. A command
 * row's own value list is searched directly; for the other commands a model node is looked up
 * first and then handed to the conversions, which switch on the row's value type. Number
 * conversions share one scale read from the node's numeric record. Option, boolean and string
 * texts pass through PjlAppendSafe on their way into a line, while the node's before and after
 * texts are handed out as they are.
 */
#include "pjl/pjl_values.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "context/driver_context.h"
#include "system/services.h"
#include "items/item_access.h"
#include "model/model_item_index.h"
#include "model/model_lookup.h"

namespace zema {
namespace {

// Where the numeric record keeps its steps and factors: after the lead and first fields come the
// page step's line partner, the page step, then the text factor and the setting factor.
constexpr uint32_t kNumericPageStep = 6, kNumericTextFactor = 8, kNumericSettingFactor = 10;

// A companion that was not recorded does not count against the entry; only one recorded with
// another value does.
bool CompanionsAgree(PjlSettingPairs companions, const PjlRecorded* recorded) {
  if (recorded == nullptr) return true;
  for (const PjlSettingPair& pair : companions) {
    if (pair.setting >= kPjlRecordedCount) continue;
    if (recorded->Has(pair.setting) && recorded->Value(pair.setting) != pair.value) return false;
  }
  return true;
}

// The decimal number at the start of a value text; 0 when there is none, clamped to 32 bits.
int64_t DecimalOf(std::string_view text) {
  // Parsing stops at the first byte that is no digit, so "12abc" gives 12. On overflow from_chars
  // leaves the number untouched, so the sign for the clamp is taken from the text.
  int64_t number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, number);
  if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT32_MIN : INT32_MAX;
  if (error != std::errc{}) return 0;
  return number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : number;
}

}  // namespace

// A test's connector joins it to the test behind it, and AND binds tighter than OR. kPjlEnd closes
// a group, and every group has to hold. For A AND B OR C, a failing A skips B and lets C decide,
// while A and B both holding skip C.
bool RuleMatchItemChain(DriverContext* context, PjlSettingPairs chain, int (*setting_of)(int)) {
  size_t i = 0;
  while (i < chain.size()) {
    const PjlSettingPair& test = chain[i];
    const int setting = setting_of != nullptr ? setting_of(test.setting) : test.setting;
    if (setting == 0) {
      ++i;
      continue;
    }
    if (ItemGetValue(context, setting, nullptr) == test.value) {
      if (test.connector == kPjlAnd) {
        ++i;
        continue;
      }
      // The OR group holds: pass over its remaining tests and its closing test.
      while (i < chain.size() && chain[i].connector != kPjlEnd) ++i;
      // The loop stops on the closing test, which may be the test that just held; this steps over
      // it to the next group.
      ++i;
      continue;
    }
    // A failing test: the rest of its AND run fails with it.
    while (i < chain.size() && chain[i].connector == kPjlAnd) ++i;
    // An OR on the chain's very last test opens no alternative, so the chain fails there.
    if (i + 1 < chain.size() && chain[i].connector == kPjlOr) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

const PjlValue* ExcCmdFindValue(DriverContext* context, const PjlCommand& command, std::string_view text) {
  const PjlValue* first = nullptr;
  for (const PjlValue& entry : command.values) {
    if (text != entry.text) continue;
    if (RuleMatchItemChain(context, entry.condition)) return &entry;
    // Kept as the fallback, so a known text still finds an entry when no condition holds.
    if (first == nullptr) first = &entry;
  }
  return first;
}

const PjlValue* ExcCmdValueEntry(const PjlCommand& command, int32_t value, const PjlRecorded* recorded) {
  for (const PjlValue& entry : command.values) {
    // A catch-all passes whatever the value is, so the order of the list decides: an exact entry
    // placed behind an agreeing catch-all is not reached.
    if (entry.value != value && (entry.flags & kPjlCatchAll) == 0) continue;
    if (CompanionsAgree(entry.companions, recorded)) return &entry;
  }
  return nullptr;
}

ImageRecord ModelFindCommandNode(DriverContext* context, int32_t item, int32_t variant) {
  const ModelImage* image = context != nullptr ? context->image : nullptr;
  if (image == nullptr || item <= 0) return {};
  ImageRecord first, last, found;
  // Answering true goes on to the next node, false ends the walk. One pass collects all three
  // candidates, which are ranked afterwards.
  ModelForEachNodeWithId(item, image, [&](ImageRecord node) {
    if (!first) first = node;
    if (node.U16(image_node::kVariant) != variant) return true;
    if (node.Follow(image_node::kCommand)) {
      found = node;
      return false;
    }
    last = node;
    return true;
  });
  if (found) return found;
  if (last) return last;
  return first ? first : ModelLookupItemNode(item, context);
}

ImageRecord ModelFindCommandNode(DriverContext* context, const PjlCommand& command) {
  return ModelFindCommandNode(context, command.setting, command.variant);
}

bool PjlNodeNumberScale(ImageRecord node, PjlNumberScale* scale) {
  ImageRecord numeric = node.Follow(image_node::kValues);
  // The same link leads to options or boolean texts on other nodes, so the type is checked before
  // any field is read as a number. On false the scale is left as it was.
  if (!numeric || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return false;
  scale->minimum = numeric.I32(image_numeric::kMinimum);
  scale->maximum = numeric.I32(image_numeric::kMaximum);
  scale->page_step = numeric.I16(image_numeric::kLead + kNumericPageStep);
  // A factor of 0 would divide by zero: it counts as 1, so the model may leave both out.
  const uint16_t text_factor = numeric.U16(image_numeric::kLead + kNumericTextFactor);
  const uint16_t setting_factor = numeric.U16(image_numeric::kLead + kNumericSettingFactor);
  scale->text_factor = text_factor == 0 ? 1 : text_factor;
  scale->setting_factor = setting_factor == 0 ? 1 : setting_factor;
  return true;
}

int32_t PjlNodeTextToValue(ImageRecord node, uint32_t type, std::string_view text) {
  switch (type) {
    case kPjlList:
      for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
        if (option.Text(image_option::kText) == text) return ModelNodeGetOptionId(node, option, nullptr);
      }
      return 0;
    case kPjlBoolean: {
      std::string_view yes = node.Follow(image_node::kValues).Text(image_boolean::kTrueText);
      // A node without a true text must not match an empty text, so that case gives 0.
      return !yes.empty() && text == yes ? 1 : 0;
    }
    case kPjlNumber: {
      const int64_t number = DecimalOf(text);
      PjlNumberScale scale;
      // Zero returns early, so the raise to 1 below applies only to a text that was not zero.
      if (number == 0 || !PjlNodeNumberScale(node, &scale)) return static_cast<int32_t>(number);
      // With setting factor 400 and text factor 100, "50" becomes 50 * 400 / 100 = 200. The
      // product is formed in 64 bits, which a 32-bit number times a 16-bit factor cannot overflow.
      const int64_t value = number * scale.setting_factor / scale.text_factor;
      if (value == 0) return 1;
      return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
    }
    default:
      return 0;
  }
}

bool PjlNodeTextTakes(ImageRecord node, uint32_t type, std::string_view text, int32_t* value) {
  // Types other than numbers are taken whatever the text is; one that names nothing arrives as 0.
  if (type != kPjlNumber) {
    *value = PjlNodeTextToValue(node, type, text);
    return true;
  }
  int64_t number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, number);
  // Stricter than DecimalOf: "12abc" is refused because parsing did not reach the end. The 32-bit
  // check comes before the scaling, so the product below cannot overflow.
  if (text.empty() || error != std::errc{} || ptr != end || number < INT32_MIN || number > INT32_MAX) return false;
  PjlNumberScale scale;
  if (!PjlNodeNumberScale(node, &scale)) {
    *value = static_cast<int32_t>(number);
    return true;
  }
  int64_t scaled = number * scale.setting_factor / scale.text_factor;
  if (scaled == 0 && number != 0) scaled = 1;
  // The range is that of the setting, not of the text: with factors 400 and 100, "50" is tested as
  // 200. On false `*value` is not written.
  if (scaled < scale.minimum || scaled > scale.maximum) return false;
  *value = static_cast<int32_t>(scaled);
  return true;
}

bool PjlNodeValueToText(DriverContext* context, ImageRecord node, uint32_t type, int32_t item, int32_t value,
                        std::string* out) {
  const size_t before = out->size();
  switch (type) {
    case kPjlList:
      for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
        // Option ids are compared with the low 16 bits of the value, so -1 looks for id 65535.
        // Without a match nothing is appended and the answer is false.
        if (ModelNodeGetOptionId(node, option, nullptr) == static_cast<uint16_t>(value)) {
          PjlAppendSafe(out, option.Text(image_option::kText));
          break;
        }
      }
      break;
    case kPjlBoolean: {
      ImageRecord texts = node.Follow(image_node::kValues);
      PjlAppendSafe(out, texts.Text(value != 0 ? image_boolean::kTrueText : image_boolean::kFalseText));
      break;
    }
    case kPjlNumber: {
      PjlNumberScale scale;
      int64_t text = 0;
      if (PjlNodeNumberScale(node, &scale) && value != 0) {
        // The inverse of the text-to-value scaling, also truncating, so a round trip may lose
        // digits: with text factor 2 and setting factor 1, "3" is stored as 1 and written back as
        // 2.
        text = static_cast<int64_t>(value) * scale.text_factor / scale.setting_factor;
        // A setting that is not zero must not read as 0 in the job.
        if (text == 0) text = 1;
      }
      out->append(std::to_string(text));
      break;
    }
    case kPjlString: {
      // A string's text comes from the item itself; `value` plays no part.
      ModelItem* descriptor = ItemFind(context, item);
      if (descriptor == nullptr) break;
      char16_t wide[1025] = {};
      ItemDescGetString(context, descriptor, wide, 1025);
      // Leaves two bytes for each wide character, and the last byte is kept out of the conversion
      // so that a NUL always ends the text.
      char ansi[2 * 1025 + 1] = {};
      SysWideToAnsi(ansi, wide, sizeof ansi - 1);
      // Leaving before the quotes keeps an empty string from counting as added text.
      if (ansi[0] == '\0') break;
      // The quotes are added around the safe copy, since inside it they would turn into
      // apostrophes.
      out->push_back('"');
      PjlAppendSafe(out, ansi);
      out->push_back('"');
      break;
    }
    default:
      break;
  }
  return out->size() != before;
}

bool PjlNodeHasCommand(ImageRecord node) { return node && node.Follow(image_node::kCommand); }

std::string_view PjlNodeBeforeText(ImageRecord node) {
  return node.Follow(image_node::kCommand).Text(image_node_command::kFirstText);
}
std::string_view PjlNodeAfterText(ImageRecord node) {
  return node.Follow(image_node::kCommand).Text(image_node_command::kSecondText);
}

char* PjlCopySafe(char* out, std::string_view text) {
  for (char byte : text) {
    // Compared as unsigned: where char is signed, a byte such as 0xE9 would be negative and
    // dropped as a control byte.
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x20 || b == 0x7F) continue;
    *out++ = byte == '"' ? '\'' : byte;
  }
  return out;
}

void PjlAppendSafe(std::string* out, std::string_view text) {
  const size_t before = out->size();
  // Grows by the most the copy can need, then cuts back to what was written: five bytes with one
  // control byte add four. `text` must not view `*out`, as the resize may move it.
  out->resize(before + text.size());
  out->resize(static_cast<size_t>(PjlCopySafe(out->data() + before, text) - out->data()));
}

}  // namespace zema
