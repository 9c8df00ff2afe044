// The paper-size, print-method, user, layout, finishing, watermark and settings-file status items
// on both sample models: each reads back what it stores, a refused or malformed record leaves
// every setting byte for byte as it was with the changed bits zeroed, secrets never come back
// out of a get, and the module operations answer for the chapter list and colour profiles.
#include <cstring>
#include <string>
#include <vector>

#include "api/api_errors.h"
#include "api/quality_data.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "features/chapters/chapter_entries.h"
#include "features/colour/colour_profiles.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "status/status_items.h"
#include "status/status_modules.h"
#include "status/status_dispatch.h"
#include "status/status_table.h"
#include "status_fixture.h"
#include "storage/settings_file.h"
#include "tables/fixed_tables.h"
#include "winsim/devmode.h"
#include "winsim/gdi.h"
#include "winsim/profile.h"
#include "winsim/window.h"

namespace zema::testing {
namespace {

struct SizeCase {
  std::uint32_t number;
  std::int32_t size;
};
// The record each item answers at API level 22 for its own version.
constexpr SizeCase kSizes[] = {{1, 824},  {7, 32},  {8, 32},  {10, 484}, {11, 32}, {12, 32}, {13, 32}, {14, 32}, {15, 32},
                               {16, 420}, {17, 32}, {18, 32}, {19, 32},  {20, 32}, {21, 32}, {26, 392}, {28, 32}};

// Every item: the size of its record, and a record read back is stored again unchanged.
TEST_P(StatusItemTest, EveryItemTakesBackTheRecordItAnswers) {
  int exercised = 0;
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.number);
    if (!Supported(c.number)) continue;
    EXPECT_EQ(ZEMADrvGetStatus(handle_, c.number, nullptr, 0), c.size);
    if (c.number == 1) continue;  // its get needs a file
    if (c.number == 16 && !DrvApiHasWatermarkEntry(Context())) {
      Bytes none(420, 0);
      EXPECT_EQ(ZEMADrvGetStatus(handle_, 16, none.data(), 0), -1);
      EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorWatermarkEntry);
      continue;
    }
    Bytes record = Read(c.number);
    EXPECT_EQ(U32(record, 0), DrvStatusRowOf(c.number)->record_version);
    // A status whose main setting the model does not describe refuses every value it must check
    // (a switch turned off needs no check), and one whose setting a rule hides or greys for the
    // current settings (a user ID while the print type takes none) refuses as a refused value.
    const int main = static_cast<int>(DrvStatusRowOf(c.number)->main_setting);
    const ImageRecord node = main != 0 ? ModelGetItemNode(main, Context()) : ImageRecord{};
    const bool ruled_out =
        node && (RuleIsOptionHidden(node, 0, Context()) || RuleIsOptionDisabled(node, 0, Context()));
    const std::vector<std::uint8_t> before = Settings();
    const std::int32_t result = Set(c.number, record);
    if (main != 0 && (!node || ruled_out) && result == -1) {
      if (ruled_out) {
        EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRefused);
      }
      EXPECT_EQ(Settings(), before);
      continue;
    }
    EXPECT_EQ(result, 0) << "last error " << ZEMADrvGetLastError(handle_);
    // The binding margin's set turns the margin on whatever its switch field says.
    if (c.number == 18) PutU32(record, 28, 1);
    EXPECT_EQ(Read(c.number), record);
    ++exercised;
  }
  EXPECT_GT(exercised, 4);
}

struct MalformedCase {
  std::uint32_t number;
  const char* what;
  std::int32_t level;  // the API level the set runs at
  Bytes (*make)();
};
// Records whose text fields are unterminated, or whose version needs a higher API level.
const MalformedCase kMalformed[] = {
    {1, "path without terminator", 22, [] { Bytes r(824, 'A'); PutU32(r, 0, 1); return r; }},
    {10, "user ID without terminator", 22,
     [] { Bytes r = RecordOf(484, 3, {{4, 0}, {8, 0x1}}); PutText(r, 12, "ABCDEFGHI"); return r; }},
    {26, "user ID without terminator", 22, [] { Bytes r = RecordOf(392, 1, {}); PutText(r, 12, "ABCDEFGHI"); return r; }},
    {16, "text without terminator", 22,
     [] { Bytes r = RecordOf(420, 3, {{4, 1}, {36, 72}}); std::memset(r.data() + 44, 'x', 33); return r; }},
    {10, "version 3 below level 14", 13, [] { return RecordOf(484, 3, {{4, 0}}); }},
    {7, "version 2 below level 12", 11, [] { return RecordOf(32, 2, {{4, 9}}); }},
    {8, "version 3 below level 12", 11, [] { return RecordOf(32, 3, {{4, 1024}}); }},
    {14, "version 2 below level 10", 9, [] { return RecordOf(32, 2, {{4, 1}, {28, 1}}); }},
    {19, "version 2 below level 10", 9, [] { return RecordOf(32, 2, {{28, 1}}); }},
    {28, "version 3 below level 14", 13, [] { return RecordOf(32, 3, {{8, 1}}); }},
};

TEST_P(StatusItemTest, MalformedRecordsAreRefusedAndChangeNothing) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(::testing::Message() << c.number << ": " << c.what);
    DrvApiSetLevel(c.level);
    if (!Supported(c.number)) continue;
    ExpectRefused(c.number, c.make());
  }
}

struct RefusedCase {
  std::uint32_t number;
  const char* what;
  std::uint32_t error;  // 0: the dispatcher's 7 or a handler's own
  Bytes (*make)();
};
const RefusedCase kRefused[] = {
    {1, "relative path", kApiErrorBadPath, [] { Bytes r(824, 0); PutU32(r, 0, 1); PutText(r, 4, "set.zst"); return r; }},
    {1, "missing file", kApiErrorBadPath,
     [] { Bytes r(824, 0); PutU32(r, 0, 1); PutText(r, 4, "C:\\none\\set.zst"); return r; }},
    {7, "user size without width", 0, [] { return RecordOf(32, 1, {{4, 256}, {8, 0}, {12, 2970}}); }},
    {8, "user output size in a version-1 record", 0, [] { return RecordOf(32, 1, {{4, 448}}); }},
    {10, "unknown print method", 0, [] { return RecordOf(484, 3, {{4, 99}}); }},
    {10, "stored job with a quote in the owner", 0,
     [] { Bytes r = RecordOf(484, 3, {{4, 3}, {8, 0x8}}); PutText(r, 31, "a\"b"); return r; }},
    {10, "overlay path of another extension", 0,
     [] { Bytes r = RecordOf(484, 3, {{4, 7}, {8, 0x40}}); PutText(r, 130, "C:\\forms\\a.txt"); return r; }},
    {10, "locked print with a three-digit password", 0,
     [] { Bytes r = RecordOf(484, 3, {{4, 1}, {8, 0x3}}); PutText(r, 12, "user1"); PutText(r, 21, "123"); return r; }},
    {26, "user ID with a space", 0, [] { Bytes r = RecordOf(392, 1, {}); PutText(r, 12, "a b"); return r; }},
    {16, "unknown kind", 0, [] { return RecordOf(420, 3, {{4, 77}}); }},
    {16, "image watermark with a relative path", kApiErrorBadPath,
     [] { Bytes r = RecordOf(420, 3, {{4, 2}, {8, 0}, {36, 100}}); PutText(r, 109, "logo.bmp"); return r; }},
    {17, "number not in the list", 0, [] { return RecordOf(32, 1, {{4, 9999}, {28, 1}}); }},
    {28, "rotation the model does not list", 0, [] { return RecordOf(32, 1, {{4, 0x7FFF1234}}); }},
    {20, "staple type the model does not list", 0, [] { return RecordOf(32, 1, {{4, 0x7FFF1234}, {28, 1}}); }},
    {11, "scale type the model does not list", 0, [] { return RecordOf(32, 1, {{4, 0x7FFF1234}, {28, 1}}); }},
};

TEST_P(StatusItemTest, RefusedRecordsChangeNothing) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(::testing::Message() << c.number << ": " << c.what);
    if (!Supported(c.number)) continue;
    ExpectRefused(c.number, c.make(), c.error);
  }
}

TEST_P(StatusItemTest, APrintMethodGetNeverAnswersAPassword) {
  if (!Supported(10) || !Lists(item::zdmPrnMethod, 1)) GTEST_SKIP() << "no locked print";
  Bytes locked = RecordOf(484, 3, {{4, 1}, {8, 0x1 | 0x2}});
  PutText(locked, 12, "user1");
  PutText(locked, 21, "4711");
  ASSERT_EQ(Set(10, locked), 0) << ZEMADrvGetLastError(handle_);
  for (std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    Bytes answer = Read(10, version);
    EXPECT_EQ(U32(answer, 4), 1u);
    EXPECT_EQ(U32(answer, 8) & (0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000), 0u) << "no password field is claimed";
    EXPECT_STREQ(reinterpret_cast<const char*>(answer.data() + 12), "user1");
    const std::string whole(answer.begin(), answer.end());
    EXPECT_EQ(whole.find("4711"), std::string::npos) << "the password must not come back";
  }
  // A version-2 answer ends at its own size: the version-3 fields stay as the caller had them.
  Bytes v2(484, 0xCD);
  ASSERT_EQ(ZEMADrvGetStatus(handle_, 10, v2.data(), 2), 408);
  EXPECT_EQ(Bytes(v2.begin() + 408, v2.end()), Bytes(484 - 408, 0xCD));
}

TEST_P(StatusItemTest, AUserIdIsRequiredWhileThePrintMethodNeedsOne) {
  if (!Supported(26) || !Supported(10) || !Lists(item::zdmPrnMethod, 2)) GTEST_SKIP() << "no sample print";
  Bytes sample = RecordOf(484, 3, {{4, 2}, {8, 0x1}});
  PutText(sample, 12, "abc");
  ASSERT_EQ(Set(10, sample), 0) << ZEMADrvGetLastError(handle_);
  ExpectRefused(26, RecordOf(392, 1, {}));
  Bytes user = RecordOf(392, 1, {});
  PutText(user, 12, "Zed42");
  ASSERT_EQ(Set(26, user), 0);
  const Bytes answer = Read(26);
  EXPECT_EQ(U32(answer, 8), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(answer.data() + 12), "Zed42");
}

TEST_P(StatusItemTest, AUserDefinedPaperIsStoredWithItsShorterSideAsWidth) {
  if (!Supported(7) || !Lists(item::dmPaperSize, 256)) GTEST_SKIP() << "no user-defined size";
  Bytes paper = RecordOf(32, 2, {{4, 256}, {8, 2970}, {12, 2100}, {16, static_cast<std::uint32_t>(Value(item::zdmPaperFreeSizeOrient))}});
  Bits changed{};
  const std::int32_t result = Set(7, paper, &changed);
  if (result == -1) GTEST_SKIP() << "the model's range or paper rule refuses A4 landscape as a user size";
  ASSERT_EQ(result, 0);
  EXPECT_EQ(U32(paper, 8), 2100u) << "the caller's record shows the swapped sides";
  EXPECT_EQ(U32(paper, 12), 2970u);
  const std::uint8_t* devmode = ContextGetDevmode(Context());
  EXPECT_EQ(DmShort(devmode, dm::kPaperSize), 256);
  EXPECT_EQ(DmShort(devmode, dm::kPaperWidth), 2100);
  EXPECT_EQ(DmShort(devmode, dm::kPaperLength), 2970);
  EXPECT_EQ(DmFields(devmode) & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE), DM_PAPERWIDTH | DM_PAPERLENGTH);
  const Bytes answer = Read(7);
  EXPECT_EQ(U32(answer, 4), 256u);
  EXPECT_EQ(U32(answer, 8), 2100u);
  EXPECT_EQ(U32(answer, 12), 2970u);
  EXPECT_EQ(changed[0] & (0x80 >> 6), 0) << "a set never reports itself for its own size";
}

TEST_P(StatusItemTest, AUserOutputSizeHasNoVersionOneForm) {
  if (!Supported(8) || zema::DrvIsValueAllowed(Context(), item::zdmOutPaperSize, 448) != kCheckValid)
    GTEST_SKIP() << "no user-defined output size";
  Bytes output = RecordOf(32, 2, {{4, 448}, {8, 2100}, {12, 2970}});
  if (Set(8, output) != 0) GTEST_SKIP() << "the model refuses this output size";
  Bytes v1(32, 0);
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 8, v1.data(), 1), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorRecordLevel);
  EXPECT_EQ(U32(Read(8, 2), 4), 448u);
}

TEST_P(StatusItemTest, SwitchedOffFinishingOnlyTurnsTheFunctionOff) {
  for (std::uint32_t number : {20u, 21u, 11u, 14u}) {
    SCOPED_TRACE(number);
    if (!Supported(number)) continue;
    const int s = DrvStatusToSetting(number)->setting;
    Bytes off = RecordOf(32, 1, {{4, 0x7FFF1234}, {28, 0}});
    const std::int32_t result = Set(number, off);
    if (result == -1 && ZEMADrvGetLastError(handle_) == kApiErrorRefused && Value(s) == 0) continue;  // gated by the rules
    EXPECT_EQ(result, 0) << ZEMADrvGetLastError(handle_);
    EXPECT_EQ(Value(s), 0);
  }
}

TEST_P(StatusItemTest, TheBindingMarginStaysOnAndDuplexMarginsAreStoredInDots) {
  if (Supported(18)) {
    Bytes margin = RecordOf(32, 1, {{4, static_cast<std::uint32_t>(Value(item::zdmShiftDir))}, {8, 0}, {12, 0}, {28, 0}});
    if (Set(18, margin) == 0) {
      EXPECT_NE(Value(item::zdmFuncSelectMargin), 0) << "status 18 always leaves the margin on";
    }
  }
  if (!Supported(15) || !Lists(item::zdmDuplexType, 2)) return;
  const std::int32_t margin_before = Value(item::zdmFuncSelectMargin);
  Bytes duplex = RecordOf(32, 1, {{4, 2}, {8, 50}, {12, 50}, {28, 1}});
  ASSERT_EQ(Set(15, duplex), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmFuncSelectDuplex), 1);
  EXPECT_EQ(Value(item::zdmDuplexType), 2);
  EXPECT_NE(DmShort(ContextGetDevmode(Context()), dm::kDuplex), DMDUP_SIMPLEX) << "the public devmode follows";
  const Bytes answer = Read(15);
  EXPECT_EQ(U32(answer, 4), 2u);
  EXPECT_EQ(U32(answer, 28), 1u);
  if (ModelGetItemNode(item::zdmMarginOdd, Context())) {
    EXPECT_EQ(Value(item::zdmFuncSelectMargin), 1);
    EXPECT_EQ(Value(item::zdmMarginOdd), 236) << "5 mm at 1200 dpi, rounded down to even";
    EXPECT_EQ(U32(answer, 8), 50u);
  } else {
    // A model without binding margins takes the duplex type alone.
    EXPECT_EQ(Value(item::zdmFuncSelectMargin), margin_before);
    EXPECT_EQ(U32(answer, 8), 0u);
  }
  // Switched off again, duplex is off in the settings and in the public devmode.
  Bytes off = RecordOf(32, 1, {{4, 2}, {28, 0}});
  ASSERT_EQ(Set(15, off), 0);
  EXPECT_EQ(Value(item::zdmFuncSelectDuplex), 0);
  EXPECT_EQ(DmShort(ContextGetDevmode(Context()), dm::kDuplex), DMDUP_SIMPLEX);
}

// A binding shift is held below half of the printable page across the binding edge, besides the
// 50 mm the models take at most, so a shift and a margin at their largest leave the page some
// width. Postcard's printable page is 2164 by 3298 dots at 600 dpi (91.6 by 139.6 mm): across a
// side binding of the upright card and the top binding of the turned one the shift stops at 45.8
// mm; across the card's length, and on A4, at 50 mm. A shift set at 50 mm on A4, bound on the
// case's edge, comes down when the paper or its orientation changes, and set at 50 mm again comes
// down at once.
TEST_P(StatusItemTest, ABindingShiftIsHeldBelowHalfThePrintablePage) {
  if (!Supported(15) || !Supported(18) || !ModelGetItemNode(item::zdmShiftMarginX, Context()))
    GTEST_SKIP() << "no binding shift";
  constexpr std::uint32_t kA4 = 9, kPostcard = 43, kPortrait = 1, kLandscape = 2, kTop = 1, kLeft = 3;
  constexpr std::uint32_t kFifty = 500;
  const struct Case {
    const char* what;
    std::uint32_t paper, orientation, binding, largest;  // the largest shift in 0.1 mm
  } cases[] = {
      {"A4, left", kA4, kPortrait, kLeft, kFifty},
      {"A4 turned, top", kA4, kLandscape, kTop, kFifty},
      {"Postcard, left", kPostcard, kPortrait, kLeft, 458},
      {"Postcard, top", kPostcard, kPortrait, kTop, kFifty},
      {"Postcard turned, top", kPostcard, kLandscape, kTop, 458},
      {"Postcard turned, left", kPostcard, kLandscape, kLeft, kFifty},
  };
  const auto dir = static_cast<std::uint32_t>(Value(item::zdmShiftDir));
  // The binding edge as the sheet's binding list sets it, two-sided printing left off (the duplex
  // record takes a binding only with two-sided printing, which a Postcard never has).
  const auto bind_on = [&](std::uint32_t binding) {
    ItemSetValue(Context(), item::zdmDuplexType, static_cast<std::int32_t>(binding));
  };
  const auto set_shift = [&] {
    Bytes shift = RecordOf(32, 1, {{4, dir}, {8, kFifty}, {12, 0}, {28, 1}});
    ASSERT_EQ(Set(18, shift), 0) << ZEMADrvGetLastError(handle_);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes a4 = RecordOf(32, 1, {{4, kA4}});
    Bytes upright = RecordOf(32, 1, {{4, kPortrait}});
    ASSERT_EQ(Set(7, a4), 0) << ZEMADrvGetLastError(handle_);
    ASSERT_EQ(Set(6, upright), 0) << ZEMADrvGetLastError(handle_);
    bind_on(c.binding);
    set_shift();
    EXPECT_EQ(U32(Read(18), 8), kFifty) << "set on A4";

    Bytes paper = RecordOf(32, 1, {{4, c.paper}});
    Bytes orientation = RecordOf(32, 1, {{4, c.orientation}});
    // Turned first: a shift lowered on the way, by the upright card, stays lowered.
    ASSERT_EQ(Set(6, orientation), 0) << ZEMADrvGetLastError(handle_);
    ASSERT_EQ(Set(7, paper), 0) << ZEMADrvGetLastError(handle_);
    ASSERT_EQ(Value(item::zdmDuplexType), static_cast<std::int32_t>(c.binding));
    EXPECT_EQ(U32(Read(18), 8), c.largest) << "kept from A4";
    set_shift();
    EXPECT_EQ(U32(Read(18), 8), c.largest) << "set again";
  }
}

TEST_P(StatusItemTest, ARotationSetOfModeZeroChangesNothing) {
  if (!Supported(28) || !ModelGetItemNode(item::zdmRotationMode, Context())) GTEST_SKIP() << "no rotation mode";
  const std::vector<std::uint8_t> before = Settings();
  Bytes rotation = RecordOf(32, 3, {{4, 0}, {8, 0}, {12, 7}, {16, 7}});
  ASSERT_EQ(Set(28, rotation), 0) << ZEMADrvGetLastError(handle_);
  for (int setting : {item::zdmExtOutputPaperRotation, item::zdmRotationMode, item::zdmNupLayout, item::zdmBookLayout})
    EXPECT_EQ(Value(setting), ItemGetSavedValue(Context(), setting, nullptr)) << setting;
}

// A text watermark takes the colours its dialog offers on the printer: the monochrome model's
// black alone, every colour on the colour model.
TEST_P(StatusItemTest, AWatermarkTakesOnlyTheColoursThePrinterOffers) {
  if (!Supported(16)) GTEST_SKIP();
  std::filesystem::create_directories(Host("C:\\_zema\\"));
  const std::string font = FirstTrueTypeFamily();
  if (font.empty()) GTEST_SKIP() << "the machine has no TrueType family";
  const bool mono = std::string(GetParam().model) == "ZEMH3210";
  constexpr std::uint32_t kBlack = 0, kRed = 1, kYellow = 6;
  for (const std::uint32_t colour : {kBlack, kRed, kYellow}) {
    SCOPED_TRACE(colour);
    Bytes r = RecordOf(420, 1, {{4, 1}, {8, 0}, {12, 0}, {16, 0}, {20, 0}, {24, 0}, {28, colour}, {32, 50}, {36, 72}});
    PutText(r, 44, "DRAFT");
    PutText(r, 77, font);
    if (mono && colour != kBlack) {
      ExpectRefused(16, r);
    } else {
      EXPECT_EQ(Set(16, r), 0) << ZEMADrvGetLastError(handle_);
      EXPECT_EQ(U32(Read(16, 1), 28), colour);
    }
  }
}

TEST_P(StatusItemTest, AWatermarkDefinitionChangesOnlyTheStoredEntry) {
  if (!Supported(16) || !Supported(17)) GTEST_SKIP();
  // The folder of the settings INI, where the watermark list is kept.
  std::filesystem::create_directories(Host("C:\\_zema\\"));
  auto text = [](const std::string& font, std::uint32_t position, std::uint32_t angle) {
    Bytes r = RecordOf(420, 1, {{4, 1}, {8, position}, {12, 0}, {16, 0}, {20, 0}, {24, 0}, {28, 0}, {32, 50}, {36, 72}, {40, angle}});
    PutText(r, 44, "DRAFT");
    PutText(r, 77, font);
    return r;
  };
  ExpectRefused(16, text("No Such Family", 0, 0), kApiErrorFontMissing);
  const std::string font = FirstTrueTypeFamily();
  if (font.empty()) GTEST_SKIP() << "the machine has no TrueType family";
  // Without a definition the API's own entry cannot be selected.
  if (!DrvApiHasWatermarkEntry(Context())) ExpectRefused(17, RecordOf(32, 1, {{4, 256}, {28, 1}}));
  ASSERT_TRUE(ItemIsBuiltinValue(item::wdmWmPosi, 4) && ItemIsBuiltinValue(item::wdmWmPosi, 0));
  ExpectRefused(16, text(font, 4, 45));
  const std::int32_t id = Value(item::zdmWmID), on = Value(item::zdmFuncSelectWaterMark);
  std::string chars = StatusSettingText(Context(), item::wdmWmChar);
  Bytes accepted = text(font, 0, 45);
  ASSERT_EQ(Set(16, accepted), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmWmID), id) << "the selection is left alone";
  EXPECT_EQ(Value(item::zdmFuncSelectWaterMark), on);
  EXPECT_EQ(StatusSettingText(Context(), item::wdmWmChar), chars);
  const std::vector<std::uint8_t> before = Settings();
  const Bytes answer = Read(16, 1);
  EXPECT_EQ(Settings(), before) << "a get leaves the settings as they were";
  EXPECT_EQ(U32(answer, 4), 1u);
  EXPECT_EQ(U32(answer, 40), 45u);
  EXPECT_STREQ(reinterpret_cast<const char*>(answer.data() + 44), "DRAFT");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 77)), font);
  // Status 17 then selects the entry.
  Bytes select = RecordOf(32, 1, {{4, 256}, {28, 1}});
  ASSERT_EQ(Set(17, select), 0) << ZEMADrvGetLastError(handle_);
  EXPECT_EQ(Value(item::zdmWmID), 256);
  EXPECT_EQ(U32(Read(17), 4), 256u);
  // An image watermark needs an absolute path of a file that opens, whatever its format.
  std::filesystem::create_directories(Host("C:\\Pictures\\"));
  std::ofstream(Host("C:\\Pictures\\logo.png"), std::ios::binary) << "picture";
  auto image = [](const std::string& path) {
    Bytes r = RecordOf(420, 1, {{4, 2}, {8, 0}, {12, 1}, {16, 0}, {36, 100}});
    PutText(r, 109, path);
    return r;
  };
  ExpectRefused(16, image("C:\\Pictures\\none.png"), kApiErrorBadPath);
  Bytes picture = image("C:\\Pictures\\logo.png");
  ASSERT_EQ(Set(16, picture), 0) << ZEMADrvGetLastError(handle_);
  const Bytes stored = Read(16, 1);
  EXPECT_EQ(U32(stored, 4), 2u);
  EXPECT_EQ(U32(stored, 36), 100u);
  EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + 109), "C:\\Pictures\\logo.png");
  EXPECT_EQ(stored[44], 0) << "an image watermark has no text";
}

// The texts are read from the section the file keeps its settings under: a plain save writes
// them under the driver's name, a file of an older driver under the printer's.
TEST_P(StatusItemTest, ASettingsFileGetReadsItsNameAndCommentAndChangesNothing) {
  if (!Supported(1)) GTEST_SKIP();
  std::filesystem::create_directories(Host("C:\\Settings\\"));
  const char16_t* path = u"C:\\Settings\\mine.zst";
  ContextGetDriverName(Context());
  const std::u16string driver = Context()->work->driver_name;
  const std::u16string printer = ContextGetPrinterName(Context());
  ASSERT_NE(driver, printer);
  const struct {
    const char* form;
    bool older_driver;
  } forms[] = {{"as a plain save writes it", false}, {"as an older driver wrote it", true}};
  Bytes record(824, 0);
  for (const auto& form : forms) {
    SCOPED_TRACE(form.form);
    std::filesystem::remove(Host("C:\\Settings\\mine.zst"));
    ASSERT_EQ(SettingsFileSave(Context()->printer, path, 0, Context()), 1);
    if (form.older_driver) {
      std::ifstream in(Host("C:\\Settings\\mine.zst"), std::ios::binary);
      std::string body((std::istreambuf_iterator<char>(in)), {});
      in.close();
      auto header = [](const std::u16string& name) {
        std::string text = "[";
        for (char16_t c : name) text += static_cast<char>(c);
        return text + "]";
      };
      const std::string from = header(driver), to = header(printer);
      const std::size_t at = body.find(from);
      ASSERT_NE(at, std::string::npos);
      body.replace(at, from.size(), to);
      std::ofstream(Host("C:\\Settings\\mine.zst"), std::ios::binary | std::ios::trunc) << body;
    }
    const char16_t* section = form.older_driver ? printer.c_str() : driver.c_str();
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"wdmPresetName", u"Mine", path));
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"wdmPresetComment", u"a\\nb", path));
    record.assign(824, 0);
    PutU32(record, 0, 1);
    PutText(record, 4, "C:\\Settings\\mine.zst");
    const std::vector<std::uint8_t> before = Settings();
    ASSERT_EQ(ZEMADrvGetStatus(handle_, 1, record.data(), 0), 824) << ZEMADrvGetLastError(handle_);
    EXPECT_EQ(Settings(), before);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 264), "Mine");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 301), "a\r\nb");
  }
  // Loading it back is accepted; a file whose header names another model is refused and both
  // its get and its set leave the settings as they were.
  EXPECT_EQ(Set(1, record), 0) << ZEMADrvGetLastError(handle_);
  {
    std::ifstream in(Host("C:\\Settings\\mine.zst"), std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = body.find("ZstMachine=");
    ASSERT_NE(at, std::string::npos);
    body.insert(at + 11, "9");
    in.close();
    std::ofstream(Host("C:\\Settings\\mine.zst"), std::ios::binary) << body;
  }
  const std::vector<std::uint8_t> loaded = Settings();
  EXPECT_EQ(ZEMADrvGetStatus(handle_, 1, record.data(), 0), -1);
  EXPECT_EQ(ZEMADrvGetLastError(handle_), kApiErrorHeaderMismatch);
  EXPECT_EQ(Settings(), loaded);
  ExpectRefused(1, record, kApiErrorHeaderMismatch);
}

TEST_P(StatusItemTest, ModuleOperationsAnswerForTheChapterListAndProfiles) {
  DriverContext* context = Context();
  DrvModuleRecord r{};
  ASSERT_EQ(DrvModuleOperation(context, kModuleProfileCount, &r), 1);
  EXPECT_EQ(static_cast<int>(r.a[0]), ColorGetProfileCount(context));
  EXPECT_EQ(DrvModuleOperation(context, 7, &r), 0) << "an unknown operation";
  EXPECT_EQ(DrvModuleOperation(context, -1, &r), 0);
  EXPECT_EQ(DrvModuleOperation(context, kModuleProfileCount, nullptr), 0);
  r = {};
  r.a[0] = static_cast<std::uint32_t>(ColorGetProfileCount(context));
  EXPECT_EQ(DrvModuleOperation(context, kModuleLoadProfile, &r), 0) << "a profile past the last one";

  // Entries as the chapter page stores them in the settings INI, read back field by field; a
  // designated range answers its last page.
  std::filesystem::create_directories(Host("C:\\_zema\\"));
  struct Entry {
    int page, kind, tray, print;
    const char16_t* range;
    std::uint32_t last;
  } entries[] = {{7, 3, 2, 1, u"7-12", 12}, {4, 3, 1, 0, u"", 4}, {9, 3, 1, 0, u"9", 9}, {5, 0, 3, 1, u"", 0}};
  for (int i = 0; i < 4; ++i) {
    ChapterWriteEntryInt(context, i, kFieldPage, entries[i].page, nullptr);
    ChapterWriteEntryInt(context, i, kFieldKind, entries[i].kind, nullptr);
    ChapterWriteEntryInt(context, i, kFieldTray, entries[i].tray, nullptr);
    ChapterWriteEntryInt(context, i, kFieldPrint, entries[i].print, nullptr);
    ChapterWriteEntryText(context, i, kFieldRange, entries[i].range, nullptr);
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    DrvModuleRecord e{};
    e.a[0] = static_cast<std::uint32_t>(i);
    ASSERT_EQ(DrvModuleOperation(context, kModuleChapterEntry, &e), 1);
    EXPECT_EQ(e.a[1], static_cast<std::uint32_t>(entries[i].page));
    EXPECT_EQ(e.a[2], static_cast<std::uint32_t>(entries[i].kind));
    EXPECT_EQ(e.a[3], static_cast<std::uint32_t>(entries[i].tray));
    EXPECT_EQ(e.a[4], static_cast<std::uint32_t>(entries[i].print));
    EXPECT_EQ(e.a[5], entries[i].last) << "only a designated entry answers a last page";
  }

  // Deleting an entry the list does not hold answers 1 and remembers the entry asked for.
  DrvModuleRecord del{};
  del.a[0] = 40;
  ASSERT_EQ(DrvModuleOperation(context, kModuleChapterDelete, &del), 1);
  EXPECT_EQ(del.a[1], 1u);
  EXPECT_EQ(DrvApiGetState(context)->chapter_entry, 40u);

  // Two equal tables do not differ; a missing one does.
  if (const std::uint8_t* table = ChapterArray(context)) {
    const std::size_t bytes = static_cast<std::size_t>(ChapterSlots(context) + 1) * kChapterEntryBytes;
    std::vector<std::uint8_t> copy(table, table + bytes);
    DrvModuleRecord differ{};
    differ.tables[0] = copy.data();
    differ.tables[1] = table;
    ASSERT_EQ(DrvModuleOperation(context, kModuleChapterDiffer, &differ), 1);
    EXPECT_EQ(differ.a[2], 0u);
    differ.tables[1] = nullptr;
    ASSERT_EQ(DrvModuleOperation(context, kModuleChapterDiffer, &differ), 1);
    EXPECT_EQ(differ.a[2], 1u);
  }
}

struct UpdateCase {
  const char* what;
  std::uint32_t set;     // the status whose set the update follows
  std::uint32_t value;   // its record's value
  void (*change)(DriverContext* context);  // what the set (or its rules) changed
  std::vector<std::uint32_t> marked, unmarked;
};
std::int32_t ValueOf(DriverContext* c, int setting) { return static_cast<std::int32_t>(ItemGetValue(c, setting, nullptr)); }
const UpdateCase kUpdates[] = {
    {"a per-object variant of a watched colour setting", 9, 1,
     [](DriverContext* c) { ItemSetValue(c, item::wdmBrightnessText, ValueOf(c, item::wdmBrightnessText) + 5); }, {40}, {}},
    {"the margin direction while the margin switch stayed", 9, 1,
     [](DriverContext* c) { ItemSetValue(c, item::zdmShiftDir, ValueOf(c, item::zdmShiftDir) + 1); }, {}, {18}},
    {"a user ID, which counts whatever the rules say of it", 9, 1,
     [](DriverContext* c) { ItemDescSetString(c, ItemFind(c, item::zdmUserID), u"Other9"); }, {10, 26}, {}},
    {"an N-up type the rules turned from the one asked", 14, 3, [](DriverContext* c) { ItemSetValue(c, item::zdmNUPType, 1); },
     {14}, {}},
    {"an N-up type left as asked", 14, 2, [](DriverContext* c) { ItemSetValue(c, item::zdmNUPType, 2); }, {}, {14}},
    {"a chapter switch other than the one asked", 67, 1, [](DriverContext*) {}, {67}, {}},
    {"a set that changed nothing", 9, 1, [](DriverContext*) {}, {}, {9, 18, 40}},
};

// The update after a set, fed with changes made directly: which statuses it reports.
TEST_P(StatusItemTest, TheUpdateReportsTheStatusesItsRulesSay) {
  for (const UpdateCase& c : kUpdates) {
    SCOPED_TRACE(c.what);
    DriverContext* context = Context();
    DrvPrepareStatusSet(context);
    ItemSetValue(context, item::zdmUIModeChange, 1);
    c.change(context);
    Bytes record = RecordOf(32, 1, {{4, c.value}});
    Bits changed;
    changed.fill(0xFF);
    DrvUpdateAfterSet(context, DrvStatusRowOf(c.set), record.data(), changed.data());
    auto marked = [&](std::uint32_t n) { return (changed[(n - 1) / 8] & (0x80 >> ((n - 1) % 8))) != 0; };
    for (std::uint32_t n : c.marked) EXPECT_TRUE(marked(n)) << n;
    for (std::uint32_t n : c.unmarked) EXPECT_FALSE(marked(n)) << n;
    EXPECT_EQ(Value(item::zdmUIModeChange), 1) << "the UI mode is back as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusItemTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
