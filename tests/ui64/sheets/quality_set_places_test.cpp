// The Print Quality page saves a user quality set to the place its save dialog picked, and the
// dialog shows that place again when it opens next: a set saved to the second place replaces the
// second set and leaves the first as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace quality_set_places_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kUseSets = 2133, kSets = 2134, kSave = 2136, kName = 2455, kPlaces = 2457;

class QualitySetPlaces : public SheetScriptTest {
 protected:
  // The document sheet's Print Quality page: the first set picked, the save dialog opened, the
  // set named `name` and put at `place`.
  void SaveFromFirstSet(const std::u16string& name, int place) {
    std::vector<UiAction> actions = {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSave)); }),
                                     ui::Check(kUseSets, BST_CHECKED),
                                     ui::Select(kSets, 0),
                                     ui::Click(kSave),
                                     ui::Type(kName, name),
                                     ui::Select(kPlaces, place)};
    actions.push_back(ui::Click(IDOK));
    actions.push_back(ui::Click(IDOK));
    Buffer out;
    EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  }

  // The names of the stored sets, in the order of their places.
  std::vector<std::string> SetNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.root() / "drive/c")) {
      if (entry.path().filename() != "zemacfg.ini") continue;
      std::ifstream file(entry.path());
      for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (size_t i = names.size();; ++i) {
          const std::string key = "QualityList" + std::to_string(i) + "Name=";
          if (line.rfind(key, 0) != 0) break;
          names.push_back(line.substr(key.size()));
        }
      }
    }
    return names;
  }
};

TEST_F(QualitySetPlaces, ASetGoesToThePlacePickedAndThePlaceIsShownAgain) {
  SaveFromFirstSet(u"First", 0);
  SaveFromFirstSet(u"Second", 1);
  ASSERT_EQ(SetNames(), (std::vector<std::string>{"First", "Second"}));
  SaveFromFirstSet(u"Third", 1);
  EXPECT_EQ(SetNames(), (std::vector<std::string>{"First", "Third"}));
  // A set picked on the page brings its place to the dialog: the second set, saved there, opens
  // it on the second place.
  LRESULT shown = -1;
  Buffer out;
  EXPECT_EQ(Run(printer_, kSamplePrinter,
                {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSave)); }), ui::Check(kUseSets, BST_CHECKED),
                 ui::Select(kSets, 1), ui::Click(kSave),
                 ui::Call([&shown](HWND dialog) {
                   shown = SendMessageW(GetDlgItem(dialog, kPlaces), LB_GETCURSEL, 0, 0);
                 }),
                 ui::Click(IDCANCEL), ui::Click(IDCANCEL)},
                out),
            IDCANCEL);
  EXPECT_EQ(shown, 1);
}

}  // namespace quality_set_places_test
}  // namespace zema::testing
