// The user code that goes with the user's jobs: the three log-code items, the user-code INI of
// the settings folder (per printer, and the most recently used code shared by all printers), a
// provider library registered on the machine, and printer data set by the print server. The
// switched entry points are in clients/outside_clients.h; these are their bodies, which run
// whatever the switch says so that a model that keeps user codes gets them whole.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

inline constexpr char16_t kUserCodeIniName[] = u"orvdrv.ini";
// The code is at most this many characters.
inline constexpr int kUserCodeChars = 8;

// The INI operations: 1, or 0 when a buffer cannot be had.
int UserCodeReadIni(DriverContext* context);
int UserCodeWriteIni(DriverContext* context);
int UserCodeSettleIni(DriverContext* context);
// Reads the INI unless the printer is a connection whose server keeps the code.
int UserCodeLoadIfLocal(DriverContext* context);
// Asks the provider library; true when it supplied an answer (a code or none).
bool UserCodeAskProvider(DriverContext* context);
// Writes the INI with the provider's code when the provider supplied one, keeping the user's.
int UserCodeSaveIni(DriverContext* context);

// The code as it rests in the INI: sealed for the user, never in the clear. `ReadStored` also
// takes a code of at most 8 characters that an older file holds as plain text.
bool UserCodeWriteStored(const char16_t* section, const char16_t* key, const char16_t* code, const char16_t* file);
void UserCodeReadStored(const char16_t* section, const char16_t* key, char16_t code[kUserCodeChars + 1],
                        const char16_t* file);

}  // namespace zema
