// The common property-sheet component: CommonPropertySheetUIW, the callbacks it calls for each
// group of pages (init, info header, results, destroy) and the ComPropSheet services they use.
#pragma once

#include "winsim/commctrl.h"
#include "winsim/printer_ui.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);
using PFNPROPSHEETUI = LONG (*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// One block serves the successive calls of a PFNPROPSHEETUI callback. Reason selects the step, and
// hComPropSheet is the handle to hand back as the first argument of pfnComPropSheet when the
// callback adds pages or asks for a service.
struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  // The callback's own value, kept between its calls: what it stores at init it can find again at
  // destroy and release there.
  ULONG_PTR UserData;
  // The group's outcome, one of the CPSUI_ values for the outermost callback; it is set while
  // handling PROPSHEETUI_REASON_SET_RESULT.
  ULONG_PTR Result;
};

// Filled by the callback during PROPSHEETUI_REASON_GET_INFO_HEADER, where it arrives as lParam. It
// describes the frame around the pages, not a page.
struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  // Both members share offset 32. PSUIHDRF_USEHICON in Flags says that hIcon is the one to read;
  // without it the value is taken as a resource id.
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;

// Arrives as lParam with PROPSHEETUI_REASON_SET_RESULT. hSetResult names the page or group that
// reports, and Result is its value, which the receiving callback may pass on in its own Result.
struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;

// These checks assume 8-byte pointers: the four WORDs fill bytes 0 to 7, so the handle follows at
// 8 without padding.
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, Reason) == 6 &&
              offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 && offsetof(PROPSHEETUI_INFO, pfnComPropSheet) == 16 &&
              offsetof(PROPSHEETUI_INFO, lParamInit) == 24 && offsetof(PROPSHEETUI_INFO, UserData) == 32 &&
              offsetof(PROPSHEETUI_INFO, Result) == 40);
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8 &&
              offsetof(PROPSHEETUI_INFO_HEADER, hWndParent) == 16 && offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24 &&
              offsetof(PROPSHEETUI_INFO_HEADER, hIcon) == 32);
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, hSetResult) == 8 &&
              offsetof(SETRESULT_INFO, Result) == 16);

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PSUIINFO_UNICODE 0x0001

// Plain values to switch on, not bits. Their order is not the order of the calls: DESTROY (2)
// comes after SET_RESULT (3).
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

// Bits for PROPSHEETUI_INFO_HEADER::Flags, combined with OR.
#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

// Values for the Function argument of PFNCOMPROPSHEET. The chosen value decides what lParam1 and
// lParam2 must point to, and whether the LONG_PTR returned is a handle, a count or a status.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9
#define CPSFUNC_GET_HPSUIPAGES 10
#define CPSFUNC_LOAD_CPSUI_STRINGA 11
#define CPSFUNC_LOAD_CPSUI_STRINGW 12
#define CPSFUNC_LOAD_CPSUI_ICON 13
#define CPSFUNC_GET_PFNPROPSHEETUI_ICON 14
#define CPSFUNC_ADD_PROPSHEETPAGEA 15
#define CPSFUNC_INSERT_PSUIPAGEA 16
#define CPSFUNC_INSERT_PSUIPAGEW 17
#define CPSFUNC_SET_PSUIPAGE_TITLEA 18
#define CPSFUNC_SET_PSUIPAGE_TITLEW 19
#define CPSFUNC_SET_PSUIPAGE_ICON 20
#define CPSFUNC_SET_DATABLOCK 21
#define CPSFUNC_QUERY_DATABLOCK 22
#define CPSFUNC_SET_DMPUB_HIDEBITS 23
#define CPSFUNC_IGNORE_CPSUI_PSN_APPLY 24
#define CPSFUNC_DO_APPLY_CPSUI 25
#define CPSFUNC_SET_FUSION_CONTEXT 26

// Pages described by option items (CPSFUNC_ADD_PCOMPROPSHEETUIW): each OPTITEM is one option
// with its type (OPTTYPE) and the values it can take (OPTPARAM); the component shows them in a
// tree view and tells the caller's callback of changes and of the apply.
struct OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;  // a text, or a string resource id of the caller's module
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
};
using POPTPARAM = OPTPARAM*;

// Count gives the length of the array at pOptParam, so the two must be changed together. OPTITEM
// reaches this block by pointer, which lets several items share one type.
struct OPTTYPE {
  WORD cbSize;
  BYTE Type;  // TVOT_*
  BYTE Flags;
  WORD Count;  // OPTPARAM entries
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
};
using POPTTYPE = OPTTYPE*;

// Declared but not defined here: OPTITEM holds pointers to these two types, so its layout does not
// depend on their contents.
struct EXTCHKBOX;
struct OIEXT;

// The items form a flat array, and the tree is read from Level alone. Levels 0, 1, 1, 0 give a
// heading with two children and then a second root, so moving an item can change its parent.
struct OPTITEM {
  WORD cbSize;
  BYTE Level;  // depth in the tree: an item one level deeper than the one before is its child
  BYTE DlgPageIdx;
  DWORD Flags;  // OPTIF_*
  ULONG_PTR UserData;
  LPWSTR pName;  // a text, or a string resource id of the caller's module
  // Type in the item's OPTTYPE decides which member is live. Sel covers 4 of the 8 bytes, so pSel
  // must not be read after only Sel was written.
  union {
    LONG Sel;  // the selected OPTPARAM (list types), the value (numbers), the check state
    LPWSTR pSel;  // the text of an edit box item
  };
  EXTCHKBOX* pExtChkBox;
  POPTTYPE pOptType;  // null for a heading without a value
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  OIEXT* pOIExt;
  ULONG_PTR dwReserved[3];
};
using POPTITEM = OPTITEM*;

// What the callback is told on a change or an apply: the whole array of cOptItem items at
// pOptItem, and in pCurItem the item concerned.
struct CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;  // CPSUICB_REASON_*
  HWND hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  // The value before the change, with the same choice of member as Sel and pSel in OPTITEM; the
  // new value is already in pCurItem.
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
using PCPSUICBPARAM = CPSUICBPARAM*;
using _CPSUICALLBACK = LONG (*)(PCPSUICBPARAM pCPSUICBParam);

struct DLGPAGE;

// Passed with CPSFUNC_ADD_PCOMPROPSHEETUIW. The component works on the caller's items through
// pOptItem, so the array and the texts it points to must outlive the pages.
struct COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;  // CPSUIF_*
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  _CPSUICALLBACK pfnCallBack;
  POPTITEM pOptItem;
  DLGPAGE* pDlgPage;  // the component's own tree-view page is the one page offered here
  // Length of the array at pOptItem. As a WORD it holds at most 65535 items.
  WORD cOptItem;
  WORD cDlgPage;
  // A resource id, or an icon handle when Flags has CPSUIF_ICONID_AS_HICON.
  ULONG_PTR IconID;
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
};
using PCOMPROPSHEETUI = COMPROPSHEETUI*;

static_assert(sizeof(OPTPARAM) == 48 && offsetof(OPTPARAM, pData) == 8 && offsetof(OPTPARAM, IconID) == 16 &&
              offsetof(OPTPARAM, lParam) == 24);
static_assert(sizeof(OPTTYPE) == 48 && offsetof(OPTTYPE, Count) == 4 && offsetof(OPTTYPE, pOptParam) == 8 &&
              offsetof(OPTTYPE, Style) == 16);
// pExtChkBox sits between the two checked offsets: the union ends at 32 and pOptType starts at 40.
static_assert(sizeof(OPTITEM) == 88 && offsetof(OPTITEM, Flags) == 4 && offsetof(OPTITEM, pName) == 16 &&
              offsetof(OPTITEM, Sel) == 24 && offsetof(OPTITEM, pOptType) == 40 && offsetof(OPTITEM, HelpIndex) == 48 &&
              offsetof(OPTITEM, DMPubID) == 52 && offsetof(OPTITEM, pOIExt) == 56);
static_assert(sizeof(CPSUICBPARAM) == 64 && offsetof(CPSUICBPARAM, hDlg) == 8 && offsetof(CPSUICBPARAM, cOptItem) == 24 &&
              offsetof(CPSUICBPARAM, pCurItem) == 32 && offsetof(CPSUICBPARAM, OldSel) == 40 &&
              offsetof(CPSUICBPARAM, Result) == 56);
static_assert(sizeof(COMPROPSHEETUI) == 128 && offsetof(COMPROPSHEETUI, hInstCaller) == 8 &&
              offsetof(COMPROPSHEETUI, pfnCallBack) == 40 && offsetof(COMPROPSHEETUI, pOptItem) == 48 &&
              offsetof(COMPROPSHEETUI, cOptItem) == 64 && offsetof(COMPROPSHEETUI, IconID) == 72 &&
              offsetof(COMPROPSHEETUI, CallerVersion) == 88 && offsetof(COMPROPSHEETUI, dwReserved) == 96);

#define CPSUIF_UPDATE_PERMISSION 0x0001
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

// Bits for OPTITEM::Flags. OPTIF_CALLBACK asks for a callback when the item changes, and
// OPTIF_CHANGED marks an item whose value has changed.
#define OPTIF_COLLAPSE 0x00000001
#define OPTIF_HIDE 0x00000002
#define OPTIF_CALLBACK 0x00000004
#define OPTIF_CHANGED 0x00000008
#define OPTIF_CHANGEONCE 0x00000010
#define OPTIF_DISABLED 0x00000020

// Values of OPTTYPE::Type. They also settle how OPTITEM's union is read: TVOT_EDITBOX uses pSel,
// while list types use Sel as an index into pOptParam.
#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9

// Two sets with overlapping numbers: REASON values go to the callback in CPSUICBPARAM::Reason,
// ACTION values are what it returns. An action of 0 means nothing further to do.
#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

// Stored through pResult of CommonPropertySheetUIW; the function's own return value tells whether
// the sheet could be shown.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// Failures are negative, so a test for less than zero tells them from success. With -1 the detail
// is in GetLastError.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NULL_HINST (-5)
#define ERR_CPSUI_NULL_CALLERNAME (-6)
#define ERR_CPSUI_NULL_OPTITEMNAME (-7)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)

WINSIM_BEGIN_C
WINSIM_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult);
WINSIM_END_C
