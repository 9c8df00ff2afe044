// The copy-guard dialog's pictures on each sample model: beside its two previews, a printer for
// the page as printed and a copier for the page as copied, and an arrow from the one preview to
// the other. Each is a bitmap of the UI resource library, drawn where a person sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace copy_guard_pictures_test {

namespace ui = winsim::testing::ui;

constexpr int kCopyGuard = 3560;

constexpr COLORREF kInk = RGB(0x40, 0x40, 0x40);

struct Picture {
  const char* what;
  int control;
  bool bitmap = false;
  int inked = 0;  // pixels of the drawing's ink in what the control shows
};

using CopyGuardPictures = SheetScriptTest;

TEST_F(CopyGuardPictures, ThePrintedAndCopiedSignsAndTheArrowShowTheirBitmaps) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    Picture pictures[] = {{"printed", 4046}, {"arrow", 4048}, {"copied", 4049}};
    auto read = [&](HWND dialog) {
      for (Picture& picture : pictures) {
        HWND control = GetDlgItem(dialog, picture.control);
        ASSERT_NE(control, nullptr) << picture.what;
        picture.bitmap = SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        const winsim::testing::WindowPicture shown = winsim::testing::PaintWindowPicture(control);
        picture.inked = static_cast<int>(std::count(shown.pixels.begin(), shown.pixels.end(), kInk));
      }
    };
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCopyGuard)); }), ui::Click(kCopyGuard),
                   ui::Call(read), ui::Click(IDCANCEL), ui::Click(IDOK)},
                  out),
              IDOK);
    for (const Picture& picture : pictures) {
      SCOPED_TRACE(picture.what);
      EXPECT_TRUE(picture.bitmap);
      EXPECT_GT(picture.inked, 0);
    }
  }
}

}  // namespace copy_guard_pictures_test
}  // namespace zema::testing
