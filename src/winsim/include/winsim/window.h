// The window manager: window classes, windows, messages and the message queue, focus, timers,
// painting, system metrics and colours, cursors and the clipboard. Windows hold their state and
// answer messages without a screen; device contexts handed out for painting are handles that
// the graphics engine gives meaning to.
#pragma once

#include "winsim/gdi.h"
#include "winsim/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends a message loop instead of reaching a window procedure: GetMessageW answers 0 when it takes
// this message, with the exit code in wParam.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
// lParam points at an NMHDR, often the head of a larger record that belongs to the sender, so copy
// what is needed before returning.
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
// Comes after WM_DESTROY as the last message a window gets, which makes it the place to release
// per-window data; WM_NCCREATE is its counterpart ahead of WM_CREATE.
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// The WM_SYS key messages lie 4 above their plain twins, 0x0100 + 4 = 0x0104, and stand for keys
// pressed with Alt held.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
// The low word of wParam is the control or menu id, the high word the notification code, and
// lParam the control's window, or 0 for a menu.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSEWHEEL 0x020A
#define WHEEL_DELTA 120
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_THEMECHANGED 0x031A
#define WM_PRINTCLIENT 0x0318
// Numbers from here to 0x7FFF belong to the window class, so the same number can mean different
// things to two classes. An application's own messages start at WM_APP.
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_NCHITTEST answers.
#define HTERROR (-2)
// Passes the hit test on to the window beneath in the same thread. This answer and HTERROR are
// negative, so keep the result signed when comparing.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18

// WM_SIZE kinds, WM_ACTIVATE states, WM_NOTIFYFORMAT answers.
#define SIZE_RESTORED 0
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define NFR_ANSI 1
#define NFR_UNICODE 2
// This is the question a control puts in lParam of WM_NOTIFYFORMAT; NFR_ANSI and NFR_UNICODE are
// the answers.
#define NF_QUERY 3

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// The L suffix gives these constants the type long, which is 64-bit on Linux, so WS_POPUP is
// +2147483648 there while a LONG holding the same bit is negative. Test a style with & rather than
// comparing the two for equality.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Equals WS_BORDER | WS_DLGFRAME, so a non-zero (style & WS_CAPTION) can mean a mere border;
// compare the masked value with WS_CAPTION to find a title bar.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bits mean caption
// buttons on a top-level window and dialog navigation on a control, so check which kind of window
// it is before reading them.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000; WS_OVERLAPPED is 0 and contributes no bit, so it cannot be tested for
// with &.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYOUTRTL 0x00400000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style, the second press of a double click arrives as another WM_LBUTTONDOWN
// instead of WM_LBUTTONDBLCLK.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
// The same null value as HWND_DESKTOP; the parameter it is passed to decides whether it means a
// place in the z-order or the screen.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
// This and the special values around it are markers for certain parameters, not windows, so they
// must not be dereferenced or kept as handles.
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xffff))

// GetWindowLongPtr indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
// The class indexes reuse numbers of the window indexes: -8 is GCLP_MENUNAME here but
// GWLP_HWNDPARENT above. A GCL name passed to GetWindowLongPtrW compiles and reads the wrong
// field.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// The GA values go to GetAncestor and overlap the GW values of GetWindow: 2 is GA_ROOT in one and
// GW_HWNDNEXT in the other.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch parts of the call off, so passing 0 moves, sizes, reorders and
// activates. A pure move is SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, which is 0x0015.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

// PeekMessage, RedrawWindow.
#define PM_NOREMOVE 0x0000
// Without this bit the message stays in the queue, so a loop that peeks with PM_NOREMOVE has to
// take it out by another call or it meets the same one again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOERASE 0x0020
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73

// These are bits that combine in wParam of a mouse message, both buttons giving 0x0003, whereas
// the VK values are single codes.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_MOUSEPRESENT 19
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CMONITORS 80
#define SM_REMOTESESSION 0x1000
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_CXPADDEDBORDER 92
// The FIXEDFRAME and SIZEFRAME names are second names for the same indexes, so a switch over
// metrics can list just one of each pair.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
// From here on the names repeat indexes defined above; using two names of one index as case labels
// in a switch does not compile.
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT


// Clipboard formats.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_LOCALE 16

// WM_HELP context kinds.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

// MessageBeep sounds beyond the MB_ICON values.
#define MB_SIMPLEBEEP 0xFFFFFFFF

struct WNDCLASSEXW {
  // The caller sets this to sizeof(WNDCLASSEXW), 80, before handing the record over. WNDCLASSW has
  // no such field.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // May hold a system colour index plus one, cast to HBRUSH, in place of a brush: COLOR_WINDOW is
  // 5 and is passed as 6. The added one keeps COLOR_SCROLLBAR, index 0, apart from null, which
  // means no background brush.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
using LPWNDCLASSEXW = WNDCLASSEXW*;

// Lacks cbSize and hIconSm. Padding after style keeps lpfnWndProc at 8, so the fields in between
// share their offsets with WNDCLASSEXW, and the record ends 8 bytes earlier, at 72.
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
};
using LPMSG = MSG*;

// BeginPaint fills this record and EndPaint needs the same one back, so keep it unchanged between
// the two calls.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height stands before width and y before x, the reverse of the CreateWindowExW parameters; fill
  // and read these by name, not by position.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

// WM_WINDOWPOSCHANGING passes this by pointer, and a window procedure may edit it to alter the
// move before it happens. Check flags first: with SWP_NOMOVE set x and y carry no position, and
// with SWP_NOSIZE cx and cy carry no size.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// Goes with WM_STYLECHANGING, where styleNew may still be altered, and with WM_STYLECHANGED, where
// the change has been made. wParam is GWL_STYLE or GWL_EXSTYLE and tells which style it is.
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};

// The header every WM_NOTIFY carries.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  // Unsigned, while the common controls number their codes downwards from zero: a code of -2 is
  // stored as 0xFFFFFFFE, so cast it to int before comparing by order.
  UINT code;
};
using LPNMHDR = NMHDR*;

struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  // A window or a menu handle, depending on iContextType, which is why it has the plain HANDLE
  // type.
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

// These checks pin the x64 layouts, padding included. In MSG, for instance, message ends at 12 and
// wParam starts at 16; adding, reordering or resizing a field fails here at build time.
static_assert(sizeof(WNDCLASSEXW) == 80 && offsetof(WNDCLASSEXW, lpfnWndProc) == 8 &&
              offsetof(WNDCLASSEXW, hInstance) == 24 && offsetof(WNDCLASSEXW, lpszClassName) == 64 &&
              offsetof(WNDCLASSEXW, hIconSm) == 72);
static_assert(sizeof(WNDCLASSW) == 72 && offsetof(WNDCLASSW, lpszClassName) == 64);
static_assert(sizeof(MSG) == 48 && offsetof(MSG, message) == 8 && offsetof(MSG, wParam) == 16 &&
              offsetof(MSG, lParam) == 24 && offsetof(MSG, time) == 32 && offsetof(MSG, pt) == 36);
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, fErase) == 8 && offsetof(PAINTSTRUCT, rcPaint) == 12 &&
              offsetof(PAINTSTRUCT, fRestore) == 28 && offsetof(PAINTSTRUCT, rgbReserved) == 36);
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, hwndParent) == 24 &&
              offsetof(CREATESTRUCTW, cy) == 32 && offsetof(CREATESTRUCTW, style) == 48 &&
              offsetof(CREATESTRUCTW, lpszName) == 56 && offsetof(CREATESTRUCTW, dwExStyle) == 72);
static_assert(sizeof(WINDOWPOS) == 40 && offsetof(WINDOWPOS, x) == 16 && offsetof(WINDOWPOS, flags) == 32);
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, idFrom) == 8 && offsetof(NMHDR, code) == 16);
static_assert(sizeof(HELPINFO) == 40 && offsetof(HELPINFO, iCtrlId) == 8 && offsetof(HELPINFO, hItemHandle) == 16 &&
              offsetof(HELPINFO, dwContextId) == 24 && offsetof(HELPINFO, MousePos) == 32);

// The step through DWORD stops sign extension. MAKELONG(1, 0x8000) is a negative LONG, and
// widening it directly would give 0xFFFFFFFF80000001 instead of 0x80000001.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
// Going through short keeps the sign, since coordinates can be negative left of or above the
// origin: a low word of 0xFFF6 is -10 here, while LOWORD alone gives 65526.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

WINSIM_BEGIN_C
// Classes.
WINSIM_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx);
WINSIM_API ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
WINSIM_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
WINSIM_API BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
WINSIM_API int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
WINSIM_API ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex);

// Windows.
WINSIM_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam);
WINSIM_API BOOL WINAPI DestroyWindow(HWND hWnd);
WINSIM_API BOOL WINAPI IsWindow(HWND hWnd);
WINSIM_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
// Answers the previous value. After replacing GWLP_WNDPROC, keep that value and pass unhandled
// messages to it through CallWindowProcW, or the window loses its former behaviour.
WINSIM_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
WINSIM_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
// LONG holds 32 bits, so a pointer or handle stored this way loses its upper half; use
// SetWindowLongPtrW for those.
WINSIM_API LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
WINSIM_API LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINSIM_API LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINSIM_API BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
WINSIM_API HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString);
WINSIM_API HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString);

// Relations.
WINSIM_API HWND WINAPI GetParent(HWND hWnd);
WINSIM_API HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
WINSIM_API HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
WINSIM_API HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
WINSIM_API HWND WINAPI GetTopWindow(HWND hWnd);
WINSIM_API HWND WINAPI GetDesktopWindow(void);
WINSIM_API BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
WINSIM_API BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
WINSIM_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
WINSIM_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Geometry and state.
WINSIM_API BOOL WINAPI GetWindowRect(HWND hWnd, RECT* lpRect);
// Given in client coordinates, so left and top are 0 and right and bottom are the size;
// GetWindowRect answers in screen coordinates.
WINSIM_API BOOL WINAPI GetClientRect(HWND hWnd, RECT* lpRect);
WINSIM_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
WINSIM_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// A RECT can be mapped as two POINTs with cPoints 2, since its 16 bytes are two pairs of 8. A null
// window on either side stands for the screen.
WINSIM_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);
WINSIM_API BOOL WINAPI ScreenToClient(HWND hWnd, POINT* lpPoint);
WINSIM_API BOOL WINAPI ClientToScreen(HWND hWnd, POINT* lpPoint);
WINSIM_API BOOL WINAPI AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
WINSIM_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
WINSIM_API BOOL WINAPI IsWindowVisible(HWND hWnd);
// Answers whether the window was disabled before the call, not whether the call succeeded.
WINSIM_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
WINSIM_API BOOL WINAPI IsWindowEnabled(HWND hWnd);
WINSIM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
WINSIM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// Leaves out the terminator, so a buffer for GetWindowTextW needs this length plus one.
WINSIM_API int WINAPI GetWindowTextLengthW(HWND hWnd);
WINSIM_API HWND WINAPI WindowFromPoint(POINT Point);

// Rectangles.
WINSIM_API BOOL WINAPI SetRect(RECT* lprc, int xLeft, int yTop, int xRight, int yBottom);
WINSIM_API BOOL WINAPI SetRectEmpty(RECT* lprc);
WINSIM_API BOOL WINAPI IsRectEmpty(const RECT* lprc);
WINSIM_API BOOL WINAPI OffsetRect(RECT* lprc, int dx, int dy);
WINSIM_API BOOL WINAPI InflateRect(RECT* lprc, int dx, int dy);
WINSIM_API BOOL WINAPI IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
WINSIM_API BOOL WINAPI UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The right and bottom edges lie outside: the rectangle 0, 0, 10, 10 contains (9, 9) but not (10,
// 5).
WINSIM_API BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
WINSIM_API BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
WINSIM_API BOOL WINAPI CopyRect(RECT* lprcDst, const RECT* lprcSrc);

// Messages and the queue.
WINSIM_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in wParam or lParam must outlive the
// caller's stack frame; SendMessageW waits for the answer.
WINSIM_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINSIM_API BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINSIM_API void WINAPI PostQuitMessage(int nExitCode);
WINSIM_API BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Despite its BOOL type this can answer -1 on failure, so a loop should test for greater than 0
// rather than for non-zero.
WINSIM_API BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Call it before DispatchMessageW: it posts WM_CHAR for a WM_KEYDOWN that yields a character, and
// without it edit fields get no text.
WINSIM_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
WINSIM_API LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
WINSIM_API BOOL WINAPI WaitMessage(void);
WINSIM_API LONG WINAPI GetMessageTime(void);
WINSIM_API UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString);

// Focus, activation and capture.
WINSIM_API HWND WINAPI SetFocus(HWND hWnd);
WINSIM_API HWND WINAPI GetFocus(void);
WINSIM_API HWND WINAPI SetActiveWindow(HWND hWnd);
WINSIM_API HWND WINAPI GetForegroundWindow(void);
WINSIM_API BOOL WINAPI SetForegroundWindow(HWND hWnd);
WINSIM_API HWND WINAPI SetCapture(HWND hWnd);
WINSIM_API HWND WINAPI GetCapture(void);
WINSIM_API BOOL WINAPI ReleaseCapture(void);

// Timers on the machine clock.
WINSIM_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
WINSIM_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Painting.
WINSIM_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
WINSIM_API BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
WINSIM_API BOOL WINAPI GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase);
WINSIM_API BOOL WINAPI UpdateWindow(HWND hWnd);
WINSIM_API BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);
// Clears the update region, so a WM_PAINT handler that neither calls this nor validates the window
// is asked to paint again and again. Pair it with EndPaint.
WINSIM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
WINSIM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
WINSIM_API HDC WINAPI GetDC(HWND hWnd);
// Gives back a DC from GetDC; one from BeginPaint goes back through EndPaint.
WINSIM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);

// The system: metrics, colours, cursors, sounds.
WINSIM_API int WINAPI GetSystemMetrics(int nIndex);
WINSIM_API DWORD WINAPI GetSysColor(int nIndex);
// The system owns this brush, so the caller must not delete it.
WINSIM_API HBRUSH WINAPI GetSysColorBrush(int nIndex);
WINSIM_API HCURSOR WINAPI SetCursor(HCURSOR hCursor);
WINSIM_API HCURSOR WINAPI GetCursor(void);
WINSIM_API BOOL WINAPI GetCursorPos(POINT* lpPoint);
WINSIM_API BOOL WINAPI SetCursorPos(int X, int Y);
WINSIM_API int WINAPI ShowCursor(BOOL bShow);
WINSIM_API BOOL WINAPI MessageBeep(UINT uType);
WINSIM_API UINT WINAPI GetDoubleClickTime(void);
// The top bit says the key is down, which makes the SHORT negative, and the lowest bit is the
// toggle state; test for < 0 instead of comparing with 1.
WINSIM_API SHORT WINAPI GetKeyState(int nVirtKey);
WINSIM_API SHORT WINAPI GetAsyncKeyState(int vKey);

// The clipboard.
WINSIM_API BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
WINSIM_API BOOL WINAPI CloseClipboard(void);
// Call it after OpenClipboard and before SetClipboardData: it drops the old contents and makes the
// opening window the owner.
WINSIM_API BOOL WINAPI EmptyClipboard(void);
WINSIM_API HANDLE WINAPI GetClipboardData(UINT uFormat);
// On success the clipboard takes over the memory block, and the caller must no longer free or
// write to it. A handle from GetClipboardData likewise stays the clipboard's.
WINSIM_API HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
WINSIM_API BOOL WINAPI IsClipboardFormatAvailable(UINT format);
WINSIM_API HWND WINAPI GetClipboardOwner(void);
WINSIM_API int WINAPI CountClipboardFormats(void);
WINSIM_END_C
