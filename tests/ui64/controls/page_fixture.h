// A page of the page table with a window for each control, bound to a context that carries the
// sample model; the tests of the control kinds and of the layout pass build their pages on it.
#pragma once

#include <gtest/gtest.h>

#include "../../common/model/image_context_fixture.h"
#include "../page_windows.h"
#include "winsim/user_script.h"

namespace zema::testing {

class PageTest : public ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseSample("ZEMH3210");
    winsim::testing::ResetUserScript();
  }
  void TearDown() override {
    DestroyPageWindows(page_);
    winsim::testing::ResetUserScript();
    ImageContextTest::TearDown();
  }

  // `as_dialog`: the page window is a dialog whose procedure routes the controls' messages.
  void BuildPage(int page_id, bool as_dialog) {
    page_ = PageFind(context_, page_id);
    ASSERT_NE(page_, nullptr);
    BuildPageWindows(context_, page_, as_dialog);
  }
  UiControl* Control(int id) { return ui::ControlFindOnPage(page_, id); }

  UiPage* page_ = nullptr;
};

}  // namespace zema::testing
