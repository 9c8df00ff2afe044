// A page of the page table with a window for each control, bound to a context that carries the
// sample model; the tests of the control kinds and of the layout pass build their pages on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../built_library.h"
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
  // A resource library of the build, copied into the system folder and loaded; null when it
  // cannot be. The context takes it as its language or common library.
  HMODULE LoadBuiltLibrary(const char* file) {
    const std::filesystem::path system = machine_.root() / "drive" / "c" / "Windows" / "System32";
    std::filesystem::create_directories(system);
    if (!CopyBuiltLibrary(file, system)) return nullptr;
    const std::string path = std::string("C:\\Windows\\System32\\") + file;
    return LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
  }

  UiPage* page_ = nullptr;
};

}  // namespace zema::testing
