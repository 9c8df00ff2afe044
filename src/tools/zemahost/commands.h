// The command groups of zemahost. Each returns the process exit code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "winsim/win32.h"

namespace zemahost {

using Args = std::vector<std::string>;

// `--themes`: a machine with visual styles (the theme library in System32); `--terminal-server`:
// a machine whose users each get their own copy of a printer's settings.
int MachineInit(const std::filesystem::path& root, const Args& args);
int MachineShow();
// Logs another user of the machine on (machine.ini's user): NAME [--admin|--no-admin].
int MachineUser(const Args& args);
int MachinePrintServer(const Args& args);
int DriverInstall(const Args& args);
int PrinterAdd(const Args& args);
// Renames a printer as the printer folder does (SetPrinterW level 2), then asks for its settings
// under the new name, at which the driver moves them.
int PrinterRename(const Args& args);
int PrinterList();
int PrinterData(const Args& args);
int DriverCopy();
int ModelLoad(const Args& args);
int PrintDocument(const Args& args);
// The devmode GetPrinterW `level` holds for the printer (9: the current user's printing
// preferences, 2: the printer's own settings); empty when there is none.
std::vector<BYTE> StoredDevmode(HANDLE printer, DWORD level);

// The shapes of the test page, in a grid of 12 x 5 units from (x, y).
bool DrawTestShapes(HDC dc, int x, int y, int unit);
// The text of the test page: Latin text in several sizes, fonts and directions, and Japanese text,
// in the band from `top` down, `unit` a twentieth of the page width.
bool DrawTestText(HDC dc, int top, int unit);

// The first page of the raster job in `job_file` as a PNG picture.
int SaveRasterPagePng(const std::filesystem::path& job_file, const std::string& png);
int ApiCaps(const Args& args);
int ApiResolve(const Args& args);
int ApiDevmode(const Args& args);
int ApiStatus(const Args& args);
// The document (or, with --device, the device) property sheet of a printer, run headless.
int SettingsSheet(const Args& args);
// What DeviceCapabilitiesW answers an application for each DC_ code asked (all when none).
int DeviceCaps(const Args& args);
// The job-code fields of a printer: list, set FIELD VALUE, delete FIELD.
int JobCode(const Args& args);
// The printer's section of the system install INI: list it, set KEY VALUE, or delete KEY.
int InstallIni(const Args& args);
// The simulated printer behind a queue: show, set KEY VALUE, offline, online.
int Device(const Args& args);
// What the driver last learnt from the printer and stored: trays, options and memory.
void PrintDeviceInformation(const std::u16string& printer);

// The folder that holds zemahost itself and the built driver package beside it.
std::filesystem::path PackageFolder();

// A Windows error as every failure of the tool names it: "error 1802: The printer already
// exists.", the number with the system's text for it, or the number alone for a code the system
// has no text for.
std::string ErrorText(DWORD error);

// UTF-8 ⇄ UTF-16 for command-line text.
std::u16string Wide(const std::string& text);
std::string Narrow(const std::u16string& text);

}  // namespace zemahost
