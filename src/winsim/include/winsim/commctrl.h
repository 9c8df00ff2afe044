// The common controls (trackbar, up-down, tab, tree view, list view) and property sheets.
#pragma once

#include "winsim/dialog.h"

// Class names for creating the controls. They are char16_t literals, matching the wide strings
// used throughout.
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define WC_TABCONTROLW u"SysTabControl32"
#define WC_TREEVIEWW u"SysTreeView32"
#define WC_LISTVIEWW u"SysListView32"

// The caller sets dwSize to the size of the structure; dwICC takes ICC_ bits joined with |.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
// Covers the low eight bits, and so the list, tree, bar, tab, up-down and progress classes above,
// but not ICC_STANDARD_CLASSES, which has to be added on its own.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

// Notification codes every common control may send.
#define NM_FIRST 0U
// Codes count down from an unsigned zero, so NM_CLICK is 0xFFFFFFFE and has to be compared as
// unsigned. Each control starts its own codes at a lower base (list view -100, property sheet
// -200, tree view -400, tab -550, up-down -721), which keeps the ranges apart.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Trackbars.
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// Zero, so it cannot be tested with &; a trackbar is horizontal when TBS_VERT is absent.
#define TBS_HORZ 0x0000
#define TBS_NOTICKS 0x0010
// Numbers from WM_USER up have meaning only for one window class. WM_USER + 101 is UDM_SETRANGE to
// an up-down control and PSM_SETCURSEL to a property sheet, so a message sent to the wrong window
// is taken for another.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_SETPOSNOTIFY (WM_USER + 34)
// These arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL, not through WM_NOTIFY.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Up-down controls.
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
// This message and UDM_SETPOS carry 16-bit values; ranges or positions beyond that need the 32-bit
// messages below.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UDN_FIRST (0U - 721)
// Sent before the position changes, so the handler can still alter or refuse the step.
#define UDN_DELTAPOS (UDN_FIRST - 1)

// The NMHDR comes first, as in the other notification structures here, so that a WM_NOTIFY lParam
// can be read as NMHDR and cast to the full type once its code is known. iPos is the current
// position and iDelta the proposed step.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// Tab controls.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
// Mask bits differ between controls and must not be mixed: 0x0008 is TCIF_PARAM here, but
// TVIF_STATE for a tree view and LVIF_STATE for a list view.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCN_FIRST (0U - 550)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Comes before the selection moves and can refuse it; TCN_SELCHANGE follows once it has moved.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// `mask` names the fields that take part in a get or set; the rest are ignored. When text is read,
// pszText must point to the caller's buffer and cchTextMax give its size in characters.
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPTCITEMW = TCITEMW*;

// Tree views.
struct TREEITEM_;
using HTREEITEM = TREEITEM_*;
// Markers in place of real items, never to be dereferenced. The negative value widens to the full
// pointer size: -0x10000 becomes 0xFFFFFFFFFFFF0000, and TVI_FIRST is one above it. TVI_ROOT
// serves as a parent, the other three as places to insert.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND, so a test with & for either one also accepts a toggle; compare
// the whole value.
#define TVE_TOGGLE 0x0003
// Relations for TVM_GETNEXTITEM. TVGN_CARET, the selected item, also goes with TVM_SELECTITEM to
// move the selection.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_CARET 0x0009
// Found in NMTREEVIEWW::action for selection changes; the item-expanding notifications put a TVE_
// value in the same field.
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002
#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVN_FIRST (0U - 400)
// The "ing" codes come before the change and can refuse it, the "ed" codes after it.
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;

// Repeats the fields of TVITEMW in the same order and then adds its own from offset 56, the full
// size of TVITEMW. The shared start must stay identical for the union in TVINSERTSTRUCTW to work.
struct TVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
};

// The item may be filled through either union member, as both begin alike. The larger one sets the
// size: 16 + 80 = 96.
struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;

// `action` ends at 28, and 4 bytes of padding bring itemOld to 32; itemNew follows at 32 + 56 = 88
// and ptDrag at 144.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;

// List views.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number, not a set of flags: LVS_LIST is 3, which contains the bits of
// LVS_REPORT and LVS_SMALLICON. Mask the style with this, then compare.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Zero, so it sets no condition on the items found.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LV_FIRST 0x1000
#define LVM_GETITEMCOUNT (LV_FIRST + 4)
#define LVM_DELETEITEM (LV_FIRST + 8)
#define LVM_DELETEALLITEMS (LV_FIRST + 9)
#define LVM_GETNEXTITEM (LV_FIRST + 12)
// Takes an LVITEMW of which state and stateMask are used; bits outside stateMask keep their value.
#define LVM_SETITEMSTATE (LV_FIRST + 43)
#define LVM_GETITEMSTATE (LV_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LV_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LV_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LV_FIRST + 55)
#define LVM_GETITEMW (LV_FIRST + 75)
#define LVM_SETITEMW (LV_FIRST + 76)
#define LVM_INSERTITEMW (LV_FIRST + 77)
#define LVM_GETCOLUMNW (LV_FIRST + 95)
#define LVM_SETCOLUMNW (LV_FIRST + 96)
#define LVM_INSERTCOLUMNW (LV_FIRST + 97)
#define LVM_DELETECOLUMN (LV_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LV_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LV_FIRST + 30)
#define LVM_GETITEMTEXTW (LV_FIRST + 115)
#define LVM_SETITEMTEXTW (LV_FIRST + 116)
// Extended styles travel by LVM_SETEXTENDEDLISTVIEWSTYLE and are not window styles; as a window
// style, the value of LVS_EX_GRIDLINES would mean LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVN_FIRST (0U - 100)
// Sent ahead of the change and able to refuse it, whereas LVN_ITEMCHANGED reports it as done.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)

// iItem and iSubItem together pick a cell, with subitem 0 standing for the item itself. `mask`
// takes LVIF_ bits and works as in TCITEMW.
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LPLVITEMW = LVITEMW*;

// `mask` takes LVCF_ bits here, not LVIF_ ones.
struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LPLVCOLUMNW = LVCOLUMNW*;

// To see an item become selected, look for LVIS_SELECTED in uNewState and its absence in
// uOldState; uChanged tells by LVIF_ bits which kind of attribute changed.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// These checks fix the 64-bit layout: a 24-byte NMHDR and two ints make 32. A field added, moved
// or resized stops the build.
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iPos) == 24);
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16 && offsetof(TCITEMW, cchTextMax) == 24 &&
              offsetof(TCITEMW, lParam) == 32);
static_assert(sizeof(TVITEMW) == 56 && offsetof(TVITEMW, hItem) == 8 && offsetof(TVITEMW, pszText) == 24 &&
              offsetof(TVITEMW, lParam) == 48);
static_assert(sizeof(TVITEMEXW) == 80 && offsetof(TVITEMEXW, iIntegral) == 56 && offsetof(TVITEMEXW, hwnd) == 64);
static_assert(sizeof(TVINSERTSTRUCTW) == 96 && offsetof(TVINSERTSTRUCTW, hInsertAfter) == 8 &&
              offsetof(TVINSERTSTRUCTW, item) == 16);
static_assert(sizeof(NMTREEVIEWW) == 152 && offsetof(NMTREEVIEWW, action) == 24 && offsetof(NMTREEVIEWW, itemOld) == 32 &&
              offsetof(NMTREEVIEWW, itemNew) == 88 && offsetof(NMTREEVIEWW, ptDrag) == 144);
static_assert(sizeof(LVITEMW) == 88 && offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, lParam) == 40 &&
              offsetof(LVITEMW, puColumns) == 64 && offsetof(LVITEMW, iGroup) == 80);
static_assert(sizeof(LVCOLUMNW) == 56 && offsetof(LVCOLUMNW, pszText) == 16 && offsetof(LVCOLUMNW, iSubItem) == 28 &&
              offsetof(LVCOLUMNW, cxIdeal) == 48);
// Five 4-byte fields after the header put ptAction at 24 + 20 = 44; it ends at 52, and padding
// takes lParam to 56.
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, uNewState) == 32 && offsetof(NMLISTVIEW, ptAction) == 44 &&
              offsetof(NMLISTVIEW, lParam) == 56);

// Property sheets.
struct PROPSHEETPAGE_HANDLE_;
using HPROPSHEETPAGE = PROPSHEETPAGE_HANDLE_*;
// Declared ahead because the callback type below takes a pointer to it, while the structure itself
// holds such a callback.
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);
using PFNPROPSHEETCALLBACK = int (*)(HWND hwndDlg, UINT uMsg, LPARAM lParam);

// These flags tell which optional fields of PROPSHEETPAGEW are in use and which member of a union
// is meant; a field set without its flag is ignored.
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

// A separate set from PSP_, with values that clash: 0x00000080 is PSP_USECALLBACK for a page but
// PSH_NOAPPLYNOW for the sheet, whose own callback flag is 0x00000100.
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000
#define PSH_NOCONTEXTHELP 0x02000000
#define PSCB_INITIALIZED 1
// Despite the higher number it comes first, before the sheet's window exists; PSCB_INITIALIZED
// follows once there is one.
#define PSCB_PRECREATE 2

#define PSN_FIRST (0U - 200)
#define PSN_SETACTIVE (PSN_FIRST - 0)
// Asks the page to check its input before it loses the focus; a refusal keeps the user on it.
// PSN_APPLY is where changes are saved.
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSN_TRANSLATEACCELERATOR (PSN_FIRST - 12)
#define PSN_QUERYINITIALFOCUS (PSN_FIRST - 13)
// A page's dialog procedure hands these back through DWLP_MSGRESULT and itself returns TRUE;
// returning the code directly does not work.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_GETRESULT (WM_USER + 135)
// Numbers for PSM_PRESSBUTTON, not control identifiers or bits.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_PSRESTARTWINDOWS 0x2
// Comes to 0x3 and so contains the restart bit; test for a reboot by the whole value.
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)
#define IDAPPLY 0x3021

// dwSize tells how much of the structure the caller filled in, and dwFlags how to read it.
struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  // PSP_DLGINDIRECT selects pResource, a template in memory; without it pszTemplate names a
  // resource in hInstance.
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
// The older sizes end at field borders: 72 after pcRefParent (64 + 8), 88 after the two header
// titles, 96 after hActCtx. The full structure, with the header bitmap, has 104.
#define PROPSHEETPAGEW_V1_SIZE 72
#define PROPSHEETPAGEW_V2_SIZE 88
#define PROPSHEETPAGEW_V3_SIZE 96

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  // PSH_USEPSTARTPAGE selects the page by name; otherwise nStartPage is an index from zero.
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  // PSH_PROPSHEETPAGE selects ppsp, an array of page structures; otherwise phpage is an array of
  // page handles. Either one has nPages entries, and a wrong flag makes one kind be read as the
  // other.
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HANDLE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
};
using LPPROPSHEETHEADERW = PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
// Ends after pfnCallback (64 + 8 = 72), ahead of the watermark and header fields.
#define PROPSHEETHEADERW_V1_SIZE 72

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, hInstance) == 8 &&
              offsetof(PROPSHEETPAGEW, pszTemplate) == 16 && offsetof(PROPSHEETPAGEW, pszTitle) == 32 &&
              offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40 && offsetof(PROPSHEETPAGEW, lParam) == 48 &&
              offsetof(PROPSHEETPAGEW, pfnCallback) == 56 && offsetof(PROPSHEETPAGEW, pcRefParent) == 64 &&
              offsetof(PROPSHEETPAGEW, hActCtx) == 88 && offsetof(PROPSHEETPAGEW, hbmHeader) == 96);
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, hwndParent) == 8 &&
              offsetof(PROPSHEETHEADERW, pszCaption) == 32 && offsetof(PROPSHEETHEADERW, nPages) == 40 &&
              offsetof(PROPSHEETHEADERW, nStartPage) == 48 && offsetof(PROPSHEETHEADERW, ppsp) == 56 &&
              offsetof(PROPSHEETHEADERW, pfnCallback) == 64 && offsetof(PROPSHEETHEADERW, hbmHeader) == 88);
static_assert(sizeof(PSHNOTIFY) == 32 && offsetof(PSHNOTIFY, lParam) == 24);

// hDlg in these macros is the sheet's window, not the page's; `hwnd` is the page that changed.
#define PropSheet_Changed(hDlg, hwnd) SendMessageW(hDlg, PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW(hDlg, PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
// Posted, not sent: it returns before the button has been handled, and its result tells only
// whether the message was queued.
#define PropSheet_PressButton(hDlg, iButton) PostMessageW(hDlg, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0)
#define PropSheet_GetCurrentPageHwnd(hDlg) reinterpret_cast<HWND>(SendMessageW(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0))
// The message takes the index in wParam and the page handle in lParam, the reverse of the macro's
// argument order.
#define PropSheet_SetCurSel(hDlg, hpage, index) \
  SendMessageW(hDlg, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage))
#define PropSheet_QuerySiblings(hDlg, wParam, lParam) SendMessageW(hDlg, PSM_QUERYSIBLINGS, wParam, lParam)
#define PropSheet_RebootSystem(hDlg) SendMessageW(hDlg, PSM_REBOOTSYSTEM, 0, 0)
#define PropSheet_RestartWindows(hDlg) SendMessageW(hDlg, PSM_RESTARTWINDOWS, 0, 0)

WINSIM_BEGIN_C
WINSIM_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
WINSIM_API void WINAPI InitCommonControls(void);
WINSIM_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
// For pages that were never given to a sheet; a sheet destroys its own pages.
WINSIM_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);
// The result is pointer-sized because a PSH_MODELESS sheet returns its window handle; -1 means
// failure.
WINSIM_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);
// The common-controls library's version (comctl32.dll 6.10, with visual styles).
struct DLLVERSIONINFO {
  // Set by the caller before the call, to tell which form of the structure it passes.
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
// Returns an HRESULT, where success is S_OK, or 0, so it must not be tested like a BOOL.
WINSIM_API HRESULT WINAPI DllGetVersion(DLLVERSIONINFO* pdvi);
WINSIM_END_C
