/*
 * Reads and writes item values inside devmode images. A context leads to three of them (working,
 * saved and lock default), and the same private helpers locate the item's bytes and interpret them
 * by kind for each. Writing the working image through ItemDescSetValue also marks the change and
 * raises the item's change categories in the work area; writes to the saved image or to an image
 * given directly leave no such trace. The categories gather in one mask until they are cleared.
 */
#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

bool IsPointerItem(int id) {
  return id == item::zdmFontTable || id == item::zdmDeviceFont || id == item::zdmOptionFont ||
         id == item::zdmInstOptionFont;
}

std::uint8_t* WorkingImage(DriverContext* context) {
  // Without a context, reads fall back to the template's image. The saved and lock default images
  // have no such fallback, so their values then read as 0.
  return context ? context->working_devmode : ModelGetTemplate()->working_devmode;
}
std::uint8_t* SavedImage(DriverContext* context) {
  return context && context->work ? context->work->saved_devmode : nullptr;
}
std::uint8_t* LockDefaultImage(DriverContext* context) {
  return context && context->work ? context->work->lock_default_devmode : nullptr;
}

// The item's bytes: image start + the area base kept in the private header + the item offset;
// a bit item addresses the byte that holds its bit.
std::uint8_t* ValuePtr(std::uint8_t* image, const ModelItem* item) {
  if (!image || !item) return nullptr;
  const std::uint32_t area = ItemArea(*item);
  // Area 0 means that the item has no place in the image: reads give 0 and writes answer false.
  if (area == 0) return nullptr;
  std::uint8_t* address = image + ReadU16(image, kDevmodeAreaBaseOffset[area]) + item->offset;
  const std::uint32_t kind = ItemKind(*item);
  // Bits are numbered on across bytes: kKindFirstBit + 10 is bit 2 of the second byte.
  if (ItemIsBitKind(kind)) address += (kind - kKindFirstBit) / 8;
  return address;
}

ItemValue ReadValue(std::uint8_t* image, const ModelItem* item) {
  if (!item) return 0;
  // These items hold a pointer-sized value in a slot of their own, so area, offset and kind are
  // not consulted.
  if (IsPointerItem(item->id)) {
    std::uint8_t* slot = DevmodeGetItemPointerSlot(image, item->id);
    return slot ? ReadField<ItemValue>(slot, 0) : 0;
  }
  std::uint8_t* p = ValuePtr(image, item);
  if (!p) return 0;
  const std::uint32_t kind = ItemKind(*item);
  switch (kind) {
    // Signed kinds keep their sign when widened: byte 0xFF is -1 here but 255 under kKindUInt8.
    case kKindInt8: return ReadField<std::int8_t>(p, 0);
    case kKindInt16: return ReadField<std::int16_t>(p, 0);
    case kKindInt32: return ReadField<std::int32_t>(p, 0);
    case kKindUInt8: return ReadField<std::uint8_t>(p, 0);
    case kKindUInt16: return ReadField<std::uint16_t>(p, 0);
    case kKindUInt32: return ReadField<std::uint32_t>(p, 0);
    default: break;
  }
  if (ItemIsBitKind(kind)) return (*p >> ((kind - kKindFirstBit) % 8)) & 1;
  // Texts and blocks answer the address of their bytes, not a copy. It points into the image and
  // is good only as long as that image stays in place.
  return reinterpret_cast<ItemValue>(p);
}

// Stores by kind; texts and blocks copy the item's size from the address given as the value,
// or clear the bytes for 0. Answers false when the item has no bytes.
bool WriteValue(std::uint8_t* image, const ModelItem* item, ItemValue value) {
  if (item && IsPointerItem(item->id)) {
    std::uint8_t* slot = DevmodeGetItemPointerSlot(image, item->id);
    if (slot) WriteField(slot, 0, value);
    // The slot has been written, but the false answer makes ItemDescSetValue stop before it marks
    // a change.
    return false;
  }
  std::uint8_t* p = ValuePtr(image, item);
  if (!p) return false;
  const std::uint32_t kind = ItemKind(*item);
  switch (kind) {
    // Signed and unsigned kinds of one width store the same low bits, so the value is cut to the
    // width: 300 in an 8-bit item becomes 44.
    case kKindInt8:
    case kKindUInt8: WriteField(p, 0, static_cast<std::uint8_t>(value)); return true;
    case kKindInt16:
    case kKindUInt16: WriteField(p, 0, static_cast<std::uint16_t>(value)); return true;
    case kKindInt32:
    case kKindUInt32: WriteField(p, 0, static_cast<std::uint32_t>(value)); return true;
    default: break;
  }
  if (ItemIsBitKind(kind)) {
    // Only this bit changes; its neighbours in the byte belong to other bit positions and must be
    // kept. Any nonzero value sets it.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((kind - kKindFirstBit) % 8));
    *p = value ? static_cast<std::uint8_t>(*p | bit) : static_cast<std::uint8_t>(*p & ~bit);
    return true;
  }
  if (value) {
    // The source may lie in the same image, since ReadValue hands out such addresses, hence
    // memmove. The full item size is read, so a shorter source text still needs that many readable
    // bytes behind the address.
    std::memmove(p, reinterpret_cast<const void*>(value), ItemSize(*item));
  } else {
    std::memset(p, 0, ItemSize(*item));
  }
  return true;
}

}  // namespace

std::uint8_t* DevmodeGetItemPointerSlot(std::uint8_t* image, int id) {
  static constexpr int kPointerItems[] = {10005, 10007, 10009, 10011};
  if (!image) return nullptr;
  for (int i = 0; i < 4; ++i) {
    if (kPointerItems[i] == id) {
      // The slots start at the 8-aligned address at or below image byte 1587.
      const auto base = (reinterpret_cast<std::uintptr_t>(image) + 1587) & ~std::uintptr_t{7};
      // Alignment goes by memory address, not by image offset. An image at a multiple of 8 has its
      // first slot at byte 1584, one that starts 4 bytes later has it at 1580, so a copy with
      // another alignment does not find its slots at the same offsets.
      return reinterpret_cast<std::uint8_t*>(base) + 8 * i;
    }
  }
  return nullptr;
}

std::uint8_t* ItemDescGetValuePtrIn(std::uint8_t* image, const ModelItem* item) { return ValuePtr(image, item); }
ItemValue ItemDescGetValueIn(std::uint8_t* image, const ModelItem* item) { return ReadValue(image, item); }

bool ItemDescWritesOwnBytesOnly(const ModelItem* item, ItemValue value) {
  // The horizontal scale is refused because setting it can also change the vertical one; pointer
  // items live in slots outside their area.
  if (!item || IsPointerItem(item->id) || item->id == item::zdmScaleH) return false;
  const std::uint32_t kind = ItemKind(*item);
  const bool number = (kind >= kKindInt8 && kind <= kKindUInt32) || ItemIsBitKind(kind);
  // A text or block takes its bytes from the address the value gives; only clearing it is plain.
  return number || value == 0;
}

bool ItemDescSetValueIn(std::uint8_t* image, const ModelItem* item, ItemValue value) {
  // The check comes first, so a refused value leaves the image untouched.
  return ItemDescWritesOwnBytesOnly(item, value) && WriteValue(image, item, value);
}

std::uint8_t* ItemDescGetValuePtr(DriverContext* context, const ModelItem* item) {
  return ValuePtr(WorkingImage(context), item);
}
std::uint8_t* ItemDescGetSavedValuePtr(DriverContext* context, const ModelItem* item) {
  return ValuePtr(SavedImage(context), item);
}
std::uint8_t* ItemDescGetLockDefaultValuePtr(DriverContext* context, const ModelItem* item) {
  return ValuePtr(LockDefaultImage(context), item);
}

ItemValue ItemDescGetValue(DriverContext* context, const ModelItem* item) {
  return ReadValue(WorkingImage(context), item);
}
ItemValue ItemDescGetSavedValue(DriverContext* context, const ModelItem* item) {
  return ReadValue(SavedImage(context), item);
}
ItemValue ItemDescGetLockDefaultValue(DriverContext* context, const ModelItem* item) {
  return ReadValue(LockDefaultImage(context), item);
}

ItemValue ItemGetValue(DriverContext* context, int id, ModelItem** found) {
  ModelItem* item = ItemFind(context, id);
  if (found) *found = item;
  return ItemDescGetValue(context, item);
}
ItemValue ItemGetSavedValue(DriverContext* context, int id, ModelItem** found) {
  ModelItem* item = ItemFind(context, id);
  if (found) *found = item;
  return ItemDescGetSavedValue(context, item);
}
ItemValue ItemGetLockDefaultValue(DriverContext* context, int id, ModelItem** found) {
  ModelItem* item = ItemFind(context, id);
  if (found) *found = item;
  return ItemDescGetLockDefaultValue(context, item);
}

std::uint32_t ItemDescSetValue(DriverContext* context, ModelItem* item, ItemValue value) {
  // The template is never written.
  if (!context || !WriteValue(WorkingImage(context), item, value)) return 0;
  // WriteValue answers false for a null item, so from here on item can be used without a check.
  ItemMarkChanged(context, item);
  if (context->work) context->work->changed = 1;
  // The vertical scale follows the horizontal one while the scale type keeps the aspect.
  if (item->id == item::zdmScaleH && ItemGetValue(context, item::zdmScaleType, nullptr) == 1)
    ItemSetValue(context, item::zdmScaleV, value);
  // The test for 0 is needed, since ItemRaiseChangeFlags takes 0 as an order to clear the mask.
  // Otherwise the answer is the whole gathered mask, not just this item's categories.
  const std::uint32_t categories = item->runtime_flags & kItemChangeCategoryMask;
  return categories ? ItemRaiseChangeFlags(context, categories) : 0;
}

std::uint32_t ItemSetValue(DriverContext* context, int id, ItemValue value) {
  return ItemDescSetValue(context, ItemFind(context, id), value);
}

void ItemDescSetSavedValue(DriverContext* context, const ModelItem* item, ItemValue value) {
  WriteValue(SavedImage(context), item, value);
}

void ItemSetSavedValue(DriverContext* context, int id, ItemValue value) {
  ItemDescSetSavedValue(context, ItemFind(context, id), value);
}

std::uint32_t ItemRaiseChangeFlags(DriverContext* context, std::uint32_t categories) {
  if (!context || !context->work) return 0;
  std::uint32_t& mask = context->work->change_mask;
  // Zero resets everything raised so far. Otherwise high categories add up while low ones replace
  // each other: 0x10002 with 0x4 raised becomes 0x10004.
  if (categories == 0) {
    mask = 0;
  } else {
    // A category of the low half replaces the low half raised before.
    if (categories & 0xFFFF) mask &= ~0xFFFFu;
    mask |= categories;
  }
  return mask;
}

std::uint32_t ItemGetChangeFlags(DriverContext* context) {
  return context && context->work ? context->work->change_mask : 0;
}

std::uint32_t ItemClearChangeFlags(DriverContext* context, std::uint32_t categories) {
  if (!context || !context->work) return 0;
  UiWork& work = *context->work;
  work.change_mask &= ~categories;
  // When a bit from 28 up is among the categories, all the given bits are also removed from the
  // undo levels, so stepping back there cannot bring them up again. Smaller masks leave the levels
  // as they are.
  if (categories >= 0x10000000) {
    for (std::uint32_t& level : work.change_mask_undo) level &= ~categories;
  }
  return work.change_mask;
}

}  // namespace zema
