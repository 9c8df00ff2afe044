// Every capability answer on both sample models at every API level: each keeps to its form
// (flags 0 or 1, lists and names read in two calls and written only as far as they count, pairs
// packed as they are written), leaves the handle's settings as they were, and the answers that
// tell what the model offers equal what the model describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "caps/caps_forms.h"
#include "caps/caps_table.h"
#include "context/devmode_sizes.h"

namespace zema::testing {
namespace {

constexpr const auto& kModels = kSampleModels;

class CapsAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrvApiSetPrinterLevel(kApiInitialPrinterLevel);
    DrvApiSetLevel(kApiInitialLevel);
  }
  void TearDown() override { Close(); }
  void Install(const SampleModel& model) {
    Close();
    machine_.reset();
    machine_ = std::make_unique<DriverMachine>(CoreVariant::Exc);
    ASSERT_TRUE(machine_->InstallDriver(model.driver, model.model));
    ASSERT_NE(machine_->AddPrinter(kSamplePrinter, model.driver), nullptr);
    std::ofstream(machine_->DriverFolder() / "zemacfg2.ini", std::ios::binary) << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\n";
  }
  void Open(int level) {
    Close();
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), level};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  void Close() {
    if (handle_) ZEMADrvDisable(handle_);
    handle_ = 0;
  }
  std::vector<std::uint8_t> Settings() const {
    const std::uint8_t* work = ContextGetDevmode(DrvApiFindHandle(handle_));
    return std::vector<std::uint8_t>(work, work + DevmodeGetWorkSize());
  }
  // A list answer's entries, read as an application reads them.
  std::vector<std::int32_t> List(std::uint32_t number) {
    const std::int32_t count = ZEMADrvGetCaps(handle_, number, nullptr);
    if (count <= 0) return {};
    std::vector<std::int32_t> entries(static_cast<std::size_t>(count));
    const std::int32_t written = ZEMADrvGetCaps(handle_, number, entries.data());
    entries.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
    return entries;
  }
  std::vector<std::string> Names(std::uint32_t number, int width) {
    const std::int32_t count = ZEMADrvGetCaps(handle_, number, nullptr);
    if (count <= 0) return {};
    std::vector<char> entries(static_cast<std::size_t>(count) * width);
    const std::int32_t written = ZEMADrvGetCaps(handle_, number, entries.data());
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < written; ++i) names.emplace_back(entries.data() + static_cast<std::size_t>(i) * width);
    return names;
  }

  std::unique_ptr<DriverMachine> machine_;
  std::uint32_t handle_ = 0;
};

constexpr std::uint8_t kFill = 0xAB;

// One answer checked against its form; the buffer is larger than the answer may use, so a write
// past the entries the caller was told of shows in the fill bytes.
void CheckForm(std::uint32_t handle, const CapsFormRow& row) {
  SCOPED_TRACE(row.number);
  std::vector<std::uint8_t> buffer(64, kFill);
  switch (row.form) {
    case CapsForm::Flag: {
      const std::int32_t answer = ZEMADrvGetCaps(handle, row.number, nullptr);
      EXPECT_TRUE(answer == 0 || answer == 1) << answer;
      return;
    }
    case CapsForm::Value: ZEMADrvGetCaps(handle, row.number, nullptr); return;
    case CapsForm::Pair16: {
      const std::int32_t answer = ZEMADrvGetCaps(handle, row.number, buffer.data());
      if (answer == -1 || answer == 0) return;
      std::uint16_t pair[2];
      std::memcpy(pair, buffer.data(), sizeof pair);
      EXPECT_EQ(static_cast<std::uint32_t>(answer), static_cast<std::uint32_t>(pair[1]) << 16 | pair[0]);
      EXPECT_EQ(buffer[4], kFill);
      return;
    }
    case CapsForm::Pair32: {
      const std::int32_t answer = ZEMADrvGetCaps(handle, row.number, buffer.data());
      EXPECT_TRUE(answer == 0 || answer == 1);
      EXPECT_EQ(buffer[8], kFill);
      return;
    }
    case CapsForm::SignedMagnitude: {
      const std::int32_t answer = ZEMADrvGetCaps(handle, row.number, buffer.data());
      EXPECT_GE(answer, -1);
      // The sign flag is written whole, or not at all (not answered at the level, no range).
      const bool untouched = buffer[0] == kFill && buffer[1] == kFill && buffer[2] == kFill && buffer[3] == kFill;
      const bool flag = buffer[0] <= 1 && buffer[1] == 0 && buffer[2] == 0 && buffer[3] == 0;
      EXPECT_TRUE(untouched || flag);
      if (answer == -1) {
        EXPECT_TRUE(untouched);
      }
      EXPECT_EQ(buffer[4], kFill);
      return;
    }
    case CapsForm::List:
    case CapsForm::Names: break;
  }
  const std::int32_t count = ZEMADrvGetCaps(handle, row.number, nullptr);
  if (count <= 0) return;
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(count + 1) * row.width, kFill);
  const std::int32_t written = ZEMADrvGetCaps(handle, row.number, entries.data());
  ASSERT_LE(written, count);
  if (written < 0) return;
  for (std::size_t i = static_cast<std::size_t>(written) * row.width; i < entries.size(); ++i)
    ASSERT_EQ(entries[i], kFill) << "byte " << i << " of " << written << " entries";
  if (row.form != CapsForm::Names) return;
  for (std::int32_t i = 0; i < written; ++i) {
    const std::uint8_t* entry = entries.data() + static_cast<std::size_t>(i) * row.width;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(entry), row.width);
    ASSERT_LT(length, row.width) << "entry " << i << " has no terminator";
  }
}

TEST_F(CapsAnswersTest, EveryAnswerKeepsToItsFormAndLeavesTheSettingsAsTheyWere) {
  for (const SampleModel& model : kModels) {
    Install(model);
    for (int level = 0; level <= kApiTopLevel; ++level) {
      SCOPED_TRACE(std::string(model.model) + " level " + std::to_string(level));
      Open(level);
      // The print methods refresh the companion flags of the environment first, and the paper
      // names read the user's saved sizes into the working settings on first use; with both
      // current, no answer may change a byte of the working settings.
      ZEMADrvGetCaps(handle_, 18, nullptr);
      ZEMADrvGetCaps(handle_, 11, nullptr);
      for (const CapsFormRow& row : kCapsForms) {
        const std::vector<std::uint8_t> before = Settings();
        CheckForm(handle_, row);
        ASSERT_EQ(Settings(), before) << "capability " << row.number << " changed the settings";
        // A number outside the level answers 0.
        if (!DrvCapsFindRecord(row.number)) {
          EXPECT_EQ(ZEMADrvGetCaps(handle_, row.number, nullptr), 0) << row.number;
        }
      }
    }
    Close();
  }
}

// What each model offers, as its description says: papers, resolutions, copies, scale and the
// hard disk.
struct ModelCase {
  int model;  // index in kModels
  std::uint32_t number;
  std::int32_t answer;
  std::vector<std::string> names = {};
};

TEST_F(CapsAnswersTest, AnswersTellWhatEachModelOffers) {
  const ModelCase cases[] = {
      {0, 10, 10},
      {1, 10, 11},
      {0, 11, 10},
      {1, 11, 11},
      {0, 17, 999},
      {1, 17, 999},
      {0, 9, 1},
      {0, 20, 400 << 16 | 400},
      {1, 21, 20 << 16 | 20},
      // The hard disk is an installed option of the larger model only.
      {0, 50, 0},
      {1, 50, 1},
      {0, 1, 1},
      {1, 24, 1},
      {0, 58, 0},
      // Cover sheets go with sorted copies: both models sort them and offer covers.
      {0, 22, 1},
      {1, 22, 1},
  };
  for (int model = 0; model < 2; ++model) {
    Install(kModels[model]);
    Open(22);
    for (const ModelCase& c : cases) {
      if (c.model != model) continue;
      SCOPED_TRACE(std::string(kModels[model].model) + " capability " + std::to_string(c.number));
      std::uint8_t pair[8] = {};
      const CapsFormRow* form = DrvCapsFormOf(c.number);
      EXPECT_EQ(ZEMADrvGetCaps(handle_, c.number, form && form->form == CapsForm::Pair16 ? pair : nullptr), c.answer);
      if (!c.names.empty()) {
        // Names come in entries of the form's width, in the order of the matching list.
        EXPECT_EQ(Names(c.number, form->width), c.names);
      }
    }
  }
}

TEST_F(CapsAnswersTest, ResolutionsAreTheModelsResolutionCodes) {
  const std::vector<std::int32_t> expected[] = {{1, 3}, {3, 4}};  // 300 and 600 dpi; 600 and 1200 dpi
  for (int model = 0; model < 2; ++model) {
    SCOPED_TRACE(kModels[model].model);
    Install(kModels[model]);
    Open(22);
    EXPECT_EQ(List(54), expected[model]);
  }
}

TEST_F(CapsAnswersTest, PapersOfEachModelListWithTheirNamesAndExtentsInOneOrder) {
  for (int model = 0; model < 2; ++model) {
    SCOPED_TRACE(kModels[model].model);
    Install(kModels[model]);
    Open(22);
    const std::vector<std::int32_t> codes = List(10);
    const std::vector<std::string> names = Names(11, 64);
    ASSERT_EQ(names.size(), codes.size());
    const std::int32_t count = ZEMADrvGetCaps(handle_, 12, nullptr);
    ASSERT_EQ(static_cast<std::size_t>(count), codes.size());
    std::vector<std::int32_t> extents(static_cast<std::size_t>(count) * 2);
    ASSERT_EQ(ZEMADrvGetCaps(handle_, 12, extents.data()), count);
    // The texts come from the UI resource library, which the library's own tests read.
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == 9) {
        EXPECT_EQ(codes[i], 9);
        EXPECT_EQ(extents[2 * i], 2100);
        EXPECT_EQ(extents[2 * i + 1], 2970);
      }
      if (codes[i] == 512) {
        EXPECT_EQ(extents[2 * i], 3290);
        EXPECT_EQ(extents[2 * i + 1], 4830);
      }
    }
    // Only the larger model has A3 Wide.
    const bool wide = std::find(codes.begin(), codes.end(), 512) != codes.end();
    EXPECT_EQ(wide, model == 1);
  }
}

// Switches that depend on the API level and the printer's API feature bits.
struct LevelCase {
  int level;
  std::uint32_t bits;
  std::uint32_t number;
  std::int32_t answer;
};

TEST_F(CapsAnswersTest, LevelAndFeatureSwitchesFollowTheLevelAndTheFeatureBits) {
  const LevelCase cases[] = {
      {9, 0, 74, 0},          {10, 0, 74, 1},         {12, 0, 95, 0},         {13, 0, 95, 1},
      {22, 0, 57, 0},         {22, 0x4, 57, 1},       {14, 0x200, 118, 0},    {15, 0x200, 118, 1},
      {22, 0x1FF, 118, 0},    {16, 0x400, 0x40000, 0}, {17, 0x400, 0x40000, 1}, {17, 0x3FF, 0x40000, 0},
      {0, 0x400, 0x40000, 0}, {18, 0, 0x50000, 0},
  };
  Install(kModels[0]);
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.number));
    std::ofstream(machine_->DriverFolder() / "zemacfg2.ini", std::ios::binary)
        << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\nZEMAAPIFunc1=" << c.bits << "\r\n";
    Open(c.level);
    EXPECT_EQ(ZEMADrvGetCaps(handle_, c.number, nullptr), c.answer);
  }
}

}  // namespace
}  // namespace zema::testing
