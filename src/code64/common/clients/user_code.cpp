// The user code: the INI of the settings folder, the provider library and printer data, and the
// three log-code items they fill (use the code, the code, the code as last supplied).
#include "clients/user_code.h"

#include <cstring>

#include "clients/export_as.h"
#include "clients/outside_clients.h"
#include "clients/user_code_interface.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/switches.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr char16_t kUseKey[] = u"UserCode";
constexpr char16_t kCodeKey[] = u"UserCodeString";
constexpr char16_t kFixKey[] = u"UserCodeFIX";
constexpr char16_t kMruSection[] = u"ORVEN UserCode";
constexpr char16_t kMruKey[] = u"MRUUserCode";
// These four name printer data values, not INI entries. kServerCode is spelled like kUseKey but
// holds the code itself as 8-bit text, while the INI entry holds the use flag.
constexpr char16_t kServerUse[] = u"ServerUse";
constexpr char16_t kServerCodeUse[] = u"UserCodeUse";
constexpr char16_t kServerCode[] = u"UserCode";
constexpr char16_t kProviderSupplied[] = u"DllUserCodeUse";

using Code = char16_t[kUserCodeChars + 1];

bool UserCodeIniPath(DriverContext* context, char16_t path[MAX_PATH]) {
  return PathJoinSettingsDir(path, MAX_PATH, kUserCodeIniName, context) && path[0];
}

bool FileExists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// An absent item gives an empty code. sizeof(Code) is taken from the array type because the
// parameter is only a pointer here: 9 characters of 2 bytes, so 18 bytes are cleared.
void GetCode(DriverContext* context, int id, Code code) {
  std::memset(code, 0, sizeof(Code));
  if (const ModelItem* item = ItemFind(context, id)) ItemDescGetString(context, item, code, kUserCodeChars + 1);
}

void SetCode(DriverContext* context, int id, const char16_t* code) {
  if (ModelItem* item = ItemFind(context, id)) ItemDescSetString(context, item, code);
}

// Both conditions count: a local printer uses its INI even when the zdmServerLogCode item is set.
bool ServerKeepsCode(DriverContext* context) {
  return SysIsConnection(context) && ItemGetValue(context, item::zdmServerLogCode, nullptr) != 0;
}

void SetFix(DriverContext* context, bool on) { on ? ContextSetUserCodeFixOn(context) : ContextSetUserCodeFixOff(context); }

// The printer's code and the recent code as the INI holds them; `has_code` when the printer's
// "UserCode" entry is a non-empty text.
struct IniCodes {
  bool has_code = false;
  Code code = {};
  Code recent = {};
};

void ReadIniCodes(const char16_t* section, const char16_t* file, IniCodes& codes) {
  char16_t use[16] = {};
  // Only the length of the text is tested, not its value. An entry "UserCode=0" has length 1, so
  // has_code is true although the use of the code is off.
  codes.has_code = IniReadString(section, kUseKey, u"", use, 16, file) > 0;
  if (codes.has_code) UserCodeReadStored(section, kCodeKey, codes.code, file);
  UserCodeReadStored(kMruSection, kMruKey, codes.recent, file);
}

// Empties the shared recent code as well as the printer's entries, so it is called only when the
// file is absent or yields neither a printer entry nor a recent code.
void WriteFresh(const char16_t* section, const char16_t* file) {
  IniWriteString(section, kUseKey, u"0", file);
  IniWriteString(section, kCodeKey, u"", file);
  IniWriteString(section, kFixKey, u"0", file);
  IniWriteString(kMruSection, kMruKey, u"", file);
}

// The provider library's path: a bare name in the system folder, or a full path into that folder.
bool ProviderPath(const char16_t* value, char16_t path[MAX_PATH]) {
  char16_t system[MAX_PATH] = {};
  if (!value[0] || !PathJoinSystemDir(system, MAX_PATH, u"") || !system[0]) return false;
  const char16_t* name = value;
  // Leaves name just after the last separator; a value without separators keeps name equal to
  // value and skips the folder comparison.
  for (const char16_t* c = value; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') name = c + 1;
  // A value that ends in a separator leaves an empty name; that, "." and ".." name no library
  // file.
  if (!name[0] || (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)))) return false;
  if (name != value) {
    // The folder part must be the system folder itself.
    std::size_t folder = static_cast<std::size_t>(name - value);
    std::size_t system_length = 0;
    while (system[system_length]) ++system_length;
    // The folder part of the value includes its last separator, so the system folder needs one too
    // before lengths are compared. For C:\Windows\System32, 19 characters become 20, which matches
    // the folder part of C:\Windows\System32\a.dll.
    if (system_length && system[system_length - 1] != u'\\') system[system_length++] = u'\\';
    if (folder != system_length) return false;
    system[system_length] = u'\0';
    char16_t given[MAX_PATH] = {};
    // lstrcpynW counts the terminator, hence folder + 1 to copy the whole folder part.
    lstrcpynW(given, value, static_cast<int>(folder < MAX_PATH ? folder + 1 : MAX_PATH));
    if (lstrcmpiW(given, system) != 0) return false;
  }
  // The result is built from the system folder and the bare name, so the registry text itself is
  // never used as the path to load.
  return PathJoinSystemDir(path, MAX_PATH, name) && path[0];
}

struct Provider {
  HMODULE module = nullptr;
  usercode::OpenFn open = nullptr;
  usercode::GetCodeFn get = nullptr;
  usercode::CloseFn close = nullptr;
  usercode::ProviderHandle handle = nullptr;

  // The handle is closed before the library is freed, because close is code inside that library.
  // Each step is skipped when its pointer is null, so a provider that was only partly loaded is
  // released too.
  ~Provider() {
    if (handle && close) close(handle, 0);
    if (module) FreeLibrary(module);
  }
};

bool LoadProvider(Provider& provider) {
  char16_t value[usercode::kProviderValueBytes / sizeof(char16_t) + 1] = {};
  DWORD type = 0;
  if (!PrnDataReadMachineValue(usercode::kProviderKey, usercode::kProviderValue, value,
                               usercode::kProviderValueBytes - 1, &type) ||
      type != REG_SZ)
    return false;
  // Registry text may come without a terminator. The array has 1025 / 2 + 1 = 513 characters and
  // the read is limited to 1024 bytes, or 512 characters, so index 512 is free for the zero.
  value[usercode::kProviderValueBytes / sizeof(char16_t)] = u'\0';
  char16_t path[MAX_PATH] = {};
  if (!ProviderPath(value, path)) return false;
  provider.module = LoadLibraryW(path);
  if (!provider.module) return false;
  provider.open = ExportAs<usercode::OpenFn>(GetProcAddress(provider.module, usercode::kOpenName));
  provider.get = ExportAs<usercode::GetCodeFn>(GetProcAddress(provider.module, usercode::kGetCodeName));
  provider.close = ExportAs<usercode::CloseFn>(GetProcAddress(provider.module, usercode::kCloseName));
  // One missing export refuses the provider; its module stays in the structure and is freed by the
  // destructor.
  return provider.open && provider.get && provider.close;
}

// The provider's answer is outside text: up to its first zero within the buffer, at most 8
// characters.
void TakeProviderCode(const char* bytes, Code code) {
  // The ninth byte stays zero, so a full 8-character code is still terminated for the conversion.
  // The server's printer data goes through here as well.
  char ansi[kUserCodeChars + 1] = {};
  for (int i = 0; i < kUserCodeChars && bytes[i]; ++i) ansi[i] = bytes[i];
  std::memset(code, 0, sizeof(Code));
  SysAnsiToWide(code, ansi, kUserCodeChars + 1);
  code[kUserCodeChars] = u'\0';
}

}  // namespace

int UserCodeWriteIni(DriverContext* context) {
  // When the server keeps the code, nothing is written locally and the result is still 1.
  if (!context || ServerKeepsCode(context)) return 1;
  char16_t file[MAX_PATH] = {};
  if (!UserCodeIniPath(context, file)) return 1;
  const char16_t* section = ContextGetPrinterSection(context);
  Code code;
  GetCode(context, item::zdmLogCode, code);
  IniWriteString(section, kUseKey, ItemGetValue(context, item::zdmLogCodeUse, nullptr) ? u"1" : u"0", file);
  UserCodeWriteStored(section, kCodeKey, code, file);
  // The fix state follows the code, not the use item: a code that is present but switched off
  // still gives "1". An empty code gives "0" and also empties the shared recent code below.
  SetFix(context, code[0] != 0);
  IniWriteString(section, kFixKey, code[0] ? u"1" : u"0", file);
  UserCodeWriteStored(kMruSection, kMruKey, code, file);
  return 1;
}

int UserCodeReadIni(DriverContext* context) {
  if (!context) return 0;
  char16_t file[MAX_PATH] = {};
  if (!UserCodeIniPath(context, file)) return 1;
  const char16_t* section = ContextGetPrinterSection(context);
  int use = 0;
  Code code = {};
  if (FileExists(file)) {
    IniCodes codes;
    ReadIniCodes(section, file, codes);
    if (codes.has_code) {
      use = static_cast<int>(IniReadInt(section, kUseKey, 0, file));
      std::memcpy(code, codes.code, sizeof code);
    } else {
      // A printer without an entry of its own starts from the recent code, switched off. With a
      // recent code of 1234, its section gets UserCode=0 and the stored form of 1234, and the
      // items get use 0 and code 1234.
      std::memcpy(code, codes.recent, sizeof code);
      IniWriteString(section, kUseKey, u"0", file);
      UserCodeWriteStored(section, kCodeKey, code, file);
    }
  } else {
    IniWriteString(section, kUseKey, u"0", file);
    IniWriteString(section, kCodeKey, u"", file);
    IniWriteString(kMruSection, kMruKey, u"", file);
  }
  // Read from the INI in all cases; where the entry is absent, the default 0 turns the fix state
  // off.
  SetFix(context, IniReadInt(section, kFixKey, 0, file) != 0);
  ItemSetValue(context, item::zdmLogCodeUse, use);
  SetCode(context, item::zdmLogCode, code);
  // Both code items start equal; UserCodeAskProvider later replaces both when the provider
  // answers.
  SetCode(context, item::zdmDllLogCode, code);
  return 1;
}

int UserCodeSettleIni(DriverContext* context) {
  if (!context) return 0;
  char16_t file[MAX_PATH] = {};
  if (!UserCodeIniPath(context, file)) return 1;
  const char16_t* section = ContextGetPrinterSection(context);
  Code code;
  // For a connection the local INI only gets its use and fix entries set to 0, and its stored
  // codes stay. The items are cleared only when the server does not keep the code.
  if (SysIsConnection(context)) {
    if (ItemGetValue(context, item::zdmServerLogCode, nullptr) == 0) {
      ItemSetValue(context, item::zdmLogCodeUse, 0);
      SetCode(context, item::zdmLogCode, u"");
    }
    IniWriteString(section, kUseKey, u"0", file);
    IniWriteString(section, kFixKey, u"0", file);
    return 1;
  }
  // Here the item is the source and the INI the target, the reverse of the cases below. An empty
  // code leaves the shared recent code alone, unlike in UserCodeWriteIni.
  if (ContextGetInstallUserCode(context)) {
    GetCode(context, item::zdmLogCode, code);
    IniWriteString(section, kUseKey, u"1", file);
    IniWriteString(section, kFixKey, u"1", file);
    UserCodeWriteStored(section, kCodeKey, code, file);
    if (code[0]) UserCodeWriteStored(kMruSection, kMruKey, code, file);
    return 1;
  }
  if (!FileExists(file)) {
    WriteFresh(section, file);
    return 1;
  }
  IniCodes codes;
  ReadIniCodes(section, file, codes);
  const char16_t* system_ini = context->work ? context->work->system_ini_path : nullptr;
  // All of these must hold: a path in the work record, an existing file there and a non-zero
  // user_code_from_ini.
  const bool install_ini_counts =
      system_ini && system_ini[0] && FileExists(system_ini) && context->work->user_code_from_ini != 0;
  // Without a printer entry the recent code is adopted but switched off; without a recent code
  // either, the entries are written fresh.
  if (!codes.has_code) {
    if (!codes.recent[0]) {
      WriteFresh(section, file);
      return 1;
    }
    ItemSetValue(context, item::zdmLogCodeUse, 0);
    SetCode(context, item::zdmLogCode, codes.recent);
    IniWriteString(section, kUseKey, u"0", file);
    UserCodeWriteStored(section, kCodeKey, codes.recent, file);
    IniWriteString(section, kFixKey, u"0", file);
    return 1;
  }
  // The printer's entry and the items then stay exactly as they are.
  if (install_ini_counts) return 1;
  // Otherwise the printer's code is kept but its use is switched off in both INI and item, and a
  // non-empty code becomes the recent one.
  IniWriteString(section, kUseKey, u"0", file);
  ItemSetValue(context, item::zdmLogCodeUse, 0);
  SetCode(context, item::zdmLogCode, codes.code);
  IniWriteString(section, kFixKey, u"0", file);
  if (codes.code[0]) UserCodeWriteStored(kMruSection, kMruKey, codes.code, file);
  return 1;
}

int UserCodeLoadIfLocal(DriverContext* context) {
  if (!context) return 0;
  return ServerKeepsCode(context) ? 1 : UserCodeReadIni(context);
}

int UserCodeLoadForJob(DriverContext* context) {
  if (!context || SysIsConnection(context)) return 0;
  BYTE server_use = 0;
  // The result of the read is not looked at; the initial 0 means that the server set nothing, and
  // the INI is used instead.
  PrnDataReadValue(context->printer, &server_use, 1, kServerUse);
  if (!server_use) return UserCodeReadIni(context);
  BYTE use = 0;
  PrnDataReadValue(context->printer, &use, 1, kServerCodeUse);
  char bytes[kUserCodeChars + 1] = {};
  PrnDataReadValue(context->printer, bytes, kUserCodeChars + 1, kServerCode);
  Code code;
  // The buffer may be filled to its ninth byte without a zero; the conversion takes 8 bytes at
  // most.
  TakeProviderCode(bytes, code);
  ItemSetValue(context, item::zdmLogCodeUse, use);
  SetCode(context, item::zdmLogCode, code);
  return 1;
}

bool UserCodeAskProvider(DriverContext* context) {
  if (!context || !context->work) return false;
  bool supplied = false;
  {
    // The inner block ends the provider's life, closing its handle and freeing its library, before
    // the outcome is recorded below.
    Provider provider;
    if (LoadProvider(provider) && provider.open(0, 1, 0, &provider.handle) == 0) {
      char buffer[usercode::kCodeBufferBytes] = {};
      DWORD size = usercode::kCodeBufferBytes;
      const DWORD answer = provider.get(provider.handle, 0, 0, 0, buffer, &size);
      // No code is an answer too: it empties the items, switches the use off and counts as
      // supplied. Any other error leaves the items as they were.
      if (answer == 0 || answer == usercode::kNoCode) {
        Code code = {};
        if (answer == 0) TakeProviderCode(buffer, code);
        SetFix(context, code[0] != 0);
        ItemSetValue(context, item::zdmLogCodeUse, code[0] ? 1 : 0);
        // The user's code has to be saved before SetCode overwrites the item, since
        // UserCodeSaveIni puts it back from saved_log_code.
        GetCode(context, item::zdmLogCode, context->work->saved_log_code);
        std::memcpy(context->work->provider_user_code, code, sizeof code);
        SetCode(context, item::zdmLogCode, code);
        SetCode(context, item::zdmDllLogCode, code);
        PrnDataWriteItem(context->printer, context, ItemFind(context, item::zdmDllLogCode));
        supplied = true;
      }
      std::memset(buffer, 0, sizeof buffer);
    }
    // Runs whether or not the provider answered, and writes whatever the items hold now: the
    // provider's code after an answer, else the code already there.
    if (!SysIsConnection(context)) UserCodeWriteIni(context);
  }
  // Written in both cases, so a 1 from an earlier answer does not outlast a provider that no
  // longer gives one.
  const BYTE flag = supplied ? 1 : 0;
  PrnDataWriteBinary(context->printer, &flag, 1, kProviderSupplied);
  if (supplied) {
    ContextSetProviderUserCodeOn(context);
    ContextSetProviderUserCode2On(context);
  } else {
    ContextSetProviderUserCodeOff(context);
    ContextSetProviderUserCode2Off(context);
  }
  return supplied;
}

int UserCodeSaveIni(DriverContext* context) {
  if (!context || !context->work) return 0;
  if (ContextGetProviderUserCode(context) != 1) return UserCodeWriteIni(context);
  // UserCodeWriteIni takes the code from the item, so the provider's code is put there for the
  // write and the saved one is set afterwards. The INI then holds the provider's code and the item
  // the user's. Both come from UserCodeAskProvider, which must have run first.
  SetCode(context, item::zdmLogCode, context->work->provider_user_code);
  const int result = UserCodeWriteIni(context);
  SetCode(context, item::zdmLogCode, context->work->saved_log_code);
  return result;
}

// For a model without the store, this and UserCodeLoad report 1 with nothing done, while the query
// and the save report 0.
int UserCodeInitialise(DriverContext* context) { return ModelUsesUserCodeStore() ? UserCodeSettleIni(context) : 1; }

int UserCodeLoad(DriverContext* context) { return ModelUsesUserCodeStore() ? UserCodeLoadIfLocal(context) : 1; }

int UserCodeQueryProvider(DriverContext* context) {
  return ModelUsesUserCodeStore() && UserCodeAskProvider(context) ? 1 : 0;
}

int UserCodeSave(DriverContext* context) { return ModelUsesUserCodeStore() ? UserCodeSaveIni(context) : 0; }

}  // namespace zema
