// The item nodes of a compiled model image and their defaults. An id of the three slot tables
// has its node in the header; any other id, and every search among the nodes of one id (of any
// variant), goes through an index of the node list by id that the image makes once, which
// answers as a walk of the list would.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "model/model_image.h"

namespace zema {

// Visits the nodes of the image's node list in order until `each` answers false.
template <class Each>
void ModelForEachNode(const ModelImage* image, Each each) {
  if (image == nullptr) return;
  for (ImageRecord node{image, image->HeaderRef(image_header::kNodeList)}; node; node = node.Follow(image_node::kNext)) {
    if (!each(node)) return;
  }
}

// The default a node gives its item: the option id of its default entry for a list, the default
// of its value record otherwise; 0 without a node or a value record.
int32_t ModelNodeDefault(ImageRecord node);

// The defaults of one image's items by id, as ModelImageGetItemDefault gives them, for a pass
// over many items: the image's index is fetched once and an id of the slot tables is read from
// it in place. It holds while the pass leaves the image's bytes alone.
class ImageItemDefaults {
 public:
  explicit ImageItemDefaults(const ModelImage* image);
  int32_t Of(int item_id) const {
    const uint32_t slot = item_id > 0 ? ImageItemSlotOffset(static_cast<uint32_t>(item_id)) : 0;
    return slot != 0 && slot_defaults_ != nullptr ? slot_defaults_[(slot - kFirstSlot) / 8] : Other(item_id);
  }

 private:
  static constexpr uint32_t kFirstSlot = ImageItemSlotOffset(1);
  int32_t Other(int item_id) const;

  const ModelImage* image_;
  const ImageItemIndex* index_;
  const int32_t* slot_defaults_;
};

// The node of an item: its header slot, or the first node of the list with the id; none for an
// id below 1 or without a node.
ImageRecord ModelImageGetItemNode(int item_id, const ModelImage* image);

// The nodes of the list with the id, of every variant, in list order: the image's index answers
// as a walk of the list would. `indexed` is false, and `nodes` empty, for an image that has no
// index.
struct ImageIdNodes {
  std::span<const uint32_t> nodes;
  bool indexed = false;
};
ImageIdNodes ModelImageIdNodes(int item_id, const ModelImage* image);

// Visits the nodes of the list with the id in list order, of every variant, until `each` answers
// false: through the image's index, or by a walk of the list when the image has none.
template <class Each>
void ModelForEachNodeWithId(int item_id, const ModelImage* image, Each each) {
  if (const ImageIdNodes indexed = ModelImageIdNodes(item_id, image); indexed.indexed) {
    for (uint32_t at : indexed.nodes) {
      if (!each(ImageRecord{image, at})) return;
    }
    return;
  }
  ModelForEachNode(image, [&](ImageRecord node) { return node.U16(image_node::kItemId) != item_id || each(node); });
}

// Whether the node ModelImageGetItemNode gives the id has a rule with a transaction list: a pass
// over every item passes the others over without looking their nodes up.
bool ModelImageItemHasTransacts(int item_id, const ModelImage* image);

// ModelImageItemHasTransacts for a pass over many items: the image's index is fetched once. It
// holds while the pass leaves the image's bytes alone.
class ImageItemTransacts {
 public:
  explicit ImageItemTransacts(const ModelImage* image);
  bool Of(int item_id) const {
    if (item_id <= 0 || item_id > kLargestNodeId) return false;
    return bits_ != nullptr ? (bits_[item_id / 64] >> (item_id % 64) & 1) != 0 : LookedUp(item_id);
  }

  // Visits in ascending order every id with transactions and every id of `also` (ids from 1 to
  // kLargestNodeId), each once, until `each` answers false. False, visiting none, for an image
  // that has no index. The ids with transactions are a short list of their own, so the visit
  // costs what they are, not a look at every id a node could carry.
  template <class Each>
  bool ForEachListed(std::initializer_list<int> also, Each each) const {
    if (bits_ == nullptr) return false;
    int last = 0;
    for (size_t at = 0;;) {
      int next = at < listed_.size() ? listed_[at] : kLargestNodeId + 1;
      for (int id : also) {
        if (id > last && id < next) next = id;
      }
      if (next > kLargestNodeId) return true;
      if (at < listed_.size() && listed_[at] == next) ++at;
      last = next;
      if (!each(next)) return true;
    }
  }

  // Node ids are 16 bits wide: a larger id has no node.
  static constexpr int kLargestNodeId = 0xFFFF;

 private:
  // The answer from the id's node itself, for an image that has no index.
  bool LookedUp(int item_id) const;

  const ModelImage* image_;
  const uint64_t* bits_;
  std::span<const uint16_t> listed_;
};

}  // namespace zema
