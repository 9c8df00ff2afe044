// The Options dialog of the device sheet with a fitted device behind the printer: leaving it with
// Cancel keeps nothing it did, so the trays and options stored are the ones the device told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitted_devices.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;

constexpr int kOptionsButton = 2160;

// The stored device settings that say which trays and options are there.
constexpr const char16_t* kStoredFits[] = {
    u"Tray1Field", u"Tray2Field", u"Tray3Field", u"Tray4Field", u"ManualField", u"Cut1Field", u"Cut2Field",
    u"Roll1Field", u"Roll2Field", u"Roll3Field", u"Roll4Field", u"Roll1",      u"Roll2",      u"Cut",
};

class FittedOptions : public FittedDeviceTest {
 protected:
  // Each stored value as its bytes, empty when it is not there.
  static std::vector<std::vector<BYTE>> StoredFits(HANDLE printer) {
    std::vector<std::vector<BYTE>> out;
    for (const char16_t* name : kStoredFits) {
      std::vector<BYTE> value(64);
      DWORD type = 0, needed = 0;
      if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, value.data(), 64, &needed) != ERROR_SUCCESS)
        needed = 0;
      value.resize(needed);
      out.push_back(value);
    }
    return out;
  }
};

TEST_F(FittedOptions, CancelOfTheOptionsDialogKeepsWhatTheDeviceTold) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    // OK alone stores what the device told when the sheet opened.
    ASSERT_TRUE(RunDeviceSheet(p.name, ui::Click(IDOK)));
    const auto told = StoredFits(p.handle);
    bool opened = false;
    ASSERT_TRUE(RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                                 ASSERT_TRUE(ShowPageWith(sheet, kOptionsButton));
                                 PumpMessages();
                                 winsim::testing::QueueUiActions({ui::Call([&](HWND) {
                                   opened = true;
                                   winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                                 })});
                                 SendMessageW(GetDlgItem(CurrentPage(sheet), kOptionsButton), BM_CLICK, 0, 0);
                                 winsim::testing::QueueUiActions({ui::Click(IDOK)});
                               })));
    EXPECT_TRUE(opened);
    const auto after = StoredFits(p.handle);
    for (size_t i = 0; i < std::size(kStoredFits); ++i)
      EXPECT_EQ(after[i], told[i]) << NarrowText(kStoredFits[i]);
  }
}

}  // namespace
}  // namespace zema::testing
