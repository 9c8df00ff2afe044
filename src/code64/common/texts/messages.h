// The messages the settings core shows: message boxes whose texts are strings of the language
// resource library (optionally formatted with a text or with numbers, and framed by a leading and
// a trailing text), the system's text of a Windows error, and a small modeless progress window.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

inline constexpr std::uint16_t kMessageArgumentText = 1;
inline constexpr std::uint16_t kMessageArgumentNumbers = 2;
inline constexpr int kMessageMaxNumbers = 8;

// Dialog template of the progress window and its text control.
inline constexpr int kProgressDialog = 4006;
inline constexpr int kProgressText = 5005;

struct MessageRequest {
  std::uint16_t message_id;
  std::uint16_t caption_id;  // 0: the printer name
  std::uint16_t icon;        // MB_ICON...
  std::uint16_t buttons;     // MB_OK, MB_OKCANCEL, ...
  const char16_t* leading;   // before the message, followed by two line ends; or null
  std::uint16_t argument_kind;
  std::uint16_t number_count;  // 1 to 8 for numbers
  const void* arguments;       // a text, or an array of std::uint16_t numbers; or null
  const char16_t* trailing;    // after the message, with two line ends before and after; or null
};

// The MessageBoxW answer, or 0 when the request is refused (none; arguments of kind 0; numbers
// without a count) or memory runs out, in which case nothing is shown.
int ResMessageBoxEx(DriverContext* context, const MessageRequest* request, HWND owner);

// Warning boxes captioned with the printer name; a null owner means the active window.
int ResMessageBoxOk(DriverContext* context, HWND owner, unsigned id);
int ResMessageBoxOkCancel(DriverContext* context, HWND owner, unsigned id);
int ResMessageBoxButtons(DriverContext* context, HWND owner, unsigned id, unsigned buttons);
// The string is a format ("%s") that receives `text`.
int ResMessageBoxWithText(DriverContext* context, HWND owner, unsigned id, const char16_t* text);
// The same with the icon and buttons given; a non-null `text` fills the string's "%s".
int ResMessageBoxStyled(DriverContext* context, HWND owner, unsigned id, unsigned icon, unsigned buttons,
                        const char16_t* text = nullptr);

// Shows the system's text of a Windows error (nothing when the system has none); answers 1.
int ResShowSystemError(DriverContext* context, DWORD error, HWND owner);

// The progress window, titled with the printer name and showing string `id`; null without the
// language library or its template.
HWND ResShowProgress(DriverContext* context, unsigned id);
BOOL ResCloseProgress(HWND window);

}  // namespace zema
