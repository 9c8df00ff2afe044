// A local printer's set-up survives being cut short. The set-up consumes the printer's section
// of the system install INI key by key and writes the printer's stores one after another, so a
// process killed half-way would leave a printer whose preset keys are gone but whose values never
// arrived. The set-up therefore begins by keeping the section as prepared (sealed, since it may
// hold secrets) in printer data and by taking away the "BatchInstallDone" mark, and ends by
// dropping the kept section and writing the mark as its very last write. A printer without the
// mark had its set-up cut short (or never run): the next set-up puts the section back as it was
// prepared and runs again from the start, and the driver's next opening of the printer runs it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The start of a local set-up on `context`: refused (false, with the error as last error) when
// the machine's registry cannot be read, before anything is written; refused too (error
// ERROR_INVALID_DATA) when a default package it would apply fails its check, with nothing written
// but the package's path in printer data ("InstallRefusedPackage", dropped by the next set-up that
// begins). Otherwise the section is put back from an earlier cut set-up or kept as it is now, and
// the mark is taken away.
bool InstallSetUpBegin(DriverContext* context);
// The check of the set-up's default packages on its own, as a connection's set-up (which keeps no
// journal) runs it: true, with ERROR_INVALID_DATA as last error and the package's path in printer
// data ("InstallRefusedPackage"), when one fails its check; false, with that value dropped,
// otherwise.
bool InstallRefuseDamagedPackage(DriverContext* context);
// The end: the kept section dropped, then the mark written with the value the package steps
// chose, else the one it had before, else 0.
void InstallSetUpEnd(DriverContext* context);
// Whether a set-up of the printer ever ran to its end: the mark is there, whatever its value.
bool InstallIsSetUpComplete(HANDLE printer);
// The spooler stores the devmode a set-up answers as the printer's default only after the set-up
// has ended: a process cut in between leaves a finished set-up, its presets consumed, and no
// devmode. The set-up therefore keeps what it answers in printer data before its mark, and the
// next request for the printer's default takes it from there (false when none is kept for this
// driver's devmode size and version).
void InstallKeepSetUpDevmode(DriverContext* context, const std::uint8_t* devmode);
bool InstallReadSetUpDevmode(HANDLE printer, std::uint8_t* output);

}  // namespace zema
