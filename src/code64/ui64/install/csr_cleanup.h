// The clean-up after client-side-rendering queues: a queue whose name begins with "\\CSR|" leaves
// sections named after it in the settings INI files, their preset copies and the install INI
// files, and values named after it in the job-code registry keys. The clean-up strips them; the
// per-user set-up runs the INI part once per settings INI and marks it done in [COMMON].
#pragma once

#include "winsim/win32.h"

namespace zema {

// Target kinds of the INI correction: the settings folder's INI, the per-user one.
inline constexpr int kCorrectSharedIni = 0;
inline constexpr int kCorrectUserIni = 1;

// Answers of the checks and corrections (of this clean-up and of the per-user corrections): done
// or nothing to do, failed, needed, and (per-user) the copy must be rebuilt.
inline constexpr int kCorrectionDone = 0;
inline constexpr int kCorrectionFailed = 1;
inline constexpr int kCorrectionNeeded = 2;
inline constexpr int kCorrectionRebuild = 3;

// Types of InstallCleanupCsr: printer initialised, connection added, driver upgraded, devmode
// conversion without a published name, the entry points' section clean-up, the queue's own
// job-code values.
inline constexpr int kCsrPrinterInitialised = 0;
inline constexpr int kCsrConnectionAdded = 1;
inline constexpr int kCsrUpgrade = 2;
inline constexpr int kCsrConversion = 3;
inline constexpr int kCsrSections = 4;
inline constexpr int kCsrQueueValues = 5;

bool InstallLacksDsPrinterName(HANDLE printer);
bool InstallIsCsrPrinter(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 when run.
int InstallRemoveCsrSections(HANDLE printer, const PRINTER_INFO_2W* info);
int InstallRemoveJobCodeValues(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 when run; 1 without a printer handle, record or name.
int InstallCleanupCsr(HANDLE printer, const PRINTER_INFO_2W* info, int mark, int type);

// 2 when the settings INI of the kind exists without the mark, 1 when its path cannot be built,
// else 0.
int InstallCheckCsrIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info, int kind);
// Strips the settings INI of the kind and its preset copies; with `mark` writes the mark, else
// deletes it. 0, or 1 when a path cannot be built.
int InstallCorrectCsrIni(HANDLE printer, const PRINTER_INFO_2W* info, int kind, int mark);
// The system install INI (`system` set) or the settings folder's user-code INI. 0, or 1 when the
// settings folder cannot be determined.
int InstallStripCsrInstallIni(HANDLE printer, const PRINTER_INFO_2W* info, int system);

// Removes every section whose name begins with "\\CSR|" from the file, which is rewritten whole
// or left as it was. 1 when read (and rewritten where needed), 0 when it cannot be read or
// written.
int IniStripCsrSections(const char16_t* file);
// Deletes the values of the key whose names begin with "\\CSR|" (exactly). True when the key was
// opened and queried.
bool RegStripCsrValues(const char16_t* sub_key, HKEY root);
void InstallStripCsrUserJobCodeValues();
void InstallStripCsrMachineJobCodeValues();
int InstallRemoveUserJobCodeValues(const char16_t* printer_name);
int InstallRemoveMachineJobCodeValues(const char16_t* printer_name);
bool RegDeleteValueIn(const char16_t* sub_key, HKEY root, const char16_t* value);

}  // namespace zema
