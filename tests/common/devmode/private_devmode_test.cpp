/*
 * Pins down the byte layout of a devmode's private part and the checks that decide whether it is
 * accepted. Most tests build an image in a byte vector, change bytes at literal offsets and
 * compare what the getters and predicates answer. DevmodeIsPrivateValid judges an image against a
 * context, while the model tests take the image alone and depend on the global model record. The
 * later tests write straight into the context's working devmode instead of a copy.
 */
#include "devmode/private_devmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../items/context_fixture.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/model_record.h"
#include "devmode/byte_fields.h"
#include "items/item_ids.h"

namespace zema {
namespace {

// The tag is a separate field from the four signature characters at 220: the model tests change it
// at 349 and leave the characters alone.
constexpr std::uint32_t kTag = 0x76697270;
constexpr std::uint32_t kVersion = 335;
constexpr std::uint8_t kModelCode = 65;

class PrivateDevmodeTest : public testing::ItemContextTest {
 protected:
  // The base SetUp runs first because the item calls need its context_. The texts have to be in
  // place before Valid() copies the model strings.
  void SetUp() override {
    ItemContextTest::SetUp();
    ItemDescSetString(context_, Item(720), u"zemacfg.ini");
    ItemDescSetString(context_, Item(721), u"9.01");
    ItemDescSetString(context_, Item(722), u"2.20");
  }

  // A devmode this context would accept: the header stamped and the model strings copied.
  std::vector<std::uint8_t> Valid() {
    // The zero fill gives the length cases their terminator: 21 characters written at 1040 are
    // ended by the zero that follows them.
    std::vector<std::uint8_t> devmode(DevmodeGetWorkSize(), 0);
    // 220 public bytes and 1016 private ones end at 1236, the same number the header test expects
    // as the area base at 363.
    WriteU16(devmode.data(), kDmSizeOffset, 220);
    WriteU16(devmode.data(), 70, 1016);
    DevmodeStampPrivateHeader(devmode.data(), context_);
    for (std::uint32_t offset : kPrivModelStringOffsets)
      std::memcpy(devmode.data() + offset, context_->working_devmode + offset, kPrivModelStringBytes);
    devmode[kPrivMachineIdOffset] = kModelCode;
    return devmode;
  }
};

TEST_F(PrivateDevmodeTest, HeaderCarriesSignatureTagSizeVersionAndAreaBases) {
  // Filling with 0xEE rather than zero makes bytes the stamp leaves alone visible, and shows that
  // the zeros read at 224 and 361 were really written.
  std::vector<std::uint8_t> devmode(DevmodeGetWorkSize(), 0xEE);
  WriteU16(devmode.data(), kDmSizeOffset, 148);  // whatever dmSize says, the bases go to 361-366
  DevmodeStampPrivateHeader(devmode.data(), context_);
  EXPECT_EQ(std::memcmp(devmode.data() + 220, "ZEMA", 4), 0);
  EXPECT_EQ(ReadField<std::uint32_t>(devmode.data(), 224), 0u);  // item 727: 0
  EXPECT_EQ(devmode[228], 0xEE);                                  // no terminator after the signature
  EXPECT_EQ(DevmodeGetPrivateSignature(devmode.data()), kTag);
  EXPECT_EQ(DevmodeGetPrivateSizeField(devmode.data()), 1016u);
  EXPECT_EQ(DevmodeGetPrivateVersion(devmode.data()), kVersion);
  EXPECT_EQ(ReadU16(devmode.data(), 361), 0);
  EXPECT_EQ(ReadU16(devmode.data(), 363), 1236);
  EXPECT_EQ(ReadU16(devmode.data(), 365), 6500);
  EXPECT_EQ(devmode[367], 0xEE);  // not the header's

  // A second untouched buffer shows that the bases can be stamped alone, without the signature at
  // 220.
  std::vector<std::uint8_t> bases(DevmodeGetWorkSize(), 0xEE);
  DevmodeStampAreaOffsets(bases.data());
  EXPECT_EQ(ReadU16(bases.data(), 363), 1236);
  EXPECT_EQ(bases[220], 0xEE);  // only the bases
}

TEST_F(PrivateDevmodeTest, PrivatePartIsTakenOnlyWhenItIsThisModelsAndWellFormed) {
  struct Case {
    const char* what;
    std::function<void(std::uint8_t*)> spoil;
    bool valid;
  };
  // The length cases sit on both sides of a limit. At 1040, 21 characters pass and 22 fail. The
  // header/footer text at 469 may use all 33 bytes; since 469 + 33 = 502, a 34th character lands
  // on the first byte of the header/footer font. "other.ini" is copied with its terminator, so
  // that case fails on content, not on length.
  const Case cases[] = {
      {"as written", [](std::uint8_t*) {}, true},
      {"model string fills its 16 bytes", [](std::uint8_t* d) { std::memset(d + 228, 'x', 16); }, false},
      {"version text unterminated", [](std::uint8_t* d) { std::memset(d + 244, 'x', 16); }, false},
      {"signature of another driver", [](std::uint8_t* d) { std::memcpy(d + 220, "ZEMB", 4); }, false},
      {"settings INI of another model", [](std::uint8_t* d) { std::memcpy(d + 228, "other.ini", 10); }, false},
      {"trace tag of 22 characters", [](std::uint8_t* d) { std::memset(d + 1040, 'x', 22); }, false},
      {"trace tag of 21 characters", [](std::uint8_t* d) { std::memset(d + 1040, 'x', 21); }, true},
      {"font name of 33 characters", [](std::uint8_t* d) { std::memset(d + 975, 'x', 33); }, false},
      {"header/footer font of 33", [](std::uint8_t* d) { std::memset(d + 502, 'x', 33); }, false},
      {"header/footer text of 33", [](std::uint8_t* d) { std::memset(d + 469, 'x', 33); }, true},
      {"header/footer text of 34", [](std::uint8_t* d) { std::memset(d + 469, 'x', 34); }, false},
  };
  // A fresh image per case keeps one spoiled field from deciding the next result.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> devmode = Valid();
    c.spoil(devmode.data());
    EXPECT_EQ(DevmodeIsPrivateValid(devmode.data(), context_), c.valid) << c.what;
  }
  EXPECT_FALSE(DevmodeIsPrivateValid(nullptr, context_));
}

TEST_F(PrivateDevmodeTest, ModelTestsCompareWithTheCompiledInModel) {
  struct Case {
    const char* what;
    std::function<void(std::uint8_t*)> change;
    bool current, same_model, same_model_and_size;
  };
  // The three answers differ in strictness. Version 334 instead of 335 fails only the
  // current-version test; a private size of 1024 instead of 1016 also fails the size test but is
  // still the same model. A different tag, model code or sub-model fails all three.
  const Case cases[] = {
      {"as written", [](std::uint8_t*) {}, true, true, true},
      {"another layout version", [](std::uint8_t* d) { WriteField<std::uint32_t>(d, 357, kVersion - 1); }, false, true,
       true},
      {"another private size", [](std::uint8_t* d) { WriteField<std::uint32_t>(d, 353, 1024); }, false, true, false},
      {"another model tag", [](std::uint8_t* d) { WriteField<std::uint32_t>(d, 349, kTag + 1); }, false, false, false},
      {"another model code", [](std::uint8_t* d) { d[368] = kModelCode + 1; }, false, false, false},
      {"sub-model 1 under sub-model 0", [](std::uint8_t* d) { d[811] = 1; }, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> devmode = Valid();
    c.change(devmode.data());
    EXPECT_EQ(DevmodeIsCurrentVersion(devmode.data()), c.current) << c.what;
    EXPECT_EQ(DevmodeIsSameModel(devmode.data()), c.same_model) << c.what;
    EXPECT_EQ(DevmodeIsSameModelAndSize(devmode.data()), c.same_model_and_size) << c.what;
  }
  EXPECT_FALSE(DevmodeIsCurrentVersion(nullptr));
  EXPECT_FALSE(DevmodeIsSameModel(nullptr));
}

TEST_F(PrivateDevmodeTest, SubModelRuleFollowsTheModelRecord) {
  struct Case {
    std::int32_t sub_model;
    std::uint8_t driver_type;
    bool accepted;
  };
  // Record values 0 and 1 accept only the same value in byte 811, while 2 accepts both values
  // tried, 0 and 7.
  const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, true}, {1, 0, false}, {2, 0, true}, {2, 7, true}};
  // The record is global, so its value is put back after the loop. The checks inside use EXPECT,
  // which carries on after a failure; an ASSERT would return early and leave the changed record to
  // later tests.
  const std::int32_t saved = tables::builtin_record.sub_model;
  for (const Case& c : cases) {
    tables::builtin_record.sub_model = c.sub_model;
    std::vector<std::uint8_t> devmode = Valid();
    devmode[811] = c.driver_type;
    EXPECT_EQ(DevmodeIsSameModel(devmode.data()), c.accepted) << c.sub_model << "/" << int(c.driver_type);
  }
  tables::builtin_record.sub_model = saved;
}

TEST_F(PrivateDevmodeTest, EnvironmentFlagsAreBytesOfTheWorkingDevmode) {
  ContextSetBidiQueriedOn(context_);
  ContextSetRemotePrinterOn(context_);
  EXPECT_EQ(ContextGetEnvFlag(context_, EnvFlag::BidiQueried), 1);
  EXPECT_EQ(context_->working_devmode[1227], 1);
  // 0x5A shows that a flag keeps its whole byte and is not reduced to 0 or 1.
  ContextSetEnvFlag(context_, EnvFlag::BidiFunc, 0x5A);
  EXPECT_EQ(DevmodeGetEnvFlag(context_->working_devmode, EnvFlag::BidiFunc), 0x5A);
  EXPECT_EQ(context_->working_devmode[1235], 0x5A);
  ContextSetUiModeChange(context_, 1);
  EXPECT_EQ(ContextGetUiModeChange(context_), 1);
  EXPECT_EQ(ContextGetEnvFlag(nullptr, EnvFlag::UserDefault), 0);
}

TEST_F(PrivateDevmodeTest, FixedFieldsKeepTheirNeighbours) {
  std::uint8_t* d = context_->working_devmode;
  // The preset upper bits must survive the setters: 0xF0 with bit 0 (complete) and bit 1 (error)
  // gives 0xF3, and clearing bit 0 alone leaves 0xF2.
  WriteField<std::uint32_t>(d, 1020, 0xF0);
  DevmodeSetSupportFunc2SelectJobComplete(d, true);
  DevmodeSetSupportFunc2SelectJobErr(d, true);
  EXPECT_EQ(DevmodeGetSupportFunc2Select(d), 0xF3u);
  DevmodeSetSupportFunc2SelectJobComplete(d, false);
  EXPECT_EQ(DevmodeGetSupportFunc2Select(d), 0xF2u);

  // The header/footer text fills its 33 bytes without a terminator and is cut there.
  d[469 + 33] = 0x77;
  // Forty characters go in and 33 are kept; the 0x77 guard just behind the field must stay
  // unchanged. The shorter "ab" afterwards does get a terminator, at 471.
  DevmodeSetHFString(d, "0123456789012345678901234567890123456789");
  char text[kHfStringBytes];
  DevmodeGetHFString(d, text);
  EXPECT_EQ(std::memcmp(text, "012345678901234567890123456789012", 33), 0);
  EXPECT_EQ(d[469 + 33], 0x77);
  DevmodeSetHFString(d, "ab");
  EXPECT_EQ(d[469 + 2], 0);
}

TEST_F(PrivateDevmodeTest, PointerSlotsLieBeyondWhatLeavesTheProcess) {
  // An 8-aligned image, as the driver allocates it.
  std::uint8_t* image = context_->working_devmode;
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(image) % 8, 0u);
  EXPECT_EQ(DevmodeGetItemPointerSlot(image, item::zdmFontTable), image + kPointerSlotsOffset);
  // A slot starting below DevmodeGetSize() would put a process address among the bytes handed out.
  // The null check is an ASSERT because the subtraction after it needs a real slot.
  for (int id : {10005, 10007, 10009, 10011}) {
    const std::uint8_t* slot = DevmodeGetItemPointerSlot(image, id);
    ASSERT_NE(slot, nullptr) << id;
    EXPECT_GE(slot - image, static_cast<std::ptrdiff_t>(DevmodeGetSize())) << id;
  }
}

}  // namespace
}  // namespace zema
