// The driver INI's expand-file programs: programs of the driver package, named in section
// "Expand File", that must run when a printer is initialised. Each runs hidden from its explicit
// path in the driver folder, with an empty command line, and the initialisation waits for it. A
// name that is not a bare file name, or a program that is missing, is passed over and reported
// to the debugger; nothing is ever run through a shell or searched for.
#include <algorithm>
#include <string>

#include "context/driver_context.h"
#include "install/model_list_ini.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema {
namespace {

constexpr char16_t kSection[] = u"Expand File";
constexpr UINT kMaxPrograms = 256;

void Report(const char16_t* what, const std::u16string& name) {
  const std::u16string text = u"zema: expand-file program " + name + u" passed over: " + what;
  OutputDebugStringW(text.c_str());
}

// Starts one program and waits for it without time-out.
void RunProgram(const std::u16string& driver_dir, const std::u16string& name, const char16_t* current_dir) {
  if (!PathIsBareName(name.c_str())) {
    Report(u"not a bare file name", name);
    return;
  }
  std::u16string program = driver_dir + name;
  if (program.size() >= MAX_PATH) {
    Report(u"path too long", name);
    return;
  }
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Report(u"missing", name);
    return;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  char16_t command_line[1] = {u'\0'};
  if (!CreateProcessW(program.c_str(), command_line, nullptr, nullptr, FALSE, 0, nullptr, current_dir, &startup,
                      &process)) {
    Report(u"could not be started", name);
    return;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void RunList(DriverContext* context, const char16_t* ini, const char16_t* count_key, const char16_t* name_format,
             const char16_t* current_dir) {
  // A count from the file is bounded: no package has more programs than this.
  const UINT count = std::min<UINT>(IniReadInt(kSection, count_key, 0, ini), kMaxPrograms);
  for (UINT i = 1; i <= count; ++i) {
    char16_t key[32] = {};
    wsprintfW(key, name_format, i);
    char16_t name[MAX_PATH] = {};
    IniReadString(kSection, key, u"", name, MAX_PATH, ini);
    if (!name[0]) continue;
    // The driver folder is fetched per program: the path buffer is shared with other joins.
    const char16_t* driver_dir = PathGetDriverDir(context);
    if (!driver_dir || !*driver_dir) return;
    RunProgram(driver_dir, name, current_dir);
  }
}

}  // namespace

void InstallRunExpandPrograms(DriverContext* context) {
  if (!context || !context->work) return;
  const char16_t* driver_ini = PathGetDriverIni(context);
  if (!driver_ini || !*driver_ini) return;
  const std::u16string ini(driver_ini);
  if (IniReadInt(kSection, u"SystemDirfiles", 0, ini.c_str()) == 0 &&
      IniReadInt(kSection, u"DriverDirfiles", 0, ini.c_str()) == 0)
    return;
  char16_t system_dir[MAX_PATH] = {};
  GetSystemDirectoryW(system_dir, MAX_PATH);
  RunList(context, ini.c_str(), u"SystemDirfiles", u"SystemDir%d", system_dir);
  const char16_t* driver_dir = PathGetDriverDir(context);
  const std::u16string driver_folder(driver_dir ? driver_dir : u"");
  RunList(context, ini.c_str(), u"DriverDirfiles", u"DriverDir%d", driver_folder.c_str());
}

}  // namespace zema
