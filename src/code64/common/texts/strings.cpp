// The UI resource libraries of a context and the strings loaded from them.
#include "texts/strings.h"

#include <cstring>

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

int ResLoadString(DriverContext* context, unsigned id, char16_t* buffer, int capacity, int decorate, ResTextMemo* memo) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = u'\0';
  HMODULE library = ResGetLanguageModule(context);
  if (!library) return 0;
  int answer = 0;
  if (!memo || !memo->Recall(library, id, buffer, capacity, &answer)) {
    answer = LoadStringW(library, id, buffer, capacity);
    if (answer <= 0) buffer[0] = u'\0';
    if (memo) memo->Keep(library, id, buffer, capacity, answer);
  }
  if (decorate) ResDecorateString(context, id, buffer, capacity);
  return lstrlenW(buffer);
}

bool ResTextMemo::Recall(HMODULE library, unsigned id, char16_t* buffer, int capacity, int* answer) const {
  for (const Slot& slot : slots_) {
    if (!slot.library || slot.library != library || slot.id != id || slot.capacity != capacity) continue;
    // What the library wrote: the text and its terminator; after a failed load, the empty text.
    const int chars = slot.answer > 0 ? slot.answer : 0;
    std::memcpy(buffer, slot.text, static_cast<std::size_t>(chars + 1) * sizeof(char16_t));
    *answer = slot.answer;
    return true;
  }
  return false;
}

void ResTextMemo::Keep(HMODULE library, unsigned id, const char16_t* text, int capacity, int answer) {
  const int chars = answer > 0 ? answer : 0;
  if (!library || chars >= kTextChars) return;
  Slot& slot = slots_[next_];
  next_ = (next_ + 1) % kSlots;
  slot.library = library;
  slot.id = id;
  slot.capacity = capacity;
  slot.answer = answer;
  std::memcpy(slot.text, text, static_cast<std::size_t>(chars) * sizeof(char16_t));
  slot.text[chars] = u'\0';
}

}  // namespace zema
