/*
 * Collects the literal command strings of one model block, or just counts their bytes when no
 * buffer is given. The requested list selects an event, the event selects a block reference in the
 * image header, and the block's linked entries are then walked in order.
 */
#include "output/command_seam.h"

#include <cstring>
#include <string_view>

#include "context/driver_context.h"
#include "model/model_image.h"
#include "model/model_tree.h"

namespace zema::gr {
namespace {

int EventOf(CommandList list) {
  switch (list) {
    case CommandList::JobStart: return kJobStart;
    case CommandList::PageStart: return kPageStart;
    case CommandList::PageEnd: return kPageEnd;
  }
  return kJobStart;
}

}  // namespace

std::int32_t BuildCommandText(DriverContext* context, CommandList list, char* buffer, std::uint32_t capacity,
                              std::uint32_t* length) {
  std::uint32_t written = 0;
  const ModelImage* image = context ? context->image : nullptr;
  if (image) {
    const ImageRecord block{image, image->HeaderRef(image_header::kCommandGroups + 8 * EventOf(list))};
    // The block's own entries only: nested blocks, option commands and font lists need the builder.
    for (ImageRecord entry = block.Follow(image_block::kThenEntries); entry;
         entry = entry.Follow(image_entry::kNext)) {
      if (entry.Read<std::uint64_t>(image_entry::kKind) != kEntryString) continue;
      const std::uint64_t stored = entry.Read<std::uint64_t>(image_entry::kLength);
      const std::uint32_t text_at = image->Ref(entry.at + image_entry::kText);
      // Comparing with the remaining size avoids a sum that a huge stored length could wrap. An
      // entry that fails is skipped, not reported.
      if (text_at == 0 || stored == 0 || stored > image->size() - text_at) continue;
      // The stored length counts the terminating zero.
      const std::uint32_t bytes = static_cast<std::uint32_t>(stored - 1);
      if (buffer) {
        // With a capacity of 10 and 6 bytes written, a string of 5 exceeds the 4 left and fails;
        // length is then not set.
        if (bytes > capacity - written) return -1;
        std::memcpy(buffer + written, image->bytes().data() + text_at, bytes);
      }
      written += bytes;
    }
  }
  if (length) *length = written;
  return 0;
}

}  // namespace zema::gr
