// Steps of a context's life shared by its creation, release and cache.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct ItemTable;
struct UiControl;
struct UiPage;
template <class Row>
struct ModelTable;

// Copies the working devmode into the saved copy, giving the copy its own font lists; 0 when
// the context has no saved copy. DevmodeFreeSavedCopy frees the lists the saved copy holds.
int DevmodeMakeSavedCopy(DriverContext* context);
void DevmodeFreeSavedCopy(DriverContext* context);

// The context as it was made, kept when creation ends and put back when the cache hands the
// context to its next caller (0 when nothing was kept); freed with the context. `opened_count`
// is the store watch's generation looked at before the creation read any store (null when the
// watch gave none): the kept state holds the stored settings as read then.
int ContextKeepFreshState(DriverContext* context, const ULONGLONG* opened_count);
int ContextRestoreFreshState(DriverContext* context);
void ContextFreeFreshState(DriverContext* context);
// Whether the stores are as the context's creation read them: the store watch's generation
// before it is the generation now (`looked`, when the caller has just looked, else a look now).
// False when the watch gave none or nothing was kept.
bool ContextFreshStateIsCurrent(const DriverContext* context, const ULONGLONG* looked = nullptr);

// Whether the side blocks of a context's item rows are one pool, the first row's block (a row's
// own block holds one side, the pool one per row).
bool ItemSidesArePooled(const ItemTable* table);
// The one block that holds the control arrays of all of a context's pages, or null when each
// page has a block of its own (with only one page of controls the two are the same block).
UiControl* PageControlPool(const ModelTable<UiPage>* table);

// Frees everything the context owns; `mode` is the release mode (font tables of the stored
// settings are freed only for 0, 4 and 5).
void ContextDestroy(DriverContext* context, int mode);

}  // namespace zema
