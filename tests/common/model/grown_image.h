// Stored images grown by hand past what the compiler writes, to try the load check with the
// shapes a hostile cache file can take: records that many parents share.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model_image.h"

namespace zema::testing {

// Appends `bytes` zero bytes (the image stays 8-byte aligned) and gives their offset; the size
// field follows.
inline uint64_t AppendZeros(std::vector<uint8_t>& image, uint64_t bytes) {
  uint64_t at = image.size();
  image.resize(at + ((bytes + 7) & ~uint64_t{7}), 0);
  WriteField<uint32_t>(image.data(), image_header::kTotalSize, static_cast<uint32_t>(image.size()));
  return at;
}

// Makes a command group (page end unless told) a tower of `levels` blocks over an empty one,
// each listing the block below it twice: 2^levels paths, `levels + 1` blocks.
inline void AddDoublingBlocks(std::vector<uint8_t>& image, int levels, int event = kPageEnd) {
  using namespace image_entry;
  uint64_t below = AppendZeros(image, image_block::kSize);
  for (int level = 0; level < levels; ++level) {
    uint64_t second = AppendZeros(image, kBlockSize);
    uint64_t first = AppendZeros(image, kBlockSize);
    for (uint64_t entry : {second, first}) {
      WriteField<uint64_t>(image.data(), entry + kKind, kEntryBlock);
      WriteField<uint64_t>(image.data(), entry + kBlock, below);
    }
    WriteField<uint64_t>(image.data(), first + kNext, second);
    below = AppendZeros(image, image_block::kSize);
    WriteField<uint64_t>(image.data(), below + image_block::kThenEntries, first);
  }
  WriteField<uint64_t>(image.data(), image_header::kCommandGroups + 8 * event, below);
}

// Puts `nodes` more nodes at the head of the node list, all offering one new list of `options`
// options of a pick-one item.
inline void AddNodesSharingOneOptionList(std::vector<uint8_t>& image, int nodes, int options) {
  uint64_t head = 0;
  for (int i = 0; i < options; ++i) {
    uint64_t option = AppendZeros(image, image_option::kListSize);
    WriteField<uint64_t>(image.data(), option + image_option::kNext, head);
    WriteField<uint16_t>(image.data(), option + image_option::kOptionId, static_cast<uint16_t>(i + 1));
    head = option;
  }
  for (int i = 0; i < nodes; ++i) {
    uint64_t node = AppendZeros(image, image_node::kSize);
    WriteField<uint64_t>(image.data(), node + image_node::kNext, ReadField<uint64_t>(image.data(), image_header::kNodeList));
    WriteField<uint64_t>(image.data(), node + image_node::kValues, head);
    WriteField<uint16_t>(image.data(), node + image_node::kUiType, kUiPickOne);
    WriteField<uint64_t>(image.data(), image_header::kNodeList, node);
  }
}

}  // namespace zema::testing
