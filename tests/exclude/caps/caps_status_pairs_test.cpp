// What the list capabilities hand out is what their status items take: every value a list answers
// (trays, media, papers, print methods, finishing, binding, colour and quality choices, watermark
// kinds, authentication modes and load sharing) sets through its status and reads back, on both
// sample printers and on the colour one given custom paper sizes, authentication, load sharing
// and a folding and a cutting unit;
// the trays, media and papers have one name entry each (the texts themselves come from the UI
// resource library, which the library's own tests load), the trays are those the device
// capabilities list, the user's colour-matching profiles are listed for the status that selects
// them, and the largest paper is told in 0.1 mm whatever unit the user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "devmode/caps_lists.h"
#include "features/colour/colour_profiles.h"
#include "storage/paths.h"
#include "storage/user_lists.h"

namespace zema::testing {
namespace {

class CapsStatusPairTest : public StatusTest {
 protected:
  std::vector<std::int32_t> List(std::uint32_t number) {
    const std::int32_t count = ZEMADrvGetCaps(handle_, number, nullptr);
    if (count <= 0) return {};
    std::vector<std::int32_t> entries(static_cast<std::size_t>(count));
    const std::int32_t written = ZEMADrvGetCaps(handle_, number, entries.data());
    EXPECT_EQ(written, count) << "capability " << number;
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
  int ModelIndex() const { return std::string(GetParam().model) == kSampleModels[0].model ? 0 : 1; }
  // Every value each list capability hands out set through its status and read back.
  void SetEveryListedValue();
  // Every value of the lists with names named once.
  void NameEveryListedValue();
  // A watermark definition of the kind, with the text, font or picture the kind needs.
  void PutWatermark(Bytes& record, std::int32_t kind);
};

// A list capability, the names of its entries, and the status that sets an entry.
struct ListPair {
  std::uint32_t list;
  std::uint32_t names;
  int width;
  std::uint32_t status;
};
constexpr ListPair kPairs[] = {
    {2, 3, 24, 2},    // input trays
    {4, 5, 64, 3},    // media types
    {4, 127, 260, 3},  // media types, long names
    {6, 7, 64, 4},    // output trays
    {15, 16, 64, 8},  // output papers
};

TEST_P(CapsStatusPairTest, EveryListedValueIsNamedOnce) { NameEveryListedValue(); }

void CapsStatusPairTest::NameEveryListedValue() {
  for (const ListPair& pair : kPairs) {
    SCOPED_TRACE("capability " + std::to_string(pair.list));
    const std::vector<std::int32_t> values = List(pair.list);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(Names(pair.names, pair.width).size(), values.size()) << "entry i names value i";
  }
}

// Where a status record carries the value a list capability hands out: a 32-bit field, or a 16-bit
// one at 8 (the colour settings kept per object), beside the other fields of the record, which keep
// what the status reads now. A status with an on/off switch (at 28, or at 4 in the binding record)
// is switched on with a value, and off with the 0 entry its list offers for "none".
struct StatusField {
  std::uint32_t offset;
  bool wide;
  std::uint32_t switch_at;  // 0: no switch
};
constexpr StatusField kPlain{4, true, 0}, kSwitched{4, true, 28}, kPerObject{8, false, 0}, kPrintMacro{4, true, 0},
    kBalanceMacro{8, true, 0}, kUserMacro{12, true, 28}, kBodyPrint{8, true, 4}, kBindTray{24, true, 4};

struct ListStatus {
  std::uint32_t list;
  std::uint32_t status;
  StatusField field;
};
constexpr ListStatus kListStatuses[] = {
    {2, 2, kPlain},          // input trays
    {10, 7, kPlain},         // papers
    {4, 3, kPlain},          // media types
    {6, 4, kPlain},          // output trays
    {15, 8, kPlain},         // output papers
    {18, 10, kPlain},        // print methods
    {30, 16, kPlain},        // watermark kinds, each defined with what its kind needs
    {32, 17, kSwitched},     // stored watermarks, the API's own entry (defined by the kinds above) first
    {39, 19, kSwitched},     // sort types
    {40, 20, kSwitched},     // staple types
    {41, 21, kSwitched},     // punch types
    {45, 25, kPlain},        // emulations
    {47, 27, kPlain},        // print areas
    {54, 34, kPlain},        // output resolutions
    {56, 13, kSwitched},     // slip-sheet papers
    {61, 39, kPerObject},    // colour modes
    {66, 20, kSwitched},     // visible staple types
    {67, 21, kSwitched},     // visible punch types
    {92, 60, kPlain},        // authentication modes
    {93, 61, kPlain},        // load sharing
    {103, 15, kSwitched},    // duplex types
    {104, 15, kSwitched},    // visible duplex types
    {105, 14, kSwitched},    // N-up types
    {106, 14, kSwitched},    // N-up types of every kind
    {107, 5, kPlain},        // colour
    {109, 68, kSwitched},    // corners
    {129, 80, kBodyPrint},   // body print papers of perfect binding
    {130, 80, kBindTray},    // cover trays of perfect binding
    {266, 262, kPrintMacro},  // print qualities
    {268, 262, kBalanceMacro},  // balance qualities
    {271, 262, kUserMacro},  // quality sets
    {275, 264, kSwitched},   // toner-save levels
    {277, 266, kPlain},      // colour-matching types
    {278, 267, kPerObject},  // rendering intents
    {281, 269, kPerObject},  // colour-matching modes
};
// The list capabilities without a pair above:
// 75 lists folding-unit kinds (0, then 1-3), which no status record carries: the fold statuses
//    51 and 83 take fold types and fold stamps, and 79 folding types with 255 for "off".
// 77 lists the watermark kinds (1 text, 2 picture) whose two-plane switch status 16 takes, not a
//    value of a field; the switch itself is 0 or 1.
// 85 lists preset numbers, which status 56 selects but does not read back (its get describes a
//    preset by name); the preset status tests select each.
// 12 lists paper extents, not values.

// The paper and output paper codes of a size the user types.
constexpr std::int32_t kCustomPaperSize = 256, kCustomOutputSize = 448;

// A user and a job password in the print-method record, so that every method finds what it needs.
void PutJobTexts(Bytes& record) {
  PutU32(record, 8, 0x1 | 0x2);
  PutText(record, 12, "user1");
  PutText(record, 21, "1234");
}

TEST_P(CapsStatusPairTest, EveryListedValueSetsThroughItsStatusAndReadsBack) { SetEveryListedValue(); }

void CapsStatusPairTest::SetEveryListedValue() {
  // The folder of the settings INI, where the watermark list and the quality sets are kept.
  const std::u16string ini = PathGetSettingsIni(Context());
  std::filesystem::create_directories(Host(std::string(ini.begin(), ini.end())).parent_path());
  // Each pair starts from the printer's settings: a paper or tray the walk before it left would
  // change what the next lists offer.
  const std::vector<std::uint8_t> start = Settings();
  // Colour matching on for the lists and statuses of its type and intent, off for its modes.
  for (const ListStatus& pair : kListStatuses) {
    SCOPED_TRACE("capability " + std::to_string(pair.list) + ", status " + std::to_string(pair.status));
    std::memcpy(ContextGetDevmode(Context()), start.data(), start.size());
    ItemSetValue(Context(), item::zdmColorMatching, pair.status == 266 || pair.status == 267 ? 1 : 0);
    // The output resolution is the user's own quality setting: it changes while that is in use.
    if (pair.status == 34) {
      ItemSetValue(Context(), item::zdmUseUserMacro, 1);
      ItemSetValue(Context(), item::zdmUserPrintMacro, 160);
    }
    for (std::int32_t value : List(pair.list)) {
      SCOPED_TRACE("value " + std::to_string(value));
      // A custom size is set with the size it names; for the output paper only a version-2 record
      // holds one (and once it is set, only such a record reads the output paper).
      const bool custom_size = (pair.status == 8 && value == kCustomOutputSize) ||
                               (pair.status == 7 && value == kCustomPaperSize);
      const std::uint32_t version = pair.status == 8 ? 2 : 1;
      const std::int32_t size = ZEMADrvGetStatus(handle_, pair.status, nullptr, version);
      ASSERT_GT(size, 0);
      Bytes record(static_cast<std::size_t>(size), 0);
      // A watermark is defined whole, as its kind needs it; the other records start from what
      // their status reads now.
      if (pair.status == 16) {
        PutWatermark(record, value);
      } else {
        ASSERT_EQ(ZEMADrvGetStatus(handle_, pair.status, record.data(), version), size);
      }
      PutU32(record, 0, version);
      if (custom_size) {
        PutU32(record, 8, 2200);  // 0.1 mm, within the model's custom sizes
        PutU32(record, 12, 3000);
      }
      const std::uint32_t switch_at = pair.field.switch_at;
      const bool on = switch_at == 0 || value != 0;
      if (switch_at != 0) PutU32(record, switch_at, on ? 1 : 0);
      if (pair.status == 10) PutJobTexts(record);
      if (pair.field.wide) {
        if (on) PutU32(record, pair.field.offset, static_cast<std::uint32_t>(value));
      } else {
        const auto half = static_cast<std::uint16_t>(value);
        std::memcpy(record.data() + pair.field.offset, &half, sizeof half);
      }
      EXPECT_EQ(ZEMADrvSetStatus(handle_, pair.status, record.data(), nullptr, 0), 0)
          << "last error " << ZEMADrvGetLastError(handle_);
      Bytes read(static_cast<std::size_t>(size), 0);
      ASSERT_EQ(ZEMADrvGetStatus(handle_, pair.status, read.data(), version), size);
      if (switch_at != 0) {
        EXPECT_EQ(U32(read, switch_at), on ? 1u : 0u);
      }
      if (!on) continue;
      if (pair.field.wide) {
        EXPECT_EQ(static_cast<std::int32_t>(U32(read, pair.field.offset)), value);
      } else {
        std::int16_t half = 0;
        std::memcpy(&half, read.data() + pair.field.offset, sizeof half);
        EXPECT_EQ(half, static_cast<std::int16_t>(value));
      }
    }
  }
}

void CapsStatusPairTest::PutWatermark(Bytes& record, std::int32_t kind) {
  PutU32(record, 4, static_cast<std::uint32_t>(kind));
  std::filesystem::create_directories(Host("C:\\Pictures\\"));
  switch (kind) {
    case 1: {
      // Position 0, not opaque, every page, plain style, black, half density, 72 points, level.
      PutU32(record, 32, 50);
      PutU32(record, 36, 72);
      PutText(record, 44, "DRAFT");
      const std::string font = FirstTrueTypeFamily();
      ASSERT_FALSE(font.empty()) << "a text watermark needs a TrueType family";
      PutText(record, 77, font);
      break;
    }
    case 2:
      std::ofstream(Host("C:\\Pictures\\logo.png"), std::ios::binary) << "picture";
      PutU32(record, 36, 100);
      PutText(record, 109, "C:\\Pictures\\logo.png");
      break;
    case 3:
      std::ofstream(Host("C:\\Pictures\\form.zpo"), std::ios::binary) << "overlay";
      PutText(record, 109, "C:\\Pictures\\form.zpo");
      break;
    default:
      ADD_FAILURE() << "a watermark kind the walk does not know how to define: " << kind;
  }
}

// The sort and N-up types have no "none" entry: their statuses turn the function off with the
// switch alone, so every type their lists hand out is one the status takes with the switch on.
TEST_P(CapsStatusPairTest, EverySortAndNupTypeListedIsTakenWithItsSwitchOn) {
  const struct {
    std::uint32_t list;
    std::uint32_t status;
  } pairs[] = {{39, 19}, {105, 14}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE("capability " + std::to_string(pair.list));
    for (std::int32_t type : List(pair.list)) {
      SCOPED_TRACE("type " + std::to_string(type));
      const std::int32_t size = ZEMADrvGetStatus(handle_, pair.status, nullptr, 1);
      ASSERT_GE(size, 32);
      Bytes record(static_cast<std::size_t>(size), 0);
      ASSERT_EQ(ZEMADrvGetStatus(handle_, pair.status, record.data(), 1), size);
      PutU32(record, 0, 1);
      PutU32(record, 4, static_cast<std::uint32_t>(type));
      PutU32(record, 28, 1);
      EXPECT_EQ(ZEMADrvSetStatus(handle_, pair.status, record.data(), nullptr, 0), 0)
          << "last error " << ZEMADrvGetLastError(handle_);
    }
  }
}

// The other way round: a value a status takes is in the list an application builds its menu from.
// Each candidate (the duplex types the visible list shows, both colour choices) is set from the
// printer's settings; one the status takes must be listed, switched on where the status switches.
TEST_P(CapsStatusPairTest, EveryValueItsStatusTakesIsListed) {
  const struct {
    std::uint32_t list;
    std::uint32_t status;
    std::uint32_t switch_at;  // 0: no switch
    std::vector<std::int32_t> candidates;
  } pairs[] = {{103, 15, 28, List(104)}, {107, 5, 0, {1, 2}}};
  const std::vector<std::uint8_t> start = Settings();
  for (const auto& pair : pairs) {
    // The mono printer offers no colour choice at all (capability 8 answers 0).
    if (pair.list == 107 && ModelIndex() == 0) continue;
    SCOPED_TRACE("capability " + std::to_string(pair.list) + ", status " + std::to_string(pair.status));
    std::memcpy(ContextGetDevmode(Context()), start.data(), start.size());
    const std::vector<std::int32_t> listed = List(pair.list);
    int taken = 0;
    for (std::int32_t value : pair.candidates) {
      if (value == 0) continue;  // "off" is the switch, not a value
      SCOPED_TRACE("value " + std::to_string(value));
      std::memcpy(ContextGetDevmode(Context()), start.data(), start.size());
      Bytes record(32, 0);
      ASSERT_EQ(ZEMADrvGetStatus(handle_, pair.status, record.data(), 1), 32);
      PutU32(record, 0, 1);
      PutU32(record, 4, static_cast<std::uint32_t>(value));
      if (pair.switch_at) PutU32(record, pair.switch_at, 1);
      if (ZEMADrvSetStatus(handle_, pair.status, record.data(), nullptr, 0) != 0) continue;
      ++taken;
      EXPECT_TRUE(std::ranges::find(listed, value) != listed.end()) << "taken, but not listed";
    }
    // Every sample printer binds two-sided sheets on three edges; the colour one prints colour
    // and grey.
    EXPECT_EQ(taken, pair.list == 103 ? 3 : 2);
  }
}

// Scaling is offered when a scale type the status takes is visible.
TEST_P(CapsStatusPairTest, ScalingIsOfferedWhenTheStatusTakesAScaleType) {
  bool taken = false;
  for (std::uint32_t type : {1u, 2u, 3u}) {
    Bytes record(32, 0);
    ASSERT_EQ(ZEMADrvGetStatus(handle_, 11, record.data(), 1), 32);
    PutU32(record, 0, 1);
    PutU32(record, 4, type);
    PutU32(record, 28, 1);
    taken = taken || ZEMADrvSetStatus(handle_, 11, record.data(), nullptr, 0) == 0;
  }
  EXPECT_EQ(ZEMADrvGetCaps(handle_, 19, nullptr), taken ? 1 : 0);
}

// The trays a settings-API caller is offered are the device capabilities' bins, as each model
// describes them: the colour model's tray 3 is not among them while no printer reports it fitted.
TEST_P(CapsStatusPairTest, InputTraysAreTheModelsBinsInTheirOrder) {
  const std::vector<std::int32_t> bins[] = {{7, 1, 3, 4}, {7, 1, 3, 4}};
  EXPECT_EQ(List(2), bins[ModelIndex()]);
  const int count = DevmodeCapsBins(Context(), nullptr);
  ASSERT_GT(count, 0);
  std::vector<std::uint16_t> codes(static_cast<std::size_t>(count));
  ASSERT_EQ(DevmodeCapsBins(Context(), codes.data()), count);
  EXPECT_EQ(std::vector<std::int32_t>(codes.begin(), codes.end()), bins[ModelIndex()]);
}

// The output papers are the model's own output sizes, the same size as the paper first.
TEST_P(CapsStatusPairTest, OutputPapersAreTheModelsOutputSizes) {
  const std::vector<std::int32_t> papers[] = {{1024, 8, 9, 11, 12, 13, 1, 5, 6, 3, 43},
                                              {1024, 8, 9, 11, 12, 13, 1, 5, 6, 3, 43, 512}};
  EXPECT_EQ(List(15), papers[ModelIndex()]);
}

// The user's colour-matching profiles follow the modes the model lists, numbered from 200, named
// as the user registered them, and the colour-matching status selects each of them.
TEST_P(CapsStatusPairTest, UserColourProfilesAreListedNamedAndSelectable) {
  DriverContext* context = Context();
  const std::u16string ini = PathGetSettingsIni(context);
  std::filesystem::create_directories(Host(std::string(ini.begin(), ini.end())).parent_path());
  const char16_t* profiles[] = {u"Vivid office", u"Proof"};
  ASSERT_EQ(ColorSetProfileCount(context, 2), 1);
  for (int i = 0; i < 2; ++i) {
    char16_t section[64] = {};
    ColorFormatProfileSection(context, section, i);
    ASSERT_TRUE(WritePrivateProfileStringW(section, u"zdmColorMatchingMode", profiles[i], ini.c_str()));
  }
  const std::vector<std::uint8_t> before = Settings();
  const std::vector<std::int32_t> modes = List(281);
  ASSERT_GE(modes.size(), 2u);
  const std::size_t first = modes.size() - 2;
  EXPECT_EQ(modes[first], 200);
  EXPECT_EQ(modes[first + 1], 201);
  const std::vector<std::string> names = Names(282, 64);
  ASSERT_EQ(names.size(), modes.size());
  EXPECT_EQ(names[first], "Vivid office");
  EXPECT_EQ(names[first + 1], "Proof");
  EXPECT_EQ(Settings(), before) << "naming the profiles loads none of them for good";
  // The colour settings are the user's own quality while a status changes them.
  ItemSetValue(context, item::zdmUseUserMacro, 1);
  ItemSetValue(context, item::zdmUserPrintMacro, 160);
  for (std::size_t i = first; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    Bytes record = RecordOf(32, 1, {});
    const auto mode = static_cast<std::uint16_t>(modes[i]);
    std::memcpy(record.data() + 8, &mode, sizeof mode);
    EXPECT_EQ(ZEMADrvSetStatus(handle_, 269, record.data(), nullptr, 0), 0) << "last error " << ZEMADrvGetLastError(handle_);
    Bytes read(32, 0);
    ASSERT_EQ(ZEMADrvGetStatus(handle_, 269, read.data(), 1), 32);
    std::uint16_t got = 0;
    std::memcpy(&got, read.data() + 8, sizeof got);
    EXPECT_EQ(got, mode);
  }
}

// Without profiles nothing but the model's own modes is listed.
TEST_P(CapsStatusPairTest, NoUserProfileAddsNoEntry) {
  for (std::int32_t mode : List(281)) EXPECT_LT(mode, 200);
}

// The largest and smallest paper in 0.1 mm, one answer with the device capabilities' extents, for
// a user who sees inches as for one who sees millimetres.
TEST_P(CapsStatusPairTest, PaperExtentsAreTenthsOfAMillimetreInEveryUnit) {
  for (int unit : {0, 1}) {
    SCOPED_TRACE("display unit " + std::to_string(unit));
    ItemSetValue(Context(), item::zdmDspUnit, unit);
    std::uint16_t largest[2] = {}, smallest[2] = {};
    const auto maximum = static_cast<std::uint32_t>(ZEMADrvGetCaps(handle_, 13, largest));
    EXPECT_EQ(maximum, DevmodeCapsExtent(const_cast<DriverContext*>(ModelGetTemplate()), nullptr, 5));
    EXPECT_EQ(largest[0], 9144);
    EXPECT_EQ(largest[1], 32767);
    const auto minimum = static_cast<std::uint32_t>(ZEMADrvGetCaps(handle_, 14, smallest));
    EXPECT_EQ(minimum, DevmodeCapsExtent(const_cast<DriverContext*>(ModelGetTemplate()), nullptr, 4));
    EXPECT_EQ(smallest[0], 2100);
    EXPECT_EQ(smallest[1], 2570);
    // The custom-size limits are the same papers without the 16-bit cut.
    std::int32_t custom[2] = {};
    ASSERT_EQ(ZEMADrvGetCaps(handle_, 124, custom), 1);
    EXPECT_EQ(custom[0], 9144);
    EXPECT_EQ(custom[1], 150000);
    ASSERT_EQ(ZEMADrvGetCaps(handle_, 125, custom), 1);
    EXPECT_EQ(custom[0], 2100);
    EXPECT_EQ(custom[1], 2570);
  }
}

// The colour sample with what neither sample printer has: custom paper sizes, as paper and as
// output paper, so that the paper lists hand out custom-size codes too; authentication; load
// sharing; and a folding and a cutting unit. The perfect-binding lists (129, 130) still hand out
// nothing there: no model symbol names body print, the bind tray or the binding switch, and no
// keyword value list gives their values, so no model can offer them; the walk sets whatever they
// come to list.
class CapsStatusPairCustomPaperTest : public CapsStatusPairTest {
 protected:
  void ChangeModel(const std::filesystem::path& model) override {
    std::ifstream in(model, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    in.close();
    // The paper list has the named custom sizes already; the output paper list is given the first.
    for (const char* node : {"ZPD_IDC_PRESET_CHOICE_PAPERSIZE", "ZPD_IDC_PRESET_CHOICE_PRINTSIZE"}) {
      const std::string close = std::string("*CloseUI: *") + node;
      const std::size_t at = text.find(close);
      ASSERT_NE(at, std::string::npos) << node;
      std::string options = std::string("*") + node + " IDS_FREESIZE_INPUT: \"Custom size\"\n";
      if (text.find(std::string("*") + node + " IDS_FREESIZE1:") == std::string::npos)
        options += std::string("*") + node + " IDS_FREESIZE1: \"Custom size 1\"\n";
      text.insert(at, options);
    }
    std::ofstream(model, std::ios::binary | std::ios::trunc) << text << kAuthenticationAndLoadSharing;
  }
  // Authentication, and load sharing of command processing with the three choices of a 64-bit
  // system, each with a rule row of its own (a choice without one is never offered to a caller).
  static constexpr char kAuthenticationAndLoadSharing[] =
      "\n*OpenUI *ZPD_IDC_ADVANCED_CHOICE_AUTHENTICATION: Boolean\n"
      "*ZPD_IDC_ADVANCED_CHOICE_AUTHENTICATION True: \"On\"\n"
      "*ZPD_IDC_ADVANCED_CHOICE_AUTHENTICATION False: \"Off\"\n"
      "*DefaultZPD_IDC_ADVANCED_CHOICE_AUTHENTICATION: False\n"
      "*CloseUI: *ZPD_IDC_ADVANCED_CHOICE_AUTHENTICATION\n"
      "*OpenUI *ZPD_RADIOLIST_17: PickOne\n"
      "*DefaultZPD_RADIOLIST_17: IDC_COMMAND_RADIO_AUTO32\n"
      "*ZPD_RADIOLIST_17 IDC_COMMAND_RADIO_AUTO32: \"Automatic\"\n"
      "*ZPD_RADIOLIST_17 IDC_COMMAND_RADIO_PRINTER32: \"Printer\"\n"
      "*ZPD_RADIOLIST_17 IDC_COMMAND_RADIO_DRIVER32: \"Driver\"\n"
      "*CloseUI: *ZPD_RADIOLIST_17\n"
      "*Item 960=LoadShareRules: {\n"
      "  { IDC_COMMAND_RADIO_AUTO32 NULL NULL NULL }\n"
      "  { IDC_COMMAND_RADIO_PRINTER32 NULL NULL NULL }\n"
      "  { IDC_COMMAND_RADIO_DRIVER32 NULL NULL NULL }\n"
      "}\n"
      "*Exclusive: {\n"
      "  { ZPD_RADIOLIST_17 NULL NULL LoadShareRules NULL NULL NULL NULL }\n"
      "}\n";
};

TEST_P(CapsStatusPairCustomPaperTest, EveryListedValueIsNamedOnceAndSetsThroughItsStatus) {
  // The custom sizes are among the papers and output papers handed out: the paper a user types
  // (256 as paper, 448 as output paper) and the first stored custom size (384), which the user
  // has named (a paper list leaves out a size no one named).
  DriverContext* context = Context();
  const std::u16string ini = PathGetSettingsIni(context);
  std::filesystem::create_directories(Host(std::string(ini.begin(), ini.end())).parent_path());
  char16_t section[64] = {};
  UserListFormatFreeSizeSection(section, 0, context);
  const std::pair<const char16_t*, const char16_t*> keys[] = {
      {u"wdmFreeSizeName", u"Poster"}, {u"wdmFreeSizeWidth", u"9921"}, {u"wdmFreeSizeLength", u"14031"},
      {u"wdmFreeSizeTray", u"4"},      {u"wdmFreeSizeOrient", u"1"}};
  for (const auto& [key, value] : keys) ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, ini.c_str()));
  ItemClearChangeFlags(context, kChangeFreeSizesLoaded);
  const std::vector<std::int32_t> papers = List(10), output = List(15);
  for (std::int32_t code : {kCustomPaperSize, 384})
    EXPECT_NE(std::find(papers.begin(), papers.end(), code), papers.end()) << code;
  for (std::int32_t code : {kCustomOutputSize, 384})
    EXPECT_NE(std::find(output.begin(), output.end(), code), output.end()) << code;
  EXPECT_EQ(Names(11, 64).size(), papers.size());
  // The walk reaches the authentication modes and the load-sharing choices the model adds.
  EXPECT_EQ(List(92), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(List(93), (std::vector<std::int32_t>{0, 1, 2}));
  ItemSetValue(Context(), item::zdmOutputOption3TypeFoldingUnit, 1);
  ItemSetValue(Context(), item::zdmOutputOption3TypeCuttingUnit, 1);
  NameEveryListedValue();
  SetEveryListedValue();
}

INSTANTIATE_TEST_SUITE_P(ColourModel, CapsStatusPairCustomPaperTest, ::testing::Values(kSampleModels[1]),
                         [](const auto& info) { return std::string(info.param.model); });

INSTANTIATE_TEST_SUITE_P(BothModels, CapsStatusPairTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
