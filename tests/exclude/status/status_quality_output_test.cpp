// The colour, output, folding, header and footer, copy-protection, preset, chapter, job-option,
// authentication and information status items on both sample models: every row of the table
// has its handlers, every item takes back what it answers, refused and malformed records leave
// the settings byte for byte with the changed bits zeroed, partial stores of a refused set are
// undone, and no get or stored file ever holds a password, network key or user code.
#include <cstring>
#include <string>
#include <vector>

#include "../../common/stored_text.h"
#include "api/api_errors.h"
#include "api/api_levels.h"
#include "api/setting_lookups.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/public_fields.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "status/status_items.h"
#include "status/status_table.h"
#include "status_fixture.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "tables/fixed_tables.h"
#include "winsim/profile.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace status_quality_output_test {

// The rows that have no handler at all, and those that are read only.
bool WithoutHandlers(std::uint32_t n) { return n == 36 || n == 37 || n == 44 || (n >= 258 && n <= 261); }
bool ReadOnly(std::uint32_t n) { return n == 54 || n == 63 || n == 75; }

TEST(StatusTableTest, EveryNumberHasItsHandlers) {
  for (std::uint32_t n = 1; n <= kStatusLastHighNumber; ++n) {
    const StatusRecord* row = DrvStatusRowOf(n);
    if (!row) continue;
    SCOPED_TRACE(n);
    if (WithoutHandlers(n)) {
      EXPECT_EQ(row->set, nullptr);
      EXPECT_EQ(row->get, nullptr);
      continue;
    }
    EXPECT_NE(row->get, nullptr);
    EXPECT_EQ(row->set == nullptr, ReadOnly(n));
    EXPECT_EQ(row->verify == nullptr, ReadOnly(n));
  }
}

class StatusFamilyTest : public StatusItemTest {
 protected:
  bool Marked(const Bits& bits, std::uint32_t n) { return (bits[(n - 1) / 8] & (0x80 >> ((n - 1) % 8))) != 0; }
};

constexpr std::uint32_t kNumbers[] = {34, 35, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 56, 57, 58,
                                      61, 62, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 76, 77, 78, 79, 80, 81, 82, 83,
                                      84, 257, 262, 264, 265, 266, 267, 268, 269};

// Whatever an item answers it takes back; a model that does not describe what the record names
// refuses it and keeps every setting.
TEST_P(StatusFamilyTest, EveryItemTakesBackTheRecordItAnswers) {
  int taken = 0;
  for (std::uint32_t n : kNumbers) {
    SCOPED_TRACE(n);
    if (!Supported(n)) continue;
    const std::int32_t size = ZEMADrvGetStatus(handle_, n, nullptr, 0);
    if (size <= 0) continue;  // closed on this model
    Bytes record = Read(n);
    EXPECT_EQ(U32(record, 0), DrvStatusRowOf(n)->record_version);
    const std::vector<std::uint8_t> before = Settings();
    Bits changed{};
    const std::int32_t result = Set(n, record, &changed);
    if (result == -1) {
      EXPECT_EQ(Settings(), before);
      EXPECT_EQ(changed, Bits{});
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(n), record);
    ++taken;
  }
  EXPECT_GT(taken, 5);
}

struct RefusedCase {
  std::uint32_t number;
  const char* what;
  std::int32_t level;
  std::uint32_t error;  // 0: any
  Bytes (*make)();
};
const RefusedCase kRefused[] = {
    {35, "all four planes off", 22, 0, [] { return RecordOf(32, 1, {}); }},
    {40, "a brightness the model does not describe", 22, 0, [] { return RecordOf(32, 1, {{8, 5}}); }},
    {47, "parts with a font that is not installed", 22, 0,
     [] { Bytes r = RecordOf(108, 2, {{4, 1}, {40, 10}}); PutText(r, 8, "No Such Family"); return r; }},
    {47, "a version-2 record below level 10", 9, 0, [] { return RecordOf(108, 2, {}); }},
    {47, "a font name without terminator", 22, 0, [] { Bytes r = RecordOf(108, 1, {{4, 1}}); std::memset(r.data() + 8, 'F', 32); return r; }},
    {50, "a user code of nine digits", 22, 0, [] { Bytes r = RecordOf(300, 1, {{4, 246}}); PutText(r, 40, "123456789"); return r; }},
    {50, "the watermark number that stands for none", 22, 0, [] { return RecordOf(300, 1, {{4, 247}, {24, 256}}); }},
    {50, "a read-only command", 22, 12, [] { return RecordOf(300, 1, {{4, 250}}); }},
    {50, "a value-string list", 22, 12, [] { return RecordOf(300, 1, {{4, 248}}); }},
    {55, "an unknown mode", 22, kApiErrorRefused, [] { return RecordOf(172, 1, {{4, 7}}); }},
    {55, "a pattern text of 65 characters", 22, 0,
     [] { Bytes r = RecordOf(172, 1, {{4, 3}}); std::memset(r.data() + 24, 'x', 65); return r; }},
    {55, "a font name without terminator", 22, 0,
     [] { Bytes r = RecordOf(172, 1, {{4, 3}}); PutText(r, 24, "COPY"); std::memset(r.data() + 89, 'F', 32); return r; }},
    {59, "a user name without terminator", 22, 0, [] { Bytes r = RecordOf(524, 1, {}); std::memset(r.data() + 8, 'a', 257); return r; }},
    {56, "a version-1 record", 22, kApiErrorRefused, [] { return RecordOf(824, 1, {{816, 1}}); }},
    {56, "a preset past the list", 22, kApiErrorRefused, [] { return RecordOf(824, 2, {{816, 40}}); }},
    {59, "an empty user name", 22, 0, [] { return RecordOf(524, 1, {}); }},
    {60, "a mode past secure", 22, 0, [] { return RecordOf(44, 1, {{4, 3}}); }},
    {61, "an API value without a row", 22, 0, [] { return RecordOf(32, 1, {{4, 9}}); }},
    {62, "an unknown mode", 22, kApiErrorRefused, [] { return RecordOf(32, 1, {{4, 3}}); }},
    {64, "an unknown mode", 22, kApiErrorRefused, [] { return RecordOf(32, 1, {{4, 7}}); }},
    {64, "the duplex back cover while duplex is off", 22, kApiErrorConflict, [] { return RecordOf(32, 1, {{4, 3}}); }},
    {65, "the back-cover-only mode", 22, kApiErrorRefused, [] { return RecordOf(32, 1, {{4, 3}}); }},
    {67, "an on/off value of 2", 22, kApiErrorRefused, [] { return RecordOf(40, 2, {{4, 2}}); }},
    {67, "an unknown operation", 22, kApiErrorRefused, [] { return RecordOf(40, 2, {{4, 1}, {8, 9}}); }},
    {67, "a page range that ends before it starts", 22, 0, [] { return RecordOf(40, 2, {{4, 1}, {8, 1}, {20, 5}, {24, 3}, {36, 3}}); }},
    {67, "a page range below level 15", 14, 0, [] { return RecordOf(40, 1, {{4, 1}, {8, 1}, {20, 3}, {24, 3}}); }},
    {67, "page 0", 22, 0, [] { return RecordOf(40, 2, {{4, 1}, {8, 1}, {20, 0}, {24, 1}}); }},
    {67, "deleting an entry the list does not hold", 22, 0, [] { return RecordOf(40, 2, {{4, 1}, {8, 2}, {16, 1}}); }},
    {68, "edge binding without a usable binding margin", 22, 0, [] { return RecordOf(32, 1, {{4, 1}, {28, 1}}); }},
    {71, "creep margins below level 15", 14, kApiErrorStatusUnsupported, [] { return RecordOf(32, 1, {{4, 50}}); }},
    {73, "page separation of 2", 22, 0, [] { return RecordOf(32, 1, {{4, 2}}); }},
    {79, "a folding type the model does not list", 22, 0, [] { return RecordOf(32, 1, {{4, 0x7FFF1234}}); }},
    {83, "a fold stamp the model does not list", 22, 0, [] { return RecordOf(32, 1, {{4, 1}, {8, 0x7FFF1234}}); }},
    {262, "a user print macro the model does not list", 22, 0, [] { return RecordOf(32, 1, {{12, 0x7FFF1234}, {28, 1}}); }},
};

TEST_P(StatusFamilyTest, RefusedAndMalformedRecordsChangeNothing) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(::testing::Message() << c.number << ": " << c.what);
    DrvApiSetLevel(c.level);
    if (!Supported(c.number)) continue;
    ExpectRefused(c.number, c.make(), c.error);
  }
}

// The sample models list their resolutions: a code of the built-in table whose horizontal
// resolution they list is taken and answered again, one they do not list is refused by the
// model, and a code outside the table fails with error 100.
TEST_P(StatusFamilyTest, AnOutputResolutionIsTakenByItsCode) {
  if (!Supported(34) || DrvGetResolutionListKind(Context()) != 0) GTEST_SKIP() << "no resolution list";
  std::int32_t listed = 0, unlisted = 0;
  for (const ResolutionRow* row = ModelGetResolutionTable(); row->code != 0; ++row) {
    if (row->x_dpi != row->y_dpi) continue;
    (Lists(item::zdmDstResolutionW, row->x_dpi) ? listed : unlisted) = row->code;
  }
  ASSERT_NE(listed, 0);
  // Where the model asks for it, the user's own quality settings must be in use first.
  const std::int32_t needs_macro = ZEMADrvGetCaps(handle_, 270, nullptr);
  if (needs_macro != 0 && needs_macro != -1) {
    ItemSetValue(Context(), item::zdmUseUserMacro, 0);
    ExpectRefused(34, RecordOf(32, 1, {{4, static_cast<std::uint32_t>(listed)}}), kApiErrorMacroNotSelected);
  }
  ItemSetValue(Context(), item::zdmUseUserMacro, 1);
  ItemSetValue(Context(), item::zdmUserPrintMacro, 160);
  Bytes take = RecordOf(32, 1, {{4, static_cast<std::uint32_t>(listed) | 0xABCD0000u}});
  ASSERT_EQ(Set(34, take), 0) << ZEMADrvGetLastError(handle_);
  const std::int32_t dpi = DevmodeFindResolution(listed)->x_dpi;
  EXPECT_EQ(Value(item::zdmDstResolutionW), dpi) << "only the low 16 bits are read";
  EXPECT_EQ(U32(Read(34), 4), static_cast<std::uint32_t>(DevmodeFindResolutionCode(dpi, dpi)))
      << "a get answers the first code of that resolution";
  if (unlisted != 0) ExpectRefused(34, RecordOf(32, 1, {{4, static_cast<std::uint32_t>(unlisted)}}), kApiErrorRefused);
  ExpectRefused(34, RecordOf(32, 1, {{4, 0x7FFF}}), kApiErrorFailed);
}

TEST_P(StatusFamilyTest, SwitchedOffFunctionsOnlyTurnOff) {
  struct Case {
    std::uint32_t number;
    std::uint32_t offset;  // of the switch (or mode) field
    std::uint32_t off;
    int setting;
  } cases[] = {{51, 28, 0, item::zdmFuncSelectFold},        {79, 4, 255, item::zdmFunc2SelectFolding},
               {80, 4, 0, item::zdmFunc2SelectPerfectBind}, {82, 4, 0, item::zdmFunc2SelectCutForeEdge},
               {83, 4, 0, item::zdmFuncSelectFold},         {58, 4, 0, item::zdmExtOutput2OrientationManualTray},
               {64, 4, 0, item::zdmFuncSelectBack},         {65, 4, 0, item::zdmFuncSelectReverseCover},
               {55, 4, 0, item::zdmFuncSelectCopyProtect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    if (!Supported(c.number)) continue;
    ItemSetValue(Context(), c.setting, 1);
    Bytes r = RecordOf(static_cast<std::size_t>(DrvStatusVersion(c.number, 1).size), 1, {{c.offset, c.off}, {8, 0x7FFF1234}});
    const std::int32_t result = Set(c.number, r);
    // The printer does not offer the function at all: the model has no node for it, or the
    // unit it needs is not fitted (the sample printers have no folding unit).
    if (result == -1 && ZEMADrvGetLastError(handle_) == kApiErrorStatusUnsupported) continue;
    ASSERT_EQ(result, 0) << ZEMADrvGetLastError(handle_);
    EXPECT_EQ(Value(c.setting), 0);
  }
}

TEST_P(StatusFamilyTest, HeaderAndFooterPartsAreCutToTheirBits) {
  if (!Supported(47)) GTEST_SKIP();
  ItemSetValue(Context(), item::zdmHFFuncSelectDate, 1);
  const std::int32_t font_size = Value(item::zdmHFFontPoint);
  Bytes none = RecordOf(108, 2, {{4, 0x8}, {40, 99}});
  ASSERT_EQ(Set(47, none), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(U32(none, 4), 0u) << "the caller's parts field holds the cut value";
  for (int s : {item::zdmHFFuncSelectDate, item::zdmHFFuncSelectPage, item::zdmHFFuncSelectString}) EXPECT_EQ(Value(s), 0);
  EXPECT_EQ(Value(item::zdmHFFontPoint), font_size) << "no part, no font";
  // A version-1 get answers 104 bytes and leaves the order field as the caller had it.
  Bytes v1(108, 0xCD);
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 47, v1.data(), 1), 104);
  EXPECT_EQ(U32(v1, 104), 0xCDCDCDCDu);
  EXPECT_EQ(U32(v1, 0), 1u);
  Bytes v2(108, 0xCD);
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 47, v2.data(), 2), 108);
  EXPECT_EQ(v2[8 + StatusSettingText(Context(), item::zdmHFFontName).size()], 0) << "the font name is terminated";
}

TEST_P(StatusFamilyTest, TheCopyGuardAloneEmptiesThePatternTextAndAFailedSetUndoesItsFirstStore) {
  if (!Supported(55)) GTEST_SKIP();
  StatusSetSettingText(Context(), item::zdmCopyProtectChar, "COPY");
  ItemSetValue(Context(), item::zdmFuncSelectCopyProtect, 0);
  // Mode 7 turns the function on before it finds the mode unknown: nothing of it stays.
  ExpectRefused(55, RecordOf(172, 1, {{4, 7}}), kApiErrorRefused);
  EXPECT_EQ(Value(item::zdmFuncSelectCopyProtect), 0);
  Bytes guard = RecordOf(172, 1, {{4, 1}, {8, 0x7FFF1234}});
  std::memset(guard.data() + 24, 'x', 70);  // not looked at in mode 1
  ASSERT_EQ(Set(55, guard), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmFuncSelectCopyProtect), 1);
  EXPECT_EQ(Value(item::zdmCopyProtectFuncSelectCopyGuard), 1);
  EXPECT_EQ(StatusSettingText(Context(), item::zdmCopyProtectChar), "");
}

TEST_P(StatusFamilyTest, CoversAndIndexPaperCheckTheirConditionsFirst) {
  if (Supported(62)) {
    ExpectRefused(62, RecordOf(32, 1, {{4, 1}}), Value(item::zdmMediaType) == 272 ? 0u : std::uint32_t{kApiErrorConflict});
  }
  if (Supported(64)) {
    ItemSetValue(Context(), item::zdmFuncSelectBack, 1);
    ItemSetValue(Context(), item::zdmBackCoverType, 9);  // outside the table
    Bytes answer = RecordOf(32, 1, {{4, 0xABCD}});
    ASSERT_EQ(ZEMADrvGetStatus(handle_, 64, answer.data(), 1), 32);
    EXPECT_EQ(U32(answer, 4), 0xABCDu) << "a type outside the table leaves the caller's mode";
  }
}

TEST_P(StatusFamilyTest, ChaptersSwitchedOnWithoutEntriesStayOff) {
  if (!Supported(67)) GTEST_SKIP();
  ASSERT_EQ(Value(item::wdmChapterNum), 0);
  // The sample printers have no chapter slots, so the model's rule keeps chapters off: turning
  // them on is refused and changes nothing.
  Bytes on = RecordOf(40, 2, {{4, 1}, {8, 0}});
  EXPECT_EQ(Set(67, on), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
  EXPECT_EQ(Value(item::zdmFuncSelectChapter), 0);
  Bytes answer = RecordOf(40, 2, {{16, 0}, {20, 0xEE}});
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 67, answer.data(), 2), 40);
  EXPECT_EQ(U32(answer, 4), 0u);
  EXPECT_EQ(U32(answer, 12), 0u);
  EXPECT_EQ(U32(answer, 20), 0xEEu) << "entry 0 fills only the on/off value and the count";
  Bytes past = RecordOf(40, 2, {{16, 1}});
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 67, past.data(), 2), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
  Bytes v2(40, 0);
  DrvApiSetLevel(14);
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 67, v2.data(), 2), -1) << "version 2 needs level 15";
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRecordLevel);
}

TEST_P(StatusFamilyTest, DriverInformationAnswersByCommand) {
  Bytes versions = RecordOf(300, 1, {{4, 0}});
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 50, versions.data(), 1), 300);
  EXPECT_STREQ(reinterpret_cast<const char*>(versions.data() + 40), "7.425");

  Bytes trace = RecordOf(300, 1, {{4, 256}});
  PutText(trace, 40, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  ASSERT_EQ(Set(50, trace), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(StatusSettingText(Context(), item::zdmTraceTag), "ABCDEFGHIJKLMNOPQRST");
  Bytes tag = RecordOf(300, 1, {{4, 256}});
  std::memset(tag.data() + 40, 'z', 30);
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 50, tag.data(), 1), 300);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tag.data() + 40), 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(tag[60], 'z') << "twenty characters, no terminator added";

  struct Refused {
    std::uint32_t command, mode, error;
  } refused[] = {{247, 0, 13}, {248, 1, kApiErrorRefused}, {248, 2, kApiErrorRefused}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.command);
    Bytes q = RecordOf(300, 1, {{4, r.command}, {24, r.mode}, {28, 0x1000}});
    EXPECT_EQ(ZEMADrvGetStatus(handle_, 50, q.data(), 1), -1);
    EXPECT_EQ(ZEMADrvGetLastError(handle_), r.error);
  }
  Bytes length = RecordOf(300, 1, {{4, 248}, {24, 0}, {28, 0xEE}});
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 50, length.data(), 1), 300);
  // Below its level a command reads nothing.
  DrvApiSetLevel(11);
  Bytes low = RecordOf(300, 1, {{4, 247}, {24, 0xEE}});
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 50, low.data(), 1), 300);
  EXPECT_EQ(U32(low, 24), 0xEEu);
  // A set below a command's level does nothing and succeeds.
  Bytes below = RecordOf(300, 1, {{4, 248}});
  EXPECT_EQ(Set(50, below), 0);
}

// Passwords, network keys and user codes handed to the status items reach neither a get nor any
// file of the machine, whether the set is taken or refused.
TEST_P(StatusFamilyTest, SecretsNeverComeBackNorReachAFile) {
  const std::string password = "Pw7seCret", key = "NetKey9secret", code = "87654321";
  Bytes credentials = RecordOf(524, 1, {});
  PutText(credentials, 8, "alice");
  PutText(credentials, 265, password);
  Bytes network = RecordOf(44, 1, {{4, 2}});
  PutText(network, 8, key);
  Bytes user_code = RecordOf(300, 1, {{4, 246}});
  PutText(user_code, 40, code);
  struct Case {
    std::uint32_t number;
    Bytes* record;
    const std::string* secret;
  } cases[] = {{59, &credentials, &password}, {60, &network, &key}, {50, &user_code, &code}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Set(c.number, *c.record);
    EXPECT_EQ(FilesHolding(machine_->root(), *c.secret), std::vector<std::string>{});
    Bytes answer = *c.record;
    std::memset(answer.data() + 4, 0, answer.size() - 4);
    PutU32(answer, 4, c.number == 50 ? 246 : 0);
    ZEMADrvGetStatus(handle_, c.number, answer.data(), 1);
    const std::string whole(answer.begin(), answer.end());
    EXPECT_EQ(whole.find(*c.secret), std::string::npos);
  }
}

TEST_P(StatusFamilyTest, APresetIsSelectedAndDescribed) {
  if (!Supported(56)) GTEST_SKIP();
  WritePresets(2);

  Bytes select = RecordOf(824, 2, {{816, 3}});
  ASSERT_EQ(Set(56, select), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmPresetNo), 2);
  EXPECT_EQ(Value(item::zdmFuncSelectCopyProtect), 1) << "the preset's file is loaded";


  Bytes selected = RecordOf(824, 2, {{816, 0}});
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 56, selected.data(), 2), 824) << ZEMADrvGetLastError(handle_);
  EXPECT_STREQ(reinterpret_cast<const char*>(selected.data() + 264), "Preset PresetList2");
  EXPECT_STREQ(reinterpret_cast<const char*>(selected.data() + 301), "one\r\ntwo");
  Bytes past = RecordOf(824, 2, {{816, 4}});
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 56, past.data(), 2), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
  DrvApiSetLevel(13);
  Bytes zero = RecordOf(824, 2, {{816, 0}});
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 56, zero.data(), 2), -1) << "number 0 needs level 14";
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusFamilyTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace status_quality_output_test
}  // namespace zema::testing
