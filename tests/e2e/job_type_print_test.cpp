// Every print type of the Basic page's list reaches the job, on both sample printers: the type
// picked in the list, its user ID, names, password and billing code typed into the Print Type
// dialog behind the "..." button (a password confirmed in its own dialog), the sheet's OK, and
// a page printed in the same process with the devmode the sheet handed back. The job-start text
// carries the type and its texts; the password travels in the job and nowhere else on the
// machine. A type the printer cannot take (a held or stored job without the hard disk) is not
// offered: picking it is refused and the job stays a normal one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../common/clients/job_code_fixture.h"
#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace job_type_print_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kPrintTypeList = 2041, kPrintTypeButton = 2042;
// Fields of the Print Type dialog and of the password confirmation.
constexpr int kUserId = 2241, kLockedPassword = 2245, kStoredPassword = 2533, kOwner = 2423, kDocument = 2532,
              kHoldName = 2532, kBillingCode = 3235, kConfirm = 2527;

struct Field {
  int id;
  const char16_t* text;
};

struct Row {
  const char* printer;  // "3210" (no hard disk) or "4810" (hard disk fitted)
  const char16_t* type;  // the entry of the print-type list
  std::vector<Field> fields;
  const char16_t* password;  // typed into `password_field` and confirmed, or null
  int password_field;
  bool offered;
  std::vector<std::string> lines;   // in the job-start text, in this order
  std::vector<std::string> absent;  // nowhere in it
};

const std::vector<std::string> kTypeLines = {"JOBTYPE=", "USERID=", "OWNER=", "DOCUMENTNAME=", "JOBPASSWORD=",
                                             "HOLD=ON"};

std::vector<std::string> AllBut(std::initializer_list<const char*> kept) {
  std::vector<std::string> out;
  for (const std::string& line : kTypeLines)
    if (std::none_of(kept.begin(), kept.end(), [&](const char* k) { return line == k; })) out.push_back(line);
  return out;
}

int EntryIndex(HWND combo, const std::u16string& text) {
  const auto entries = testing::ComboEntries(combo);
  const auto at = std::find(entries.begin(), entries.end(), text);
  return at == entries.end() ? -1 : static_cast<int>(at - entries.begin());
}

class JobTypePrint : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    testing::SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
    AddSecondModel();
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSecondPrinter), &second_, nullptr));
  }
  void TearDown() override {
    if (second_) ClosePrinter(second_);
    testing::SheetPrinter::TearDown();
  }

  // The sheet of `name` run from the printer's defaults with `actions` queued once the Basic
  // page is in front (`actions` must close the sheet); the devmode OK hands back. Message-box
  // answers queued before stay queued.
  std::vector<BYTE> RunSheet(HANDLE printer, const char16_t* name,
                             const std::function<std::vector<UiAction>(HWND page)>& actions) {
    LPWSTR wide = const_cast<LPWSTR>(name);
    const LONG size = DocumentPropertiesW(nullptr, printer, wide, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> in(static_cast<size_t>(size > 0 ? size : 0), 0), out(in.size(), 0);
    if (size <= 0) return {};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, wide, reinterpret_cast<PDEVMODEW>(in.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kPrintTypeList));
      winsim::testing::QueueUiActions(actions(testing::CurrentPage(sheet)));
    })});
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, wide, reinterpret_cast<PDEVMODEW>(out.data()),
                                  reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << testing::NarrowText(error);
    return out;
  }

  // The files of the machine that hold `value`, the spooled jobs left out.
  std::vector<std::string> FilesHoldingBesideJobs(const std::string& value) {
    std::vector<std::string> found;
    const std::string jobs = (machine_.root() / "spooler/jobs").string();
    for (const std::string& path : testing::MachineFilesHolding(machine_.root(), value))
      if (path.rfind(jobs, 0) != 0) found.push_back(path);
    return found;
  }

  HANDLE second_ = nullptr;
};

TEST_F(JobTypePrint, EveryOfferedPrintTypeReachesTheJob) {
  // Held and stored jobs wait on the printer's hard disk, which the black-and-white printer here
  // lacks: its list does not offer them.
  const std::vector<Row> rows = {
      {"3210", u"Hold print", {}, nullptr, 0, false, {}, AllBut({})},
      {"3210", u"Stored print", {}, nullptr, 0, false, {}, AllBut({})},
      {"3210", u"Normal print", {{kBillingCode, u"B2024"}}, nullptr, 0, true, {"@PJL SET BILLINGCODE=\"B2024\"\r\n"},
       AllBut({})},
      {"3210", u"Sample print", {{kUserId, u"bob"}}, nullptr, 0, true,
       {"@PJL SET JOBTYPE=SAMPLE\r\n", "@PJL SET USERID=\"bob\"\r\n"}, AllBut({"JOBTYPE=", "USERID="})},
      {"3210", u"Locked print", {{kUserId, u"alice"}}, u"Lq7W3x9k", kLockedPassword, true,
       {"@PJL SET JOBTYPE=LOCKED\r\n", "@PJL SET USERID=\"alice\"\r\n", "@PJL SET JOBPASSWORD=\"Lq7W3x9k\"\r\n"},
       AllBut({"JOBTYPE=", "USERID=", "JOBPASSWORD="})},
      {"4810", u"Locked print", {{kUserId, u"alice"}, {kBillingCode, u"B7"}}, u"Lk4R8t2Z", kLockedPassword, true,
       {"@PJL SET JOBTYPE=LOCKED\r\n", "@PJL SET USERID=\"alice\"\r\n", "@PJL SET JOBPASSWORD=\"Lk4R8t2Z\"\r\n",
        "@PJL SET BILLINGCODE=\"B7\"\r\n"},
       AllBut({"JOBTYPE=", "USERID=", "JOBPASSWORD="})},
      {"4810", u"Sample print", {{kUserId, u"bob"}}, nullptr, 0, true,
       {"@PJL SET JOBTYPE=SAMPLE\r\n", "@PJL SET USERID=\"bob\"\r\n"}, AllBut({"JOBTYPE=", "USERID="})},
      {"4810", u"Hold print", {{kUserId, u"carol"}, {kHoldName, u"Minutes"}}, nullptr, 0, true,
       {"@PJL SET JOBTYPE=HOLD\r\n", "@PJL SET HOLD=ON\r\n", "@PJL SET USERID=\"carol\"\r\n",
        "@PJL SET DOCUMENTNAME=\"Minutes\"\r\n"},
       AllBut({"JOBTYPE=", "HOLD=ON", "USERID=", "DOCUMENTNAME="})},
      {"4810", u"Stored print", {{kOwner, u"Dave"}, {kDocument, u"Budget"}}, u"St5m8Q1v", kStoredPassword, true,
       {"@PJL SET JOBTYPE=STORED\r\n", "@PJL SET HOLD=ON\r\n", "@PJL SET OWNER=\"Dave\"\r\n",
        "@PJL SET DOCUMENTNAME=\"Budget\"\r\n", "@PJL SET JOBPASSWORD=\"St5m8Q1v\"\r\n"},
       AllBut({"JOBTYPE=", "HOLD=ON", "OWNER=", "DOCUMENTNAME=", "JOBPASSWORD="})},
      {"4810", u"Normal print", {}, nullptr, 0, true, {}, AllBut({})},
  };
  for (const Row& row : rows) {
    const bool mono = std::string(row.printer) == "3210";
    const char16_t* name = mono ? testing::kSamplePrinter : kSecondPrinter;
    SCOPED_TRACE(std::string(row.printer) + " " + testing::NarrowText(row.type));
    winsim::testing::ResetUserScript();
    if (!row.offered) {
      RunSheet(mono ? printer_ : second_, name, [&](HWND page) {
        EXPECT_LT(EntryIndex(GetDlgItem(page, kPrintTypeList), row.type), 0) << "the list does not offer the type";
        return std::vector<UiAction>{ui::Click(IDOK)};
      });
      continue;
    }
    std::u16string shown;
    const std::vector<BYTE> devmode = RunSheet(mono ? printer_ : second_, name, [&](HWND page) {
      std::vector<UiAction> actions;
      const int entry = EntryIndex(GetDlgItem(page, kPrintTypeList), row.type);
      EXPECT_GE(entry, 0) << "the list offers the type";
      actions.push_back(ui::Select(kPrintTypeList, entry));
      actions.push_back(ui::Call([&](HWND sheet) {
        char16_t text[64] = {};
        GetDlgItemTextW(testing::CurrentPage(sheet), kPrintTypeList, text, 64);
        shown = text;
      }));
      actions.push_back(ui::Click(kPrintTypeButton));
      for (const Field& field : row.fields) actions.push_back(ui::Type(field.id, field.text));
      if (row.password) actions.push_back(ui::Type(row.password_field, row.password));
      actions.push_back(ui::Click(IDOK));
      if (row.password) {
        actions.push_back(ui::Type(kConfirm, row.password));
        actions.push_back(ui::Click(IDOK));
      }
      actions.push_back(ui::Click(IDOK));
      return actions;
    });
    ASSERT_FALSE(devmode.empty());
    EXPECT_EQ(shown, row.type);
    EXPECT_TRUE(winsim::testing::MessageBoxLog().empty());
    if (row.password) {
      const std::string password = testing::NarrowText(row.password);
      const std::string bytes(devmode.begin(), devmode.end());
      EXPECT_EQ(bytes.find(password), std::string::npos) << "the devmode handed out carries no password";
    }

    const std::string job_start = PrintJobStart(devmode, u"Job type", name);
    ASSERT_FALSE(job_start.empty());
    size_t at = 0;
    for (const std::string& line : row.lines) {
      const size_t found = job_start.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << " in order in\n" << job_start;
      if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& name_part : row.absent)
      EXPECT_EQ(job_start.find("@PJL SET " + name_part), std::string::npos) << name_part << " in\n" << job_start;
    // The password is in the job and in no file of the machine besides the spooled jobs.
    if (row.password) {
      EXPECT_EQ(FilesHoldingBesideJobs(testing::NarrowText(row.password)), std::vector<std::string>{});
    }
  }
}

// Texts another program of the package left in the job-code library, with a double quote, a
// carriage return and a line feed: each goes out on its own line between its own quotes, the quote
// made an apostrophe and the line breaks dropped, so no text can add a line to the job.
TEST_F(JobTypePrint, AJobTextCannotBreakItsLine) {
  const std::vector<BYTE> devmode = RunSheet(second_, kSecondPrinter, [](HWND page) {
    const int stored = EntryIndex(GetDlgItem(page, kPrintTypeList), u"Stored print");
    EXPECT_GE(stored, 0);
    return std::vector<UiAction>{ui::Select(kPrintTypeList, stored), ui::Click(IDOK)};
  });
  ASSERT_FALSE(devmode.empty());
  constexpr DWORD kOwnerField = 2, kDocumentField = 5;
  testing::JobCodeStore(kSecondPrinter, kOwnerField, u"Ad\"a\r\n@PJL X=1");
  testing::JobCodeStore(kSecondPrinter, kDocumentField, u"R\"\r\n@PJL Y=2");

  const std::string job_start = PrintJobStart(devmode, u"Quoted", kSecondPrinter);
  ASSERT_FALSE(job_start.empty());
  for (const char* line : {"@PJL SET OWNER=\"Ad'a@PJL X=1\"\r\n", "@PJL SET DOCUMENTNAME=\"R'@PJL Y=2\"\r\n"})
    EXPECT_NE(job_start.find(line), std::string::npos) << line << " in\n" << job_start;
  // Every line after the first begins as a job-language line and closes each quote it opens.
  size_t start = 0;
  for (size_t end = job_start.find("\r\n"); end != std::string::npos; end = job_start.find("\r\n", start)) {
    const std::string line = job_start.substr(start, end - start);
    EXPECT_TRUE(line.rfind("@PJL", 0) == 0 || start == 0) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << line;
    start = end + 2;
  }
}

}  // namespace job_type_print_test
}  // namespace zema
