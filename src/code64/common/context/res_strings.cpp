#include "context/res_strings.h"

#include "context/driver_context.h"
#include "storage/paths.h"

namespace zema {
namespace {

HMODULE LoadOnce(HMODULE* slot, const char16_t* path) {
  if (!*slot && path && path[0]) *slot = LoadLibraryW(path);
  return *slot;
}

}  // namespace

HMODULE ResGetLanguageModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(&context->language_library, PathGetLanguageResourceFile(context));
}

HMODULE ResGetCommonModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(&context->common_library, PathGetCommonResourceFile(context));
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
