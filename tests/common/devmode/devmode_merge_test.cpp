/*
 * Checks which parts of an incoming devmode DevmodeValidateAndMerge lets into the context's
 * working devmode. The input's header decides its treatment: another driver's devmode contributes
 * valid public fields only, while one of this model also brings its private part, whatever its
 * private version or public layout. Tests plant a recognisable text or fill bytes in the input,
 * merge it, and look for them in the working devmode. Successive merges act on the same context,
 * so a later step in a test starts from the result of the earlier one.
 */
#include "devmode/devmode_merge.h"

#include "devmode/common_block.h"
#include "devmode/devmode_convert.h"
#include "devmode/private_devmode.h"
#include "devmode_fixture.h"
#include "items/item_ids.h"

namespace zema {
namespace {

class MergeTest : public testing::DevmodeTest {
 protected:
  // The comparison is bounded by the field's size, so it stays inside the field even if the text
  // there has no terminator.
  bool Marked(const char* text) {
    return std::strncmp(reinterpret_cast<const char*>(Working() + kHfStringOffset), text, kHfStringBytes) == 0;
  }
};

constexpr std::uint32_t kPrivateSize = 1016;

// A text of the private part (the header/footer text) that no merge step derives.
void Mark(std::vector<std::uint8_t>& devmode, const char* text) {
  // The clearing removes a longer earlier mark and also supplies the terminator, since only strlen
  // bytes are copied. The text must therefore be shorter than kHfStringBytes.
  std::memset(devmode.data() + kHfStringOffset, 0, kHfStringBytes);
  std::memcpy(devmode.data() + kHfStringOffset, text, std::strlen(text));
}

TEST_F(MergeTest, TheFirstDevmodeIsTheModelsDefaultsWithItsHeaderAndPageItems) {
  std::uint8_t* w = Working();
  EXPECT_EQ(DmSize(w), 220);
  EXPECT_EQ(DmDriverExtra(w), 1016);
  EXPECT_TRUE(DevmodeIsCurrentVersion(w));
  EXPECT_TRUE(DevmodeIsPrivateValid(w, context_));
  EXPECT_EQ(std::memcmp(w + 276, "ZCOMMON", 8), 0);
  EXPECT_EQ(w[284], 5);
  // The page items follow the default paper at the default resolution.
  EXPECT_GT(Value(item::zdmSrcPaperLengthDot), Value(item::zdmSrcPaperWidthDot));
  EXPECT_GT(Value(item::zdmSrcPaperWidthDot), 0);
  EXPECT_GT(Value(item::zdmDstPaperLengthDot), 0);
  EXPECT_EQ(DevmodeGetEnvFlag(w, EnvFlag::UserDefault), 1);
  EXPECT_EQ(DevmodeGetEnvFlag(w, EnvFlag::BatchInstallDone), 1);
}

TEST_F(MergeTest, NothingHappensWithoutAnInputBufferOrTheSheetsBit) {
  const auto before = Own();
  auto foreign = Foreign(220, 0, DM_ORIENTATION);
  DmSetShort(foreign.data(), dm::kOrientation, 2);
  // kMergeInBuffer is left out on purpose: the call still answers 1, although the valid landscape
  // orientation in the input is not taken.
  EXPECT_EQ(DevmodeValidateAndMerge(context_, foreign.data(), kMergeConversion), 1);
  EXPECT_EQ(std::memcmp(before.data(), Working(), before.size()), 0);
}

TEST_F(MergeTest, AForeignDevmodeGivesItsValidPublicFieldsAndNothingOfItsPrivatePart) {
  const auto before = Own();
  // Foreign() fills the rest with 0xA5, so public fields not named in this mask, and all 300
  // private bytes, hold junk that must not reach the working devmode.
  auto foreign = Foreign(220, 300, DM_ORIENTATION | DM_COPIES | DM_SCALE);
  DmSetShort(foreign.data(), dm::kOrientation, 2);
  DmSetShort(foreign.data(), dm::kCopies, 7);
  DmSetShort(foreign.data(), dm::kScale, 50);
  ASSERT_EQ(DevmodeValidateAndMerge(context_, foreign.data(), kMergeConversion | kMergeInBuffer), 1);
  std::uint8_t* w = Working();
  EXPECT_EQ(DmShort(w, dm::kOrientation), 2);
  EXPECT_EQ(DmShort(w, dm::kCopies), 7);
  EXPECT_EQ(DmFields(w) & DM_SCALE, 0u);  // never carried after a merge
  EXPECT_EQ(std::memcmp(w + 220, "ZEMA", 4), 0);
  EXPECT_TRUE(DevmodeIsPrivateValid(w, context_));
  // Any 0xA5 byte copied from the foreign private part into offsets 228 to 347 would show up here.
  EXPECT_EQ(std::memcmp(w + 228, before.data() + 228, 120), 0);
  // An invalid value goes back to the default.
  DmSetShort(foreign.data(), dm::kOrientation, 7);
  // The working devmode still holds orientation 2 from the first merge, so the 1 expected next
  // shows a return to the default, not the keeping of the last valid value.
  DevmodeValidateAndMerge(context_, foreign.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_EQ(DmShort(w, dm::kOrientation), 1);
}

TEST_F(MergeTest, ThisModelsPrivatePartIsTakenAndTheEnvironmentBytesStay) {
  auto own = Own();
  const auto before = Own();
  Mark(own, "MINE");
  // These are the last 18 bytes of the 1236-byte devmode. They describe the environment, so even a
  // fully accepted private part must not bring its own values for the flags checked below.
  for (std::uint32_t b = 1218; b <= 1235; ++b) own[b] = 0x77;
  ASSERT_EQ(DevmodeValidateAndMerge(context_, own.data(), kMergeConversion | kMergeInBuffer), 1);
  EXPECT_TRUE(Marked("MINE"));
  // An EnvFlag's value is the byte offset of its flag in the devmode, which is why it can index
  // `before` directly.
  for (EnvFlag f : {EnvFlag::UserDefault, EnvFlag::OsKind, EnvFlag::BatchInstallDone, EnvFlag::InstallUserCode,
                    EnvFlag::BidiQueried, EnvFlag::NoPermission, EnvFlag::RemotePrinter, EnvFlag::DeviceSheet,
                    EnvFlag::TerminalServer, EnvFlag::Administrator, EnvFlag::BidiFunc})
    EXPECT_EQ(DevmodeGetEnvFlag(Working(), f), before[static_cast<std::uint32_t>(f)]) << static_cast<int>(f);
}

TEST_F(MergeTest, AnOlderPrivateVersionOfThisModelIsConvertedByTheModelsRuleAndTaken) {
  auto own = Own();
  // Only the version number is lowered; the rest of the private part keeps the current layout, so
  // the mark must survive the conversion.
  WriteField<std::uint32_t>(own.data(), kPrivVersionOffset, DevmodeGetPrivateVersion(own.data()) - 1);
  Mark(own, "OLD");
  DevmodeValidateAndMerge(context_, own.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_TRUE(Marked("OLD"));
  EXPECT_TRUE(DevmodeIsCurrentVersion(Working()));
  // A newer layout of the same model is taken as it is.
  WriteField<std::uint32_t>(own.data(), kPrivVersionOffset, DevmodeGetPrivateVersion(Working()) + 1);
  DevmodeValidateAndMerge(context_, own.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_TRUE(Marked("OLD"));
}

TEST_F(MergeTest, OlderPublicLayoutsMergeTheirFields) {
  // The 212-byte layout of another driver and the 3.51 layout of this one.
  auto old = Foreign(212, 0, DM_COPIES);
  DmSetShort(old.data(), dm::kCopies, 3);
  DevmodeValidateAndMerge(context_, old.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_EQ(DmShort(Working(), dm::kCopies), 3);

  auto own = Own();
  Mark(own, "NT351");
  // In the 3.51 layout the private part follows a public part of 188 bytes, giving 188 + 1016 =
  // 1204 bytes. It has to move from offset 220 to 188, and bytes 188 to 219 of the current public
  // part are dropped. dmDriverExtra needs no change, as it is copied with the header.
  std::vector<std::uint8_t> nt351(188 + kPrivateSize, 0);
  std::memcpy(nt351.data(), own.data(), 188);
  std::memcpy(nt351.data() + 188, own.data() + 220, kPrivateSize);
  WriteU16(nt351.data(), dm::kSize, 188);
  WriteU16(nt351.data(), dm::kSpecVersion, 0x0320);
  DmSetFields(nt351.data(), DM_COPIES);
  DmSetShort(nt351.data(), dm::kCopies, 4);
  DevmodeValidateAndMerge(context_, nt351.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_EQ(DmShort(Working(), dm::kCopies), 4);
  EXPECT_TRUE(Marked("NT351"));
}

TEST_F(MergeTest, ADevmodeIsNeverReadPastItsDeclaredOrGivenSize) {
  const auto before = Own();
  // Too short to hold its own header: ignored.
  auto tiny = Foreign(220, 0, DM_COPIES);
  // The buffer really holds 220 bytes, but the declared 40 end before the dmSize field itself at
  // offset 68, so the copies value must not be used.
  WriteU16(tiny.data(), dm::kSize, 40);
  DmSetShort(tiny.data(), dm::kCopies, 9);
  DevmodeValidateAndMerge(context_, tiny.data(), kMergeConversion | kMergeInBuffer);
  EXPECT_EQ(DmShort(Working(), dm::kCopies), DmShort(before.data(), dm::kCopies));
  // A header that claims more than the caller holds: ignored.
  auto claims = Foreign(220, 1016, DM_COPIES);
  DmSetShort(claims.data(), dm::kCopies, 9);
  // The last argument is the number of bytes the caller holds. The header declares 220 + 1016 =
  // 1236, so the devmode is refused as a whole, even though its public part would fit in 220.
  DevmodeValidateAndMerge(context_, claims.data(), kMergeConversion | kMergeInBuffer, 220);
  EXPECT_EQ(DmShort(Working(), dm::kCopies), DmShort(before.data(), dm::kCopies));
}

TEST_F(MergeTest, PromptAndSettingsFileFlagsDecideTheWorkPromptItem) {
  DevmodeValidateAndMerge(context_, nullptr, kMergeConversion | kMergeInBuffer | kMergeInPrompt);
  EXPECT_EQ(Value(item::wdmCtrlWorkPrompt), 1);
  // The order of the three merges matters: the item is 1 after the prompt merge, remains 1 through
  // a settings file merge, and drops to 0 with a conversion merge that lacks the prompt flag.
  DevmodeValidateAndMerge(context_, nullptr, kMergeSettingsFile | kMergeInBuffer);
  EXPECT_EQ(Value(item::wdmCtrlWorkPrompt), 1);
  DevmodeValidateAndMerge(context_, nullptr, kMergeConversion | kMergeInBuffer);
  EXPECT_EQ(Value(item::wdmCtrlWorkPrompt), 0);
}

TEST_F(MergeTest, TextItemsLoseControlBytesButTheBinaryBlocksStayAsTheyCame) {
  auto own = Own();
  const char hf[] = "ab\t\ncd";
  std::memcpy(own.data() + 469, hf, sizeof hf);
  // A request block of another kind: a binary record, not a text.
  std::uint8_t request[32] = {5, 0, 3, 1, 2};
  std::memcpy(own.data() + kCommonRequestOffset, request, sizeof request);
  DevmodeValidateAndMerge(context_, own.data(), kMergeConversion | kMergeInBuffer);
  // The tab is kept and only the line feed is removed, so "ab\t\ncd" closes up to "ab\tcd".
  EXPECT_STREQ(reinterpret_cast<const char*>(Working() + 469), "ab\tcd");
  // The values 5, 3, 1 and 2 are control bytes too; cleaning this block as text would destroy the
  // record.
  EXPECT_EQ(std::memcmp(Working() + kCommonRequestOffset, request, sizeof request), 0);
}

}  // namespace
}  // namespace zema
