// The compiled image of each sample model, and of models grown from them past the size of any
// shipped one, pinned by its size and hash: the compiler's speed work must not change a byte of
// what it writes. A deliberate change of the image layout, or of the cache hash, changes these
// figures with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "grown_model.h"
#include "model/model_cache_file.h"
#include "model/model_image.h"
#include "model_test_support.h"

namespace zema {
namespace {

struct PinnedImage {
  const char* model;
  size_t grown_to;  // 0: the sample as it stands
  size_t image_size;
  uint64_t hash;
};

constexpr PinnedImage kPinned[] = {
    {"ZEMH3210.ZCS", 0, 105448, 0xa651b62494059931},
    {"ZEMH4810.ZCS", 0, 108016, 0x2930de939b536759},
    {"ZEMH3210.ZCS", 320 * 1024, 163616, 0xa270607b266bbcfa},
    {"ZEMH4810.ZCS", 600 * 1024, 294488, 0xafc2b4b6edc9875a},
};

TEST(CompiledImagePinTest, EveryModelCompilesToTheImageItAlwaysHas) {
  winsim::testing::TestMachine machine;
  for (const PinnedImage& pin : kPinned) {
    SCOPED_TRACE(std::string(pin.model) + " grown to " + std::to_string(pin.grown_to));
    const std::string sample = testing::ReadWholeText((testing::ModelsFolder() / pin.model).string());
    ASSERT_FALSE(sample.empty());
    const std::string text = pin.grown_to != 0 ? testing::GrownModelText(sample, pin.grown_to) : sample;
    ModelParseReport sample_report, report;
    ASSERT_NE(ModelParseText(sample, &sample_report), nullptr);
    const std::vector<uint8_t> image = ModelBuildStoredImage(ModelParseText(text, &report), nullptr);
    // Every statement a grown model adds is one the compiler takes.
    EXPECT_EQ(report.dropped.size(), sample_report.dropped.size());
    EXPECT_GE(text.size(), pin.grown_to);
    ASSERT_FALSE(image.empty());
    char hash[32];
    std::snprintf(hash, sizeof hash, "0x%016llx", static_cast<unsigned long long>(ModelHash64(image.data(), image.size())));
    EXPECT_EQ(image.size(), pin.image_size);
    EXPECT_EQ(ModelHash64(image.data(), image.size()), pin.hash) << "hash " << hash;
  }
}

}  // namespace
}  // namespace zema
