// The stamp of a printer's stored settings: one printer-data read and a look at two files, or,
// while no store was written since the context, or another context of the process with the same
// settings files, last took it, one look at the store watch.
#include "storage/settings_stamp.h"

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "clients/bidi_client.h"
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "model/model_cache.h"
#include "storage/paths.h"
#include "storage/store_watch.h"
#include "system/library_owned.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

// The file's identity, or absence; false when the file can be neither looked at nor found missing.
bool FileState(const char16_t* path, std::optional<ModelSourceStamp>* state) {
  *state = std::nullopt;
  if (path == nullptr || path[0] == u'\0') return true;
  *state = ModelSourceStampByName(path);
  if (*state) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

SettingsStamp TakeFromStores(DriverContext* context, StampFiles files);

}  // namespace

namespace {

// The stamps each context kept, one for each kind of StampFiles, each with the store watch's
// generation looked at before it was taken; by the context's work record, dropped when the context goes.
struct KeptStamps {
  struct Kept {
    bool held = false;
    HANDLE printer = nullptr;
    ULONGLONG count = 0;
    SettingsStamp stamp;
  } of[2];
};

// A stamp any context of the process may take: taken under `count` by a context whose files are
// those `key` decides (PathSettingsFilesKey). While the generation stays, no store was written, so
// another context with the same key finds the same stores and files, and takes the stamp without
// looking at them or working out where its settings files are.
struct SharedStamp {
  std::u16string key;
  StampFiles files = StampFiles::kSettingsAndBidi;
  ULONGLONG count = 0;
  SettingsStamp stamp;
};

struct KeptStampTable {
  static constexpr std::size_t kShared = 8;
  std::mutex lock;
  std::unordered_map<const UiWork*, KeptStamps> by_work;
  std::vector<SharedStamp> shared;  // oldest first
};

LibraryOwned<KeptStampTable> kept_table;

int StampSlotOf(StampFiles files) { return files == StampFiles::kSettingsOnly ? 1 : 0; }

// Under the table's lock.
void KeepForContext(KeptStampTable& table, DriverContext* context, StampFiles files, ULONGLONG count,
                    const SettingsStamp& stamp) {
  table.by_work[context->work].of[StampSlotOf(files)] = {true, context->printer, count, stamp};
}

// Under the table's lock. Another take under the same key and an older count can never match
// again: it gives way.
void Share(KeptStampTable& table, std::u16string key, StampFiles files, ULONGLONG count, const SettingsStamp& stamp) {
  std::erase_if(table.shared, [&](const SharedStamp& kept) { return kept.files == files && kept.key == key; });
  if (table.shared.size() == KeptStampTable::kShared) table.shared.erase(table.shared.begin());
  table.shared.push_back({std::move(key), files, count, stamp});
}

}  // namespace

SettingsStamp SettingsStampTake(DriverContext* context, StampFiles files) {
  if (context == nullptr || context->work == nullptr) return SettingsStamp{};
  // The watch is looked at before the stores are: a write that meets their look moves it, so
  // the stamp taken then is never taken for the stamp of the stores after that write.
  ULONGLONG count = 0;
  if (!StoreWatchLook(&count)) return TakeFromStores(context, files);
  KeptStampTable* table = kept_table.Get();
  if (!table) return TakeFromStores(context, files);
  {
    std::lock_guard hold(table->lock);
    const auto found = table->by_work.find(context->work);
    if (found != table->by_work.end()) {
      const KeptStamps::Kept& kept = found->second.of[StampSlotOf(files)];
      if (kept.held && kept.printer == context->printer && kept.count == count) return kept.stamp;
    }
  }
  std::u16string key;
  const bool keyed = PathSettingsFilesKey(context, &key);
  if (keyed) {
    try {
      std::lock_guard hold(table->lock);
      for (const SharedStamp& shared : table->shared) {
        if (shared.count != count || shared.files != files || shared.key != key) continue;
        const SettingsStamp stamp = shared.stamp;
        KeepForContext(*table, context, files, count, stamp);
        return stamp;
      }
    } catch (const std::bad_alloc&) {
      // Not kept for the context: its stores are looked at below.
    }
  }
  SettingsStamp stamp = TakeFromStores(context, files);
  if (!stamp.known) return stamp;
  try {
    std::lock_guard hold(table->lock);
    KeepForContext(*table, context, files, count, stamp);
    if (keyed) Share(*table, std::move(key), files, count, stamp);
  } catch (const std::bad_alloc&) {
    // Not kept: the next stamp looks at the stores again.
  }
  return stamp;
}

void SettingsStampForget(DriverContext* context) {
  if (!context || !context->work) return;
  KeptStampTable* table = kept_table.Peek();
  if (!table) return;
  std::lock_guard hold(table->lock);
  table->by_work.erase(context->work);
}

void SettingsStampFreeAll() { kept_table.Free(); }

namespace {

SettingsStamp TakeFromStores(DriverContext* context, StampFiles files) {
  SettingsStamp stamp;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(context->printer, const_cast<LPWSTR>(u"ChangeID"), &type,
                      reinterpret_cast<LPBYTE>(&stamp.change_id), sizeof stamp.change_id, &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof stamp.change_id)
    return stamp;
  // Both files lie by the settings folder, a machine value: worked out once for the stamp (or
  // for the open that takes it) rather than once for each file.
  std::optional<ContextOpenMemo> memo;
  if (!ContextOpenMemo::Of(context)) memo.emplace(context);
  char16_t settings_ini[MAX_PATH] = {}, bidi_ini[MAX_PATH] = {};
  if (const char16_t* path = PathGetSettingsIni(context)) lstrcpynW(settings_ini, path, MAX_PATH);
  if (files == StampFiles::kSettingsOnly || !BidiIniPath(context, bidi_ini)) bidi_ini[0] = u'\0';
  stamp.known = FileState(settings_ini, &stamp.settings_ini) && FileState(bidi_ini, &stamp.bidi_ini);
  return stamp;
}

}  // namespace
}  // namespace zema
