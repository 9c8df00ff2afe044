// What a person meets on every page of both sheets of both sample printers, bare and with their
// devices fitted as the demo fits them, and in every dialog a push button of those pages opens
// (and the dialogs those open): control_audit.h says what the walk looks for. Each page is walked
// as it stands after the sheet opened; each push button is pressed, the dialog it opens walked
// the same way and closed as Escape closes it.
//
// The gaps still left are listed below by where a person meets them, each with why it stays; a
// gap mended must leave the list, and a new one fails the test.
#include "control_audit.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "fitted_devices.h"
#include "tables/template_tables.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace control_audit_test {

namespace ui = winsim::testing::ui;

// A gap the audit finds and that stays for now: "[H3210 |H4810 ][bare |fitted ]sheet/page[/button...]
// control kind" (both printers and both states unless named), with why it stays.
struct KnownGap {
  const char* where;
  const char* why;
};

// Gaps the sample models and the package still leave: none now. A gap the audit finds is a fault
// to mend, or one to list here with why it stays.
constexpr std::array<KnownGap, 0> kKnownGaps{};

constexpr const char* kModels[] = {"H3210", "H4810"};

// The refusals and questions the sheets put up by their own string ids, beside the model's
// messages (the template's message table): the preset, watermark, chapter, page-list, colour
// profile, file, settings-file, password and lock boxes.
constexpr unsigned kSheetMessages[] = {
    374,   7020,  10024, 10029, 10031, 10032, 10034, 10041, 10043, 10049, 10050, 10051, 10052, 10053, 10056, 10063, 10064,
    10065, 10066, 10068, 10073, 10074, 10075, 10077, 10079, 10091, 10092, 10205, 12001, 12013, 12014, 12034, 12045,
    12046, 12049, 12099,
};

// Every message the driver can show.
std::set<unsigned> DriverMessages() {
  std::set<unsigned> ids(std::begin(kSheetMessages), std::end(kSheetMessages));
  for (int i = 0; i < tables::messages.count; ++i) ids.insert(tables::messages.rows[i].string_id);
  return ids;
}

// The known gaps of one state of the devices, with their printers and state named.
std::set<std::string> KnownGapsOf(const std::string& state) {
  std::set<std::string> out;
  for (const KnownGap& gap : kKnownGaps) {
    std::string where = gap.where;
    if (where.empty()) continue;
    std::vector<std::string> models(std::begin(kModels), std::end(kModels));
    if (where.starts_with("H")) {
      models = {where.substr(0, where.find(' '))};
      where = where.substr(where.find(' ') + 1);
    }
    if (where.starts_with("bare ") || where.starts_with("fitted ")) {
      if (!where.starts_with(state + " ")) continue;
      where = where.substr(where.find(' ') + 1);
    }
    for (const std::string& model : models) out.insert(model + " " + state + " " + where);
  }
  return out;
}

// Both sample printers as they leave the package (bare), or fitted as the demo fits them
// (fitted_devices.h): the device sheet asks the device when it opens, so the document sheet after
// it shows what it told.
class ControlAuditTest : public FittedDeviceTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Fitted() const override { return GetParam(); }

  void WalkDeviceSheet(ControlAudit& audit, const char16_t* name) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      audit.Window(sheet, "device", 0);
      winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
    })});
    PrinterProperties(nullptr, admin);
    ClosePrinter(admin);
    winsim::testing::ResetUserScript();
  }

  void WalkDocumentSheet(ControlAudit& audit, const SamplePrinter& printer) {
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      audit.Messages(GetModuleHandleW(u"ZEMA32us.DLL"), DriverMessages());
      audit.Window(sheet, "document", 0);
      winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
    })});
    Buffer out(kSheetDevmodeSize, 0);
    DocumentPropertiesW(nullptr, printer.handle, const_cast<LPWSTR>(printer.name), Devmode(out), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    winsim::testing::ResetUserScript();
  }

  void Report(const std::set<std::string>& found) {
    const std::set<std::string> known = KnownGapsOf(Fitted() ? "fitted" : "bare");
    for (const std::string& f : found)
      if (!known.contains(f)) ADD_FAILURE() << "new gap: " << f;
    for (const std::string& f : known)
      if (!found.contains(f)) ADD_FAILURE() << "mended (take it off the list): " << f;
  }
};

TEST_P(ControlAuditTest, EveryControlOfBothSheetsReadsAsAPersonExpects) {
  std::set<std::string> found;
  const auto printers = Printers();
  for (size_t i = 0; i < printers.size(); ++i) {
    ControlAudit audit(std::string(kModels[i]) + (Fitted() ? " fitted" : " bare"));
    WalkDeviceSheet(audit, printers[i].name);
    WalkDocumentSheet(audit, printers[i]);
    found.insert(audit.findings().begin(), audit.findings().end());
  }
  Report(found);
}

// The walk notes a message box whose words still hold a format mark; a percent that is text is
// not one.
TEST(ControlAuditMarks, AMessageWithAFormatMarkLeftIsUnfilled) {
  struct Case {
    const char16_t* text;
    bool unfilled;
  };
  for (const Case& c : {
           Case{u"The settings file %s cannot be used with this printer.", true},
           Case{u"The settings file C:\\_zema\\a.zsr cannot be used with this printer.", false},
           Case{u"Enter a value from %d to %d.", true},
           Case{u"%5u pages, %ld bytes", true},
           Case{u"Toner at 50 % or 100%", false},
           Case{u"100%% scale", false},
       })
    EXPECT_EQ(HasUnfilledMark(c.text), c.unfilled) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

INSTANTIATE_TEST_SUITE_P(Devices, ControlAuditTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fitted" : "Bare"; });

}  // namespace control_audit_test
}  // namespace zema::testing
