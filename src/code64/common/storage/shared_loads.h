// The loads of the stored settings shared between the contexts of a process: a context without a
// load of its own takes the one another context of the printer made under the same stamp of the
// stores (storage/settings_stamp.h), while its rows load as the template's rows do
// (PrnDataReloadSection, storage/item_persistence.h).
#pragma once

namespace zema {

struct DriverContext;

// The context's rows now name value names and storage of their own (an alternate load or save
// pass): it neither takes nor gives a shared load from then on.
void SharedLoadsExcludeContext(const DriverContext* context);
// The context goes: what was noted of it is dropped.
void SharedLoadsForgetContext(const DriverContext* context);
// Drops every shared load; at the library's detach, once its contexts are gone.
void SharedLoadsFreeAll();

}  // namespace zema
