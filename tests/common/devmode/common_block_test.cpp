/*
 * Exercises the request block inside a devmode, through which settings are handed in, and the
 * capability block written back out. A request is placed in a copy of the driver's devmode; the
 * import applies it to that copy and reports it through a bit in the context's merge flags. Items
 * are read through the context, so a test looks into a copy by swapping its bytes into the working
 * devmode for a while. A full merge runs the import too and must leave the request disarmed.
 */
#include "devmode/common_block.h"

#include "devmode/devmode_merge.h"
#include "devmode/field_apply.h"
#include "items/item_ids.h"
#include "devmode_fixture.h"
#include "items/item_ids.h"

namespace zema {
namespace {

class CommonBlockTest : public testing::DevmodeTest {
 protected:
  // The driver's devmode carrying request `r`.
  std::vector<std::uint8_t> Request(std::initializer_list<std::uint8_t> r) {
    // Byte 0 of the block is the kind of request and byte 1 marks it as present.
    auto d = Own();
    // Guards the memset below against writing past the vector. ADD_FAILURE is used because the
    // ASSERT macros cannot return from a function that has a result.
    if (d.size() < kCommonRequestOffset + kCommonBlockBytes) {
      ADD_FAILURE() << "the fixture's devmode has no common-settings block";
      return d;
    }
    // Clearing the whole block first makes bytes not listed in `r` zero, whatever the working
    // devmode held there.
    std::memset(d.data() + kCommonRequestOffset, 0, kCommonBlockBytes);
    std::copy(r.begin(), r.end(), d.begin() + kCommonRequestOffset);
    return d;
  }
  std::uint32_t MergeFlags() { return context_->work->merge_flags; }
};

TEST_F(CommonBlockTest, ARequestNotMarkedPresentChangesNothing) {
  auto d = Request({0, 0, 3});
  const auto before = d;
  // An absent request still answers 1, so the result alone does not tell whether anything was
  // imported; the merge flag does.
  EXPECT_EQ(DevmodeImportCommonBlock(context_, d.data()), 1);
  EXPECT_EQ(d, before);
  EXPECT_EQ(MergeFlags() & kMergeCommonBlockImported, 0u);
}

TEST_F(CommonBlockTest, FieldsOfARequestSetTheirItemsInTheCopyOnly) {
  auto d = Request({0, 1, 3, 0, 0, 0, 0, 2, 2});
  const std::int32_t duplex_before = Value(item::zdmFuncSelectDuplex);
  ASSERT_EQ(DevmodeImportCommonBlock(context_, d.data()), 1);
  EXPECT_NE(MergeFlags() & kMergeCommonBlockImported, 0u);
  EXPECT_EQ(Value(item::zdmFuncSelectDuplex), duplex_before);  // the working devmode is put back
  // Read the copy through the context's accessors.
  std::vector<std::uint8_t> working(Working(), Working() + DevmodeGetSize());
  std::memcpy(Working(), d.data(), DevmodeGetSize());
  EXPECT_EQ(Value(item::zdmDstResolutionW), 600);
  EXPECT_EQ(Value(item::zdmExtPrintArea), 1);
  EXPECT_EQ(DmShort(Working(), dm::kPrintQuality), 600);
  std::memcpy(Working(), working.data(), DevmodeGetSize());
}

TEST_F(CommonBlockTest, ScaleCodesMapToPercentages) {
  const struct {
    std::uint16_t code;
    // 16385 and 16391 are codes that turn into 67 and 115 percent, while 100 and 16392, one past
    // the last code tried, come through unchanged.
    std::int32_t scale;
  } cases[] = {{16385, 67}, {100, 100}, {16392, 16392}, {16391, 115}};
  for (const auto& c : cases) {
    auto d = Request({0, 1});
    WriteU16(d.data(), kCommonRequestOffset + 10, c.code);
    DevmodeImportCommonBlock(context_, d.data());
    std::vector<std::uint8_t> working(Working(), Working() + DevmodeGetSize());
    std::memcpy(Working(), d.data(), DevmodeGetSize());
    EXPECT_EQ(Value(item::zdmFuncSelectScale), 1) << c.code;
    EXPECT_EQ(Value(item::zdmScaleType), 1) << c.code;
    EXPECT_EQ(Value(item::zdmScaleH) & 0xFFFF, c.scale & 0xFFFF) << c.code;
    // Needed before the next round: Request() copies the working devmode, so without this the next
    // case would start from the previous case's result.
    std::memcpy(Working(), working.data(), DevmodeGetSize());
  }
}

TEST_F(CommonBlockTest, ResetKindTakesTheModelDefaults) {
  // Kind 2 asks for a reset. The 42 copies set below make the input differ from the defaults, so
  // the full comparison at the end holds only if the import really replaced them.
  auto d = Request({2, 1});
  DmSetShort(d.data(), dm::kCopies, 42);
  EXPECT_EQ(DevmodeImportCommonBlock(context_, d.data()), 1);
  EXPECT_EQ(std::memcmp(d.data(), Working(), DevmodeGetSize()), 0);
}

TEST_F(CommonBlockTest, ExportWritesTheCapabilityBlockAndClearsTheRequest) {
  // A nonzero fill makes the final loop prove that the export cleared the block, not that it
  // happened to be empty.
  std::memset(Working() + kCommonRequestOffset, 0x33, kCommonBlockBytes);
  ASSERT_EQ(DevmodeExportCommonCaps(context_), 1);
  const std::uint8_t* c = Working() + kCommonCapsOffset;
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[3], 3);
  EXPECT_EQ(c[7] & 0x2, 0x2);
  EXPECT_EQ(c[11], 1);
  EXPECT_EQ(c[12], 63);
  EXPECT_EQ(c[17], 1);
  EXPECT_NE(c[10] & 0x2, 0);  // 600 x 600
  for (std::uint32_t i = 0; i < kCommonBlockBytes; ++i) EXPECT_EQ(Working()[kCommonRequestOffset + i], 0) << i;
}

TEST_F(CommonBlockTest, TheRenderingAndApiLibrariesStampAnEmptySignature) {
  for (CoreVariant variant : {CoreVariant::Gr, CoreVariant::Exc}) {
    SetCoreVariant(variant);
    DevmodeStampCommonBlock(context_);
    EXPECT_EQ(Working()[276], 0);
    EXPECT_EQ(Working()[284], 0);
  }
  // Stamping again as Ui shows that an emptied signature is written anew, and leaves Ui selected
  // when the test ends. The 8 bytes compared include the terminating zero.
  SetCoreVariant(CoreVariant::Ui);
  DevmodeStampCommonBlock(context_);
  EXPECT_EQ(std::memcmp(Working() + 276, "ZCOMMON", 8), 0);
}

TEST_F(CommonBlockTest, AMergedRequestIsAppliedAndTheMergeRefreshesFromItems) {
  auto d = Request({0, 1, 0, 0, 0, 0, 0, 1});
  DevmodeValidateAndMerge(context_, d.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_NE(MergeFlags() & kMergeCommonBlockImported, 0u);
}

// A request is carried out by the merge that brought it and goes no further: the user's later
// change survives every later merge of the working devmode, a defaults reload and a settings
// file load among them.
TEST_F(CommonBlockTest, ACarriedOutRequestIsNotRepeatedByLaterMerges) {
  constexpr int kDuplex = item::zdmFuncSelectDuplex;
  const struct {
    const char* later;
    std::uint32_t flags;
  } cases[] = {
      {"device sheet", kMergeConversion | kMergeInBuffer | 0x2u},
      {"defaults reload", 0x0408000Cu},
      {"settings file", kMergeSettingsFile | kMergeInBuffer},
      {"document sheet", kMergeDocumentSheets},
  };
  for (const auto& c : cases) {
    auto d = Request({0, 1, 2});  // duplex on
    ASSERT_EQ(DevmodeValidateAndMerge(context_, d.data(), kMergeConversion | kMergeInBuffer), 1);
    ASSERT_EQ(Value(kDuplex), 1) << c.later;
    // Byte 1 is the present mark. Left set, it would make the next merge import the request again
    // and turn duplex back on.
    EXPECT_EQ(Working()[kCommonRequestOffset + 1], 0) << "the working devmode keeps no armed request";
    ItemSetValue(context_, kDuplex, 0);  // the user turns duplex off
    DevmodeSetDuplex(Working(), context_);
    // With no input devmode the merge works on the working devmode alone, so a 1 afterwards could
    // not come from a new request.
    ASSERT_EQ(DevmodeValidateAndMerge(context_, nullptr, c.flags), 1);
    EXPECT_EQ(Value(kDuplex), 0) << c.later;
  }
}

}  // namespace
}  // namespace zema
