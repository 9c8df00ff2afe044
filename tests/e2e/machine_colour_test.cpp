// What a printer of each sample model says about its machine once the driver has initialised
// it: whether it prints colour comes from the model's description, in the devmodes the driver
// hands out, in the printer's default devmode that DC_COLORDEVICE reads and in a devmode an
// application kept from before; the installed options start at the model's defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../built_library.h"
#include "../common/driver_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace zema::testing {
namespace {

constexpr char16_t kPrinter[] = u"Machine";

struct Model {
  const char* model;
  const char16_t* driver;
  bool colour;
  // The installed options the model's description defaults: duplex unit, hard disk, finisher.
  ItemValue duplex, hdd, finisher;
};
void PrintTo(const Model& m, std::ostream* out) { *out << m.model; }

constexpr Model kModels[] = {
    {"ZEMH3210", u"ORVEN pelora TK H3210 ZEMA", false, 1, 0, 0},
    {"ZEMH4810", u"ORVEN pelora TK H4810 ZEMA", true, 1, 1, 1},
};

class MachineOfModel : public ::testing::TestWithParam<Model> {
 protected:
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(CopyBuiltLibrary(file, machine_.DriverFolder())) << file;
    ASSERT_TRUE(machine_.InstallDriver(GetParam().driver, GetParam().model));
    printer_ = machine_.AddPrinter(kPrinter, GetParam().driver);
    ASSERT_NE(printer_, nullptr);
  }
  DriverContext* Open() { return ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets); }

  DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

TEST_P(MachineOfModel, ColourAndInstalledOptionsComeFromTheModel) {
  const Model& m = GetParam();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ItemGetValue(context, item::zdmMachineTypeColor, nullptr), m.colour ? 1 : 0);
  EXPECT_EQ(DevmodeGetMachineType(ContextGetDevmode(context)) & 1, m.colour ? 1 : 0);
  EXPECT_EQ(ItemGetValue(context, item::zdmSourceOptionTypeDuplex, nullptr), m.duplex);
  EXPECT_EQ(ItemGetValue(context, item::zdmOutputOptionTypeHDD, nullptr), m.hdd);
  EXPECT_EQ(ItemGetValue(context, item::zdmOutputOption2TypeFinMF, nullptr), m.finisher);
  ContextRelease(context, kReleaseDestroy);
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_COLORDEVICE, nullptr, nullptr), m.colour ? 1 : 0);
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_DUPLEX, nullptr, nullptr), m.duplex);
}

// A devmode of this printer whose machine byte says otherwise (kept by an application from a
// driver that did not set it, or edited) does not turn a colour model grey, nor a monochrome one
// colour.
TEST_P(MachineOfModel, AnIncomingDevmodeCannotChangeTheMachinesColour) {
  const Model& m = GetParam();
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  std::vector<std::uint8_t> kept(ContextGetDevmode(context), ContextGetDevmode(context) + DevmodeGetSize());
  kept[kPrivMachineTypeOffset] = m.colour ? 0 : 1;
  ASSERT_EQ(DevmodeValidateAndMerge(context, kept.data(), kMergeDocumentProperties | kMergeInBuffer,
                                    static_cast<std::uint32_t>(kept.size())),
            1);
  EXPECT_EQ(ItemGetValue(context, item::zdmMachineTypeColor, nullptr), m.colour ? 1 : 0);
  ContextRelease(context, kReleaseDestroy);
}

INSTANTIATE_TEST_SUITE_P(SampleModels, MachineOfModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
