// The Print Type dialog of the Basic page shows the fields of the print type chosen on the page
// and no other, each beside its label and with the hint of what it takes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace print_type_dialog_test {

namespace ui = winsim::testing::ui;

constexpr int kPrintTypeList = 2041, kPrintTypeButton = 2042;

// Each field of the dialog with its label and hint.
struct FieldRow {
  int field, label, hint;
};
constexpr FieldRow kRows[] = {
    {2241, 3711, 3715},  // user ID
    {2245, 3716, 3721},  // a locked job's password
    {2533, 3716, 3717},  // a stored job's password
    {2423, 3725, 3718},  // owner
    {2532, 3713, 3719},  // document name
    {3235, 3722, 3723},  // billing code
};

struct Case {
  const char16_t* type;
  std::set<int> fields;
};

class PrintTypeDialogTest : public SheetScriptTest {};

TEST_F(PrintTypeDialogTest, ShowsTheFieldsOfThePrintTypeChosenWithTheirLabelsAndHints) {
  // The held and stored jobs need the printer's hard disk, which these printers do not report:
  // their rows (the user ID and document name, the owner, document name and stored password) are
  // tried by the job-type print test.
  const Case cases[] = {
      {u"Normal print", {3235}},
      {u"Sample print", {2241, 3235}},
      {u"Locked print", {2241, 2245, 3235}},
  };
  const SamplePrinter printer = Printers()[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowText(c.type));
    std::set<int> shown;
    std::vector<std::string> faults;
    Buffer out;
    Run(printer.handle, printer.name, {ui::Call([&](HWND sheet) {
          ASSERT_TRUE(ShowPageWith(sheet, kPrintTypeList));
          HWND page = CurrentPage(sheet);
          const auto entries = ComboEntries(GetDlgItem(page, kPrintTypeList));
          int index = -1;
          for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == c.type) index = static_cast<int>(i);
          ASSERT_GE(index, 0);
          winsim::testing::QueueUiActions(
              {ui::Select(kPrintTypeList, index), ui::Click(kPrintTypeButton), ui::Call([&](HWND dialog) {
                 PumpMessages();
                 std::set<int> labels_needed, labels_shown;
                 for (const FieldRow& row : kRows) {
                   if (IsWindowVisible(GetDlgItem(dialog, row.label))) labels_shown.insert(row.label);
                   const bool field = IsWindowVisible(GetDlgItem(dialog, row.field));
                   if (field) labels_needed.insert(row.label);
                   if (field) shown.insert(row.field);
                   if (field != (IsWindowVisible(GetDlgItem(dialog, row.hint)) != FALSE))
                     faults.push_back("hint " + std::to_string(row.hint) + " of " + std::to_string(row.field));
                   if (field && !IsWindowVisible(GetDlgItem(dialog, row.label)))
                     faults.push_back("label " + std::to_string(row.label) + " of " + std::to_string(row.field));
                 }
                 if (labels_shown != labels_needed) faults.push_back("a label without its field");
               }),
               ui::Click(IDCANCEL), ui::Click(IDCANCEL)});
        })},
        out);
    EXPECT_EQ(shown, c.fields);
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
}

}  // namespace print_type_dialog_test
}  // namespace zema::testing
