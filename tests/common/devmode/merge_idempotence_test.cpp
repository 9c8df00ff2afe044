// A merge brings any devmode to a state that a second merge keeps: what the driver hands back,
// handed in again, comes back unchanged. The printer's own starting settings are such a state.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "devmode/common_block.h"
#include "devmode/devmode_convert.h"
#include "devmode/devmode_merge.h"
#include "devmode_fixture.h"
#include "tables/fixed_tables.h"
#include "items/item_ids.h"

namespace zema {
namespace {

using Devmode = std::vector<std::uint8_t>;

// The merges of a caller's devmode: document properties without a sheet, a conversion, whose
// merge runs the model's rules over the result, and the check of a devmode's form.
const struct Caller {
  const char* name;
  std::uint32_t flags;
} kCallers[] = {
    {"document properties", DM_IN_BUFFER | DM_COPY | kMergeDocumentProperties | kMergeDocumentSheets},
    {"conversion", kMergeInBuffer | kMergeConversion},
    {"form check", kMergeInBuffer | kMergeFormCheck},
};

struct Shape {
  const char* name;
  void (*apply)(Devmode&);
  // Settings the private part brings in place of the printer's own (none where the item is 0).
  struct Setting {
    int item;
    std::int32_t value;
  } settings[2] = {};
};

class MergeIdempotenceTest : public testing::DevmodeTest {
 protected:
  // The printer's own devmode with the shape's settings in its private part.
  Devmode OwnWith(const Shape& shape) {
    const Devmode kept = Own();
    for (const Shape::Setting& setting : shape.settings)
      if (setting.item) ItemSetValue(context_, setting.item, setting.value);
    Devmode own = Own();
    std::copy(kept.begin(), kept.end(), Working());
    return own;
  }
  // One call on a context made for it: the input merged and the result written as the caller
  // gets it.
  Devmode MergeOnce(const Devmode& in, std::uint32_t flags) {
    DriverContext* context = ContextOpen(printer_, printer_, kClassDocumentNoUi);
    if (!context) return {};
    DevmodeValidateAndMerge(context, in.data(), flags, static_cast<std::uint32_t>(in.size()));
    Devmode out(DevmodeGetSize(), 0);
    DevmodeMerge(context, in.data(), out.data());
    ContextRelease(context, kReleaseDestroy);
    return out;
  }
};

// A 31-character form name without its terminator: the field's last character is not zero.
void UnterminatedFormName(Devmode& d) {
  for (std::uint32_t i = 0; i < dm::kFormNameChars; ++i) WriteU16(d.data(), dm::kFormName + 2 * i, u'F');
}

void SetQuality(Devmode& d, std::int16_t quality) {
  DmSetShort(d.data(), dm::kPrintQuality, quality);
  DmSetFields(d.data(), DmFields(d.data()) | DM_PRINTQUALITY);
}

void CustomSize(Devmode& d, std::int16_t length, std::int16_t width) {
  DmSetShort(d.data(), dm::kPaperSize, 256);
  DmSetShort(d.data(), dm::kPaperLength, length);
  DmSetShort(d.data(), dm::kPaperWidth, width);
  DmSetFields(d.data(), (DmFields(d.data()) | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE);
}

// Paper 256 with a length of 0 and every bit the caller may claim for it: no custom size at all.
void CustomSizeWithoutLength(Devmode& d, std::uint32_t fields) {
  CustomSize(d, 0, 256);
  DmSetFields(d.data(), fields);
}

// The public part alone, as an application without this driver's private part hands it.
void PublicOnly(Devmode& d) {
  d.resize(DevmodeGetPublicSize());
  WriteU16(d.data(), dm::kDriverExtra, 0);
}

void LoneLength(Devmode& d, std::uint32_t offset, std::uint32_t bit) {
  PublicOnly(d);
  DmSetShort(d.data(), offset, 256);
  DmSetShort(d.data(), dm::kPrintQuality, 256);
  DmSetFields(d.data(), bit | DM_PRINTQUALITY);
}

const Shape kShapes[] = {
    {"as it is", [](Devmode&) {}},
    {"scale 1", [](Devmode& d) { DmSetShort(d.data(), dm::kScale, 1), DmSetFields(d.data(), DmFields(d.data()) | DM_SCALE); }},
    {"scale 256", [](Devmode& d) { DmSetShort(d.data(), dm::kScale, 256), DmSetFields(d.data(), DmFields(d.data()) | DM_SCALE); }},
    {"scale 0", [](Devmode& d) { DmSetShort(d.data(), dm::kScale, 0), DmSetFields(d.data(), DmFields(d.data()) | DM_SCALE); }},
    {"scale 5000", [](Devmode& d) { DmSetShort(d.data(), dm::kScale, 5000), DmSetFields(d.data(), DmFields(d.data()) | DM_SCALE); }},
    {"scale 50 without its bit", [](Devmode& d) { DmSetShort(d.data(), dm::kScale, 50), DmSetFields(d.data(), DmFields(d.data()) & ~DM_SCALE); }},
    {"form name alone, 31 characters", [](Devmode& d) { UnterminatedFormName(d), DmSetFields(d.data(), DM_FORMNAME); }},
    {"form name with every field", [](Devmode& d) { UnterminatedFormName(d), DmSetFields(d.data(), 0xFFFFFFFF); }},
    {"empty form name with its bit", [](Devmode& d) { WriteU16(d.data(), dm::kFormName, 0), DmSetFields(d.data(), DmFields(d.data()) | DM_FORMNAME); }},
    // Custom sizes past the model's limits: the custom-size settings hold what the page holds.
    {"custom 2252.8 x 77 mm", [](Devmode& d) { CustomSize(d, 22528, 770); }},
    {"custom 0.1 x 0.1 mm", [](Devmode& d) { CustomSize(d, 1, 1); }},
    {"custom 3276.7 x 3276.7 mm", [](Devmode& d) { CustomSize(d, 32767, 32767); }},
    // A custom size under a paper code the model has not (the code is not 256), on a printer
    // whose custom sizes carry the paper bit: the result says it is a custom size, or the next
    // merge, seeing the paper bit, drops the size for the default paper.
    {"custom 297 x 210 mm under paper 11273", [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetShort(d.data(), dm::kPaperSize, 11273); }, {{item::zdmHidden2Func24, 1}}},
    {"custom 297 x 210 mm under paper 0", [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetShort(d.data(), dm::kPaperSize, 0); }, {{item::zdmHidden2Func24, 1}}},
    {"custom 297 x 210 mm under paper A4", [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetShort(d.data(), dm::kPaperSize, 9); }, {{item::zdmHidden2Func24, 1}}},
    {"custom 297 x 210 mm under paper 11273, without the paper bit", [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetShort(d.data(), dm::kPaperSize, 11273); }},
    // Paper 256 with no length is no custom size: the paper stays one the driver can print on.
    {"custom 0 x 25.6 mm", [](Devmode& d) { CustomSize(d, 0, 256); }},
    {"paper 256 of length 0 with the paper bit", [](Devmode& d) { CustomSizeWithoutLength(d, 0x1007F03); }},
    {"paper 256 of length 0 with the paper bits", [](Devmode& d) { CustomSizeWithoutLength(d, 0x0F); }},
    {"paper 256 of length 0 with DM_PAPERSIZE alone", [](Devmode& d) { CustomSizeWithoutLength(d, DM_PAPERSIZE); }},
    // A paper length or width without the paper bits, beside a quality the model has not: the
    // lengths are the paper's, not the caller's.
    {"a paper length beside quality 256", [](Devmode& d) { LoneLength(d, dm::kPaperLength, DM_PAPERLENGTH); }},
    {"a paper width beside quality 256", [](Devmode& d) { LoneLength(d, dm::kPaperWidth, DM_PAPERWIDTH); }},
    {"media type 3 alone", [](Devmode& d) { DmSetLong(d.data(), dm::kMediaType, 3), DmSetFields(d.data(), DM_MEDIATYPE); }},
    // A common-settings request that asks for nothing: the merge that carries it out refreshes the
    // public fields from the settings, the next merge of the result carries out none.
    {"a common-settings request asking nothing", [](Devmode& d) { d[kCommonRequestOffset + 1] = 1; }},
    // A media setting the rules do not keep: the public field says the media they settle.
    {"media setting 0", [](Devmode&) {}, {{item::zdmMediaType, 0}}},
    {"media setting 0, media type 3 claimed", [](Devmode& d) { DmSetLong(d.data(), dm::kMediaType, 3), DmSetFields(d.data(), DmFields(d.data()) | DM_MEDIATYPE); }, {{item::zdmMediaType, 0}}},
    // A custom size the limits hold, shown in inches: the length the public fields show in 0.1 mm
    // gives the page's dots again.
    {"297 x 210 mm as paper 256 with the paper bit alone, shown in inches, short sizes allowed",
     [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetFields(d.data(), (DmFields(d.data()) | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)); },
     {{item::zdmDspUnit, 4}, {item::zdmFuncSelectFreeShortOver, 1}}},
    // A custom-size setting between two steps of 0.1 mm, taken for paper 256 from the private part.
    {"paper 256 with the paper bit alone, a custom length of 12336 dots in the settings, short sizes allowed",
     [](Devmode& d) { CustomSize(d, 2970, 2100), DmSetFields(d.data(), (DmFields(d.data()) | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH)); },
     {{item::zdmPaperFreeSizeLength, 12336}, {item::zdmFuncSelectFreeShortOver, 1}}},
    // Duplex on with a duplex type the rules do not keep, handed in without DM_DUPLEX: dmDuplex
    // says the duplex the rules settle, or the next merge takes a simplex field back.
    {"duplex on with duplex type 0, orientation and paper claimed alone",
     [](Devmode& d) { DmSetFields(d.data(), DM_ORIENTATION | DM_PAPERSIZE); },
     {{item::zdmFuncSelectDuplex, 1}, {item::zdmDuplexType, 0}}},
    {"media type 3 alone, public part only", [](Devmode& d) { PublicOnly(d), DmSetLong(d.data(), dm::kMediaType, 3), DmSetFields(d.data(), DM_MEDIATYPE); }},
    {"every field bit", [](Devmode& d) { DmSetFields(d.data(), 0xFFFFFFFF); }},
    {"no field bit", [](Devmode& d) { DmSetFields(d.data(), 0); }},
    {"copies 0", [](Devmode& d) { DmSetShort(d.data(), dm::kCopies, 0); }},
    {"paper 9999", [](Devmode& d) { DmSetShort(d.data(), dm::kPaperSize, 9999); }},
    {"landscape, duplex 3", [](Devmode& d) { DmSetShort(d.data(), dm::kOrientation, 2), DmSetShort(d.data(), dm::kDuplex, 3); }},
    // A quality the model has no resolution for: the rules settle the resolution, and what was
    // derived from the caller's quality (the balance macro's default) follows the settled one.
    {"quality 7", [](Devmode& d) { SetQuality(d, 7); }},
    {"quality 150", [](Devmode& d) { SetQuality(d, 150); }},
    {"quality 1200", [](Devmode& d) { SetQuality(d, 1200); }},
    {"quality 0", [](Devmode& d) { SetQuality(d, 0); }},
    {"quality DMRES_HIGH", [](Devmode& d) { SetQuality(d, -4); }},
};

TEST_F(MergeIdempotenceTest, ASecondMergeKeepsWhatTheFirstGaveBack) {
  for (const Caller& caller : kCallers) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(caller.name) + ", " + shape.name);
      Devmode in = OwnWith(shape);
      shape.apply(in);
      const Devmode once = MergeOnce(in, caller.flags);
      ASSERT_EQ(once.size(), DevmodeGetSize());
      const Devmode twice = MergeOnce(once, caller.flags);
      for (std::uint32_t i = 0; i < once.size(); ++i) {
        if (once[i] == twice[i]) continue;
        ADD_FAILURE() << "byte " << i << " was " << int(once[i]) << ", then " << int(twice[i]);
        break;
      }
    }
  }
}

// Devmodes from outside that a fuzz target found unsettled, kept in its seed corpus (the first
// byte there picks the target's call; the rest is the devmode): each caller's merge of one gives a
// devmode that the same merge keeps. The first turns pages per sheet on with a page layout no
// kind has; the second signs a private part of garbage.
TEST_F(MergeIdempotenceTest, KeptDevmodesFromOutsideMergeToThemselves) {
  const char* seeds[] = {"document_properties_fuzz/docprops-unstable", "devmode_merge_fuzz/devmode-unstable-536"};
  for (const char* seed : seeds) {
    std::ifstream file(std::string(ZEMA_SOURCE_DIR_PATH) + "/fuzz/corpus/" + seed, std::ios::binary);
    Devmode in{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(in.size(), std::size_t{dm::kHeaderBytes}) << seed;
    in.erase(in.begin());
    in.resize(std::max<std::size_t>(in.size(), std::size_t{DmSize(in.data())} + DmDriverExtra(in.data())), 0);
    for (const Caller& caller : kCallers) {
      SCOPED_TRACE(std::string(seed) + ", " + caller.name);
      const Devmode once = MergeOnce(in, caller.flags);
      ASSERT_EQ(once.size(), DevmodeGetSize());
      const Devmode twice = MergeOnce(once, caller.flags);
      for (std::uint32_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(int(twice[i]), int(once[i])) << "byte " << i << " changed in the second merge";
    }
  }
}

// A private part that turns duplex on, handed in without DM_DUPLEX and with a simplex dmDuplex:
// the result's public field says duplex, so the next merge keeps it on.
TEST_F(MergeIdempotenceTest, DuplexSettingsWithoutDmDuplexComeBackAsTheyWent) {
  ItemSetValue(context_, item::zdmFuncSelectDuplex, 1);
  Devmode in = Own();
  DmSetShort(in.data(), dm::kDuplex, 1);
  DmSetFields(in.data(), DmFields(in.data()) & ~DM_DUPLEX);
  for (const Caller& caller : kCallers) {
    SCOPED_TRACE(caller.name);
    const Devmode once = MergeOnce(in, caller.flags);
    const Devmode twice = MergeOnce(once, caller.flags);
    EXPECT_NE(DmShort(once.data(), dm::kDuplex), 1);
    for (std::uint32_t i = 0; i < once.size(); ++i) {
      if (once[i] == twice[i]) continue;
      ADD_FAILURE() << "byte " << i << " was " << int(once[i]) << ", then " << int(twice[i]);
      break;
    }
  }
}

// The printer's starting settings are inside what their own checks accept: the sheet shows them
// as they are, where a scale of 0 would show as "0 %".
TEST_F(MergeIdempotenceTest, TheStartingSettingsAreInRange) {
  const struct {
    int id;
    bool (*accepts)(std::int32_t);
  } cases[] = {
      {item::zdmScaleH, [](std::int32_t v) { return v >= 20 && v <= 400; }},
      {item::zdmScaleV, [](std::int32_t v) { return v >= 20 && v <= 400; }},
      {item::zdmBalanceMacro, [](std::int32_t v) { return ItemIsBuiltinValue(item::zdmBalanceMacro, v); }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.accepts(Value(c.id))) << c.id << ": " << Value(c.id);
}

}  // namespace
}  // namespace zema





