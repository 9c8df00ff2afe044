// The UI resource libraries of a context and the strings loaded from them.
#include "texts/strings.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "context/driver_context.h"
#include "context/open_memo.h"
#include "storage/paths.h"
#include "system/library_owned.h"

namespace zema {
// Named for this file: the kept texts are members of ResTextMemo's pass, a class of the library,
// so they are not file-local.
namespace strings {

// A text as the library gave it, by id and buffer capacity.
struct KeptText {
  int answer;
  std::u16string text;
};
using TextMap = std::unordered_map<std::uint64_t, KeptText>;

// The texts the opens of a process loaded from one library file, under the store watch's
// generation they looked at. Never changed once kept: a pass reads it without a lock.
struct KeptTextSet {
  std::u16string path;
  ULONGLONG generation = 0;
  TextMap texts;
};
}  // namespace strings

namespace {

std::uint64_t TextKey(unsigned id, int capacity) {
  return (static_cast<std::uint64_t>(id) << 32) | static_cast<std::uint32_t>(capacity);
}

// The process's sets (see ResTextMemo), one per library path. A few libraries are kept (a process
// seldom shows more than a language or two), each with a bounded number of texts; a set kept
// under a later generation replaces one of the same path.
class KeptTexts {
 public:
  std::shared_ptr<const strings::KeptTextSet> Find(std::u16string_view path, ULONGLONG generation) {
    std::lock_guard hold(lock_);
    for (const auto& set : sets_)
      if (set->generation == generation && set->path == path) return set;
    return nullptr;
  }

  // `taken` (what the pass found, or null) with the texts the pass loaded besides.
  void Keep(std::u16string_view path, ULONGLONG generation, const std::shared_ptr<const strings::KeptTextSet>& taken,
            strings::TextMap loaded) {
    try {
      auto made = std::make_shared<strings::KeptTextSet>();
      made->path = path;
      made->generation = generation;
      made->texts = std::move(loaded);
      if (taken) made->texts.insert(taken->texts.begin(), taken->texts.end());
      if (made->texts.size() > kTextsPerLibrary) return;
      std::lock_guard hold(lock_);
      for (auto& set : sets_) {
        if (set->path != path) continue;
        // An open that looked later keeps its own; one of the same generation may have kept more.
        if (set->generation > generation || (set->generation == generation && set != taken)) return;
        set = std::move(made);
        return;
      }
      if (sets_.size() >= kLibraries) sets_.erase(sets_.begin());
      sets_.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      // Not kept: the next open loads the texts from the library.
    }
  }

 private:
  static constexpr std::size_t kLibraries = 4;
  static constexpr std::size_t kTextsPerLibrary = 4096;

  std::mutex lock_;
  std::vector<std::shared_ptr<const strings::KeptTextSet>> sets_;  // oldest first
};

// Process-wide, as the libraries' files are, and gone at the library's detach (which, for a
// library kept loaded, may come at the process's exit after its statics are destroyed).
LibraryOwned<KeptTexts> process_texts;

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

// What one pass takes from the process's texts of its library and what it loads besides.
struct ResTextMemo::KeptPass {
  std::u16string path;
  std::shared_ptr<const strings::KeptTextSet> taken;
  strings::TextMap loaded;

  bool Recall(unsigned id, char16_t* buffer, int capacity, int* answer) const {
    if (!taken) return false;
    const auto text = taken->texts.find(TextKey(id, capacity));
    if (text == taken->texts.end()) return false;
    // What the library wrote: the text and its terminator; after a failed load, the empty text.
    std::memcpy(buffer, text->second.text.c_str(), (text->second.text.size() + 1) * sizeof(char16_t));
    *answer = text->second.answer;
    return true;
  }

  void Note(unsigned id, const char16_t* text, int capacity, int answer) {
    try {
      loaded.try_emplace(TextKey(id, capacity), strings::KeptText{answer, std::u16string(text, answer > 0 ? answer : 0)});
    } catch (const std::bad_alloc&) {
      // This text is loaded again by the next open.
    }
  }
};

void ResFreeKeptTexts() { process_texts.Free(); }

int ResLoadString(DriverContext* context, unsigned id, char16_t* buffer, int capacity, int decorate, ResTextMemo* memo) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = u'\0';
  ResTextMemo::KeptPass* kept = memo ? memo->Kept(context) : nullptr;
  int answer = 0;
  if (!kept || !kept->Recall(id, buffer, capacity, &answer)) {
    HMODULE library = ResGetLanguageModule(context);
    if (!library) return 0;
    if (!memo || !memo->Recall(library, id, buffer, capacity, &answer)) {
      answer = LoadStringW(library, id, buffer, capacity);
      if (answer <= 0) buffer[0] = u'\0';
      if (memo) memo->Keep(library, id, buffer, capacity, answer);
    }
    if (kept) kept->Note(id, buffer, capacity, answer);
  }
  if (decorate) ResDecorateString(context, id, buffer, capacity);
  return lstrlenW(buffer);
}

ResTextMemo::KeptPass* ResTextMemo::Kept(DriverContext* context) {
  if (kept_known_) return kept_;
  kept_known_ = true;
  // A library the context has loaded gives the texts; the path is worked out as its load would.
  const char16_t* path =
      kept_texts_ && context && !context->language_library ? PathGetLanguageResourceFile(context) : nullptr;
  if (!path || !path[0]) return nullptr;
  kept_ = new (std::nothrow) KeptPass;
  if (!kept_) return nullptr;
  try {
    kept_->path = path;
    KeptTexts* texts = process_texts.Get();
    kept_->taken = texts ? texts->Find(kept_->path, generation_) : nullptr;
  } catch (const std::bad_alloc&) {
    delete kept_;
    kept_ = nullptr;
  }
  return kept_;
}

ResTextMemo::~ResTextMemo() {
  if (!kept_) return;
  KeptTexts* texts = process_texts.Peek();
  if (texts && !kept_->loaded.empty()) texts->Keep(kept_->path, generation_, kept_->taken, std::move(kept_->loaded));
  delete kept_;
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
