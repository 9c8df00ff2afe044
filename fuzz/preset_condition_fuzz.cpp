// The condition language of preset files over arbitrary text: a preset file is outside input, so
// any text of a condition key is scanned inside its bounds, answers true, false or malformed,
// and leaves the settings it is judged against as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context_basic.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "model/model_image.h"
#include "model/model_lookup.h"
#include "model/model_parse.h"
#include "storage/preset_conditions.h"
#include "driver_fixture.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// Two options whose hidden conditions follow two installed options of the machine.
constexpr char kModel[] =
    "*OpenUI *ZPD_ConditionOption: PickOne\n"
    "*DefaultZPD_ConditionOption: Opt_Duplex\n"
    "*ZPD_ConditionOption Opt_Duplex: \"Duplex\"\n"
    "*ZPD_ConditionOption Opt_HDD: \"Hard disk\"\n"
    "*CloseUI: *ZPD_ConditionOption\n"
    "*Judge 1=HasDuplex: ZPD_OptionDuplex == 1\n"
    "*Judge 2=HasHdd: ZPD_OptionHDD == 1\n"
    "*Item 1=Conditions: { { Opt_Duplex HasDuplex NULL NULL } { Opt_HDD HasHdd NULL NULL } }\n"
    "*Exclusive: { { ZPD_ConditionOption NULL NULL Conditions NULL NULL NULL NULL } }\n";

struct Fixture {
  winsim::testing::TestMachine machine;
  zema::DriverContext* context = nullptr;
  std::unique_ptr<zema::ModelImage> image;
  zema::ImageRecord node;
  zema::fuzzing::FixedContext* fixed = nullptr;  // its working image put back before every input
};

Fixture& Fixed() {
  static Fixture* fixture = [] {
    auto* made = new Fixture();
    zema::SetCoreVariant(zema::CoreVariant::Exc);
    made->context = zema::ContextCreateFromTemplate();
    made->image = zema::ModelBuildImage(zema::ModelParseText(kModel));
    if (!made->context || !made->image) std::abort();
    made->context->image = made->image.get();
    made->node =
        zema::ModelFindNodeBySymbol(zema::ModelFindSymbolByName(zema::kConditionItemSymbol)->number, made->context);
    if (!made->node) std::abort();
    made->fixed = new zema::fuzzing::FixedContext(made->context);
    zema::fuzzing::RemoveAtExit(made->machine.root());
    return made;
  }();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& fixture = Fixed();
  if (size < 1) return 0;
  fixture.fixed->Restore();
  // The first byte sets the machine's two options and whether the text goes through a file.
  zema::ItemSetValue(fixture.context, 10014, data[0] & 1);
  zema::ItemSetValue(fixture.context, 10070, (data[0] >> 1) & 1);
  std::u16string text;
  // Bit 2: the text as UTF-16 pairs, else one character per byte.
  const size_t step = (data[0] & 4) ? 2 : 1;
  for (size_t i = 1; i + step <= size; i += step)
    text.push_back(static_cast<char16_t>(step == 2 ? data[i] | (data[i + 1] << 8) : data[i]));
  if (text.find(u'\0') != std::u16string::npos) text.resize(text.find(u'\0'));

  const std::uint32_t bytes = zema::DevmodeGetWorkSize();
  std::vector<std::uint8_t> before(fixture.context->working_devmode, fixture.context->working_devmode + bytes);
  zema::ConditionTerm term{};
  for (const char16_t* at = text.c_str(); const int used = zema::PresetScanConditionTerm(at, &term); at += used)
    if (used < 0 || at + used > text.c_str() + text.size()) std::abort();
  const auto answer = zema::PresetEvalCondition(text.c_str(), true, fixture.node, fixture.context);
  if (answer != zema::PresetEvalCondition(text.c_str(), true, fixture.node, fixture.context)) std::abort();
  if (data[0] & 8) {
    // A file of this input alone: a text with a line break leaves lines behind that the next
    // write of the key would not replace.
    DeleteFileW(u"C:\\fuzz.zsd");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, u"C:\\fuzz.zsd");
    WritePrivateProfileStringW(u"condition", u"ConditionOption0_0", text.c_str(), u"C:\\fuzz.zsd");
    const int result = zema::PresetCheckConditions(u"C:\\fuzz.zsd", fixture.context);
    if (result != 0 && result != 1) std::abort();
  }
  if (std::memcmp(before.data(), fixture.context->working_devmode, bytes) != 0) std::abort();
  return 0;
}
