#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "internal/paths.h"
#include "model/model_cache.h"
#include "model_test_support.h"
#include "winsim/win32.h"

namespace zema {
namespace {

namespace fs = std::filesystem;

fs::path Host(std::u16string_view path) { return winsim::internal::ResolvePath(path).host; }

std::vector<uint8_t> ReadHost(std::u16string_view path) {
  std::ifstream in(Host(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteHost(std::u16string_view path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(Host(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

FILETIME WriteTime(std::u16string_view path) {
  HANDLE file = CreateFileW(std::u16string(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME time{};
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
  return time;
}

// Sets the last-write time to that of `like`, moved by `ticks` of 100 ns.
void SetWriteTime(std::u16string_view path, std::u16string_view like, int64_t ticks) {
  FILETIME time = WriteTime(like);
  uint64_t value = (uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) + ticks;
  time = {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
  HANDLE file = CreateFileW(std::u16string(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

class ModelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelFreeCache();
    data_file_ = Install("ZEMH3210");
    source_ = *ModelSourceOfDataFile(data_file_, true);
    cache_ = ModelMakeCachePath(source_);
  }
  void TearDown() override { ModelFreeCache(); }

  // Installs the data file and the source of a sample model; gives the data file's path.
  std::u16string Install(const std::string& base) {
    testing::InstallModelFile(machine_, base + ".ZCS");
    return testing::InstallModelFile(machine_, base + ".ZCD");
  }
  // The stored image of a sample model as its compiler writes it.
  std::vector<uint8_t> Stored(const std::string& base) {
    return ModelBuildStoredImage(ModelParseFile(testing::InstallModelFile(machine_, base + ".ZCS")));
  }
  // The relocated image a stored image gives.
  static std::vector<uint8_t> Relocated(std::vector<uint8_t> stored) {
    auto image = ModelImageFromStored(std::move(stored));
    return image ? image->bytes() : std::vector<uint8_t>{};
  }
  const ModelImage* Load() { return ModelLoadImageForDataFile(nullptr, data_file_); }

  winsim::testing::TestMachine machine_;
  std::u16string data_file_, source_, cache_;
};

TEST_F(ModelCacheTest, FirstLoadWritesTheCacheAndTheNextLoadsTouchNoFile) {
  const ModelImage* image = Load();
  ASSERT_NE(image, nullptr);
  const std::vector<uint8_t> stored = Stored("ZEMH3210");
  EXPECT_EQ(ReadHost(cache_), stored);
  EXPECT_EQ(image->bytes(), Relocated(stored));
  fs::remove(Host(source_));
  fs::remove(Host(data_file_));
  fs::remove(Host(cache_));
  EXPECT_EQ(Load(), image);
  // The key is the whole path, whatever its case.
  std::u16string upper = data_file_;
  for (auto& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  EXPECT_EQ(ModelLoadImageForDataFile(nullptr, upper), image);
}

TEST_F(ModelCacheTest, ACacheAsNewAsItsSourceIsUsedAndAnOlderOneIsNot) {
  // A cache that holds another model's image shows whether the cache or the source was used.
  const std::vector<uint8_t> other = Stored("ZEMH4810");
  const std::vector<uint8_t> own = Stored("ZEMH3210");
  struct Case {
    int64_t ticks;
    const std::vector<uint8_t>* loaded;
    const std::vector<uint8_t>* cache_after;
  } cases[] = {{0, &other, &other}, {1, &other, &other}, {-1, &own, &own}};
  for (const auto& c : cases) {
    ModelFreeCache();
    WriteHost(cache_, other);
    SetWriteTime(cache_, source_, c.ticks);
    const ModelImage* image = Load();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bytes(), Relocated(*c.loaded)) << c.ticks;
    EXPECT_EQ(ReadHost(cache_), *c.cache_after) << c.ticks;
  }
}

// Ways a cache file can go bad; each is refused, compiled again and rewritten.
struct SpoiledCache {
  const char* what;
  void (*spoil)(std::vector<uint8_t>&);
};
const SpoiledCache kSpoiledCaches[] = {
    {"header size only", [](auto& b) { b.resize(16712); WriteField<uint32_t>(b.data(), 32, 16712); }},
    {"size field off", [](auto& b) { WriteField<uint32_t>(b.data(), 32, b.size() - 1); }},
    {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
    {"node list in a circle", [](auto& b) {
       uint64_t head = ReadField<uint64_t>(b.data(), 40);
       WriteField<uint64_t>(b.data(), head, head);
     }},
    {"rule list past the end", [](auto& b) { WriteField<uint64_t>(b.data(), 16696, b.size()); }},
};

TEST_F(ModelCacheTest, ASpoiledCacheIsRebuiltFromItsSource) {
  const std::vector<uint8_t> good = Stored("ZEMH3210");
  for (const auto& spoiled : kSpoiledCaches) {
    ModelFreeCache();
    std::vector<uint8_t> bytes = good;
    spoiled.spoil(bytes);
    WriteHost(cache_, bytes);
    SetWriteTime(cache_, source_, 0);
    const ModelImage* image = Load();
    ASSERT_NE(image, nullptr) << spoiled.what;
    EXPECT_EQ(image->bytes(), Relocated(good)) << spoiled.what;
    EXPECT_EQ(ReadHost(cache_), good) << spoiled.what;
  }
}

TEST_F(ModelCacheTest, AnUnexpectedFileVersionCompilesButKeepsNoCache) {
  const std::vector<uint8_t> valid_looking = Stored("ZEMH3210");
  std::vector<uint8_t> text = ReadHost(source_);
  std::string content(text.begin(), text.end());
  content.replace(content.find("9.01"), 4, "9.02");
  WriteHost(source_, {content.begin(), content.end()});
  WriteHost(cache_, valid_looking);
  SetWriteTime(cache_, source_, 0);
  const ModelImage* image = Load();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->FileVersion(), u"9.02");
  EXPECT_FALSE(fs::exists(Host(cache_)));
}

TEST_F(ModelCacheTest, ModelsWhosePathsEndAlikeKeepTheirOwnImages) {
  const std::u16string folders[] = {u"C:\\Models\\First\\", u"C:\\Models\\Second\\"};
  const char* bases[] = {"ZEMH3210", "ZEMH4810"};
  const ModelImage* images[2] = {};
  for (int i = 0; i < 2; ++i) {
    fs::create_directories(Host(folders[i]));
    for (const char* ext : {".ZCS", ".ZCD"}) {
      fs::copy_file(testing::ModelsFolder() / (std::string(bases[i]) + ext), Host(folders[i]) / (std::string("ZEMH3210") + ext));
    }
    images[i] = ModelLoadImageForDataFile(nullptr, folders[i] + u"ZEMH3210.ZCD");
    ASSERT_NE(images[i], nullptr);
  }
  EXPECT_NE(images[0], images[1]);
  EXPECT_EQ(images[1]->bytes(), Relocated(Stored("ZEMH4810")));
}

TEST_F(ModelCacheTest, TheDataFileMustCarryTheExtensionTheModelRecordAsksFor) {
  struct Case {
    uint32_t flags;
    const char16_t* data_file;
    bool loads;
  } cases[] = {
      {3, u"ZEMH3210.ZCD", true}, {3, u"zemh3210.zcd", true}, {3, u"ZEMH3210.ZCS", false},
      {1, u"ZEMH3210.ZCS", true}, {1, u"ZEMH3210.ZCD", false}, {3, u"ZEMH3210", false},
  };
  ModelRecord record = ModelGetBuiltinRecord();
  DriverContext context{};
  context.record = &record;
  for (const auto& c : cases) {
    ModelFreeCache();
    record.flags = c.flags;
    std::u16string folder(testing::kDriverFolder, testing::kDriverFolder + sizeof testing::kDriverFolder - 1);
    EXPECT_EQ(ModelLoadImageForDataFile(&context, folder + c.data_file) != nullptr, c.loads)
        << c.flags << " " << std::string(c.data_file, c.data_file + std::char_traits<char16_t>::length(c.data_file));
  }
}

TEST_F(ModelCacheTest, AnotherProcessLoadsTheCacheWrittenHereAsTheSameImage) {
  const ModelImage* image = Load();
  ASSERT_NE(image, nullptr);
  // The source now holds another model at the same time and version: only the cache file can
  // give the other process this model's image.
  const std::vector<uint8_t> own = Stored("ZEMH3210");
  WriteHost(source_, ReadHost(testing::InstallModelFile(machine_, "ZEMH4810.ZCS")));
  SetWriteTime(source_, cache_, 0);
  fs::path answer = machine_.root() / "child-image";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ModelFreeCache();
    const ModelImage* loaded = Load();
    int status = 1;
    if (loaded != nullptr) {
      std::ofstream out(answer, std::ios::binary);
      out.write(reinterpret_cast<const char*>(loaded->bytes().data()), loaded->size());
      status = out ? 0 : 1;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(answer, std::ios::binary);
  std::vector<uint8_t> loaded{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(loaded, image->bytes());
  EXPECT_EQ(loaded, Relocated(own));
}

}  // namespace
}  // namespace zema
