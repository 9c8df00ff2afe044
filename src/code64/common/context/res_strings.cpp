#include "context/res_strings.h"

#include "context/driver_context.h"
#include "context/open_memo.h"
#include "storage/paths.h"

namespace zema {
namespace {

// The library's path is worked out only while the slot is empty. A path that failed to load is
// not tried again for the rest of a context open (its item defaults load many texts); any later
// call tries again.
template <class GetPath>
HMODULE LoadOnce(DriverContext* context, HMODULE* slot, int which, GetPath get_path) {
  if (*slot) return *slot;
  const char16_t* path = get_path();
  if (!path || !path[0]) return nullptr;
  ContextOpenMemo* memo = ContextOpenMemo::Of(context);
  if (memo && memo->LibraryMissed(which, path)) return nullptr;
  *slot = LoadLibraryW(path);
  if (!*slot && memo) memo->NoteLibraryMissed(which, path);
  return *slot;
}

}  // namespace

HMODULE ResGetLanguageModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(context, &context->language_library, 0, [&] { return PathGetLanguageResourceFile(context); });
}

HMODULE ResGetCommonModule(DriverContext* context) {
  if (!context) return nullptr;
  return LoadOnce(context, &context->common_library, 1, [&] { return PathGetCommonResourceFile(context); });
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
