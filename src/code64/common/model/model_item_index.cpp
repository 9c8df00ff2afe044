#include "model/model_item_index.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "model/model_lookup.h"

namespace zema {

namespace {

// The slot tables lie end to end in the header: ids 1-719, then 10001-10442, then 720-1630.
constexpr uint32_t kFirstSlot = ImageItemSlotOffset(1);
constexpr uint32_t kSlotCount = (ImageItemSlotOffset(1630) - kFirstSlot) / 8 + 1;
static_assert(ImageItemSlotOffset(719) + 8 == ImageItemSlotOffset(10001) &&
              ImageItemSlotOffset(10442) + 8 == ImageItemSlotOffset(720));
static_assert(ImageItemSlotOffset(1630) + 8 <= kImageHeaderSize);

constexpr int kLargestNodeId = ImageItemTransacts::kLargestNodeId;

bool HasTransacts(ImageRecord node) { return static_cast<bool>(node.Follow(image_node::kRule).Follow(image_rule::kTransacts)); }

}  // namespace

struct ImageItemIndex {
  // The nodes of one id: `nodes[begin, end)`, and the default of the first of them.
  struct IdNodes {
    uint32_t key;  // the id + 1; 0 marks a free place
    uint32_t begin, end;
    int32_t first_default;
  };
  // The default of the node in each header slot, by slot number.
  std::vector<int32_t> slot_defaults;
  // Every node of the list, of every variant, grouped by id with the list's order kept within
  // one id.
  std::vector<uint32_t> nodes;
  // The ids that have a node, each at the place its key hashes to or the first free one after
  // it. At most half full, so a lookup meets a free place soon after the place it starts at.
  std::vector<IdNodes> by_id;
  uint32_t by_id_shift = 0;
  // One bit per id: whether the node the lookup gives the id has a rule with a transaction list.
  std::vector<uint64_t> with_transacts;
  // The ids of those bits, ascending.
  std::vector<uint16_t> transact_ids;

  void NoteTransacts(int item_id, ImageRecord node) {
    if (HasTransacts(node)) with_transacts[item_id / 64] |= uint64_t{1} << (item_id % 64);
  }

  size_t PlaceOf(uint32_t key) const { return (key * 0x9E3779B1u) >> by_id_shift; }

  const IdNodes* Find(int item_id) const {
    if (item_id < 0 || item_id > kLargestNodeId) return nullptr;
    const uint32_t key = static_cast<uint32_t>(item_id) + 1;
    for (size_t at = PlaceOf(key);; at = (at + 1) & (by_id.size() - 1)) {
      if (by_id[at].key == key) return &by_id[at];
      if (by_id[at].key == 0) return nullptr;
    }
  }

  // The nodes with the id, in list order; none for an id no node carries.
  std::span<const uint32_t> NodesWith(int item_id) const {
    const IdNodes* found = Find(item_id);
    return found != nullptr ? std::span<const uint32_t>(nodes).subspan(found->begin, found->end - found->begin)
                            : std::span<const uint32_t>{};
  }
};

namespace {

ImageItemIndex* MakeIndex(const ModelImage& image) {
  auto owned = std::make_unique<ImageItemIndex>();
  ImageItemIndex* index = owned.get();
  index->slot_defaults.resize(kSlotCount);
  for (uint32_t n = 0; n < kSlotCount; ++n) {
    index->slot_defaults[n] = ModelNodeDefault({&image, image.HeaderRef(kFirstSlot + 8 * n)});
  }
  std::vector<std::pair<uint16_t, uint32_t>> listed;
  ModelForEachNode(&image, [&](ImageRecord node) {
    listed.emplace_back(node.U16(image_node::kItemId), node.at);
    return true;
  });
  // The list's order is kept within one id, so the first of each id is the walk's answer.
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t ids = 0;
  for (size_t n = 0; n < listed.size(); ++n) ids += n == 0 || listed[n - 1].first != listed[n].first;
  const size_t places = std::bit_ceil(std::max<size_t>(16, 2 * ids));
  index->by_id.assign(places, {});
  index->by_id_shift = 32 - static_cast<uint32_t>(std::countr_zero(places));
  index->nodes.reserve(listed.size());
  index->with_transacts.resize(kLargestNodeId / 64 + 1);
  for (size_t begin = 0, end; begin < listed.size(); begin = end) {
    const uint16_t id = listed[begin].first;
    for (end = begin; end < listed.size() && listed[end].first == id; ++end) index->nodes.push_back(listed[end].second);
    const ImageRecord first{&image, listed[begin].second};
    const uint32_t key = uint32_t{id} + 1;
    size_t at = index->PlaceOf(key);
    while (index->by_id[at].key != 0) at = (at + 1) & (places - 1);
    index->by_id[at] = {key, static_cast<uint32_t>(begin), static_cast<uint32_t>(end), ModelNodeDefault(first)};
    if (id != 0 && ImageItemSlotOffset(id) == 0) index->NoteTransacts(id, first);
  }
  for (const auto& [first, last] : {std::pair{1, 1630}, std::pair{10001, 10442}})
    for (int id = first; id <= last; ++id) index->NoteTransacts(id, {&image, image.HeaderRef(ImageItemSlotOffset(id))});
  for (int id = 1; id <= kLargestNodeId; ++id)
    if (index->with_transacts[id / 64] >> (id % 64) & 1) index->transact_ids.push_back(static_cast<uint16_t>(id));
  return owned.release();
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
  ImageRecord values = node.Follow(image_node::kValues);
  if (!values) return 0;
  switch (node.U16(image_node::kUiType) & 0xFF) {
    case 1: {
      int index = node.U16(image_node::kDefaultIndex);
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
  ImageRecord found;
  ModelForEachNodeWithId(item_id, image, [&](ImageRecord node) {
    found = node;
    return false;
  });
  return found;
}

ImageIdNodes ModelImageIdNodes(int item_id, const ModelImage* image) {
  const ImageItemIndex* index = image != nullptr ? image->ItemIndex() : nullptr;
  if (index == nullptr) return {};
  return {index->NodesWith(item_id), true};
}

ImageItemDefaults::ImageItemDefaults(const ModelImage* image)
    : image_(image),
      index_(image != nullptr ? image->ItemIndex() : nullptr),
      slot_defaults_(index_ != nullptr ? index_->slot_defaults.data() : nullptr) {}

int32_t ImageItemDefaults::Other(int item_id) const {
  if (index_ == nullptr || item_id <= 0) return ModelNodeDefault(ModelImageGetItemNode(item_id, image_));
  const ImageItemIndex::IdNodes* other = index_->Find(item_id);
  return other != nullptr ? other->first_default : 0;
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
