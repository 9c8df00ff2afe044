// The common file dialogs driven by a script: names typed and checked, hooks that refuse,
// several files at once, and the errors of the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

// Named for this file: the test files of a program are compiled together.
namespace file_dialog_test {

namespace ui = winsim::testing::ui;

// Number of CDN_FILEOK notices Hook still has to refuse: 1 turns down the first OK and lets the
// second through. It and hook_codes are globals because the dialog calls Hook as a plain function
// that cannot reach the fixture, so SetUp must reset both.
int refusals_left = 0;
std::vector<UINT> hook_codes;

// Logs each notice's code before deciding on it, so a refused CDN_FILEOK appears in hook_codes
// too. Messages other than WM_NOTIFY get 0, which leaves them to the dialog's own handling.
UINT_PTR CALLBACK Hook(HWND hwnd, UINT msg, WPARAM, LPARAM lparam) {
  if (msg != WM_NOTIFY) return 0;
  auto* notify = reinterpret_cast<OFNOTIFYW*>(lparam);
  hook_codes.push_back(notify->hdr.code);
  if (notify->hdr.code == CDN_FILEOK && refusals_left > 0) {
    --refusals_left;
    // A dialog procedure's return value only says that the message was handled. The answer to the
    // notice goes through DWLP_MSGRESULT, where nonzero keeps the dialog open, so the refusal
    // needs both this line and the return of 1.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1);
    return 1;
  }
  return 0;
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::testing::ResetUserScript();
    // Both names must exist before a dialog runs: OFN_FILEMUSTEXIST would refuse them otherwise,
    // and the save test needs a.txt to overwrite.
    for (const char16_t* name : {u"C:\\ProgramData\\a.txt", u"C:\\ProgramData\\b.txt"}) {
      HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    ofn_.lStructSize = sizeof ofn_;
    // Pairs of shown text and pattern, each string ended by a null and the list by an empty
    // string; the literal's own terminator supplies that last null. Counted from 1, type 1 is
    // *.txt and type 2 is *.*.
    ofn_.lpstrFilter = u"Text\0*.txt\0All\0*.*\0";
    ofn_.lpstrFile = buffer_;
    // Counted in characters, not bytes, and must match the length of buffer_.
    ofn_.nMaxFile = 260;
    ofn_.lpstrInitialDir = u"C:\\ProgramData";
    ofn_.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    hook_codes.clear();
    refusals_left = 0;
  }
  winsim::testing::TestMachine machine_;
  OPENFILENAMEW ofn_{};
  WCHAR buffer_[260] = {};
};

TEST_F(FileDialogTest, OpensATypedNameInTheInitialFolder) {
  winsim::testing::QueueUiActions({ui::Type(edt1, u"a.txt"), ui::Click(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(buffer_), u"C:\\ProgramData\\a.txt");
  // The folder with its closing backslash takes 3 + 11 + 1 = 15 characters, so the name starts at
  // index 15; "a." takes two more, which puts the extension at 17.
  EXPECT_EQ(ofn_.nFileOffset, 15);
  EXPECT_EQ(ofn_.nFileExtension, 17);
  EXPECT_EQ(ofn_.nFilterIndex, 0u);  // untouched until the user picks a type
}

TEST_F(FileDialogTest, AMissingFileIsRefusedWithAMessageAndCancelAnswersFalse) {
  // The refused OK leaves the dialog open, so the script needs the Cancel to bring the call to an
  // end.
  winsim::testing::QueueUiActions({ui::Type(edt1, u"missing.txt"), ui::Click(IDOK), ui::Click(IDCANCEL)});
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  // FALSE alone does not tell a cancel from a failed call; an extended error of 0 marks the
  // cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto boxes = winsim::testing::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"C:\\ProgramData\\missing.txt\nFile not found.\nCheck the file name and try again.");
}

TEST_F(FileDialogTest, AHookCanRefuseTheNameAtFileOk) {
  ofn_.Flags |= OFN_ENABLEHOOK;
  ofn_.lpfnHook = Hook;
  refusals_left = 1;
  // The hook turns down the first OK, so the dialog is still there for the type change and the
  // second name. ui::Select counts entries from 0 while nFilterIndex counts from 1, which is why
  // entry 1 comes back as 2.
  winsim::testing::QueueUiActions({ui::Type(edt1, u"a.txt"), ui::Click(IDOK), ui::Select(cmb1, 1),
                                   ui::Type(edt1, u"b.txt"), ui::Click(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(buffer_), u"C:\\ProgramData\\b.txt");
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_EQ(hook_codes, (std::vector<UINT>{CDN_INITDONE, CDN_FILEOK, CDN_TYPECHANGE, CDN_FILEOK}));
}

TEST_F(FileDialogTest, SeveralFilesComeBackAsFolderThenNames) {
  ofn_.Flags |= OFN_ALLOWMULTISELECT;
  winsim::testing::QueueUiActions({ui::Type(edt1, u"\"a.txt\" \"b.txt\""), ui::Click(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  // The length is given because construction from a bare pointer would stop at the first null. It
  // adds up as 14 for the folder, 5 for each name, a null after each of the three strings and one
  // more to end the list: 28.
  EXPECT_EQ(std::u16string(buffer_, 28), std::u16string(u"C:\\ProgramData\0a.txt\0b.txt\0\0", 28));
  EXPECT_EQ(ofn_.nFileOffset, 15);
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
  // Assigned rather than added, which drops OFN_FILEMUSTEXIST from the flags SetUp chose.
  ofn_.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  ofn_.lpstrDefExt = u"txt";
  // The default extension turns "a" into the existing a.txt, so OK asks about overwriting. IDNO
  // returns to the dialog, the second OK asks again and IDYES ends it: two boxes in the log.
  winsim::testing::QueueMessageBoxAnswers({IDNO, IDYES});
  winsim::testing::QueueUiActions({ui::Type(edt1, u"a"), ui::Click(IDOK), ui::Click(IDOK)});
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(buffer_), u"C:\\ProgramData\\a.txt");
  EXPECT_EQ(winsim::testing::MessageBoxLog().size(), 2u);
}

// What the dialog lists: "Look in" shows the folder's levels, the file list its subfolders and
// its files of the chosen type; another type lists its files, and a file picked in the list
// becomes the name that is opened.
TEST_F(FileDialogTest, TheListsShowTheFolderAndItsFilesOfTheChosenType) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\ProgramData\\Old", nullptr));
  HANDLE log = CreateFileW(u"C:\\ProgramData\\c.log", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  CloseHandle(log);
  // Reads all the entries of a combo box or a list box; the two kinds answer different messages
  // but are used alike. Neither text message takes a buffer size, so the buffer must hold the
  // longest entry.
  auto entries = [](HWND dialog, int id, bool combo) {
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[MAX_PATH] = {};
      SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  std::vector<std::u16string> folders, text_files, all_files;
  // The controls exist only while GetOpenFileNameW runs, so the lists are copied out from inside
  // the script and compared after the call returns.
  winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
                                     folders = entries(dialog, cmb2, true);
                                     text_files = entries(dialog, lst1, false);
                                   }),
                                   ui::Select(cmb1, 1),
                                   ui::Call([&](HWND dialog) { all_files = entries(dialog, lst1, false); }),
                                   ui::Select(lst1, 3), ui::Click(IDOK)});
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"C:\\", u"ProgramData"}));
  EXPECT_EQ(text_files, (std::vector<std::u16string>{u"[Old]", u"a.txt", u"b.txt"}));
  // Folders come first in brackets, so c.log is entry 3 counted from 0. The script can pick that
  // entry only after changing the type, as the *.txt list ends at entry 2.
  EXPECT_EQ(all_files, (std::vector<std::u16string>{u"[Old]", u"a.txt", u"b.txt", u"c.log"}));
  EXPECT_EQ(std::u16string(buffer_), u"C:\\ProgramData\\c.log");
}

TEST_F(FileDialogTest, ErrorsOfTheCall) {
  struct Case {
    DWORD size;
    DWORD flags;
    DWORD max_file;
    DWORD error;
  };
  // Each case spoils one thing: a structure size 8 bytes short, a hook flag with a null hook, and
  // room for 10 characters where the full name needs 21.
  const Case cases[] = {
      {sizeof(OPENFILENAMEW) - 8, OFN_EXPLORER, 260, CDERR_STRUCTSIZE},
      {sizeof(OPENFILENAMEW), OFN_EXPLORER | OFN_ENABLEHOOK, 260, CDERR_NOHOOK},
      {sizeof(OPENFILENAMEW), OFN_EXPLORER, 10, FNERR_BUFFERTOOSMALL},
  };
  for (const Case& c : cases) {
    ofn_.lStructSize = c.size;
    ofn_.Flags = c.flags;
    ofn_.nMaxFile = c.max_file;
    ofn_.lpfnHook = nullptr;
    buffer_[0] = 0;
    winsim::testing::QueueUiActions({ui::Type(edt1, u"a.txt"), ui::Click(IDOK)});
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    // Drops the queued typing and click, so that actions a failed call did not use cannot reach
    // the next case.
    winsim::testing::ResetUserScript();
  }
  // 20 characters of path and the null make 21, stored as a number in the first character. The
  // buffer case has to stay last, because each round clears buffer_[0] before its call.
  EXPECT_EQ(buffer_[0], 21);  // the size the name needs, in characters
}

}  // namespace file_dialog_test
