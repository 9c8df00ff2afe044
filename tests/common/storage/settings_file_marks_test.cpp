// A settings file loaded while an undo level is open (a dialog that is then cancelled) marks its
// rows in the list of changed rows, so the reverting pop clears them through the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "context/devmode_sizes.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "storage/settings_file.h"
#include "storage_fixture.h"

namespace zema {
namespace {

constexpr char16_t kFile[] = u"C:\\settings.zst";

class SettingsFileMarksTest : public testing::StorageTest {
 protected:
  std::vector<int> ChangedRows(const DriverContext* context) const {
    std::vector<int> ids;
    for (int i = 0; i < context->items->count; ++i)
      if (context->items->rows[i].state & kItemStateChangedMask) ids.push_back(context->items->rows[i].id);
    return ids;
  }
  // Keeps the file's header and the values of the given keys and empties every other value, so
  // that a read marks a few rows only (an empty value is read as leaving its item alone).
  void KeepKeys(const std::vector<std::string>& keys) {
    std::istringstream in(HostText(kFile));
    std::string kept, line;
    while (std::getline(in, line)) {
      const std::string key = line.substr(0, line.find('='));
      bool keep = line.starts_with('[') || line.starts_with("Zst") || line.find('=') == std::string::npos;
      for (const std::string& wanted : keys) keep = keep || key == wanted;
      kept += (keep ? line : key + "=") + "\n";
    }
    std::ofstream(Host(kFile), std::ios::binary) << kept;
  }
};

TEST_F(SettingsFileMarksTest, ARevertAfterAFileReadClearsTheRowsItRead) {
  DriverContext* from = Open();
  ItemSetValue(from, item::dmCopies, 7);  // dmCopies
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, from), 1);
  KeepKeys({"dmCopies"});

  DriverContext* to = Open();
  DevmodePushUndo(to);
  DevmodePopUndo(to, true);
  ASSERT_TRUE(ChangedRows(to).empty());
  const std::vector<std::uint8_t> pushed(to->working_devmode, to->working_devmode + DevmodeGetWorkSize());
  DevmodePushUndo(to);
  // The keys the file leaves empty are passed over; the ones it has are read.
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, to), 1);
  ASSERT_EQ(SettingsFileGetLastStatus(to), kZstStatusRan);
  EXPECT_EQ(ItemGetValue(to, item::dmCopies, nullptr), 7);
  const std::vector<int> read = ChangedRows(to);
  EXPECT_TRUE(std::find(read.begin(), read.end(), 12) != read.end());
  // The load and its follow-up steps marked few enough rows for the pop to go through the list
  // alone.
  ASSERT_NE(to->work->changed_rows.exact, 0u);
  DevmodePopUndo(to, true);
  EXPECT_TRUE(ChangedRows(to).empty());
  EXPECT_TRUE(std::equal(pushed.begin(), pushed.end(), to->working_devmode));
}

}  // namespace
}  // namespace zema
