// The system install INI ("ZEMA.ini" in the Windows system folder): one section per printer that
// an administrator or the package's setup prepares before or while the printer is installed. Its
// preset keys (user code, identity and authentication values) are applied once by the printer
// initialisation and deleted; status keys ("BatchInstallDone", "DrvInstSet") are written back.
// Secret values go to the job-code library only, never into printer data or an INI file.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

const char16_t* InstallSystemIniName();
// The path into the caller's buffer of at least MAX_PATH characters; untouched when smaller.
char16_t* InstallBuildSystemIniPath(char16_t* buffer, int size);

// True when the section has nothing to apply (a null section is idle).
bool InstallIniSectionIsIdle(const char16_t* ini, const char16_t* section);
bool InstallSystemIniHasWork(const char16_t* section);
bool InstallDriverIniHasWork(const char16_t* section, HANDLE printer);
bool InstallSystemIniHasPrinterWork(HANDLE printer);
bool InstallSystemIniHasContextWork(DriverContext* context);

// The section's package and preset keys; 0 when the file is missing or its package step was
// marked done without a package, else 1 (see the printer initialisation).
int InstallApplySystemIni(DriverContext* context);
// The authentication modes an earlier initialisation preset, while its values wait for the
// first user ("DrvInstSet"), taken back from printer data where it stored them: a later
// initialisation (the spooler's first default devmode) finds the section applied and starts
// from the model's defaults, which it would store over them.
void InstallTakeWaitingPresetModes(DriverContext* context);
int InstallApplySetUserCode(const char16_t* ini, const char16_t* section, int* changed, DriverContext* context);
bool InstallApplySetIdentityKeys(const char16_t* ini, const char16_t* section, DriverContext* context);

// "BatchInstallDone".
int InstallSetBatchInstallDone(const char16_t* ini, const char16_t* section, int value);
bool InstallIsBatchInstallDone(HANDLE printer);
int InstallSetBatchInstallDoneEverywhere(const char16_t* settings_ini, const char16_t* printer_name, int value,
                                         bool also_printer_data, DriverContext* context);
int InstallWriteIntKey(const char16_t* ini, const char16_t* section, int value, const char16_t* key);

}  // namespace zema
