// The message boxes of the settings core: their texts, arguments, frames and refusals.
#include "texts/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../resource_fixture.h"
#include "winsim/testing.h"

namespace zema {
namespace {

using testing::kFrench;
using testing::ResourceTest;
using winsim::testing::MessageBoxLog;
using winsim::testing::QueueMessageBoxAnswers;

// Strings of the tests' French library.
constexpr unsigned kThreeNumbers = 900;  // "%d, %d, %d"
constexpr unsigned kFileText = 901;      // "Fichier : %s"
constexpr unsigned kOneNumber = 902;     // "%d"
constexpr unsigned kTitle = 903;         // "Titre"
constexpr unsigned kLongest = 904;       // 1,023 digits, as long as a message string can be

// Both libraries are in place before each test. Tests that need a missing library open their
// context with language 17, for which none is installed.
class MessageTest : public ResourceTest {
 protected:
  // The base fixture is set up first, because the libraries are installed into the environment it
  // prepares.
  void SetUp() override {
    ResourceTest::SetUp();
    InstallEnglish();
    InstallFrench();
  }
  // A window to stand for the application's active window.
  HWND MakeWindow() {
    HWND window = CreateWindowExW(0, u"STATIC", u"application", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }
  void TearDown() override {
    // The windows are destroyed before the base fixture is torn down, so none of them outlives its
    // test.
    for (HWND window : windows_) DestroyWindow(window);
    ResourceTest::TearDown();
  }
  std::vector<HWND> windows_;
};

TEST_F(MessageTest, EachBoxKindAnswersWhatThePersonClicked) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  HWND active = MakeWindow();
  winsim::testing::SetActiveWindowForTest(active);
  HWND owner = MakeWindow();
  struct Case {
    const char* what;
    std::function<int()> show;
    int click;
    UINT flags;
    HWND owner;
    int answer;
  };
  // A null owner is replaced by the active window, while a given owner is kept. The icon is the
  // warning one unless the styled call names another. Escape reaches the box as IDCANCEL, yet a
  // box with only an OK button still answers IDOK.
  const Case cases[] = {
      {"ok", [&] { return ResMessageBoxOk(context, nullptr, 101); }, IDOK, MB_ICONWARNING | MB_OK, active, IDOK},
      {"ok, escape", [&] { return ResMessageBoxOk(context, owner, 101); }, IDCANCEL, MB_ICONWARNING | MB_OK, owner,
       IDOK},
      {"ok/cancel", [&] { return ResMessageBoxOkCancel(context, nullptr, 101); }, IDCANCEL,
       MB_ICONWARNING | MB_OKCANCEL, active, IDCANCEL},
      {"yes/no", [&] { return ResMessageBoxButtons(context, owner, 101, MB_YESNO); }, IDNO, MB_ICONWARNING | MB_YESNO,
       owner, IDNO},
      {"styled", [&] { return ResMessageBoxStyled(context, nullptr, 101, MB_ICONQUESTION, MB_RETRYCANCEL); }, IDRETRY,
       MB_ICONQUESTION | MB_RETRYCANCEL, active, IDRETRY},
      {"with text", [&] { return ResMessageBoxWithText(context, nullptr, 101, u"ignored"); }, IDOK,
       MB_ICONWARNING | MB_OK, active, IDOK},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty log, so exactly one box is expected below. The active window
    // is set again after the reset.
    winsim::testing::ResetUserScript();
    winsim::testing::SetActiveWindowForTest(active);
    QueueMessageBoxAnswers({c.click});
    EXPECT_EQ(c.show(), c.answer) << c.what;
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u) << c.what;
    // Message 101 has no place for an argument, so the text passed in the last case leaves no
    // trace.
    EXPECT_EQ(log[0].text, u"Restore the default settings?") << c.what;
    EXPECT_EQ(log[0].caption, testing::kSamplePrinter) << c.what;
    EXPECT_EQ(log[0].flags, c.flags) << c.what;
    EXPECT_EQ(log[0].owner, c.owner) << c.what;
  }
}

TEST_F(MessageTest, TheFileNameGoesIntoItsMessage) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ResMessageBoxWithText(context, nullptr, 10023, u"C:\\Users\\me\\office.zst"), IDOK);
  const auto log = MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text,
            u"The settings file C:\\Users\\me\\office.zst cannot be used with this printer.\n"
            u"It was saved for another printer model, display language or driver version.");
}

TEST_F(MessageTest, RequestsFillTheirArgumentsCaptionAndFrame) {
  DriverContext* context = Open(kFrench);
  ASSERT_NE(context, nullptr);
  // The numbers are 16 bits wide. There are nine of them so that a request with a count of nine
  // still points at a full array.
  const std::uint16_t numbers[9] = {7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Case {
    const char* what;
    MessageRequest request;
    std::u16string text;
    std::u16string caption;
  };
  const std::u16string printer = testing::kSamplePrinter;
  // After the buttons a request holds the leading text, the argument kind, the count, the
  // arguments and the trailing text. Kind 2 takes numbers and kind 1 a text. With a null argument
  // pointer the message appears unformatted, its "%d" included. A caption id of 0 means the
  // printer's name. The leading text, the message and the trailing text are each followed by two
  // line ends.
  const Case cases[] = {
      {"three numbers", {kThreeNumbers, 0, MB_ICONWARNING, MB_OK, nullptr, 2, 3, numbers, nullptr}, u"7, 8, 9",
       printer},
      {"count above eight", {kOneNumber, 0, MB_ICONWARNING, MB_OK, nullptr, 2, 9, numbers, nullptr}, u"7", printer},
      {"a text", {kFileText, kTitle, MB_ICONWARNING, MB_OK, nullptr, 1, 0, u"a.zst", nullptr}, u"Fichier : a.zst",
       u"Titre"},
      {"no arguments", {kThreeNumbers, 0, MB_ICONWARNING, MB_OK, nullptr, 2, 3, nullptr, nullptr}, u"%d, %d, %d",
       printer},
      {"leading and trailing",
       {kFileText, 0, MB_ICONWARNING, MB_OK, u"lead", 1, 0, u"x", u"trail"},
       u"lead\r\n\r\nFichier : x\r\n\r\ntrail\r\n\r\n",
       printer},
  };
  for (const Case& c : cases) {
    winsim::testing::ResetUserScript();
    // No answer is queued here, and the simulated box then returns IDOK.
    EXPECT_EQ(ResMessageBoxEx(context, &c.request, nullptr), IDOK) << c.what;
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u) << c.what;
    EXPECT_EQ(log[0].text, c.text) << c.what;
    EXPECT_EQ(log[0].caption, c.caption) << c.what;
  }
}

// The longest message string with a leading and a trailing text: the line ends around them are
// part of the message's room, so nothing of the trailing text is lost.
TEST_F(MessageTest, TheLongestMessageKeepsItsFrame) {
  DriverContext* context = Open(kFrench);
  ASSERT_NE(context, nullptr);
  std::u16string digits;
  // These digits must equal string 904 of the French test library: 0 to 9 repeated, ending in 2 at
  // the 1,023rd character.
  for (int i = 0; i < 1023; ++i) digits.push_back(static_cast<char16_t>(u'0' + i % 10));
  const MessageRequest request{kLongest, 0, MB_ICONWARNING, MB_OK, u"L", 0, 0, nullptr, u"T"};
  EXPECT_EQ(ResMessageBoxEx(context, &request, nullptr), IDOK);
  const auto log = MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  // The whole text has 1 + 4 + 1,023 + 4 + 1 + 4 = 1,037 characters, so a buffer sized for the
  // message string alone would cut it.
  EXPECT_EQ(log[0].text, u"L\r\n\r\n" + digits + u"\r\n\r\nT\r\n\r\n");
}

TEST_F(MessageTest, RefusedRequestsShowNothing) {
  DriverContext* context = Open(kFrench);
  ASSERT_NE(context, nullptr);
  const std::uint16_t numbers[1] = {1};
  // Arguments without a kind, or with a count of 0, are refused. Kind 0 by itself is not an error:
  // the longest message above uses it with no arguments at all.
  const MessageRequest no_kind{kOneNumber, 0, MB_ICONWARNING, MB_OK, nullptr, 0, 1, numbers, nullptr};
  const MessageRequest no_count{kOneNumber, 0, MB_ICONWARNING, MB_OK, nullptr, 2, 0, numbers, nullptr};
  // 0 is not the id of any button, so a caller can tell a refusal from an answer.
  EXPECT_EQ(ResMessageBoxEx(context, nullptr, nullptr), 0);
  EXPECT_EQ(ResMessageBoxEx(context, &no_kind, nullptr), 0);
  EXPECT_EQ(ResMessageBoxEx(context, &no_count, nullptr), 0);
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MessageTest, WithoutMemoryNothingIsShownAndNothingIsKept) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // Each pass puts the failure at a different GlobalAlloc call, so that blocks obtained before it
  // have to be released on the way out.
  for (int failing = 0; failing < 3; ++failing) {
    const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, failing);
    EXPECT_EQ(ResMessageBoxOk(context, nullptr, 101), 0) << failing;
    winsim::testing::ClearFaults();
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << failing;
  }
  // The log is not reset between the passes, so this one check covers all three.
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MessageTest, WithoutALibraryTheBoxIsEmpty) {
  DriverContext* context = Open(17);
  ASSERT_NE(context, nullptr);
  // A missing text does not stop the box, unlike missing memory: it is shown empty and still
  // answered. The caption survives because the printer's name does not come from the library.
  EXPECT_EQ(ResMessageBoxOk(context, nullptr, 101), IDOK);
  const auto log = MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, u"");
  EXPECT_EQ(log[0].caption, testing::kSamplePrinter);
}

TEST_F(MessageTest, SystemErrorsShowTheSystemsText) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  HWND owner = MakeWindow();
  const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
  EXPECT_EQ(ResShowSystemError(context, ERROR_ACCESS_DENIED, owner), 1);
  // The result is 1 whether or not a box appeared, so it does not tell a caller that something was
  // shown.
  EXPECT_EQ(ResShowSystemError(context, 0x2FFFFFFF, owner), 1) << "no text: nothing is shown";
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "the system's text is freed";
  const auto log = MessageBoxLog();
  // Two calls were made but only the first had a text to show.
  ASSERT_EQ(log.size(), 1u);
  WCHAR expected[256] = {};
  // The expected text is asked from the system itself, so the test does not depend on its wording.
  // Inserts are ignored because no arguments are supplied for them.
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED, 0, expected,
                 256, nullptr);
  EXPECT_EQ(log[0].text, std::u16string(expected));
  EXPECT_EQ(log[0].caption, testing::kSamplePrinter);
  // MB_OK is 0, so the icon flag alone describes a box with one OK button.
  EXPECT_EQ(log[0].flags, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(log[0].owner, owner);
}

TEST_F(MessageTest, TheProgressWindowShowsItsTextUnderTheActiveWindow) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  HWND active = MakeWindow();
  winsim::testing::SetActiveWindowForTest(active);
  HWND progress = ResShowProgress(context, 7001);
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(GetWindow(progress, GW_OWNER), active);
  WCHAR text[256] = {};
  GetWindowTextW(progress, text, 256);
  // The printer's name is the window's title, while string 7001 goes into the control
  // kProgressText.
  EXPECT_EQ(std::u16string(text), testing::kSamplePrinter);
  GetDlgItemTextW(progress, kProgressText, text, 256);
  EXPECT_EQ(std::u16string(text), u"Reading the printer's configuration. Please wait...");
  // Closing destroys the window rather than hiding it, so the handle must not be used afterwards.
  EXPECT_TRUE(ResCloseProgress(progress));
  EXPECT_FALSE(IsWindow(progress));
}

TEST_F(MessageTest, NoProgressWindowWithoutALibraryOrItsTemplate) {
  DriverContext* missing = Open(17);
  ASSERT_NE(missing, nullptr);
  // Here the library itself is missing. The French case below has a library and the text's id is
  // the same, but there is no dialog to create. Both give a null handle, which callers must
  // expect.
  EXPECT_EQ(ResShowProgress(missing, 7001), nullptr);
  DriverContext* french = Open(kFrench);
  ASSERT_NE(french, nullptr);
  EXPECT_EQ(ResShowProgress(french, 7001), nullptr) << "the French test library has no template 4006";
}

}  // namespace
}  // namespace zema
