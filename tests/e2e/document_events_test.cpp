// A document printed with the whole driver in place (zemaui.dll as the configuration library,
// zemagr.dll as the rendering library): GDI sends the document events around its calls in the
// documented order, and at STARTDOC the user-interface library hands the rendering library the
// texts record through its escape before the document starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "winsim/gdi.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"
#include "winsim/testing_gdi.h"

namespace zema {
namespace {

class DocumentEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemagr.dll", "zemaspl.dll", "zemaui.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL", "ZEMAUS.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
  }

  // The driver calls GDI made, document events as "event N" and the rest by name.
  static std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const auto& call : winsim::testing::DdiCallLog()) {
      if (call.name == "DrvDocumentEvent")
        calls.push_back("event " + call.detail);
      else if (call.name == "DrvEscape")
        calls.push_back("escape " + call.detail);
      else if (call.name == "DrvStartDoc" || call.name == "DrvEndDoc" || call.name == "DrvStartPage" ||
               call.name == "DrvSendPage" || call.name == "DrvEnablePDEV" || call.name == "DrvDisablePDEV")
        calls.push_back(call.name);
    }
    return calls;
  }

  testing::DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

TEST_F(DocumentEvents, APrintedDocumentSendsItsEventsInOrderAndTheTextsBeforeItStarts) {
  winsim::testing::ClearDdiCallLog();
  HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof(DOCINFOW), u"Events", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  PatBlt(dc, 10, 10, 100, 100, BLACKNESS);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  const std::vector<std::string> expected = {
      "event 1",           "DrvEnablePDEV", "event 2",     "event 5",  "event 11",       "escape 122 in=2104",
      "DrvStartDoc",       "event 13",      "event 6",     "DrvStartPage", "event 7",    "DrvSendPage",
      "event 8",           "DrvEndDoc",     "event 12",    "event 10", "DrvDisablePDEV"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(DocumentEvents, AnAbortedDocumentSaysSoInsteadOfEnding) {
  HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Aborted", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  winsim::testing::ClearDdiCallLog();
  EXPECT_GT(AbortDoc(dc), 0);
  DeleteDC(dc);
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "event 9");
  EXPECT_EQ(calls[1], "DrvEndDoc");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "event 12"), 0);
}

}  // namespace
}  // namespace zema
