// The printer-initialisation flag around the initialisations of the conversion and the events,
// run in this process: set while a printer initialises, and 0 again whenever an export returns.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../../common/driver_machine.h"
#include "context/context_open.h"
#include "entry/install_progress.h"
#include "events/printer_events.h"

namespace zema::ui {
namespace {

using zema::testing::kSamplePrinter;
using InstallFlag = zema::testing::PrinterTest;

LPWSTR Name(const char16_t* name = kSamplePrinter) { return const_cast<LPWSTR>(name); }

TEST_F(InstallFlag, IsSetWhileAPrinterInitialisesAndClearWhenTheExportReturns) {
  std::atomic<bool> done{false}, seen{false};
  std::thread watcher([&] {
    // Polls without a pause, because the flag is up only for the length of one call. Both
    // variables are atomic since two threads use them.
    while (!done)
      if (GetInstallationFlag() == 1) seen = true;
  });
  // Whether the watcher catches the flag depends on timing, so the event is repeated up to 50
  // times and stops at the first sighting.
  for (int i = 0; i < 50 && !seen; ++i) {
    EXPECT_TRUE(UiPrinterEvent(Name(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(GetInstallationFlag(), 0);
  }
  // Must come before the join, or the watcher would never leave its loop. The checks above are
  // non-fatal, so the join is always reached.
  done = true;
  watcher.join();
  EXPECT_TRUE(seen) << "no context opened during the initialisation could have been marked";
}

TEST_F(InstallFlag, EveryPathLeavesItClear) {
  std::vector<BYTE> out(1236);
  LONG size = static_cast<LONG>(out.size());
  // Fills the devmode that the conversion below takes both as its input and, through the copy, as
  // the header naming the output layout.
  EXPECT_TRUE(UiConvertDevMode(Name(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetInstallationFlag(), 0);
  std::vector<BYTE> converted(out);
  EXPECT_TRUE(UiConvertDevMode(Name(), reinterpret_cast<PDEVMODEW>(out.data()),
                               reinterpret_cast<PDEVMODEW>(converted.data()), &size, CDM_CONVERT));
  EXPECT_EQ(GetInstallationFlag(), 0);
  EXPECT_FALSE(UiConvertDevMode(Name(u"No Such Printer"), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), &size,
                                CDM_DRIVER_DEFAULT));
  for (int event : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_INITIALIZE}) {
    // The answers are ignored here: the known and the unknown printer are run only to see that
    // success and failure both clear the flag.
    UiPrinterEvent(Name(), event, 0, 0);
    UiPrinterEvent(Name(u"No Such Printer"), event, 0, 0);
  }
  EXPECT_EQ(GetInstallationFlag(), 0);
  // The count is checked besides the flag, so that no stretch is left open.
  EXPECT_EQ(InstallInProgress::Running(), 0);
}

}  // namespace
}  // namespace zema::ui
