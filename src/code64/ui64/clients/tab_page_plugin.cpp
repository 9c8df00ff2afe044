// The tab-page plug-in: a library of the driver folder, listed for the printer in its printer
// data and registered in the plug-in registry, that adds a page of its own to the device
// property sheets. It stays loaded while the sheets live.
#include <cstring>

#include "clients/export_as.h"
#include "clients/outside_clients.h"
#include "clients/plugin_interface.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "clients/tab_page_plugin.h"
#include "system/services.h"

namespace zema {
namespace {

// Loading runs in a fixed order: the two checks, the library, its two exports, the interface
// table, the object, the page, and last the hand-over to the sheets. The library, exports, table
// and object are kept in context->work->tab_page as soon as each is obtained, so a load that stops
// at a later step leaves a record of what has to be undone. PluginLoadTabPage then runs the same
// unload that serves when the sheets go. The page itself is not kept there and is settled inside
// AddPage.
void PutDword(BYTE* bytes, DWORD offset, DWORD value) { std::memcpy(bytes + offset, &value, sizeof value); }
void PutWord(BYTE* bytes, DWORD offset, WORD value) { std::memcpy(bytes + offset, &value, sizeof value); }

// The page parameters: the printer, what the user may do and what the model is.
void FillParameters(DriverContext* context, BYTE* parameters) {
  PutDword(parameters, plugin::kParamSize, plugin::kPageParametersSize);
  const char16_t* name = ContextGetPrinterName(context);
  // The block receives the pointer, not the characters, so the name has to stay valid for as long
  // as the plug-in reads it through the block.
  std::memcpy(parameters + plugin::kParamPrinterName, &name, sizeof name);
  PutDword(parameters, plugin::kParamMayChange, ContextGetEnvFlag(context, EnvFlag::NoPermission) == 0 ? 1 : 0);
  PutDword(parameters, plugin::kParamColour, (DevmodeGetMachineType(context->working_devmode) & 1) ? 1 : 0);
  PutDword(parameters, plugin::kParamAuthentication,
           static_cast<DWORD>(ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr)));
  // The result is dropped: the lookup below reads work->driver_name. A model that is not found
  // leaves the three codes at the zeros AddPage put in the block.
  ContextGetDriverName(context);
  if (const ModelListEntry* entry = ModelFindByName(context, context->work->driver_name)) {
    // One 32-bit field gives two codes: 0x00120034 becomes 0x0034 here and 0x0012 in the next
    // word.
    PutWord(parameters, plugin::kParamModelCode1, static_cast<WORD>(entry->reserved & 0xFFFF));
    PutWord(parameters, plugin::kParamModelCode2, static_cast<WORD>(entry->reserved >> 16));
    PutWord(parameters, plugin::kParamModelCode3, static_cast<WORD>(entry->option_bits & 0xFFFF));
  }
  PutWord(parameters, plugin::kParamFixed17, 17);
  PutWord(parameters, plugin::kParamFixed1, 1);
}

bool AddPage(DriverContext* context) {
  auto& slot = context->work->tab_page;
  char path[MAX_PATH] = {};
  // Both answers are stored even when they are no, because the unload does nothing unless both are
  // set.
  slot.listed = PluginIsTabPageListed(context) ? 1 : 0;
  slot.installed = PluginFindTabPagePath(context, path) ? 1 : 0;
  if (!slot.listed || !slot.installed) return false;
  // Cleared before the first step that can fail, so that the unload after a failure meets only
  // what this load obtained.
  slot.library = nullptr;
  slot.get_interface = slot.dispose_interface = nullptr;
  slot.table = slot.object = nullptr;
  char16_t wide[MAX_PATH] = {};
  SysAnsiToWide(wide, path, MAX_PATH);
  slot.library = LoadLibraryW(wide);
  if (!slot.library) return false;
  slot.get_interface = GetProcAddress(slot.library, plugin::kTabPageGetInterface);
  slot.dispose_interface = GetProcAddress(slot.library, plugin::kTabPageDisposeInterface);
  const auto get = ExportAs<plugin::TabPageGetInterfaceFn>(slot.get_interface);
  plugin::TabPageInterface* table = nullptr;
  // The order of the tests matters: the table is asked for only once the export that disposes of
  // it is known to exist. Zero is the plug-in's success answer, here and in the calls below.
  if (!get || !slot.dispose_interface || get(plugin::kInterfaceVersion, &table) != 0 || !table) return false;
  slot.table = table;
  plugin::TabPageObject object = nullptr;
  if (!table->create || table->create(&object) != 0 || !object) return false;
  slot.object = object;
  BYTE parameters[plugin::kPageParametersSize] = {};
  FillParameters(context, parameters);
  HPROPSHEETPAGE page = nullptr;
  if (!table->make_page || table->make_page(parameters, &page, object) != 0 || !page) return false;
  DWORD zero = 0;
  if (context->work->sheet_service &&
      context->work->sheet_service(context->work->sheet_handle, CPSFUNC_ADD_HPROPSHEETPAGE,
                                   reinterpret_cast<LPARAM>(page), reinterpret_cast<LPARAM>(&zero)) > 0)
    return true;
  // A page the sheets did not take is ours to destroy, before its library goes.
  DestroyPropertySheetPage(page);
  return false;
}

}  // namespace

bool PluginLoadTabPage(DriverContext* context) {
  if (!context || !context->work) return false;
  if (AddPage(context)) return true;
  PluginUnloadTabPage(context);
  return false;
}

void PluginUnloadTabPage(DriverContext* context) {
  if (!context || !context->work) return;
  auto& slot = context->work->tab_page;
  // The library pointer is cleared at the end, so a second call stops here.
  if (!slot.listed || !slot.installed || !slot.library) return;
  auto* table = static_cast<plugin::TabPageInterface*>(slot.table);
  // The object goes before its table and the table before the library, since both calls run code
  // that FreeLibrary may unmap.
  if (slot.object && table && table->release) table->release(slot.object);
  slot.object = nullptr;
  if (table) {
    if (auto dispose = ExportAs<plugin::TabPageDisposeInterfaceFn>(slot.dispose_interface)) dispose(table);
    slot.table = nullptr;
  }
  FreeLibrary(slot.library);
  slot.library = nullptr;
}

}  // namespace zema
