#include "model/model_item_index.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/model_lookup.h"

namespace zema {

using namespace image_node;

namespace {

// The slot tables lie end to end in the header: ids 1-719, then 10001-10442, then 720-1630.
constexpr uint32_t kFirstSlot = ImageItemSlotOffset(1);
constexpr uint32_t kSlotCount = (ImageItemSlotOffset(1630) - kFirstSlot) / 8 + 1;
static_assert(ImageItemSlotOffset(719) + 8 == ImageItemSlotOffset(10001) &&
              ImageItemSlotOffset(10442) + 8 == ImageItemSlotOffset(720));
static_assert(ImageItemSlotOffset(1630) + 8 <= kImageHeaderSize);

constexpr int kLargestNodeId = ImageItemTransacts::kLargestNodeId;

bool HasTransacts(ImageRecord node) { return static_cast<bool>(node.Follow(kRule).Follow(image_rule::kTransacts)); }

}  // namespace

struct ImageItemIndex {
  struct Other {
    uint16_t id;
    uint32_t node;
    int32_t default_value;
  };
  // The default of the node in each header slot, by slot number.
  std::vector<int32_t> slot_defaults;
  // The ids outside the slot tables that have a node, in id order, each with its first node.
  std::vector<Other> others;
  // Every node of variant 0 by id, the list's order kept within one id: `plain_ids[i]` is the
  // id of the node at `plain_nodes[i]`.
  std::vector<uint16_t> plain_ids;
  std::vector<uint32_t> plain_nodes;
  // One bit per id: whether the node the lookup gives the id has a rule with a transaction list.
  std::vector<uint64_t> with_transacts;
  // The ids of those bits, ascending.
  std::vector<uint16_t> transact_ids;

  void NoteTransacts(int item_id, ImageRecord node) {
    if (HasTransacts(node)) with_transacts[item_id / 64] |= uint64_t{1} << (item_id % 64);
  }

  const Other* Find(int item_id) const {
    auto at = std::lower_bound(others.begin(), others.end(), item_id,
                               [](const Other& other, int id) { return other.id < id; });
    return at != others.end() && at->id == item_id ? &*at : nullptr;
  }
};

namespace {

ImageItemIndex* MakeIndex(const ModelImage& image) {
  auto* index = new ImageItemIndex;
  index->slot_defaults.resize(kSlotCount);
  for (uint32_t n = 0; n < kSlotCount; ++n) {
    index->slot_defaults[n] = ModelNodeDefault({&image, image.HeaderRef(kFirstSlot + 8 * n)});
  }
  std::vector<std::pair<uint16_t, uint32_t>> plain;
  ModelForEachNode(&image, [&](ImageRecord node) {
    const uint16_t id = node.U16(kItemId);
    if (id != 0 && ImageItemSlotOffset(id) == 0) index->others.push_back({id, node.at, ModelNodeDefault(node)});
    if (node.U16(kVariant) == 0) plain.emplace_back(id, node.at);
    return true;
  });
  std::stable_sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  index->plain_ids.reserve(plain.size());
  index->plain_nodes.reserve(plain.size());
  for (const auto& [id, at] : plain) {
    index->plain_ids.push_back(id);
    index->plain_nodes.push_back(at);
  }
  // The list's order within one id is kept, so the first of each id is the walk's answer.
  std::stable_sort(index->others.begin(), index->others.end(),
                   [](const ImageItemIndex::Other& a, const ImageItemIndex::Other& b) { return a.id < b.id; });
  index->others.erase(std::unique(index->others.begin(), index->others.end(),
                                  [](const ImageItemIndex::Other& a, const ImageItemIndex::Other& b) { return a.id == b.id; }),
                      index->others.end());
  index->with_transacts.resize(kLargestNodeId / 64 + 1);
  for (const auto& [first, last] : {std::pair{1, 1630}, std::pair{10001, 10442}})
    for (int id = first; id <= last; ++id) index->NoteTransacts(id, {&image, image.HeaderRef(ImageItemSlotOffset(id))});
  for (const ImageItemIndex::Other& other : index->others) index->NoteTransacts(other.id, {&image, other.node});
  for (int id = 1; id <= kLargestNodeId; ++id)
    if (index->with_transacts[id / 64] >> (id % 64) & 1) index->transact_ids.push_back(static_cast<uint16_t>(id));
  return index;
}

}  // namespace

ModelImage::~ModelImage() { delete item_index_.load(std::memory_order_acquire); }

std::span<uint8_t> ModelImage::mutable_bytes() {
  delete item_index_.exchange(nullptr, std::memory_order_acq_rel);
  return bytes_;
}

const ImageItemIndex* ModelImage::MakeItemIndex() const {
  if (bytes_.size() < kImageHeaderSize) return nullptr;
  ImageItemIndex* made = nullptr;
  try {
    made = MakeIndex(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Two threads may make it at once; the first one stored is the one kept.
  ImageItemIndex* stored = nullptr;
  if (item_index_.compare_exchange_strong(stored, made, std::memory_order_acq_rel, std::memory_order_acquire)) return made;
  delete made;
  return stored;
}

int32_t ModelNodeDefault(ImageRecord node) {
  ImageRecord values = node.Follow(kValues);
  if (!values) return 0;
  switch (node.U16(kUiType) & 0xFF) {
    case 1: {
      int index = node.U16(kDefaultIndex);
      for (ImageRecord option = values; option; option = option.Follow(image_option::kNext), --index) {
        if (index == 0) return option.U16(image_option::kOptionId);
      }
      return 0;
    }
    case 4: return values.I32(image_boolean::kDefault);
    case 8: return values.I32(image_numeric::kDefault);
    case 16: return values.U16(image_string::kDefault);
    default: return 0;
  }
}

ImageRecord ModelImageGetItemNode(int item_id, const ModelImage* image) {
  if (image == nullptr || item_id <= 0) return {};
  if (uint32_t slot = ImageItemSlotOffset(static_cast<uint32_t>(item_id)); slot != 0) {
    return {image, image->HeaderRef(slot)};
  }
  if (item_id > kLargestNodeId) return {};
  if (const ImageItemIndex* index = image->ItemIndex()) {
    const ImageItemIndex::Other* other = index->Find(item_id);
    return other != nullptr ? ImageRecord{image, other->node} : ImageRecord{};
  }
  ImageRecord found;
  ModelForEachNode(image, [&](ImageRecord node) {
    if (node.U16(kItemId) != item_id) return true;
    found = node;
    return false;
  });
  return found;
}

ImagePlainNodes ModelImagePlainNodes(int item_id, const ModelImage* image) {
  const ImageItemIndex* index = image != nullptr ? image->ItemIndex() : nullptr;
  if (index == nullptr) return {};
  // A node id is 16 bits wide: no node has an id outside them.
  if (item_id < 0 || item_id > kLargestNodeId) return {{}, true};
  const auto [first, last] = std::equal_range(index->plain_ids.begin(), index->plain_ids.end(), static_cast<uint16_t>(item_id));
  const size_t at = static_cast<size_t>(first - index->plain_ids.begin());
  return {std::span<const uint32_t>(index->plain_nodes).subspan(at, static_cast<size_t>(last - first)), true};
}

ImageItemDefaults::ImageItemDefaults(const ModelImage* image)
    : image_(image),
      index_(image != nullptr ? image->ItemIndex() : nullptr),
      slot_defaults_(index_ != nullptr ? index_->slot_defaults.data() : nullptr) {}

int32_t ImageItemDefaults::Other(int item_id) const {
  if (index_ == nullptr || item_id <= 0) return ModelNodeDefault(ModelImageGetItemNode(item_id, image_));
  const ImageItemIndex::Other* other = item_id <= kLargestNodeId ? index_->Find(item_id) : nullptr;
  return other != nullptr ? other->default_value : 0;
}

int32_t ModelImageGetItemDefault(int item_id, const ModelImage* image) { return ImageItemDefaults(image).Of(item_id); }

ImageItemTransacts::ImageItemTransacts(const ModelImage* image) : image_(image), bits_(nullptr) {
  const ImageItemIndex* index = image != nullptr ? image->ItemIndex() : nullptr;
  if (index != nullptr) {
    bits_ = index->with_transacts.data();
    listed_ = index->transact_ids;
  }
}

bool ImageItemTransacts::LookedUp(int item_id) const {
  return image_ != nullptr && HasTransacts(ModelImageGetItemNode(item_id, image_));
}

bool ModelImageItemHasTransacts(int item_id, const ModelImage* image) { return ImageItemTransacts(image).Of(item_id); }

}  // namespace zema
