// The chapter page's tray list as the chapter module fills it: every tray of the setting, those
// the printer uses to separate chapters marked with the note of their separation tray.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "modules/ui_modules.h"
#include "page_fixture.h"

namespace zema::testing {
namespace {

class ChapterTraysTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_EQ(ui::UiInstallModuleHooks(), 1);
    // The context takes the table with the dialog hooks.
    ModuleEndAll(context_);
    ModuleStartAll(context_);
  }
  void TearDown() override {
    PageTest::TearDown();
    ModuleRemoveDialogHooks();
  }
  std::vector<std::u16string> Entries(int id) {
    std::vector<std::u16string> out;
    HWND combo = Control(id)->window;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t text[1025] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
};

TEST_F(ChapterTraysTest, SeparationTraysCarryTheirNote) {
  BuildPage(1044, true);
  const std::vector<std::u16string> plain = Entries(2771);
  ASSERT_EQ(plain.size(), 3u) << "the trays of the chapter tray setting";
  // Tray 2 (tray number 1) separates chapters of the second kind, the bypass tray (27) of the third.
  Set(item::zdmTrayChapterSep2, 1 << 1);
  Set(item::zdmTrayChapterSep3, 1 << 27);
  DestroyPageWindows(page_);
  BuildPage(1044, true);
  const std::vector<std::u16string> marked = Entries(2771);
  ASSERT_EQ(marked.size(), 3u);
  EXPECT_EQ(marked[0], plain[0]);
  EXPECT_EQ(marked[1].substr(0, plain[1].size() + 3), plain[1] + u"   ");
  EXPECT_EQ(marked[2].substr(0, plain[2].size() + 3), plain[2] + u"   ");
}

}  // namespace
}  // namespace zema::testing
