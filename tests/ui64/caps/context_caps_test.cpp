// DC_MEDIAREADY from a context: the papers the trays report, each once in tray order, named by the
// UI resource library; trays without a report or without a paper are left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../built_library.h"
#include "../../common/driver_machine.h"
#include "caps/context_caps.h"
#include "caps/printer_caps.h"
#include "context/context_open.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"

namespace zema::ui {
namespace {

class MediaReady : public zema::testing::PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    for (const char* file : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(zema::testing::CopyBuiltLibrary(file, machine_.DriverFolder())) << file;
    PrinterTest::SetUp();
    context_ = ContextOpen(printer_, printer_, kClassCapabilities);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    if (context_) ContextRelease(context_, kReleaseDestroy);
  }
  void Tray(int tray, ItemValue reported, ItemValue paper) {
    ItemSetValue(context_, item::zdmTrayField0 + tray, reported);
    ItemSetValue(context_, item::zdmTray1Paper + tray, paper);
  }
  std::vector<std::u16string> Names() {
    const int count = CapsMediaReady(context_, nullptr);
    std::vector<char16_t> buffer(static_cast<std::size_t>(count + 1) * kPaperNameChars, u'#');
    EXPECT_EQ(CapsMediaReady(context_, buffer.data()), count);
    EXPECT_EQ(buffer[static_cast<std::size_t>(count) * kPaperNameChars], u'#');
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(buffer.data() + static_cast<std::size_t>(i) * kPaperNameChars);
    return names;
  }

  DriverContext* context_ = nullptr;
};

TEST_F(MediaReady, ListsEachLoadedPaperOnceInTrayOrder) {
  EXPECT_EQ(Names(), std::vector<std::u16string>{});
  Tray(0, 1, 9);          // A4
  Tray(1, 1, 8);          // A3
  Tray(2, 1, 9);          // A4 again
  Tray(3, 0, 1);          // Letter, but the tray reports nothing
  Tray(5, 1, 0);          // a report without a paper
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A4", u"A3"}));
}

TEST_F(MediaReady, ThirtyTwoTraysOfDifferentPapersFillTheWholeList) {
  for (int tray = 0; tray < kMediaReadyTrays; ++tray) Tray(tray, 1, 1 + tray);
  EXPECT_EQ(Names().size(), static_cast<std::size_t>(kMediaReadyTrays));
}

}  // namespace
}  // namespace zema::ui
