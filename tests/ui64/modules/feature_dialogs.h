// A context of the sample printer with the user-interface library's module hooks and its
// resource library, whose sub-dialogs a test opens and drives as a person would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../built_library.h"
#include "../../common/storage/storage_fixture.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"
#include "modules/ui_modules.h"
#include "pages/page_dialog.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "texts/strings.h"
#include "winsim/user_script.h"

namespace zema::testing {

class FeatureDialogTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    ASSERT_TRUE(CopyBuiltLibrary("ZEMA32us.DLL", machine_.DriverFolder()));
    SetCoreVariant(CoreVariant::Ui);
    ASSERT_EQ(ui::UiInstallModuleHooks(), 1);
    winsim::testing::ResetUserScript();
    context_ = OpenWithDialogs();
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    StorageTest::TearDown();
    winsim::testing::ResetUserScript();
    ModuleRemoveDialogHooks();
  }

  // A context of the sheets with its resource library and the folders of its settings.
  DriverContext* OpenWithDialogs() {
    DriverContext* context = Open();
    if (!context) return nullptr;
    EXPECT_NE(ResGetLanguageModule(context), nullptr);
    std::filesystem::create_directories(Host(PathGetSettingsIni(context)).parent_path());
    char16_t folder[MAX_PATH] = {};
    if (PathGetSettingsDir(folder, MAX_PATH, context) > 0) std::filesystem::create_directories(Host(folder));
    return context;
  }

  // Opens `page` as a modal dialog of `context` and runs `actions`, which must close it.
  INT_PTR Run(DriverContext* context, int page, std::vector<winsim::testing::UiAction> actions) {
    winsim::testing::QueueUiActions(std::move(actions));
    const INT_PTR answer = ui::PageOpenSubDialog(context, 4, page, nullptr);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    return answer;
  }

  void WriteFile(const std::u16string& path, const std::vector<char>& bytes) {
    std::filesystem::create_directories(Host(path).parent_path());
    std::ofstream(Host(path), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  DriverContext* context_ = nullptr;
};

}  // namespace zema::testing
