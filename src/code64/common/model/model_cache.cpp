#include "model/model_cache.h"

#include <mutex>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "model/model_parse.h"
#include "context/sys_services.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// The process image list. The settings mutex serialises its users across processes; the
// in-process lock covers contexts that are made without the settings mutex.
struct ImageList {
  struct Entry {
    std::u16string source;
    std::unique_ptr<ModelImage> image;
  };
  std::mutex lock;
  std::vector<Entry> entries;
};

ImageList& Images() {
  static ImageList list;
  return list;
}

// The last-write time of a file opened for reading, or none.
std::optional<FILETIME> LastWriteTime(std::u16string_view path) {
  std::u16string name(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FILETIME written{};
  BOOL read = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  if (!read) return std::nullopt;
  return written;
}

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

const ModelImage* ModelCacheFind(std::u16string_view source) {
  ImageList& list = Images();
  std::lock_guard hold(list.lock);
  for (const auto& entry : list.entries) {
    if (SysEqualNoCase(entry.source, source)) return entry.image.get();
  }
  return nullptr;
}

const ModelImage* ModelCacheAdd(std::unique_ptr<ModelImage> image, std::u16string_view source) {
  if (!image) return nullptr;
  ImageList& list = Images();
  std::lock_guard hold(list.lock);
  list.entries.push_back({std::u16string(source), std::move(image)});
  return list.entries.back().image.get();
}

void ModelFreeCache() {
  ImageList& list = Images();
  std::lock_guard hold(list.lock);
  list.entries.clear();
}

std::optional<std::vector<uint8_t>> ModelLoadCachedImage(std::u16string_view source) {
  std::u16string cache = ModelMakeCachePath(source);
  auto source_time = LastWriteTime(source);
  if (!source_time) return std::nullopt;
  auto cache_time = LastWriteTime(cache);
  if (!cache_time || CompareFileTime(&*cache_time, &*source_time) < 0) return std::nullopt;
  std::string content;
  if (!ModelMapFile(cache, content)) return std::nullopt;
  if (content.size() <= kImageHeaderSize) return std::nullopt;
  if (ReadField<uint32_t>(reinterpret_cast<const uint8_t*>(content.data()), image_header::kTotalSize) != content.size()) {
    return std::nullopt;
  }
  return std::vector<uint8_t>(content.begin(), content.end());
}

void ModelDeleteCache(std::u16string_view source) { DeleteFileW(ModelMakeCachePath(source).c_str()); }

void ModelWriteCache(const std::vector<uint8_t>& stored, std::u16string_view source) {
  HANDLE file = CreateFileW(ModelMakeCachePath(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // A short write leaves a file whose size field disagrees with its size; the next load refuses
  // it and compiles again.
  DWORD written = 0;
  WriteFile(file, stored.data(), static_cast<DWORD>(stored.size()), &written, nullptr);
  CloseHandle(file);
}

std::unique_ptr<ModelImage> ModelCompileImage(std::u16string_view source, bool write_permission,
                                              std::u16string_view expected_version) {
  std::vector<uint8_t> stored = ModelBuildStoredImage(ModelParseFile(source));
  if (stored.empty()) return nullptr;
  auto image = std::make_unique<ModelImage>(std::move(stored));
  if (write_permission && SysEqualNoCase(image->FileVersion(), expected_version)) ModelWriteCache(image->bytes(), source);
  ModelRelocateImage(*image);
  return image;
}

const ModelImage* ModelLoadImageForDataFile(DriverContext* context, std::u16string_view data_file) {
  const ModelRecord& record = context != nullptr && context->record != nullptr ? *context->record : ModelGetBuiltinRecord();
  std::u16string_view expected = SysWideView(record.model_data_version);
  SettingsLock hold(context);
  auto source = ModelSourceOfDataFile(data_file, (record.flags & 2) != 0);
  if (!source) return nullptr;
  if (const ModelImage* image = ModelCacheFind(*source)) return image;

  bool write_permission = true;
  if (auto cached = ModelLoadCachedImage(*source)) {
    WCHAR version[16] = {};
    ModelReadFileVersion(*source, version);
    std::u16string_view source_version = SysWideView(version);
    write_permission = !source_version.empty() && SysEqualNoCase(source_version, expected);
    if (write_permission && SysEqualNoCase(ModelStoredFileVersion(*cached), source_version)) {
      // A cache that fails any check is compiled again from its source and rewritten.
      if (auto image = ModelImageFromStored(std::move(*cached))) return ModelCacheAdd(std::move(image), *source);
    }
    ModelDeleteCache(*source);
  }
  return ModelCacheAdd(ModelCompileImage(*source, write_permission, expected), *source);
}

const ModelImage* ModelCacheLoadImage(DriverContext* context) {
  if (context == nullptr) return nullptr;
  const DRIVER_INFO_2W* driver = context->work != nullptr ? context->work->driver_info2 : nullptr;
  const WCHAR* known = driver != nullptr && driver->pDataFile != nullptr && *driver->pDataFile ? driver->pDataFile : nullptr;
  auto data_file = ModelGetDataFileName(context->printer2, known);
  if (!data_file) return nullptr;
  return ModelLoadImageForDataFile(context, *data_file);
}

}  // namespace zema
