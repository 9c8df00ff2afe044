#include "model/model_cache.h"

#include <mutex>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "context/open_memo.h"
#include "items/item_helpers.h"
#include "model/model_parse.h"
#include "model/model_reader.h"
#include "system/library_owned.h"
#include "system/services.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// The process image list. The settings mutex serialises its users across processes; the
// in-process lock covers contexts that are made without the settings mutex. It is the library's
// own, freed at its detach: a static list could be destroyed at the process's exit before the
// detach of a library kept loaded, which would then empty a list that is gone.
struct ImageList {
  struct Entry {
    std::u16string source;
    ModelSourceStamp stamp;  // the source the image was made from
    std::unique_ptr<ModelImage> image;
    std::uint64_t serial = 0;  // the image's number in the process: never given to another image
  };
  std::mutex lock;
  std::vector<Entry> entries;
  // Sources refused for passing the limits, as they were then: the same source is refused again
  // without another compile; a changed one is compiled again.
  std::vector<std::pair<std::u16string, ModelSourceStamp>> refused;
};

LibraryOwned<ImageList> image_list;
// Kept apart from the list, so a list made again after a detach never numbers an image as one
// the process saw before.
std::atomic<std::uint64_t> next_serial{1};

bool WasRefused(std::u16string_view source, const ModelSourceStamp& stamp) {
  ImageList* list = image_list.Peek();
  if (!list) return false;
  std::lock_guard hold(list->lock);
  for (const auto& [path, refused] : list->refused) {
    if (refused == stamp && SysEqualNoCase(path, source)) return true;
  }
  return false;
}

void RememberRefusal(std::u16string_view source, const ModelSourceStamp& stamp) {
  ImageList* list = image_list.Get();
  if (!list) return;
  std::lock_guard hold(list->lock);
  list->refused.emplace_back(std::u16string(source), stamp);
}

uint64_t TimeValue(const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

bool ReadExactly(HANDLE file, void* into, size_t size) {
  DWORD read = 0;
  return ReadFile(file, into, static_cast<DWORD>(size), &read, nullptr) && read == size;
}

// The stored image of the open cache file `file`, read in one piece straight into the block the
// image will live in, then checked against `stamp`.
std::optional<ModelCachedImage> ReadCacheFile(HANDLE file, const ModelSourceStamp& stamp, CacheRefusal& why) {
  FILETIME written{};
  LARGE_INTEGER size{};
  if (!GetFileTime(file, nullptr, nullptr, &written) || !GetFileSizeEx(file, &size)) {
    why = CacheRefusal::kMissing;
    return std::nullopt;
  }
  if (TimeValue(written) < stamp.write_time) {
    why = CacheRefusal::kStale;
    return std::nullopt;
  }
  // No image grows past its limit, so a larger file is refused before anything is read.
  const auto file_size = static_cast<uint64_t>(size.QuadPart);
  if (file_size > kMaxModelImageSize + kCacheTrailerSize) {
    why = CacheRefusal::kDamaged;
    return std::nullopt;
  }
  ModelCachedImage cached;
  try {
    cached.stored.resize(file_size);
  } catch (const std::bad_alloc&) {
    why = CacheRefusal::kDamaged;
    return std::nullopt;
  }
  why = ReadExactly(file, cached.stored.data(), cached.stored.size())
            ? ModelCheckCacheFile(cached.stored, stamp, cached.source_version, cached.tables)
            : CacheRefusal::kDamaged;
  if (why != CacheRefusal::kNone) return std::nullopt;
  return cached;
}

// An open handle, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(std::u16string_view path)
      : handle_(CreateFileW(std::u16string(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenFile() {
    if (is_open()) CloseHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::optional<std::u16string> ModelSourceOfDataFile(std::u16string_view data_file, bool names_source) {
  size_t dot = data_file.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::nullopt;
  std::u16string_view extension = data_file.substr(dot + 1);
  if (!SysEqualNoCase(extension, names_source ? u"ZCD" : u"ZCS")) return std::nullopt;
  return std::u16string(data_file.substr(0, dot + 1)) + u"ZCS";
}

std::u16string ModelMakeCachePath(std::u16string_view source) {
  size_t dot = source.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::u16string(source) + u".BCS";
  return std::u16string(source.substr(0, dot + 1)) + u"BCS";
}

const ModelImage* ModelCacheFind(std::u16string_view source, const ModelSourceStamp& stamp) {
  ImageList* list = image_list.Peek();
  if (!list) return nullptr;
  std::lock_guard hold(list->lock);
  // The open names the source as the list does: the plain comparison settles it without folding.
  for (const auto& entry : list->entries) {
    if (entry.stamp == stamp && (entry.source == source || SysEqualNoCase(entry.source, source))) return entry.image.get();
  }
  return nullptr;
}

const ModelImage* ModelCacheAdd(std::unique_ptr<ModelImage> image, std::u16string_view source,
                                const ModelSourceStamp& stamp) {
  ImageList* list = image_list.Get();
  if (!image || !list) return nullptr;
  std::lock_guard hold(list->lock);
  list->entries.push_back({std::u16string(source), stamp, std::move(image), next_serial++});
  return list->entries.back().image.get();
}

std::uint64_t ModelCacheSerialOf(const ModelImage* image) {
  ImageList* list = image_list.Peek();
  if (!image || !list) return 0;
  std::lock_guard hold(list->lock);
  for (const auto& entry : list->entries)
    if (entry.image.get() == image) return entry.serial;
  return 0;
}

void ModelFreeCache() { image_list.Free(); }

std::optional<ModelSourceStamp> ModelSourceStampByName(std::u16string_view source) {
  FILE_STAT_BASIC_INFORMATION info{};
  if (!GetFileInformationByName(std::u16string(source).c_str(), FileStatBasicByNameInfo, &info, sizeof info)) {
    return std::nullopt;
  }
  ModelSourceStamp stamp;
  stamp.size = static_cast<uint64_t>(info.EndOfFile.QuadPart);
  stamp.write_time = static_cast<uint64_t>(info.LastWriteTime.QuadPart);
  stamp.change_time = static_cast<uint64_t>(info.ChangeTime.QuadPart);
  stamp.file_id = static_cast<uint64_t>(info.FileId.QuadPart);
  // The volume serial number a handle reports is the low half of this one.
  stamp.volume = static_cast<uint32_t>(info.VolumeSerialNumber.QuadPart);
  return stamp;
}

std::optional<ModelSourceStamp> ModelSourceStampOf(HANDLE source) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(source, &info) ||
      !GetFileInformationByHandleEx(source, FileBasicInfo, &basic, sizeof basic)) {
    return std::nullopt;
  }
  ModelSourceStamp stamp;
  stamp.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  stamp.write_time = TimeValue(info.ftLastWriteTime);
  stamp.change_time = static_cast<uint64_t>(basic.ChangeTime.QuadPart);
  stamp.file_id = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  stamp.volume = info.dwVolumeSerialNumber;
  return stamp;
}

std::optional<ModelSource> ModelReadSource(std::u16string_view source) {
  OpenFile file(source);
  if (!file.is_open()) return std::nullopt;
  // The stamp is taken from the handle before the read: a change made after it moves the change
  // time, so the cache written from this content never matches the source as it is then.
  auto stamp = ModelSourceStampOf(file.get());
  if (!stamp) return std::nullopt;
  ModelSource read;
  read.stamp = *stamp;
  if (!ModelReadOpenFile(file.get(), read.content)) return std::nullopt;
  return read;
}

std::optional<ModelCachedImage> ModelLoadCachedImage(std::u16string_view source, const ModelSourceStamp& stamp,
                                                     CacheRefusal* why) {
  CacheRefusal refusal = CacheRefusal::kMissing;
  std::optional<ModelCachedImage> image;
  OpenFile file(ModelMakeCachePath(source));
  if (file.is_open()) image = ReadCacheFile(file.get(), stamp, refusal);
  if (why != nullptr) *why = refusal;
  return image;
}

void ModelDeleteCache(std::u16string_view source) { DeleteFileW(ModelMakeCachePath(source).c_str()); }

void ModelWriteCache(std::span<const uint8_t> stored, const ImageRuleTables& tables, std::u16string_view source,
                     const ModelSourceStamp& stamp, std::u16string_view source_version) {
  std::vector<uint8_t> bytes = ModelCacheFileBytes(stored, tables, stamp, source_version);
  HANDLE file = CreateFileW(ModelMakeCachePath(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // A short write leaves a file whose sizes disagree with its length; the next load refuses it
  // and compiles again.
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::unique_ptr<ModelImage> ModelCompileSource(const ModelSource& content, std::u16string_view source,
                                               bool write_permission, std::u16string_view expected_version,
                                               bool* too_large) {
  ModelParseReport report;
  ImageRuleTables tables;
  ImageBytes stored = ModelBuildImageBytes(ModelParseText(content.text(), &report), &tables, too_large);
  if (too_large != nullptr && report.failure == kReadTooLarge) *too_large = true;
  if (stored.empty()) return nullptr;
  if (write_permission && SysEqualNoCase(ModelStoredFileVersion(stored), expected_version)) {
    WCHAR version[16] = {};
    ModelFileVersionOfText(content.text(), version);
    ModelWriteCache(stored, tables, source, content.stamp, SysWideView(version));
  }
  // The compiler's own image goes through the same check as a cached one: relocation converts
  // only what a check accepted.
  return ModelImageFromStored(std::move(stored), tables);
}

std::unique_ptr<ModelImage> ModelCompileImage(std::u16string_view source, bool write_permission,
                                              std::u16string_view expected_version, bool* too_large) {
  if (too_large != nullptr) *too_large = false;
  auto content = ModelReadSource(source);
  if (!content) return nullptr;
  return ModelCompileSource(*content, source, write_permission, expected_version, too_large);
}

const ModelImage* ModelLoadImageForDataFile(DriverContext* context, std::u16string_view data_file,
                                            ModelLoadReport* report) {
  ModelLoadReport local;
  ModelLoadReport& result = report != nullptr ? *report : local;
  result = {};
  const ModelRecord& record = context != nullptr && context->record != nullptr ? *context->record : ModelGetBuiltinRecord();
  std::u16string_view expected = SysWideView(record.model_data_version);
  // Flag 2: the data file names its source by extension.
  auto source = ModelSourceOfDataFile(data_file, ModelHasFlag(context, 2));
  if (!source) {
    result.outcome = ModelLoadOutcome::kNoModelName;
    return nullptr;
  }
  // The source's stamp, taken by its name, decides whether the list or the cache holds its
  // image; the source itself is opened only when it must be compiled.
  auto stamp = ModelSourceStampByName(*source);
  if (!stamp || stamp->size == 0 || stamp->size > kMaxModelFileSize) {
    result.outcome = GetFileAttributesW(source->c_str()) == INVALID_FILE_ATTRIBUTES ? ModelLoadOutcome::kSourceNotFound
                                                                                   : ModelLoadOutcome::kDoesNotCompile;
    return nullptr;
  }
  // An image the process already lists is taken under the list's own lock: the settings mutex
  // guards only the cache files, which a listed image does not read. The list is looked at again
  // under the mutex, as another thread may have added the image meanwhile.
  auto listed = [&] {
    const ModelImage* image = ModelCacheFind(*source, *stamp);
    if (image) result.outcome = ModelLoadOutcome::kListed;
    return image;
  };
  if (const ModelImage* image = listed()) return image;
  SettingsLock hold(context);
  if (const ModelImage* image = listed()) return image;
  if (WasRefused(*source, *stamp)) {
    result.outcome = ModelLoadOutcome::kTooLarge;
    return nullptr;
  }

  bool write_permission = true;
  auto cached = ModelLoadCachedImage(*source, *stamp, &result.refusal);
  if (cached) {
    // The cache names the source as it is now: the source's FileVersion is the one it keeps.
    const std::u16string& source_version = cached->source_version;
    write_permission = !source_version.empty() && SysEqualNoCase(source_version, expected);
    if (write_permission && SysEqualNoCase(ModelStoredFileVersion(cached->stored), source_version)) {
      // A cache that fails any check is compiled again from its source and rewritten.
      if (auto image = ModelImageFromStored(std::move(cached->stored), cached->tables)) {
        result.outcome = ModelLoadOutcome::kCacheTaken;
        return ModelCacheAdd(std::move(image), *source, *stamp);
      }
    }
    result.refusal = CacheRefusal::kImageRejected;
    ModelDeleteCache(*source);
  }
  // The compile reads the source through a handle whose own stamp goes into the cache it writes:
  // a change since the stamp above is then compiled with the stamp that names it.
  auto content = ModelReadSource(*source);
  if (!content) {
    result.outcome = ModelLoadOutcome::kDoesNotCompile;
    return nullptr;
  }
  bool too_large = false;
  auto image = ModelCompileSource(*content, *source, write_permission, expected, &too_large);
  if (!image) {
    result.outcome = too_large ? ModelLoadOutcome::kTooLarge : ModelLoadOutcome::kDoesNotCompile;
    if (too_large) RememberRefusal(*source, content->stamp);
    return nullptr;
  }
  const bool written = write_permission && SysEqualNoCase(image->FileVersion(), expected);
  result.outcome = !written                                     ? ModelLoadOutcome::kNotCached
                   : result.refusal == CacheRefusal::kMissing ? ModelLoadOutcome::kCacheWritten
                                                               : ModelLoadOutcome::kCacheRebuilt;
  return ModelCacheAdd(std::move(image), *source, content->stamp);
}

namespace {

// The model's data file: the caller's driver record names it, else the driver record an open
// keeps (its driver folder comes from the same record), else the spooler's record.
std::optional<std::u16string> ContextDataFile(DriverContext* context) {
  const DRIVER_INFO_2W* driver = context->work != nullptr ? context->work->driver_info2 : nullptr;
  if (driver != nullptr && driver->pDataFile != nullptr && *driver->pDataFile) return std::u16string(driver->pDataFile);
  if (ContextOpenMemo* memo = ContextOpenMemo::Of(context)) {
    const DRIVER_INFO_3W* record = memo->DriverRecord(context->printer2);
    if (record == nullptr || record->pDataFile == nullptr || !*record->pDataFile) return std::nullopt;
    return std::u16string(record->pDataFile);
  }
  return ModelGetDataFileName(context->printer2, nullptr);
}

}  // namespace

const ModelImage* ModelCacheLoadImage(DriverContext* context) {
  if (context == nullptr) return nullptr;
  auto data_file = ContextDataFile(context);
  if (!data_file) return nullptr;
  return ModelLoadImageForDataFile(context, *data_file);
}

}  // namespace zema
