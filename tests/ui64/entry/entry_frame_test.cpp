// The entry frame: the printer's three records and its context, and a frame whose printer cannot
// be asked still ends cleanly with null records.
#include <gtest/gtest.h>

#include "../../common/driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "entry/entry_frame.h"

namespace zema::ui {
namespace {

using zema::testing::PrinterTest;

using EntryFrame = PrinterTest;

TEST_F(EntryFrame, FetchesTheRecordsAndOpensTheContextFromThem) {
  UiEntryFrame frame(printer_);
  ASSERT_NE(frame.info().printer_info, nullptr);
  ASSERT_NE(frame.info().driver2, nullptr);
  ASSERT_NE(frame.info().driver3, nullptr);
  EXPECT_EQ(std::u16string(frame.info().printer_info->pPrinterName), zema::testing::kSamplePrinter);
  EXPECT_FALSE(frame.info().csr);
  EXPECT_EQ(frame.UserSetup(kUserSetupNormal, true), 1);
  DriverContext* context = frame.Open(kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(frame.context(), context);
  frame.Close();
  EXPECT_EQ(frame.context(), nullptr);
  EXPECT_NE(frame.Open(kClassSheets), nullptr);  // the destructor releases it
}

TEST_F(EntryFrame, AnInvalidPrinterLeavesEveryRecordNullAndEndsCleanly) {
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
  UiEntryInfo info;
  UiEntryBegin(bogus, &info);
  EXPECT_EQ(info.printer_info, nullptr);
  EXPECT_EQ(info.driver2, nullptr);
  EXPECT_EQ(info.driver3, nullptr);
  UiEntryEnd(bogus, &info);
  EXPECT_EQ(info.printer_info, nullptr);
}

}  // namespace
}  // namespace zema::ui
