#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "internal/paths.h"
#include "model/model_cache.h"
#include "model/model_reader.h"
#include "model_test_support.h"
#include "winsim/testing.h"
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
  // The stored image of a sample model as its compiler writes it (the file installed stays as
  // it is, with its write time).
  struct StoredImage {
    std::vector<uint8_t> bytes;
    ImageRuleTables tables;
  };
  static StoredImage Stored(const std::string& base) {
    std::ifstream in(testing::ModelsFolder() / (base + ".ZCS"), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    return StoredOf(ModelParseText(text));
  }
  static StoredImage StoredOf(std::unique_ptr<ModelParseState> state) {
    StoredImage stored;
    stored.bytes = ModelBuildStoredImage(std::move(state), &stored.tables);
    return stored;
  }
  // The cache file the loader writes for this model's source as it is now.
  std::vector<uint8_t> OwnCacheFile() { return CacheFile(Stored("ZEMH3210"), Stamp()); }
  ModelSourceStamp Stamp() { return ModelReadSource(source_)->stamp; }
  // The cache file of a stored image bound to a source with `stamp`; the sample models' sources
  // say FileVersion 9.01.
  static std::vector<uint8_t> CacheFile(const StoredImage& stored, const ModelSourceStamp& stamp) {
    return ModelCacheFileBytes(stored.bytes, stored.tables, stamp, u"9.01");
  }
  // An image's bytes.
  static std::vector<uint8_t> BytesOf(const ModelImage* image) {
    return image ? std::vector<uint8_t>(image->bytes().begin(), image->bytes().end()) : std::vector<uint8_t>{};
  }
  // The relocated image a stored image gives.
  static std::vector<uint8_t> Relocated(const StoredImage& stored) {
    return BytesOf(ModelImageFromStored(stored.bytes, stored.tables).get());
  }
  const ModelImage* Load(ModelLoadReport* report = nullptr) {
    return ModelLoadImageForDataFile(nullptr, data_file_, report);
  }
  // Loads with a fresh image list and answers how the image came.
  ModelLoadReport FreshLoad() {
    ModelFreeCache();
    ModelLoadReport report;
    EXPECT_NE(Load(&report), nullptr);
    return report;
  }

  winsim::testing::TestMachine machine_;
  std::u16string data_file_, source_, cache_;
};

// The next loads read no file: the listed image answers while its source is as it was, which a
// look at the source's stamp settles; a source that is gone has no image.
TEST_F(ModelCacheTest, FirstLoadWritesTheCacheAndTheNextLoadsReadNoFile) {
  ModelLoadReport report;
  const ModelImage* image = Load(&report);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheWritten);
  const StoredImage stored = Stored("ZEMH3210");
  EXPECT_EQ(ReadHost(cache_), CacheFile(stored, Stamp()));
  EXPECT_EQ(BytesOf(image), Relocated(stored));
  fs::remove(Host(data_file_));
  fs::remove(Host(cache_));
  winsim::testing::InjectFault("ReadFile", ERROR_READ_FAULT, 100);
  EXPECT_EQ(Load(&report), image);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kListed);
  // The key is the whole path, whatever its case.
  std::u16string upper = data_file_;
  for (auto& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  EXPECT_EQ(ModelLoadImageForDataFile(nullptr, upper), image);
  winsim::testing::ClearFaults();
  fs::remove(Host(source_));
  EXPECT_EQ(Load(&report), nullptr);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kSourceNotFound);
}

// The library lives on from one job to the next: a source changed since its image was listed is
// loaded again, and its new image is the one listed from then on.
// What the contexts of the process keep per image goes by the image's number in the list: each
// load into a fresh list numbers its image anew, and an image the list no longer holds has none,
// even where a later image was made at its address.
TEST_F(ModelCacheTest, EveryImageOfTheListHasANumberOfItsOwn) {
  std::vector<std::uint64_t> numbers;
  const ModelImage* freed = nullptr;  // only compared, never read
  for (int round = 0; round < 4; ++round) {
    ModelFreeCache();
    EXPECT_EQ(ModelCacheSerialOf(freed), 0u);
    const ModelImage* image = Load();
    ASSERT_NE(image, nullptr);
    const std::uint64_t number = ModelCacheSerialOf(image);
    EXPECT_NE(number, 0u);
    EXPECT_EQ(ModelCacheSerialOf(Load()), number);  // taken from the list again
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), number), 0) << "round " << round;
    numbers.push_back(number);
    freed = image;
  }
}

TEST_F(ModelCacheTest, AChangedSourceIsLoadedAgainNotTakenFromTheList) {
  const ModelImage* image = Load();
  ASSERT_NE(image, nullptr);
  std::ofstream(Host(source_), std::ios::binary | std::ios::app) << "*% changed\r\n";
  ModelLoadReport report;
  const ModelImage* again = Load(&report);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, image);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheRebuilt);
  EXPECT_EQ(Load(&report), again);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kListed);
}

TEST_F(ModelCacheTest, ACacheAsNewAsItsSourceIsTakenAndAnOlderOneIsRebuilt) {
  const std::vector<uint8_t> own = OwnCacheFile();
  struct Case {
    int64_t ticks;
    ModelLoadOutcome outcome;
  } cases[] = {{0, ModelLoadOutcome::kCacheTaken}, {1, ModelLoadOutcome::kCacheTaken},
               {-1, ModelLoadOutcome::kCacheRebuilt}};
  for (const auto& c : cases) {
    WriteHost(cache_, own);
    SetWriteTime(cache_, source_, c.ticks);
    ModelLoadReport report = FreshLoad();
    EXPECT_EQ(report.outcome, c.outcome) << c.ticks;
    EXPECT_EQ(ReadHost(cache_), own) << c.ticks;
  }
}

// A cache that names the source as it is now holds that source's image: the load reads the cache
// file in one piece and never the source.
TEST_F(ModelCacheTest, ACurrentCacheIsTakenWithoutAReadOfItsSource) {
  ASSERT_NE(Load(), nullptr);
  winsim::testing::InjectFault("ReadFile", ERROR_READ_FAULT, 100, 1);
  ModelLoadReport report = FreshLoad();
  winsim::testing::ClearFaults();
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheTaken);
  // A source that must be read to be compiled cannot be without that read.
  fs::remove(Host(cache_));
  winsim::testing::InjectFault("ReadFile", ERROR_READ_FAULT, 100);
  ModelFreeCache();
  EXPECT_EQ(Load(&report), nullptr);
  winsim::testing::ClearFaults();
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kDoesNotCompile);
}

// A cache file that is whole but made from something else than this source as it is now.
TEST_F(ModelCacheTest, AForeignOrStaleCacheIsRebuiltFromItsSource) {
  const StoredImage own_stored = Stored("ZEMH3210");
  const std::u16string other_source = *ModelSourceOfDataFile(Install("ZEMH4810"), true);
  const std::vector<uint8_t> swapped = CacheFile(Stored("ZEMH4810"), ModelReadSource(other_source)->stamp);
  std::vector<uint8_t> text = ReadHost(source_);
  struct Case {
    const char* what;
    std::function<void()> prepare;
  } cases[] = {
      {"another model's cache under this name", [&] { WriteHost(cache_, swapped); }},
      {"another model's image bound to this source's size, times and file but another change", [&] {
         ModelSourceStamp stamp = Stamp();
         stamp.change_time ^= 1;
         WriteHost(cache_, CacheFile(Stored("ZEMH4810"), stamp));
       }},
      {"the source edited without a newer file time", [&] {
         WriteHost(cache_, CacheFile(own_stored, Stamp()));
         FILETIME before = WriteTime(source_);
         std::vector<uint8_t> edited = text;
         std::string content(edited.begin(), edited.end());
         content.replace(content.find("\"Installed\""), 11, "\"Fitted!!!\"");
         WriteHost(source_, {content.begin(), content.end()});
         HANDLE file = CreateFileW(source_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         SetFileTime(file, nullptr, nullptr, &before);
         CloseHandle(file);
       }},
      {"a bare image as caches were once written", [&] { WriteHost(cache_, own_stored.bytes); }},
  };
  for (const auto& c : cases) {
    WriteHost(source_, text);
    c.prepare();
    SetWriteTime(cache_, source_, 0);
    ModelLoadReport report;
    ModelFreeCache();
    const ModelImage* image = Load(&report);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheRebuilt) << c.what;
    EXPECT_EQ(report.refusal, CacheRefusal::kForeign) << c.what;
    const StoredImage rebuilt = StoredOf(ModelParseFile(source_));
    EXPECT_EQ(BytesOf(image), Relocated(rebuilt)) << c.what;
    EXPECT_EQ(ReadHost(cache_), CacheFile(rebuilt, Stamp())) << c.what;
  }
}

// Ways a cache file can go bad; each is refused, compiled again and rewritten.
struct SpoiledCache {
  const char* what;
  void (*spoil)(std::vector<uint8_t>&);
};
const SpoiledCache kSpoiledCaches[] = {
    {"image header only", [](auto& b) { b.erase(b.begin() + 16712, b.end() - kCacheTrailerSize); }},
    {"image size field off",
     [](auto& b) { WriteField<uint32_t>(b.data() + b.size() - kCacheTrailerSize, cache_trailer::kImageSize, b.size()); }},
    {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
    {"grown by a byte", [](auto& b) { b.push_back(0); }},
};

TEST_F(ModelCacheTest, ASpoiledCacheIsRebuiltFromItsSource) {
  const std::vector<uint8_t> good = OwnCacheFile();
  for (const auto& spoiled : kSpoiledCaches) {
    std::vector<uint8_t> bytes = good;
    spoiled.spoil(bytes);
    WriteHost(cache_, bytes);
    SetWriteTime(cache_, source_, 0);
    ModelLoadReport report = FreshLoad();
    EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheRebuilt) << spoiled.what;
    EXPECT_EQ(ReadHost(cache_), good) << spoiled.what;
  }
}

// One changed byte anywhere, in the header of the file, of the image, a text or a command
// template, makes the cache rebuilt, never trusted.
TEST_F(ModelCacheTest, OneChangedByteAnywhereMakesTheCacheRebuilt) {
  const std::vector<uint8_t> good = OwnCacheFile();
  std::vector<size_t> places;
  for (size_t at = 0; at < good.size(); at += 997) places.push_back(at);
  places.push_back(good.size() - 1);
  for (size_t at : places) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x20;
    WriteHost(cache_, bytes);
    SetWriteTime(cache_, source_, 0);
    ModelLoadReport report = FreshLoad();
    EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheRebuilt) << at;
    EXPECT_NE(report.refusal, CacheRefusal::kNone) << at;
    EXPECT_EQ(ReadHost(cache_), good) << at;
  }
}

TEST_F(ModelCacheTest, AnUnexpectedFileVersionCompilesButKeepsNoCache) {
  std::vector<uint8_t> text = ReadHost(source_);
  std::string content(text.begin(), text.end());
  content.replace(content.find("9.01"), 4, "9.02");
  WriteHost(source_, {content.begin(), content.end()});
  // Bound to the source as it is now, with the image of the expected version.
  WriteHost(cache_, ModelCacheFileBytes(Stored("ZEMH3210").bytes, Stored("ZEMH3210").tables, Stamp(), u"9.02"));
  SetWriteTime(cache_, source_, 0);
  ModelLoadReport report;
  const ModelImage* image = Load(&report);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kNotCached);
  EXPECT_EQ(image->FileVersion(), u"9.02");
  EXPECT_FALSE(fs::exists(Host(cache_)));
}

// Each Judge named in a condition copies its whole program: a short text can ask for an image
// of hundreds of megabytes. Such a model is refused, and refused again without a compile until
// its source changes.
TEST_F(ModelCacheTest, AModelPastTheLimitsIsRefusedUntilItsSourceChanges) {
  std::string text = "*FileVersion: 9.01\n*Judge 1=J1: ZPD_OptionDuplex == 1\n";
  for (int level = 2; level <= 11; ++level) {
    std::string below = "J" + std::to_string(level - 1);
    text += "*Judge " + std::to_string(level) + "=J" + std::to_string(level) + ": (" + below + ") && (" + below + ")\n";
  }
  for (int n = 100; n < 400; ++n) text += "*Judge " + std::to_string(n) + ": J11\n";
  ASSERT_LT(text.size(), 16u * 1024);
  WriteHost(source_, {text.begin(), text.end()});
  ModelParseReport parse;
  EXPECT_EQ(ModelParseText(text, &parse), nullptr);
  EXPECT_EQ(parse.failure, kReadTooLarge);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ModelLoadReport report;
    EXPECT_EQ(Load(&report), nullptr);
    EXPECT_EQ(report.outcome, ModelLoadOutcome::kTooLarge) << attempt;
    EXPECT_FALSE(fs::exists(Host(cache_)));
  }
  Install("ZEMH3210");
  ModelLoadReport report;
  EXPECT_NE(Load(&report), nullptr);
  EXPECT_EQ(report.outcome, ModelLoadOutcome::kCacheWritten);
}

// The load decides by the stamp taken by the source's name and writes the cache with the stamp of
// the handle it compiled through: the two must agree on the source in any state.
TEST_F(ModelCacheTest, TheStampByNameIsTheStampOfTheOpenSource) {
  const std::vector<uint8_t> content = ReadHost(source_);
  const std::function<void()> states[] = {
      [] {},
      [&] { WriteHost(source_, content); },                   // rewritten as it was
      [&] { SetWriteTime(source_, source_, -10000000); },    // its write time set back
      [&] { SetFileAttributesW(source_.c_str(), FILE_ATTRIBUTE_READONLY); },
  };
  for (size_t i = 0; i < std::size(states); ++i) {
    states[i]();
    EXPECT_EQ(ModelSourceStampByName(source_), Stamp()) << i;
  }
  std::u16string other_case = source_;
  for (auto& c : other_case) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  EXPECT_EQ(ModelSourceStampByName(other_case), Stamp());
  EXPECT_FALSE(ModelSourceStampByName(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH9999.ZCS"));
}

TEST_F(ModelCacheTest, ADataFileOrSourceThatIsNotThereIsReportedAsNotFound) {
  struct Case {
    const char16_t* data_file;
    ModelLoadOutcome outcome;
  } cases[] = {
      {u"ZEMH3210.ZCD", ModelLoadOutcome::kSourceNotFound},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH9999.ZCD", ModelLoadOutcome::kSourceNotFound},
      {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH3210.TXT", ModelLoadOutcome::kNoModelName},
  };
  for (const auto& c : cases) {
    ModelLoadReport report;
    EXPECT_EQ(ModelLoadImageForDataFile(nullptr, c.data_file, &report), nullptr);
    EXPECT_EQ(report.outcome, c.outcome);
  }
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
  EXPECT_EQ(BytesOf(images[1]), Relocated(Stored("ZEMH4810")));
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
    std::u16string folder(testing::kDriverFolder);
    EXPECT_EQ(ModelLoadImageForDataFile(&context, folder + c.data_file) != nullptr, c.loads)
        << c.flags << " " << std::string(c.data_file, c.data_file + std::char_traits<char16_t>::length(c.data_file));
  }
}

TEST_F(ModelCacheTest, AnotherProcessTakesTheCacheWrittenHereAsTheSameImage) {
  const ModelImage* image = Load();
  ASSERT_NE(image, nullptr);
  fs::path answer = machine_.root() / "child-image";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ModelFreeCache();
    ModelLoadReport report;
    const ModelImage* loaded = Load(&report);
    int status = 1;
    if (loaded != nullptr && report.outcome == ModelLoadOutcome::kCacheTaken) {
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
  EXPECT_EQ(loaded, BytesOf(image));
}

// A cache file written on a processor with vector instructions is read on one without them, and
// the other way round: every form of the cache hash this processor has agrees with the word-by-
// word form at every length, whole blocks of 64 bytes or not. A block moved to another place, or
// a word moved inside its block, changes the hash: the lanes sum words, and a sum alone would not
// see the move.
TEST(ModelCacheHashTest, EveryFormAgreesAndAMovedBlockOrWordIsSeen) {
  std::vector<uint8_t> bytes(4099);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
  const ModelHashForm kVectorForms[] = {ModelHashForm::kTwoLaneVectors, ModelHashForm::kFourLaneVectors};
  for (ModelHashForm form : kVectorForms) {
    if (!ModelHashFormAvailable(form)) continue;
    for (size_t size : {0, 1, 7, 8, 63, 64, 65, 127, 128, 1000, 4096, 4099}) {
      EXPECT_EQ(ModelHash64As(form, bytes.data(), size), ModelHash64As(ModelHashForm::kWordByWord, bytes.data(), size))
          << "form " << static_cast<int>(form) << ", " << size << " bytes";
    }
  }
  struct Move {
    const char* what;
    size_t from, to, length;
  };
  const Move kMoves[] = {
      {"two blocks swapped", 0, 64, 64},
      {"blocks far apart swapped", 128, 3968, 64},
      {"two words of a block swapped", 8, 16, 8},
      {"the halves of a word swapped", 200, 204, 4},
  };
  const uint64_t whole = ModelHash64(bytes.data(), bytes.size());
  for (const Move& move : kMoves) {
    std::vector<uint8_t> moved = bytes;
    std::swap_ranges(moved.begin() + move.from, moved.begin() + move.from + move.length, moved.begin() + move.to);
    ASSERT_NE(moved, bytes) << move.what;
    EXPECT_NE(ModelHash64(moved.data(), moved.size()), whole) << move.what;
    EXPECT_NE(ModelHash64As(ModelHashForm::kWordByWord, moved.data(), moved.size()), whole) << move.what;
  }
}

}  // namespace
}  // namespace zema
