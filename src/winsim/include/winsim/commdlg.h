// The common file dialogs: GetOpenFileNameW and GetSaveFileNameW with hook procedures, templates,
// CDN_FILEOK refusal and multiple selection, and CommDlgExtendedError.
#pragma once

#include "winsim/dialog.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// In and out block for both dialog calls: the caller fills it, and the chosen path, offsets and
// filter index come back through the same fields. Order and types are pinned by the assertion
// below, so a new or widened field breaks the build.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  // The module holding lpTemplateName under OFN_ENABLETEMPLATE; under OFN_ENABLETEMPLATEHANDLE it
  // is a handle to the template's memory instead.
  HINSTANCE hInstance;
  // Pairs of label and pattern, each string null-terminated, with one more null after the last
  // pair. A single missing null makes a reader run past the end.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // Counts pairs from 1, so 2 selects the second pair; 0 stands for lpstrCustomFilter.
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  // Size of lpstrFile in WCHARs, terminator included, not in bytes.
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  // Character index of the file name inside lpstrFile, as nFileExtension is of the extension. For
  // C:\dir\a.txt they are 7 and 9.
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
// Equals the offset of pvReserved: the size of the structure without its last three fields, which
// bring it to 152.
#define OPENFILENAME_SIZE_VERSION_400W 136

// NMHDR comes first so that the lParam of WM_NOTIFY can be read as a plain header, its code
// checked, and then cast to this type.
struct OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
};
using LPOFNOTIFYW = OFNOTIFYW*;

static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, hwndOwner) == 8 &&
              offsetof(OPENFILENAMEW, lpstrFilter) == 24 && offsetof(OPENFILENAMEW, nFilterIndex) == 44 &&
              offsetof(OPENFILENAMEW, lpstrFile) == 48 && offsetof(OPENFILENAMEW, nMaxFile) == 56 &&
              offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, Flags) == 96 &&
              offsetof(OPENFILENAMEW, nFileOffset) == 100 && offsetof(OPENFILENAMEW, nFileExtension) == 102 &&
              offsetof(OPENFILENAMEW, lpstrDefExt) == 104 && offsetof(OPENFILENAMEW, lCustData) == 112 &&
              offsetof(OPENFILENAMEW, lpfnHook) == 120 && offsetof(OPENFILENAMEW, lpTemplateName) == 128 &&
              offsetof(OPENFILENAMEW, pvReserved) == 136 && offsetof(OPENFILENAMEW, FlagsEx) == 148);
static_assert(sizeof(OFNOTIFYW) == 40 && offsetof(OFNOTIFYW, lpOFN) == 24 && offsetof(OFNOTIFYW, pszFile) == 32);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// Unsigned subtraction wraps, giving 4294966695, and the codes count downwards from there:
// CDN_FILEOK is 4294966690. Compare them as UINT, not as small negative numbers.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
#define CDN_INCLUDEITEM (CDN_FIRST - 0x0007)

// The controls of the file dialog a hook or a script reaches by id.
#define stc3 0x0442
#define edt1 0x0480
#define cmb1 0x0470
#define cmb13 0x047c
#define chx1 0x0410
// The folder list of the classic layout: the drive root, then one entry per folder level.
#define lst2 0x0461
// The file list (the current folder's subfolders, then its files of the chosen type) and the
// explorer layout's "Look in" list of the folder levels.
#define lst1 0x0460
#define cmb2 0x0471

// Codes of CommDlgExtendedError, asked for after a dialog call returns FALSE. A result of 0 means
// the user cancelled, so FALSE alone does not prove an error.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_NOHOOK 0x000B
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

WINSIM_BEGIN_C
WINSIM_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
WINSIM_API BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn);
WINSIM_API DWORD WINAPI CommDlgExtendedError(void);
WINSIM_END_C
