#include "modules/undo.h"

#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

void CopyLevel(std::uint8_t* to, const std::uint8_t* from, std::uint32_t size) {
  if (to && from) std::memcpy(to, from, size);
}

// Whether every level has its buffer (a level whose buffer could not be allocated keeps none).
bool AllLevels(const UiWork* work) { return work->undo[0] && work->undo[1] && work->undo[2]; }

// A context is made without its levels: most are opened and closed without an undo, and three
// zeroed working-size buffers are a large part of an open. The first push or pop gives the
// levels their zeroed buffers, so they read as they would had they been made with the context.
void MakeLevels(UiWork* work) {
  if (work->undo[0] || work->undo[1] || work->undo[2]) return;
  for (auto& level : work->undo) level = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
}

void* ReadPointerSlot(std::uint8_t* image) {
  void* pointer = nullptr;
  if (std::uint8_t* slot = image ? DevmodeGetItemPointerSlot(image, item::zdmFontTable) : nullptr)
    std::memcpy(&pointer, slot, sizeof(pointer));
  return pointer;
}

}  // namespace

void DevmodePushUndo(DriverContext* context) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  MakeLevels(work);
  const std::uint32_t size = DevmodeGetWorkSize();
  // The levels move down by passing their buffers along; the oldest one's buffer, whose content
  // drops out, takes the working devmode.
  if (AllLevels(work)) {
    std::uint8_t* oldest = work->undo[2];
    work->undo[2] = work->undo[1];
    work->undo[1] = work->undo[0];
    work->undo[0] = oldest;
  } else {
    CopyLevel(work->undo[2], work->undo[1], size);
    CopyLevel(work->undo[1], work->undo[0], size);
  }
  work->change_mask_undo[2] = work->change_mask_undo[1];
  work->change_mask_undo[1] = work->change_mask_undo[0];
  CopyLevel(work->undo[0], context->working_devmode, size);
  work->change_mask_undo[0] = ItemGetChangeFlags(context);
  ModuleBroadcastEvent(context, kEventUndoPushed, nullptr);
}

void DevmodePopUndo(DriverContext* context, bool revert) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  MakeLevels(work);
  const std::uint32_t size = DevmodeGetWorkSize();
  if (revert) {
    if (work->pending_font_table && ReadPointerSlot(work->undo[0]) == work->pending_font_table) {
      MemFree(ReadPointerSlot(context->working_devmode));
      work->pending_font_table = nullptr;
    }
    CopyLevel(context->working_devmode, work->undo[0], size);
    work->change_mask = work->change_mask_undo[0];
    work->changed = 0;
    ItemClearChangeStates(context);
    ModuleBroadcastEvent(context, kEventUndoPopped, nullptr);
  } else {
    MemFree(work->pending_font_table);
    work->pending_font_table = nullptr;
  }
  // The levels move up the same way; the oldest level stays as it was, so it is also the one
  // above it now.
  if (AllLevels(work)) {
    std::uint8_t* newest = work->undo[0];
    work->undo[0] = work->undo[1];
    work->undo[1] = work->undo[2];
    work->undo[2] = newest;
    CopyLevel(work->undo[2], work->undo[1], size);
  } else {
    CopyLevel(work->undo[0], work->undo[1], size);
    CopyLevel(work->undo[1], work->undo[2], size);
  }
  work->change_mask_undo[0] = work->change_mask_undo[1];
  work->change_mask_undo[1] = work->change_mask_undo[2];
}

ItemTable* ItemSnapshotTable(DriverContext* context) {
  if (!context || !context->items || !context->items->rows) return nullptr;
  auto* snapshot = MemNew<ItemTable>();
  if (!snapshot) return nullptr;
  snapshot->count = context->items->count;
  const std::size_t bytes = sizeof(ModelItem) * static_cast<std::size_t>(snapshot->count > 0 ? snapshot->count : 0);
  snapshot->rows = bytes ? static_cast<ModelItem*>(MemAllocZero(bytes)) : nullptr;
  if (snapshot->rows) std::memcpy(static_cast<void*>(snapshot->rows), context->items->rows, bytes);
  return snapshot;
}

void ItemRestoreTable(DriverContext* context, ItemTable* snapshot) {
  if (!snapshot) return;
  if (snapshot->rows && context && context->items && context->items->count == snapshot->count) {
    std::memcpy(static_cast<void*>(context->items->rows), snapshot->rows, sizeof(ModelItem) * snapshot->count);
    // The rows' change states came back with them, past the list of changed rows.
    ItemForgetChangedRows(context);
  }
  MemFree(snapshot->rows);
  MemFree(snapshot);
}

}  // namespace zema
