#include "commands/command_values.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "devmode/byte_fields.h"
#include "items/item_ids.h"
#include "model/model_tree.h"

namespace zema {
namespace {

// A device font: 32-bit code (its low 16 bits the identifier) and a name of 32 wide characters.
constexpr size_t kDeviceFontSize = 68, kDeviceFontName = 4;
constexpr uint16_t kNoFontId = 0xFFFF;
// A substitution pair: TrueType face, then device face, 32 wide characters each.
constexpr size_t kFontPairSize = 128, kFontPairSecond = 64;
constexpr size_t kFontNameChars = 32, kFontNameBytes = 32;

using Handler = int (*)(DriverContext*, ItemValue, ImageRecord, const ModelItem*, CmdTextSink&);

ImageRecord FindOption(ImageRecord node, ItemValue value) {
  const auto key = static_cast<uint16_t>(value & 0xFFFF);
  for (ImageRecord option = node.Follow(image_node::kValues); option; option = option.Follow(image_option::kNext)) {
    if (option.U16(image_option::kOptionId) == key) return option;
  }
  return {};
}

int IdList(DriverContext*, ItemValue value, ImageRecord node, const ModelItem*, CmdTextSink& sink) {
  std::string_view text = FindOption(node, value).Text(image_option::kText);
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
  return 0;
}

int Boolean(DriverContext*, ItemValue value, ImageRecord node, const ModelItem*, CmdTextSink& sink) {
  ImageRecord record = node.Follow(image_node::kValues);
  std::string_view text = record.Text(value != 0 ? image_boolean::kTrueText : image_boolean::kFalseText);
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
  return 0;
}

// value × multiplier ÷ divisor, the multiplier and divisor being the last two numbers of the
// node's NumericValue. A model that leaves them out has a divisor of 0: the value then goes out
// as it is, and no division by 0 is ever made. A negative value scales toward zero as a positive
// one does.
int Numeric(DriverContext*, ItemValue value, ImageRecord node, const ModelItem*, CmdTextSink& sink) {
  ImageRecord record = node.Follow(image_node::kValues);
  if (!record) return 0;
  const uint16_t multiplier = record.U16(image_numeric::kLead + 8);
  const uint16_t divisor = record.U16(image_numeric::kLead + 10);
  const auto number = static_cast<int64_t>(static_cast<int32_t>(value));
  const int64_t scaled = divisor == 0 ? number : number * multiplier / divisor;
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(static_cast<uint32_t>(scaled)));
  CmdTextAppend(CmdWrapper(node), text, sink);
  return 0;
}

int String(DriverContext*, ItemValue value, ImageRecord node, const ModelItem* item, CmdTextSink& sink) {
  if (value == 0 || !CmdItemIsText(*item)) return -1;
  const std::string text = CmdItemText(*item, value);
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
  return 0;
}

// A FontTbl option with substitution pairs asks for the substitution table of the settings.
void SubFontTable(DriverContext* context, ItemValue value, ImageRecord node, CmdTextSink& sink) {
  ImageRecord option = FindOption(node, value);
  if (!option || option.U32(image_option::kPairCount) == 0) return;
  const auto count = static_cast<int16_t>(ItemGetValue(context, item::zdmFontTableNum, nullptr));
  const auto* table = reinterpret_cast<const uint8_t*>(ItemGetValue(context, item::zdmFontTable, nullptr));
  if (count <= 0 || table == nullptr) return;
  std::string line = "@PJL SET SUBFONTTABLE = \"";
  for (int i = 0; i < count; ++i) {
    char16_t names[2][kFontNameChars];
    std::memcpy(names[0], table + i * kFontPairSize, sizeof names[0]);
    std::memcpy(names[1], table + i * kFontPairSize + kFontPairSecond, sizeof names[1]);
    line += PjlSafeWideText(names[0], kFontNameChars, kFontNameBytes) + "+" +
            PjlSafeWideText(names[1], kFontNameChars, kFontNameBytes) + "/";
  }
  line.back() = '"';
  sink.Append(line + " \r\n");
}

int FontTable(DriverContext* context, ItemValue value, ImageRecord node, const ModelItem* item, CmdTextSink& sink) {
  int result = IdList(context, value, node, item, sink);
  SubFontTable(context, value, node, sink);
  return result;
}

struct HandlerRow {
  uint16_t type;
  Handler handler;
};
constexpr HandlerRow kHandlers[] = {
    {kUiPickOne, IdList},   {kUiBoolean, Boolean},  {kUiNumeric, Numeric},   {kUiString, String},
    {kUiPickPage, IdList},  {kUiPickSlot, IdList},  {kUiFontTbl, FontTable},
};

}  // namespace

std::string CmdItemText(const ModelItem& item, ItemValue value) {
  if (value == 0 || !CmdItemIsText(item)) return {};
  const size_t size = ItemSize(item);
  const uint32_t kind = ItemKind(item);
  if (kind == kKindWideName || kind == kKindWideRegistry) {
    const size_t chars = size / 2;
    std::u16string wide(chars, u'\0');
    std::memcpy(wide.data(), reinterpret_cast<const void*>(value), chars * 2);
    // Each wide character gives at most two bytes in the machine's code page.
    return PjlSafeWideText(wide.c_str(), chars, 2 * chars);
  }
  return PjlSafeText(std::string_view(reinterpret_cast<const char*>(value), size), size);
}

int CmdValueText(DriverContext* context, ItemValue value, ImageRecord node, const ModelItem* item, CmdTextSink& sink) {
  const uint16_t type = node.U16(image_node::kUiType);
  if ((type & kUiTypeUnknown) != 0) return 0;
  for (const HandlerRow& row : kHandlers) {
    if (row.type == (type & ~kUiIdentity)) return row.handler(context, value, node, item, sink);
  }
  return 0;
}

void CmdTextDevFontIds(DriverContext* context, CmdTextSink& sink) {
  const auto count = static_cast<int16_t>(ItemGetValue(context, item::zdmDeviceFontNum, nullptr));
  const auto* fonts = reinterpret_cast<const uint8_t*>(ItemGetValue(context, item::zdmDeviceFont, nullptr));
  if (count <= 0 || fonts == nullptr) return;
  std::string ids;
  for (int i = 0; i < count; ++i) {
    const uint8_t* font = fonts + i * kDeviceFontSize;
    const uint16_t id = ReadField<uint16_t>(font, 0);
    if (id == kNoFontId) continue;
    char16_t name[kFontNameChars];
    std::memcpy(name, font + kDeviceFontName, sizeof name);
    ids += std::to_string(id) + "+" + PjlSafeWideText(name, kFontNameChars, kFontNameBytes) + "/";
  }
  // A list whose every font is skipped sends no line rather than a line without a value.
  if (ids.empty()) return;
  ids.back() = '"';
  sink.Append("@PJL SET DEVFONTID = \"" + ids + " \r\n");
}

}  // namespace zema
