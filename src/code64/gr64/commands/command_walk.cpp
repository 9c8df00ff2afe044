// Walks a command list of the model image: blocks choose their then- or else-items by their
// condition, items produce literals, option commands, nested blocks and the device-font line.
// The first failing item ends the whole walk.
#include "commands/command_text.h"

#include <algorithm>

#include "commands/special_commands.h"
#include "commands/command_sink.h"
#include "commands/command_values.h"
#include "context/driver_context.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr int kFailed = -1;

int RunBlock(DriverContext* context, ImageRecord block, CmdTextSink& sink);

// The first node with the item's symbol whose second key matches, or that is an Identity node.
ImageRecord FindNode(const ModelImage* image, uint16_t symbol, uint16_t key) {
  for (ImageRecord node{image, image->HeaderRef(image_header::kNodeList)}; node; node = node.Follow(image_node::kNext)) {
    if (node.U16(image_node::kSymbol) != symbol) continue;
    if (node.U16(image_node::kVariant) == key || (node.U16(image_node::kUiType) & kUiIdentity) != 0) return node;
  }
  return {};
}

int OptionItem(DriverContext* context, ImageRecord entry, CmdTextSink& sink) {
  const uint16_t symbol = entry.U16(image_entry::kSymbol);
  const ModelItem* item = ItemFindBySymbol(context, symbol);
  ImageRecord node = FindNode(context->image, symbol, entry.U16(image_entry::kNumber));
  if (item == nullptr || !node) return kFailed;
  // Texts are handed on by the address of their stored bytes; everything else by its UI value.
  const ItemValue value = CmdItemIsText(*item) ? ItemDescGetValue(context, item)
                                                      : ItemDescGetUiValue(context, item);
  if (item->special_command != 0 && CmdSpecialDispatch(context, item, value, node, sink) != 0) return 0;
  return CmdValueText(context, value, node, item, sink);
}

// A literal: its text without the terminator its length counts, and never more than the image
// holds of it.
void Literal(ImageRecord entry, CmdTextSink& sink) {
  const uint64_t length = entry.Read<uint64_t>(image_entry::kLength);
  std::string_view text = entry.Text(image_entry::kText);
  if (length > 1 && !text.empty()) sink.Append(text.substr(0, std::min<uint64_t>(length - 1, text.size())));
}

int RunItems(DriverContext* context, ImageRecord entry, CmdTextSink& sink) {
  int result = 0;
  for (; entry; entry = entry.Follow(image_entry::kNext)) {
    switch (entry.Read<uint64_t>(image_entry::kKind)) {
      case kEntryItem: result = OptionItem(context, entry, sink); break;
      case kEntryString: Literal(entry, sink); break;
      case kEntryBlock: result = RunBlock(context, entry.Follow(image_entry::kBlock), sink); break;
      case kEntryFonts: CmdTextDevFontIds(context, sink); result = 0; break;
      default: result = kFailed; break;
    }
    if (result == kFailed || sink.overflowed()) return kFailed;
  }
  return result;
}

int RunBlock(DriverContext* context, ImageRecord block, CmdTextSink& sink) {
  if (!block) return 0;
  ImageRecord condition = block.Follow(image_block::kProgram);
  const bool then = !condition || RuleEvalProgram(condition, context) != 0;
  return RunItems(context, block.Follow(then ? image_block::kThenEntries : image_block::kElseEntries), sink);
}

int32_t BuildEvent(DriverContext* context, CommandEvent event, int32_t fill, char* buffer, int32_t* length) {
  const ModelImage* image = context != nullptr ? context->image : nullptr;
  ImageRecord block;
  if (image != nullptr) block = {image, image->HeaderRef(image_header::kCommandGroups + 8 * event)};
  return CmdTextBuild(context, block, fill, buffer, length);
}

}  // namespace

int32_t CmdTextBuild(DriverContext* context, ImageRecord block, int32_t fill, char* buffer, int32_t* length) {
  const bool filling = fill != 0 && buffer != nullptr;
  CmdTextSink sink = filling ? CmdTextSink(buffer, fill) : CmdTextSink();
  int result = context != nullptr && context->image != nullptr ? RunBlock(context, block, sink) : 0;
  if (sink.overflowed()) result = kFailed;
  sink.Terminate();
  if (length != nullptr) *length = static_cast<int32_t>(sink.position());
  if (result == kFailed) return kFailed;
  return !filling && sink.position() > 0 ? 1 : 0;
}

int32_t CmdTextJobStart(DriverContext* context, int32_t fill, char* buffer, int32_t* length) {
  // The devmode names the watermark entry; its text lives in the user's watermark list.
  if (context != nullptr && context->work != nullptr) UserListReloadSelectedStamp(context);
  return BuildEvent(context, kJobStart, fill, buffer, length);
}

int32_t CmdTextPageStart(DriverContext* context, int32_t fill, char* buffer, int32_t* length) {
  return BuildEvent(context, kPageStart, fill, buffer, length);
}

int32_t CmdTextPageEnd(DriverContext* context, int32_t fill, char* buffer, int32_t* length) {
  return BuildEvent(context, kPageEnd, fill, buffer, length);
}

}  // namespace zema
