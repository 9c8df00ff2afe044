// The job settings a device instance refreshes at document start, on a real printer's context:
// job-code texts an escape set survive the reload and the merge of the application's devmode
// (which knew nothing of them), the collate switch follows that devmode, and the automatic
// output-paper fits replace the user's output size only where they apply, keeping it to give
// back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../common/driver_machine.h"
#include "../../common/stored_items.h"
#include "context/context_open.h"
#include "clients/bidi_client.h"
#include "storage/folders.h"
#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "item_texts.h"
#include "storage/item_persistence.h"
#include "pdev/job_settings.h"

namespace zema::gr {
namespace {

class JobSettings : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Gr);
    PrinterTest::SetUp();
    context_ = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    if (context_) ContextRelease(context_, kReleaseDestroy);
    SetCoreVariant(CoreVariant::Ui);
  }
  // The working devmode as the application handed it over.
  std::vector<std::uint8_t> Devmode() {
    const std::uint8_t* w = ContextGetDevmode(context_);
    return std::vector<std::uint8_t>(w, w + DevmodeGetSize());
  }
  void SetText(int id, const std::string& text) { testing::SetItemText(context_, id, text); }
  std::string Text(int id) { return testing::ItemText(context_, id); }

  ItemValue Get(int id) { return ItemGetValue(context_, id, nullptr); }

  DriverContext* context_ = nullptr;
};

TEST_F(JobSettings, EscapeSetJobCodesSurviveTheReloadAndTheMerge) {
  SetText(item::zdmOwnerName, "Old owner");
  const std::vector<std::uint8_t> application = Devmode();
  struct Case {
    int item;
    std::string text;
  } cases[] = {{item::zdmUserCode, "12345678"}, {item::zdmOwnerName, "Escape owner"},
               {item::zdmDocumentName, "Minutes"},  {item::zdmTelNo, "+41 44 000 00 00"},
               {item::zdmUserID, "u0042"}};
  for (const Case& c : cases) SetText(c.item, c.text);
  ItemSetValue(context_, item::zdmTelLine, 3);
  ItemSetValue(context_, item::zdmFunc2SelectPreviewFlag, 0);
  EXPECT_EQ(JobSettingsRefresh(context_, application.data(), 0x20008, printer_, 0), 1);
  for (const Case& c : cases) EXPECT_EQ(Text(c.item), c.text) << c.item;
  EXPECT_EQ(Get(item::zdmTelLine), 3);
  EXPECT_EQ(Get(item::zdmFunc2SelectPreviewFlag), 1);
  // Without an escape's text the devmode's stands.
  SetText(item::zdmOwnerName, "");
  EXPECT_EQ(JobSettingsRefresh(context_, application.data(), 0x20008, printer_, 0), 1);
  EXPECT_EQ(Text(item::zdmOwnerName), "Old owner");
}

// Whether bidirectional information is in use comes from the printer data, unless the shared
// INI names the printer and the printer is not a connection.
TEST_F(JobSettings, TheBidirectionalFlagComesFromWhereThePrinterKeepsIt) {
  const struct {
    const char* what;
    DWORD printer_data;
    bool shared_ini, remote, queried;
  } cases[] = {
      {"printer data on", 1, false, false, true},
      {"printer data off", 0, false, false, false},
      {"the shared INI's flag", 0, true, false, true},
      {"a connection reads its printer data", 0, true, true, false},
  };
  // The settings folder, where the user-interface library keeps the shared INI.
  char16_t folder[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSettingsDir(folder, MAX_PATH, context_));
  CreateDirectoryW(folder, nullptr);
  for (const auto& c : cases) {
    ASSERT_TRUE(BidiSetFlag(context_, c.printer_data)) << c.what;
    if (c.shared_ini) BidiIniSetFlag(context_);
    EXPECT_EQ(BidiIniHasFlag(context_), c.shared_ini) << c.what;
    ContextSetEnvFlag(context_, EnvFlag::RemotePrinter, c.remote ? 1 : 0);
    ContextSetEnvFlag(context_, EnvFlag::BidiQueried, c.queried ? 0 : 1);
    BidiRefreshQueriedFlag(context_);
    EXPECT_EQ(ContextGetEnvFlag(context_, EnvFlag::BidiQueried), c.queried ? 1 : 0) << c.what;
  }
}

TEST_F(JobSettings, CollateFollowsTheApplicationsDevmode) {
  struct Case {
    bool field;
    short collate;
    ItemValue sort_before, sort_after;
  } cases[] = {{false, 1, 1, 0},
               {true, DMCOLLATE_TRUE, 0, 1},
               {true, DMCOLLATE_FALSE, 1, 0},  // the application asked for uncollated copies
               {true, 7, 1, 1}};               // neither answer: the stored choice stands
  for (const Case& c : cases) {
    std::uint8_t* w = ContextGetDevmode(context_);
    if (c.field)
      DmAddFields(w, DM_COLLATE);
    else
      DmClearFields(w, DM_COLLATE);
    WriteField<std::int16_t>(w, dm::kCollate, c.collate);
    ItemSetValue(context_, item::zdmFuncSelectSort, c.sort_before);
    JobTrayFixups(context_);
    EXPECT_EQ(Get(item::zdmFuncSelectSort), c.sort_after) << c.field << " " << c.collate;
  }
}

TEST_F(JobSettings, TheAutomaticFitReplacesTheOutputSizeOnlyWhereItAppliesAndKeepsTheUsers) {
  struct Case {
    const char* name;
    ItemValue output, paper, nup;
    bool fits;
    ItemValue scale_after, type_after;
  } cases[] = {
      {"B4 on the automatic size fits the automatic paper and scales to it", 1024, 12, 0, true, 1, 2},
      {"with N-up the size fits, the scale stays", 1024, 12, 1, true, 0, 1},
      {"A4 is the automatic paper already", 1024, 9, 0, false, 0, 1},
      {"a size of the user's own is kept", 9, 12, 0, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemSetValue(context_, item::zdmFrontFunc, kFrontFuncFitA);
    ItemSetValue(context_, item::zdmExtOutput2A4Fit, 1);
    ItemSetValue(context_, item::zdmPrnMethod, 0);
    ItemSetValue(context_, item::dmPaperSize, c.paper);
    ItemSetValue(context_, item::zdmOutPaperSize, c.output);
    ItemSetValue(context_, item::zdmFuncSelectNup, c.nup);
    ItemSetValue(context_, item::zdmFuncSelectScale, 0);
    ItemSetValue(context_, item::zdmScaleType, 1);
    JobTraySetSavedA(context_, false);
    JobTrayAutoFitA(context_);
    EXPECT_EQ(JobTrayIsSavedA(context_), c.fits);
    EXPECT_EQ(Get(item::zdmOutPaperSize), c.fits ? ItemGetAutoPaperSize(context_) : c.output);
    EXPECT_EQ(Get(item::zdmFuncSelectScale), c.scale_after);
    EXPECT_EQ(Get(item::zdmScaleType), c.type_after);
    JobTrayRestoreA(context_);
    EXPECT_EQ(Get(item::zdmOutPaperSize), c.output) << "the user's own size back";
    EXPECT_EQ(Get(item::zdmFuncSelectScale), 0);
    EXPECT_EQ(Get(item::zdmScaleType), 1);
  }
}

// The refresh at document start reads the printer's stored device settings as they are then: a
// write another caller made after the device instance opened its context, through its own handle
// or from another process, is what the job gets.
TEST_F(JobSettings, TheRefreshReadsWhatAnotherCallerStoredSinceTheOpen) {
  // Writes the items through a handle and context of its own, in this process or a child.
  auto store = [](bool other_process, std::int32_t memory, std::int32_t logging) {
    return zema::testing::StoreItemsElsewhere(other_process,
                                              {{item::zdmPrinterMemory, memory}, {item::zdmLogging, logging}});
  };
  const struct {
    const char* what;
    bool other_process;
    std::int32_t memory, logging;
  } cases[] = {
      {"another handle", false, 65536, 3},
      {"another handle again", false, 131072, 5},
      {"another process", true, 262144, 6},
      {"another process again", true, 524288, 2},
  };
  for (const auto& c : cases) {
    ContextRelease(context_, kReleaseDestroy);
    context_ = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    ASSERT_NE(context_, nullptr) << c.what;
    ASSERT_TRUE(store(c.other_process, c.memory, c.logging)) << c.what;
    EXPECT_EQ(JobSettingsRefresh(context_, nullptr, 0x20008, printer_, 0), 1) << c.what;
    EXPECT_EQ(Get(item::zdmPrinterMemory), c.memory) << c.what;
    EXPECT_EQ(Get(item::zdmLogging), c.logging) << c.what;
  }
}

}  // namespace
}  // namespace zema::gr
