// Message boxes answered by the test script or by their default button, and their log.
#include <gtest/gtest.h>

#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::MessageBoxLog;
using winsim::testing::MessageBoxRecord;
using winsim::testing::QueueMessageBoxAnswers;

// Each test machine starts with no queued answers, an empty log and no active window.
class MessageBoxTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture object for each test, and with it a new machine.
  winsim::testing::TestMachine machine_;
};

struct DefaultCase {
  UINT type;
  int answer;
};

TEST_F(MessageBoxTest, WithoutAScriptTheDefaultButtonAnswers) {
  // MB_DEFBUTTON values count the buttons in their standard order: for Abort, Retry, Ignore the
  // second is Retry, so MB_DEFBUTTON2 answers IDRETRY.
  const DefaultCase cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},             // no third button: the first one
      {MB_YESNOCANCEL | MB_HELP | MB_DEFBUTTON4, IDYES},  // the Help button does not close the box
  };
  for (const DefaultCase& c : cases) {
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << std::hex << c.type;
  }
}

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrderAndLogged) {
  // Four answers for five boxes: the last box finds the queue empty and falls back to its default.
  QueueMessageBoxAnswers({IDNO, IDCANCEL, IDRETRY, IDCANCEL});
  // No such window is created; the value only has to come back unchanged in the log.
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBoxW(owner, u"Restore the default settings?", u"ZEMA", MB_YESNO | MB_ICONQUESTION), IDNO);
  // The ANSI text is converted before it is logged, so byte E9 becomes U+00E9. The null caption is
  // logged as "Error".
  EXPECT_EQ(MessageBoxA(nullptr, "Caf\xe9", nullptr, MB_OKCANCEL), IDCANCEL);
  // A box without a Retry button cannot answer Retry: it takes its default.
  EXPECT_EQ(MessageBoxExW(owner, u"Saved.", u"ZEMA", MB_OK | MB_DEFBUTTON1, 0x0409), IDOK);
  // Escape closes an OK box with IDOK.
  EXPECT_EQ(MessageBoxW(owner, u"Done.", u"ZEMA", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(owner, u"Unscripted", u"ZEMA", MB_YESNO | MB_DEFBUTTON2), IDNO);

  // The last two values of a record are the answer taken from the queue, 0 if there was none, and
  // the answer returned. An answer that does not fit is still used up: the "Saved." box takes
  // IDRETRY and returns IDOK, and the next box gets IDCANCEL.
  const std::vector<MessageBoxRecord> expected = {
      {owner, u"Restore the default settings?", u"ZEMA", MB_YESNO | MB_ICONQUESTION, 0, IDNO, IDNO},
      {nullptr, u"Caf\u00e9", u"Error", MB_OKCANCEL, 0, IDCANCEL, IDCANCEL},
      {owner, u"Saved.", u"ZEMA", MB_OK, 0x0409, IDRETRY, IDOK},
      {owner, u"Done.", u"ZEMA", MB_OK, 0, IDCANCEL, IDOK},
      {owner, u"Unscripted", u"ZEMA", MB_YESNO | MB_DEFBUTTON2, 0, 0, IDNO},
  };
  EXPECT_EQ(MessageBoxLog(), expected);
}

TEST_F(MessageBoxTest, AnUnknownBoxTypeFailsAndTakesNoAnswer) {
  QueueMessageBoxAnswers({IDOK});
  // Cleared first, so that the code read afterwards must come from the failed call.
  SetLastError(0);
  // The button layouts run from 0 to 6 (MB_CANCELTRYCONTINUE), so 7 is the first unknown one.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  EXPECT_TRUE(MessageBoxLog().empty());
  // The default here is Cancel, so IDOK can only have come from the queue.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OKCANCEL | MB_DEFBUTTON2), IDOK) << "the answer is still queued";
}

TEST_F(MessageBoxTest, InjectedFailureShowsNothing) {
  winsim::testing::InjectFault("MessageBoxW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(MessageBoxW(nullptr, u"text", nullptr, MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // A failed call leaves no record, just as no box was shown.
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MessageBoxTest, ActiveWindowIsWhatTheTestSet) {
  EXPECT_EQ(GetActiveWindow(), nullptr);
  HWND window = reinterpret_cast<HWND>(0x5678);
  winsim::testing::SetActiveWindowForTest(window);
  EXPECT_EQ(GetActiveWindow(), window);
}

// Uses no fixture because it needs two machines in turn: the inner scope must destroy the first
// before the second is made.
TEST(UserScript, EndsWithItsTestMachine) {
  {
    winsim::testing::TestMachine machine;
    winsim::testing::SetActiveWindowForTest(reinterpret_cast<HWND>(0x5678));
    QueueMessageBoxAnswers({IDOK, IDNO});  // the second answer is left over
    MessageBoxW(nullptr, u"logged", nullptr, MB_OK);
  }
  winsim::testing::TestMachine next;
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(MessageBoxLog().empty());
  // A left-over IDNO would be returned here; IDYES is the default, which shows that the queue was
  // emptied.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", nullptr, MB_YESNO), IDYES);
}

}  // namespace
