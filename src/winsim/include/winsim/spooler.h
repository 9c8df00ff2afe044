// The print spooler: printers, their data, drivers, forms and jobs, with the x64 record layouts.
#pragma once

#include "winsim/access.h"
#include "winsim/devmode.h"
#include "winsim/registry.h"  // printer data has registry value types
#include "winsim/types.h"

using PSECURITY_DESCRIPTOR = void*;


// Server and printer rights use separate bits (1 and 2 against 4 and 8), so they stay distinct
// within one access mask. The mask a caller wants goes into DesiredAccess of PRINTER_DEFAULTSW
// when it opens the handle.
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define SERVER_WRITE (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_EXECUTE (STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE)

// SetPrinterW level 0 commands.
#define PRINTER_CONTROL_PAUSE 1
// These commands are consecutive numbers and not bits: 3 is PURGE, so combining PAUSE with RESUME
// would ask for the queue to be emptied.
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// These are bits and can be combined: LOCAL | CONNECTIONS is 6 and asks for both kinds in one
// EnumPrintersW call.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

#define DSPRINT_PUBLISH 0x00000001
#define DSPRINT_UPDATE 0x00000002
#define DSPRINT_UNPUBLISH 0x00000004
#define DSPRINT_REPUBLISH 0x00000008
// The top bit can accompany one of the actions above in dwAction, so mask it off before comparing:
// 0x80000001 is PUBLISH still pending.
#define DSPRINT_PENDING 0x80000000


// Zero has no bit to test, so a user form is recognised by comparing Flags for equality; an & with
// FORM_USER is zero for each form.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

// Status bits can be set together: a job printing while it still spools has 0x18. Test single bits
// and do not compare the whole value.
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_COMPLETE 0x00001000

#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};

struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
};

// Thirteen pointers fill the first 104 bytes and eight DWORDs the remaining 32, which gives 136.
// pDevMode has seven pointers before it, hence offset 56. A field added or moved shifts what
// callers read through the raw byte buffer.
struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

// The printer name comes before the server name here, the reverse of PRINTER_INFO_2W, so the start
// of one record cannot be read as the other.
struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};

struct PRINTER_INFO_7W {
  LPWSTR pszObjectGUID;
  DWORD dwAction;
};

// The printer's default devmode, which every user starts from (level 8).
struct PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
};

// The current user's own default devmode for the printer, kept in the user's registry; null when
// the user has stored none (level 9).
struct PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
};

struct DRIVER_INFO_1W {
  LPWSTR pName;
};

struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};

// The first six fields match DRIVER_INFO_2W in order and offset (48 bytes, pConfigFile at 40), so
// code that reads only those works on both. Four more pointers bring the size to 80. Keep the
// shared part the same in both structs.
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // NUL-separated list ending in an empty string
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};

// Flags is followed by 4 bytes of padding, so Size starts at 16 and ImageableArea at 24.
// ImageableArea holds edges, not a width and height: an A4 sheet of 210000 by 297000 that prints
// to its borders has left 0, top 0, right 210000 and bottom 297000.
struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;            // thousandths of a millimetre
  RECTL ImageableArea;   // thousandths of a millimetre
};

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};

// JobId and its padding take 8 bytes, six pointers 48 and five DWORDs 20, so Submitted starts at
// 76. SYSTEMTIME needs only 2-byte alignment and ends at 92; the pointers' alignment rounds the
// size up to 96, the step between jobs in an array.
struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};

// Not an extension of JOB_INFO_1W: pNotifyName comes before pDatatype, so offsets differ from
// there on. Twelve pointers after the padded JobId put Status at 104, and seven DWORDs put
// Submitted at 132. Time follows at 148 and PagesPrinted at 152, with 4 bytes of padding at the
// end.
struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};

// A pointer follows two DWORDs, so there is no gap inside the record; the only padding is the 4
// bytes after cbData that make it 32. Both lengths are in bytes, so a name's length is halved to
// get its UTF-16 units.
struct PRINTER_ENUM_VALUESW {
  LPWSTR pValueName;
  DWORD cbValueName;
  DWORD dwType;
  LPBYTE pData;
  DWORD cbData;
};

// Records cross the calls below as plain LPBYTE, where the compiler cannot check a field's place.
// These checks turn a layout change into a build error instead of wrong values at run time.
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);
static_assert(sizeof(PRINTER_INFO_1W) == 32);
static_assert(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, pDevMode) == 56 &&
              offsetof(PRINTER_INFO_2W, Attributes) == 104 && offsetof(PRINTER_INFO_2W, AveragePPM) == 132);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && sizeof(PRINTER_INFO_7W) == 16);
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pConfigFile) == 40);
static_assert(sizeof(FORM_INFO_1W) == 40 && offsetof(FORM_INFO_1W, Size) == 16 && offsetof(FORM_INFO_1W, ImageableArea) == 24);
static_assert(sizeof(DOC_INFO_1W) == 24);
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Submitted) == 132 &&
              offsetof(JOB_INFO_2W, PagesPrinted) == 152);
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32);

WINSIM_BEGIN_C

// Printers.
WINSIM_API BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
WINSIM_API BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// The usual use is two calls: the first with no buffer fails with ERROR_INSUFFICIENT_BUFFER and
// sets pcbNeeded, the second passes a buffer of that size. Under the Windows contract the record's
// pointers lead into that same buffer, so keep it for as long as the strings or devmode are used,
// and do not copy its bytes elsewhere and expect the pointers to follow.
WINSIM_API BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// No size is passed, so Level alone says which PRINTER_INFO struct pPrinter points to; a level
// that does not match the struct makes its bytes read as other fields.
WINSIM_API BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
WINSIM_API HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
WINSIM_API BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// The records stand one after another at the start of the buffer, pcReturned of them, so step by
// the size of the level's struct and not by pcbNeeded divided by the count, which also covers the
// strings.
WINSIM_API BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);
WINSIM_API BOOL WINAPI AddPrinterConnectionW(LPWSTR pName);
WINSIM_API BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName);

// Drivers.
WINSIM_API BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
WINSIM_API BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded);
WINSIM_API BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                                  DWORD cbBuf, LPDWORD pcbNeeded);

// Printer data. The results are Windows error codes, not BOOL.
WINSIM_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                        LPDWORD pcbNeeded);
WINSIM_API DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
WINSIM_API DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
WINSIM_API DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                          LPBYTE pData, DWORD cbData);
WINSIM_API DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
WINSIM_API DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
// Windows callers start dwIndex at 0 and raise it until the result is ERROR_NO_MORE_ITEMS.
// Deleting a value during the walk moves later ones down, so a raised index can skip one.
WINSIM_API DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                         LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                         LPDWORD pcbData);
WINSIM_API DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                           LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
// The subkey names come back as one run of NUL-terminated strings closed by an empty one, so a
// reader moves on by each name's length plus one.
WINSIM_API DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                                        LPDWORD pcbSubkey);

// Forms.
WINSIM_API BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned);
WINSIM_API BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                LPDWORD pcbNeeded);
WINSIM_API BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
WINSIM_API BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);

// Jobs.
WINSIM_API DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Pages nest inside a document: StartDocPrinterW, then StartPagePrinter, WritePrinter and
// EndPagePrinter for each page, then EndDocPrinter. StartDocPrinterW gives the job's number, and
// zero means failure, so check it before writing.
WINSIM_API BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
WINSIM_API BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINSIM_API BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
WINSIM_API BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
WINSIM_API BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);

// The spooler's identity switch around calls made for a client.
WINSIM_API HANDLE WINAPI RevertToPrinterSelf(void);
// Takes the token that RevertToPrinterSelf returned, so the two calls form a pair; leaving this
// one out keeps the thread running under the spooler's identity.
WINSIM_API BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);

WINSIM_END_C
