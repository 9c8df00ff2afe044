// The sample printer with its UI resource libraries: contexts opened on it in a chosen display
// language, the built English and common libraries and the tests' French library installed into
// the driver folder on demand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "texts/languages.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/user_script.h"

namespace zema::testing {

inline constexpr int kEnglish = 1;
inline constexpr int kFrench = 6;

class ResourceTest : public PrinterTest {
 protected:
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
    winsim::testing::ResetUserScript();
  }

  // A sheets context whose display language is `language` (set before any library is loaded).
  DriverContext* Open(int language = kEnglish) {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (!context) return nullptr;
    opened_.push_back(context);
    ItemSetValue(context, item::zdmLanguageID, language);
    // The model defaults of the first devmode may have loaded texts already: the libraries are
    // chosen again for the language set here.
    ResFreeModules(context);
    return context;
  }

  void InstallEnglish() {
    ASSERT_TRUE(machine_.InstallStandIn("ZEMA32us.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
    ASSERT_TRUE(machine_.InstallStandIn("ZEMAC2XX.DLL"));
  }
  void InstallFrench() {
    std::error_code error;
    std::filesystem::copy_file(ZEMA_LANGUAGE_FIXTURE, machine_.DriverFolder() / "ZEMA32fr.DLL",
                               std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << error.message();
  }

  std::vector<DriverContext*> opened_;
};

}  // namespace zema::testing
