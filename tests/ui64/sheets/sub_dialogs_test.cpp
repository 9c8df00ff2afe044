// The sub-dialogs the document sheet's buttons open, on each sample model, driven as a person
// drives them: a value changed in the dialog and confirmed reaches the devmode the sheet hands
// back; the same change cancelled leaves it as a sheet closed without touching anything; a file
// the dialog cannot use keeps it open with its warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace sub_dialogs_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

struct SubDialog {
  const char* name;
  int button;                      // on the page that has it
  std::vector<UiAction> change;    // inside the dialog
};

std::vector<SubDialog> Dialogs() {
  return {
      {"covers and chapters", 3533, {ui::Click(2071)}},
      {"text watermark", 2091, {ui::Type(2310, u"Draft"), ui::Type(2312, u"DRAFT")}},
  };
}

class SubDialogSheets : public SheetScriptTest {
 protected:
  // The sheet opened, the dialog of `button` opened and changed, closed with `close`, the sheet
  // closed with OK; the devmode it handed back. `in_dialog` answers whether the window in front
  // after the close is still the dialog.
  Buffer RunDialog(const SamplePrinter& p, int button, std::vector<UiAction> change, int close,
                   bool* still_open = nullptr) {
    std::vector<UiAction> actions{ui::Call([button](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, button)); }),
                                  ui::Click(button)};
    for (UiAction& action : change) actions.push_back(std::move(action));
    actions.push_back(ui::Click(close));
    actions.push_back(ui::Call([still_open](HWND front) {
      const bool sheet = SendMessageW(front, PSM_GETTABCONTROL, 0, 0) != 0;
      if (still_open) *still_open = !sheet;
      if (!sheet) PostMessageW(front, WM_COMMAND, IDCANCEL, 0);
    }));
    actions.push_back(ui::Click(IDOK));
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    return out;
  }

  Buffer Untouched(const SamplePrinter& p) {
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, {ui::Click(IDOK)}, out), IDOK);
    return out;
  }
};

TEST_F(SubDialogSheets, AConfirmedChangeReachesTheDevmodeAndACancelledOneDoesNot) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    const Buffer untouched = Untouched(p);
    for (SubDialog& dialog : Dialogs()) {
      SCOPED_TRACE(dialog.name);
      const Buffer cancelled = RunDialog(p, dialog.button, dialog.change, IDCANCEL);
      EXPECT_EQ(cancelled, untouched);
      const Buffer confirmed = RunDialog(p, dialog.button, dialog.change, IDOK);
      EXPECT_NE(confirmed, untouched);
    }
  }
}

// A picture watermark or an overlay whose file cannot be used keeps its dialog open with the
// warning, and nothing of it reaches the devmode.
TEST_F(SubDialogSheets, AFileThatCannotBeUsedKeepsTheDialogOpen) {
  const SamplePrinter p = Printers()[0];
  const Buffer untouched = Untouched(p);
  // A file that is there but is no overlay: the printer's settings INI.
  const std::filesystem::path folder = machine_.root() / "drive/c/Users/Public";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zemacfg.ini") << "[Zema Sample]\r\n";
  struct Case {
    const char* name;
    int button;
    int file_field;
    const char16_t* path;
  } cases[] = {{"picture watermark", 2092, 2341, u"C:\\nowhere\\missing.bmp"},
               {"overlay", 2407, 2586, u"C:\\nowhere\\missing.bmp"},
               {"overlay of another kind", 2407, 2586, u"C:\\Users\\Public\\zemacfg.ini"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::testing::ResetUserScript();
    bool still_open = false;
    const Buffer out = RunDialog(p, c.button, {ui::Type(c.file_field, c.path)}, IDOK, &still_open);
    EXPECT_TRUE(still_open);
    bool warned = false;
    for (const auto& box : winsim::testing::MessageBoxLog()) warned = warned || (box.flags & MB_ICONWARNING) != 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(out, untouched);
  }
}

}  // namespace sub_dialogs_test
}  // namespace zema::testing
