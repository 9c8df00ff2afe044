#include "context/res_strings.h"

#include "context/driver_context.h"
#include "storage/paths.h"

namespace zema {
namespace {

// The library's path is worked out only while the slot is empty: it asks the spooler for the
// driver's folder, which every string load would otherwise pay for again.
template <class GetPath>
HMODULE LoadOnce(HMODULE* slot, GetPath get_path) {
  if (*slot) return *slot;
  const char16_t* path = get_path();
  if (path && path[0]) *slot = LoadLibraryW(path);
  return *slot;
}

}  // namespace

HMODULE ResGetLanguageModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(&context->language_library, [&] { return PathGetLanguageResourceFile(context); });
}

HMODULE ResGetCommonModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(&context->common_library, [&] { return PathGetCommonResourceFile(context); });
}

void ResFreeModules(DriverContext* context) {
  if (!context) return;
  if (context->language_library) FreeLibrary(context->language_library);
  if (context->common_library) FreeLibrary(context->common_library);
  context->language_library = nullptr;
  context->common_library = nullptr;
}

int ResLoadString(DriverContext* context, unsigned id, char16_t* buffer, int capacity, int decorate) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = u'\0';
  HMODULE library = ResGetLanguageModule(context);
  if (!library) return 0;
  if (LoadStringW(library, id, buffer, capacity) <= 0) buffer[0] = u'\0';
  if (decorate) ResDecorateString(context, id, buffer, capacity);
  return lstrlenW(buffer);
}

}  // namespace zema
