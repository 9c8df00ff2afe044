// A devmode an application kept from before an administrator locked the printer, handed back
// through DocumentPropertiesW and to the printer DC. The lock switches are device settings read
// from printer data when a context is made, never from a devmode (the devmode an application
// holds ends before the device area), so an old devmode cannot lift a lock: the sheet opened on
// it shows and hands back the locked values with the information icon beside the locked control,
// and a job printed from it carries the locked tray and resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace admin_lock_devmode_test {

namespace ui = winsim::testing::ui;

// Where the settings this test follows stand in the driver's devmode.
constexpr int kDefaultSourceAt = 88, kPrintQualityAt = 90, kNupKindAt = 446;
// What the administrator locks (bits of "zdmLock000InfoBit": tray, N-up kind, resolution) and
// the values: the bypass tray, N-up kind 2 and resolution code 1 (300 by 300 dpi).
constexpr BYTE kLockBits = 0x02 | 0x08 | 0x80;
constexpr int kLockedTray = 4, kLockedNupKind = 2, kLockedQuality = 300;
constexpr int kNupKindChoice = 2083, kDuplexChoice = 3550;  // on the layout page

int Short(const std::vector<BYTE>& devmode, int at) { return devmode[at] | (devmode[at + 1] << 8); }

// The information icon the layout pass puts beside a control: a 20-pixel bitmap static without
// an id of its own whose right edge meets the control's left edge.
bool HasInfoIcon(HWND page, int control_id) {
  RECT control{};
  GetWindowRect(GetDlgItem(page, control_id), &control);
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) != 0xFFFF || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
    RECT icon{};
    GetWindowRect(child, &icon);
    if (icon.right == control.left && icon.right - icon.left == 20) return true;
  }
  return false;
}

class OldDevmodeAfterLock : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(old_), nullptr, DM_OUT_BUFFER), IDOK);
    // The devmode kept from before holds other values than the ones about to be locked.
    ASSERT_NE(Short(old_, kDefaultSourceAt), kLockedTray);
    ASSERT_NE(Short(old_, kPrintQualityAt), kLockedQuality);
    ASSERT_NE(old_[kNupKindAt], kLockedNupKind);
    SetData(u"zdmLock000InfoBit", {kLockBits});
    SetData(u"LockTrayData", {BYTE(kLockedTray), 0, 0, 0});
    SetData(u"LockNUPPOSTKindData", {BYTE(kLockedNupKind), 0, 0, 0});
    SetData(u"LockResolutionBoth", {1, 0});
  }
  static LPWSTR Name() { return const_cast<LPWSTR>(testing::kSamplePrinter); }
  static PDEVMODEW Devmode(std::vector<BYTE>& buffer) { return reinterpret_cast<PDEVMODEW>(buffer.data()); }
  void SetData(const char16_t* name, std::vector<BYTE> bytes) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_BINARY, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  std::vector<BYTE> old_ = std::vector<BYTE>(testing::kSheetDevmodeSize, 0);
};

TEST_F(OldDevmodeAfterLock, TheSheetShowsTheLocksAndHandsThemBack) {
  static bool nup_icon = false, duplex_icon = true;
  nup_icon = false;
  duplex_icon = true;
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    ASSERT_TRUE(testing::ShowPageWith(sheet, kNupKindChoice));
    // The layout pass of the page just shown runs before the next scripted step.
    winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
                                       HWND page = testing::CurrentPage(sheet);
                                       nup_icon = HasInfoIcon(page, kNupKindChoice);
                                       duplex_icon = HasInfoIcon(page, kDuplexChoice);
                                     }),
                                     ui::Click(IDOK)});
  })});
  std::vector<BYTE> out(testing::kSheetDevmodeSize, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(out), Devmode(old_),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  EXPECT_TRUE(nup_icon) << "the locked N-up kind carries the information icon";
  EXPECT_FALSE(duplex_icon) << "duplex is not locked";
  EXPECT_EQ(Short(out, kDefaultSourceAt), kLockedTray);
  EXPECT_EQ(Short(out, kPrintQualityAt), kLockedQuality);
  EXPECT_EQ(out[kNupKindAt], kLockedNupKind);
}

// Without a sheet the merge reads the administrator's values only for the callers whose flags
// ask for the locks (a prompt, a conversion, a form check, a job); the document properties
// without a sheet do not, so of the old devmode's settings only the tray (read again over the
// public fields in every merge) and the resolution (held by the resolution rule) come back
// locked. The job printed from that devmode, or from the old one itself, reads every lock at
// document start.
TEST_F(OldDevmodeAfterLock, WithoutASheetTheJobStillPrintsWithTheLocks) {
  std::vector<BYTE> no_sheet(testing::kSheetDevmodeSize, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(no_sheet), Devmode(old_), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(Short(no_sheet, kDefaultSourceAt), kLockedTray);
  EXPECT_EQ(Short(no_sheet, kPrintQualityAt), kLockedQuality);
  EXPECT_EQ(no_sheet[kNupKindAt], old_[kNupKindAt]);

  const struct {
    const char* devmode;
    std::vector<BYTE> bytes;
  } cases[] = {{"kept from before the lock", old_}, {"handed back without a sheet", no_sheet}};
  for (const auto& c : cases) {
    const std::string job = PrintJobStart(c.bytes, u"Locked settings");
    ASSERT_FALSE(job.empty()) << c.devmode;
    for (const char* command : {"@PJL SET MEDIASOURCE=MANUAL\r\n", "@PJL SET RESOLUTION=300\r\n"})
      EXPECT_NE(job.find(command), std::string::npos) << c.devmode << ": " << command << " in\n" << job;
  }
}

}  // namespace admin_lock_devmode_test
}  // namespace zema
