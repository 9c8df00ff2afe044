// The three-level undo of the working devmode (level 0 newest) and snapshots of the item table.
// Callers push before a dialog that may be cancelled and pop afterwards: revert on cancel, keep
// on OK.
#pragma once

namespace zema {

struct DriverContext;
struct ItemTable;

void DevmodePushUndo(DriverContext* context);
void DevmodePopUndo(DriverContext* context, bool revert);

// A copy of the item table's header and rows (the rows' side blocks are shared), or null when
// the header cannot be allocated; the rows are null when they cannot.
ItemTable* ItemSnapshotTable(DriverContext* context);
// Copies the snapshot's rows back and frees the snapshot; null does nothing.
void ItemRestoreTable(DriverContext* context, ItemTable* snapshot);

}  // namespace zema
