#include "model/model_cache_file.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "devmode/byte_fields.h"
#include "model/model_image.h"

namespace zema {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ull;
  return value ^ (value >> 33);
}

uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

uint64_t Word(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

// The hash walks the bytes in blocks of 64, one word of each block to each of eight lanes. A lane
// adds the product of the two halves of its word mixed with its key, and the neighbouring lane's
// word itself, so every word is summed whole even where its product is 0; the keys step on with
// every block, so a block moved elsewhere gives other products. Every form below computes exactly
// this: word by word, or with the processor's vector multiply, two or four lanes to a register.
constexpr int kLanes = 8;
constexpr size_t kLaneBlock = 8 * kLanes;
constexpr uint64_t kLaneKeys[kLanes] = {0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull,
                                        0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full, 0xD6E8FEB86659FD93ull,
                                        0x2D358DCCAA6C78A5ull, 0x8BB84B93962EACC9ull};

struct Lanes {
  uint64_t sums[kLanes];
  uint64_t keys[kLanes];
};

void BlocksWordByWord(Lanes& lanes, const uint8_t* bytes, size_t blocks) {
  uint64_t sums[kLanes], keys[kLanes];
  std::memcpy(sums, lanes.sums, sizeof sums);
  std::memcpy(keys, lanes.keys, sizeof keys);
  for (size_t block = 0; block < blocks; ++block, bytes += kLaneBlock) {
    uint64_t words[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) words[lane] = Word(bytes + 8 * lane);
    for (int lane = 0; lane < kLanes; ++lane) {
      const uint64_t keyed = words[lane] ^ keys[lane];
      sums[lane] += (keyed & 0xFFFFFFFFu) * (keyed >> 32) + words[lane ^ 1];
      keys[lane] += kMultiplier;
    }
  }
  std::memcpy(lanes.sums, sums, sizeof sums);
  std::memcpy(lanes.keys, keys, sizeof keys);
}

#if defined(__x86_64__)
// The 32-bit multiply takes the low halves of the two words it is given, and the shuffle swaps
// each pair of neighbouring words. Every x86-64 processor has the two-lane registers.
void BlocksTwoLanes(Lanes& lanes, const uint8_t* bytes, size_t blocks) {
  __m128i sums[4], keys[4];
  for (int part = 0; part < 4; ++part) {
    sums[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.sums + 2 * part));
    keys[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.keys + 2 * part));
  }
  const __m128i step = _mm_set1_epi64x(static_cast<long long>(kMultiplier));
  for (size_t block = 0; block < blocks; ++block, bytes += kLaneBlock) {
    for (int part = 0; part < 4; ++part) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      const __m128i keyed = _mm_xor_si128(words, keys[part]);
      const __m128i product = _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32));
      sums[part] = _mm_add_epi64(sums[part], _mm_add_epi64(product, _mm_shuffle_epi32(words, 0x4E)));
      keys[part] = _mm_add_epi64(keys[part], step);
    }
  }
  for (int part = 0; part < 4; ++part) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.sums + 2 * part), sums[part]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.keys + 2 * part), keys[part]);
  }
}

[[gnu::target("avx2")]] void BlocksFourLanes(Lanes& lanes, const uint8_t* bytes, size_t blocks) {
  __m256i sums[2], keys[2];
  for (int part = 0; part < 2; ++part) {
    sums[part] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.sums + 4 * part));
    keys[part] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.keys + 4 * part));
  }
  const __m256i step = _mm256_set1_epi64x(static_cast<long long>(kMultiplier));
  for (size_t block = 0; block < blocks; ++block, bytes += kLaneBlock) {
    for (int part = 0; part < 2; ++part) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part));
      const __m256i keyed = _mm256_xor_si256(words, keys[part]);
      const __m256i product = _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32));
      sums[part] = _mm256_add_epi64(sums[part], _mm256_add_epi64(product, _mm256_shuffle_epi32(words, 0x4E)));
      keys[part] = _mm256_add_epi64(keys[part], step);
    }
  }
  for (int part = 0; part < 2; ++part) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.sums + 4 * part), sums[part]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.keys + 4 * part), keys[part]);
  }
}

bool HasFourLaneRegisters() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace

bool ModelHashFormAvailable(ModelHashForm form) {
  switch (form) {
    case ModelHashForm::kWordByWord: return true;
#if defined(__x86_64__)
    case ModelHashForm::kTwoLaneVectors: return true;
    case ModelHashForm::kFourLaneVectors: return HasFourLaneRegisters();
#endif
    default: return false;
  }
}

uint64_t ModelHash64As(ModelHashForm form, const uint8_t* bytes, size_t size) {
  Lanes lanes;
  for (int lane = 0; lane < kLanes; ++lane) {
    lanes.sums[lane] = Mix(size + static_cast<uint64_t>(lane));
    lanes.keys[lane] = kLaneKeys[lane];
  }
  const size_t blocks = size / kLaneBlock;
  if (!ModelHashFormAvailable(form)) form = ModelHashForm::kWordByWord;
  switch (form) {
#if defined(__x86_64__)
    case ModelHashForm::kTwoLaneVectors: BlocksTwoLanes(lanes, bytes, blocks); break;
    case ModelHashForm::kFourLaneVectors: BlocksFourLanes(lanes, bytes, blocks); break;
#endif
    default: BlocksWordByWord(lanes, bytes, blocks); break;
  }
  uint64_t state = Mix(size ^ kMultiplier);
  for (int lane = 0; lane < kLanes; ++lane) state ^= RotateLeft(Mix(lanes.sums[lane]), 8 * lane + 1);
  size_t at = blocks * kLaneBlock;
  for (; at + 8 <= size; at += 8) state = RotateLeft(state ^ Mix(Word(bytes + at)), 29) * kMultiplier;
  uint64_t tail = 0;
  for (size_t i = 0; at + i < size; ++i) tail |= uint64_t{bytes[at + i]} << (8 * i);
  return Mix(state ^ Mix(tail ^ (size & 7)));
}

// A changed or moved byte anywhere changes the result but for a chance of about one in 2^64.
uint64_t ModelHash64(const uint8_t* bytes, size_t size) {
  static const ModelHashForm widest = ModelHashFormAvailable(ModelHashForm::kFourLaneVectors)  ? ModelHashForm::kFourLaneVectors
                                      : ModelHashFormAvailable(ModelHashForm::kTwoLaneVectors) ? ModelHashForm::kTwoLaneVectors
                                                                                               : ModelHashForm::kWordByWord;
  return ModelHash64As(widest, bytes, size);
}

namespace {

// The hash a trailer keeps: of the image and of the bounds of its rule area's tables, which the
// trailer holds beside it, so that a damaged bound is refused as damage as well.
uint64_t CacheHash(const uint8_t* image, size_t image_size, const uint8_t* trailer) {
  const uint64_t bounds = ModelHash64(trailer + cache_trailer::kRuleTables, 4 * (kRuleTableCount + 1));
  return ModelHash64(image, image_size) ^ RotateLeft(bounds, 31);
}

}  // namespace

std::vector<uint8_t> ModelCacheFileBytes(std::span<const uint8_t> stored, const ImageRuleTables& tables,
                                         const ModelSourceStamp& stamp, std::u16string_view source_version) {
  using namespace cache_trailer;
  std::vector<uint8_t> file(stored.size() + kCacheTrailerSize);
  if (!stored.empty()) std::memcpy(file.data(), stored.data(), stored.size());
  uint8_t* trailer = file.data() + stored.size();
  WriteField<uint32_t>(trailer, kMagic, kCacheMagic);
  WriteField<uint32_t>(trailer, kFormatVersion, kCacheFormatVersion);
  WriteField<uint64_t>(trailer, kSourceSize, stamp.size);
  WriteField<uint64_t>(trailer, kSourceWriteTime, stamp.write_time);
  WriteField<uint64_t>(trailer, kSourceChangeTime, stamp.change_time);
  WriteField<uint64_t>(trailer, kSourceFileId, stamp.file_id);
  WriteField<uint32_t>(trailer, kSourceVolume, stamp.volume);
  WriteField<uint32_t>(trailer, kImageSize, static_cast<uint32_t>(stored.size()));
  for (size_t i = 0; i < source_version.size() && i + 1 < kSourceFileVersionChars; ++i) {
    WriteField<uint16_t>(trailer, kSourceFileVersion + 2 * i, source_version[i]);
  }
  for (int table = 0; table <= kRuleTableCount; ++table) {
    WriteField<uint32_t>(trailer, kRuleTables + 4 * table, tables.bounds[table]);
  }
  WriteField<uint64_t>(trailer, kImageHash, CacheHash(stored.data(), stored.size(), trailer));
  return file;
}

CacheRefusal ModelCheckCacheFile(ImageBytes& file, const ModelSourceStamp& stamp, std::u16string& source_version,
                                 ImageRuleTables& tables) {
  using namespace cache_trailer;
  if (file.size() < kCacheTrailerSize) return CacheRefusal::kForeign;
  const uint64_t image_size = file.size() - kCacheTrailerSize;
  const uint8_t* trailer = file.data() + image_size;
  if (ReadField<uint32_t>(trailer, kMagic) != kCacheMagic ||
      ReadField<uint32_t>(trailer, kFormatVersion) != kCacheFormatVersion) {
    return CacheRefusal::kForeign;
  }
  const ModelSourceStamp made_from{ReadField<uint64_t>(trailer, kSourceSize),
                                   ReadField<uint64_t>(trailer, kSourceWriteTime),
                                   ReadField<uint64_t>(trailer, kSourceChangeTime),
                                   ReadField<uint64_t>(trailer, kSourceFileId),
                                   ReadField<uint32_t>(trailer, kSourceVolume)};
  if (made_from != stamp) return CacheRefusal::kForeign;
  // The image must be larger than its header and say its own size, as the trailer does.
  if (image_size <= kImageHeaderSize || ReadField<uint32_t>(trailer, kImageSize) != image_size ||
      ReadField<uint32_t>(file.data(), image_header::kTotalSize) != image_size ||
      ReadField<uint64_t>(trailer, kImageHash) != CacheHash(file.data(), image_size, trailer)) {
    return CacheRefusal::kDamaged;
  }
  // The FileVersion ends inside its field, and zeros fill the rest: no byte of the trailer goes
  // unchecked.
  std::u16string version;
  bool ended = false;
  for (uint32_t i = 0; i < kSourceFileVersionChars; ++i) {
    const auto c = static_cast<char16_t>(ReadField<uint16_t>(trailer, kSourceFileVersion + 2 * i));
    if (c == 0) {
      ended = true;
    } else if (ended) {
      return CacheRefusal::kDamaged;
    } else {
      version.push_back(c);
    }
  }
  if (!ended) return CacheRefusal::kDamaged;
  for (int table = 0; table <= kRuleTableCount; ++table) {
    tables.bounds[table] = ReadField<uint32_t>(trailer, kRuleTables + 4 * table);
  }
  source_version = std::move(version);
  file.resize(image_size);
  return CacheRefusal::kNone;
}

}  // namespace zema
