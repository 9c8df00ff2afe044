// The item nodes of a compiled model image and their defaults. An id of the three slot tables
// has its node in the header; any other id is looked up in an index of the node list that the
// image makes once, which answers as a walk of the list would: the first node with the id.
#pragma once

#include <cstdint>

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

// The node of an item: its header slot, or the first node of the list with the id; none for an
// id below 1 or without a node.
ImageRecord ModelImageGetItemNode(int item_id, const ModelImage* image);

}  // namespace zema
