// The message boxes, error texts and progress window of the settings core.
#include "texts/messages.h"

#include <cstddef>

#include "context/context_open.h"
#include "system/memory.h"
#include "texts/strings.h"

namespace zema {
namespace {

// Builds message boxes from resource strings, shows system error texts and runs a small progress
// window. The short message-box functions go through ShowWarning, which fills a request for
// ResMessageBoxEx; that one loads the string, formats it with a text or numbers, joins the leading
// and trailing texts and returns the button pressed. Its three work buffers live for one call and
// are freed after the box closes. System errors skip this path, and the progress window stays open
// until its handle is given to ResCloseProgress.
constexpr int kCaptionChars = 261;
constexpr int kMessageStringChars = 1024;  // also the most wsprintfW writes
// Room reserved for one formatted number; a 16-bit value needs at most five decimal digits.
constexpr int kCharsPerNumber = 16;
// Two line ends after the leading text, two before and two after the trailing text.
constexpr int kLineEndChars = 12;
constexpr char16_t kTwoLineEnds[] = u"\r\n\r\n";
constexpr int kProgressTextChars = 1025;

// Counts the terminator too, and gives 0 for a null text.
int TextChars(const char16_t* text) { return text ? lstrlenW(text) + 1 : 0; }

// A text appended within a buffer of `capacity` characters, cut to fit.
class Writer {
 public:
  // The buffer is borrowed and must have room for at least one character, because the terminator
  // is written at once.
  Writer(char16_t* buffer, int capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = u'\0'; }
  void Add(const char16_t* text) {
    // One place is kept back for the terminator, so text that does not fit is dropped and the
    // buffer stays terminated. A null text adds nothing.
    for (int i = 0; text && text[i] != u'\0' && used_ + 1 < capacity_; ++i) buffer_[used_++] = text[i];
    buffer_[used_] = u'\0';
  }

 private:
  char16_t* buffer_;
  int capacity_;
  int used_ = 0;
};

// The loaded string formatted with the request's numbers, each passed as an integer; a count
// outside 1 to 8 passes only the first.
void FormatNumbers(char16_t* out, const char16_t* format, const std::uint16_t* numbers, int count) {
  int n[kMessageMaxNumbers] = {};
  // A count of 12, for example, becomes 1, so the array has to hold at least one number whatever
  // the count says.
  if (count < 1 || count > kMessageMaxNumbers) count = 1;
  for (int i = 0; i < count; ++i) n[i] = numbers[i];
  // The arguments of wsprintfW are fixed when the call is compiled, hence one call per count. The
  // format's placeholders must match the count in number and take integers.
  switch (count) {
    case 1: wsprintfW(out, format, n[0]); break;
    case 2: wsprintfW(out, format, n[0], n[1]); break;
    case 3: wsprintfW(out, format, n[0], n[1], n[2]); break;
    case 4: wsprintfW(out, format, n[0], n[1], n[2], n[3]); break;
    case 5: wsprintfW(out, format, n[0], n[1], n[2], n[3], n[4]); break;
    case 6: wsprintfW(out, format, n[0], n[1], n[2], n[3], n[4], n[5]); break;
    case 7: wsprintfW(out, format, n[0], n[1], n[2], n[3], n[4], n[5], n[6]); break;
    default: wsprintfW(out, format, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); break;
  }
}

int ShowWarning(DriverContext* context, HWND owner, unsigned id, unsigned icon, unsigned buttons,
                const char16_t* text) {
  // Zeroed fields leave the caption id at 0 and the leading and trailing texts null, so the
  // caption is the printer name and the message is the string alone.
  MessageRequest request{};
  request.message_id = static_cast<std::uint16_t>(id);
  request.icon = static_cast<std::uint16_t>(icon);
  request.buttons = static_cast<std::uint16_t>(buttons);
  request.argument_kind = kMessageArgumentText;
  // A null text means no arguments, so ResMessageBoxEx shows the loaded string unformatted
  // although the kind is set to text.
  request.arguments = text;
  return ResMessageBoxEx(context, &request, owner ? owner : GetActiveWindow());
}

}  // namespace

int ResMessageBoxEx(DriverContext* context, const MessageRequest* request, HWND owner) {
  if (!request) return 0;
  const bool has_arguments = request->arguments != nullptr;
  const int kind = request->argument_kind;
  // Arguments without a kind, or numbers with a count of 0, are refused before anything is
  // allocated.
  if (has_arguments && (kind == 0 || (kind == kMessageArgumentNumbers && request->number_count == 0))) return 0;
  const bool text_argument = has_arguments && kind == kMessageArgumentText;
  const bool number_arguments = has_arguments && kind == kMessageArgumentNumbers;
  const auto* text = text_argument ? static_cast<const char16_t*>(request->arguments) : nullptr;

  // Every buffer holds the longest message the request can make, line ends included.
  const int budget = TextChars(request->leading) + TextChars(text) + TextChars(request->trailing) +
                     (number_arguments ? request->number_count * kCharsPerNumber : 0) + kMessageStringChars +
                     kLineEndChars;
  // A ten-character argument with no other texts gives 11 + 1024 + 12 = 1047 characters, or 2094
  // bytes, for each of the three buffers.
  const auto bytes = static_cast<std::size_t>(budget) * sizeof(char16_t);
  auto* message = static_cast<char16_t*>(MemAllocZero(bytes));
  auto* formatted = message ? static_cast<char16_t*>(MemAllocZero(bytes)) : nullptr;
  auto* loaded = formatted ? static_cast<char16_t*>(MemAllocZero(bytes)) : nullptr;
  // Each allocation is tried only if the one before it succeeded, so testing the last covers all
  // three.
  if (!loaded) {
    MemFree(formatted);
    MemFree(message);
    return 0;
  }

  char16_t caption[kCaptionChars] = {};
  if (request->caption_id != 0)
    ResLoadString(context, request->caption_id, caption, kCaptionChars);
  else
    lstrcpynW(caption, ContextGetPrinterName(context), kCaptionChars);

  ResLoadString(context, request->message_id, loaded, kMessageStringChars);
  // Without arguments the string bypasses wsprintfW, so a percent sign in it is shown as it
  // stands.
  const char16_t* body = loaded;
  if (text_argument) {
    // The text goes in as an argument and not as the format, so percent signs inside it are not
    // interpreted.
    wsprintfW(formatted, loaded, text);
    body = formatted;
  } else if (number_arguments) {
    FormatNumbers(formatted, loaded, static_cast<const std::uint16_t*>(request->arguments), request->number_count);
    body = formatted;
  }

  Writer writer(message, budget);
  if (request->leading) {
    writer.Add(request->leading);
    writer.Add(kTwoLineEnds);
  }
  writer.Add(body);
  if (request->trailing) {
    writer.Add(kTwoLineEnds);
    writer.Add(request->trailing);
    writer.Add(kTwoLineEnds);
  }

  // The owner is passed on unchanged; replacing a null owner with the active window is done in
  // ShowWarning.
  const int answer = MessageBoxW(owner, message, caption, request->icon | request->buttons);
  MemFree(loaded);
  MemFree(formatted);
  MemFree(message);
  return answer;
}

int ResMessageBoxOk(DriverContext* context, HWND owner, unsigned id) {
  return ShowWarning(context, owner, id, MB_ICONWARNING, MB_OK, nullptr);
}

int ResMessageBoxOkCancel(DriverContext* context, HWND owner, unsigned id) {
  // Compare the answer with IDOK: besides IDCANCEL it can be 0, when the box could not be shown.
  return ShowWarning(context, owner, id, MB_ICONWARNING, MB_OKCANCEL, nullptr);
}

int ResMessageBoxButtons(DriverContext* context, HWND owner, unsigned id, unsigned buttons) {
  return ShowWarning(context, owner, id, MB_ICONWARNING, buttons, nullptr);
}

int ResMessageBoxWithText(DriverContext* context, HWND owner, unsigned id, const char16_t* text) {
  return ShowWarning(context, owner, id, MB_ICONWARNING, MB_OK, text);
}

int ResMessageBoxStyled(DriverContext* context, HWND owner, unsigned id, unsigned icon, unsigned buttons,
                        const char16_t* text) {
  return ShowWarning(context, owner, id, icon, buttons, text);
}

int ResShowSystemError(DriverContext* context, DWORD error, HWND owner) {
  char16_t* text = nullptr;
  // The system allocates the text and stores its address in `text`, hence the cast and the
  // LocalFree below. Inserts are ignored because no values are supplied for placeholders such as
  // %1.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                      reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length > 0 && text) MessageBoxW(owner, text, ContextGetPrinterName(context), MB_ICONWARNING);
  if (text) LocalFree(text);
  // The result is 1 even when the system has no text for the error and no box appears.
  return 1;
}

HWND ResShowProgress(DriverContext* context, unsigned id) {
  HMODULE library = ResGetLanguageModule(context);
  if (!library) return nullptr;
  // The dialog is modeless, so the call returns at once and the caller owns the window.
  HWND window = CreateDialogParamW(library, MAKEINTRESOURCEW(kProgressDialog), GetActiveWindow(), nullptr, 0);
  if (!window) return nullptr;
  SetWindowTextW(window, ContextGetPrinterName(context));
  char16_t text[kProgressTextChars] = {};
  ResLoadString(context, id, text, kProgressTextChars);
  SetDlgItemTextW(window, kProgressText, text);
  return window;
}

// DestroyWindow works only on the thread that created the window, so close it on the thread that
// called ResShowProgress.
BOOL ResCloseProgress(HWND window) { return DestroyWindow(window); }

}  // namespace zema
