// Applying a configuration the sync copied: once per copy ("DelvosFlg" 1 becomes 2), the lists
// of the fetched settings INI merged into the user's settings INI with their files re-pointed to
// the shared client folder, the preset and quality files rewritten in the local form, and the
// copied bidirectional section taken. Every name and count of the copied INI is checked before
// anything of the user's is written.
#include <string>
#include <vector>

#include "clients/bidi_client.h"
#include "clients/server_sync.h"
#include "clients/server_sync_record.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "modules/undo.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/preset_list_copy.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

// One list of the printer section: its count key, entry key format and the keys each entry
// carries beside its file.
struct ListKind {
  const char16_t* count_key;
  bool presets;
  std::uint32_t load_flags;
};
constexpr ListKind kLists[] = {{u"Count", true, kZstQuiet | kZstPreset}, {u"QualityCount", false, kZstQuality}};

void ServerEntryKey(const ListKind& list, int index, int part, char16_t* key) {
  if (list.presets) {
    PresetFormatKey(key, index, part);
  } else {
    UserListFormatQualityEntryKey(key, index, part);
  }
}

// The entries of one list as the sync INI has them: their file names, checked.
struct ListEntries {
  int count = 0;
  std::vector<std::u16string> files;
};

bool ReadServerList(const ListKind& list, const char16_t* section, const char16_t* ini, ListEntries* out) {
  const INT count = static_cast<INT>(IniReadInt(section, list.count_key, 0, ini));
  if (count < 0 || count > kListEntries) return false;
  out->count = count;
  for (int i = 0; i < count; ++i) {
    char16_t key[32] = {};
    ServerEntryKey(list, i, 0, key);
    char16_t path[MAX_PATH] = {};
    IniReadString(section, key, u"", path, MAX_PATH, ini);
    std::u16string name = ServerSyncFileName(path);
    if (path[0] && name.empty()) return false;
    out->files.push_back(std::move(name));
  }
  return true;
}

void CopyServerValue(const char16_t* from_section, const char16_t* to_section, const char16_t* key, const char16_t* source,
               const char16_t* target) {
  char16_t value[MAX_PATH] = {};
  IniReadString(from_section, key, u"", value, MAX_PATH, source);
  IniWriteString(to_section, key, value, target);
}

void WriteList(const ListKind& list, const ListEntries& entries, const char16_t* server_section,
               const char16_t* local_section, const char16_t* shared, const char16_t* source, const char16_t* target) {
  CopyServerValue(server_section, local_section, list.count_key, source, target);
  for (int i = 0; i < entries.count; ++i) {
    char16_t key[32] = {};
    ServerEntryKey(list, i, 0, key);
    const std::u16string& name = entries.files[static_cast<size_t>(i)];
    IniWriteString(local_section, key, name.empty() ? u"" : (std::u16string(shared) + u"\\" + name).c_str(), target);
    for (int part = 1; part <= (list.presets ? 2 : 1); ++part) {
      ServerEntryKey(list, i, part, key);
      CopyServerValue(server_section, local_section, key, source, target);
    }
  }
}

// Each entry's fetched file loaded as the server's printer and saved as the local entry; the
// working settings come back from the undo history.
void RewriteFiles(const ListKind& list, const ListEntries& entries, const char16_t* folder,
                  const ServerSyncRecord& record, DriverContext* context) {
  DevmodePushUndo(context);
  for (int i = 0; i < entries.count; ++i) {
    const std::u16string& name = entries.files[static_cast<size_t>(i)];
    const std::u16string fetched = std::u16string(folder) + u"\\" + name;
    if (name.empty() || fetched.size() >= MAX_PATH || !PathFileExists(fetched.c_str())) continue;
    {
      PrinterNameSlot slot(context);
      slot.Set(record.server_printer);
      SettingsFileLoad(context->printer, fetched.c_str(), list.load_flags, context);
    }
    if (list.presets)
      PresetWriteFile(context, i);
    else
      UserListWriteQualityFile(context, i);
  }
  DevmodePopUndo(context, true);
}

void ApplyBidiIni(const char16_t* ini, ServerSyncRecord* record, DriverContext* context) {
  if (static_cast<INT>(IniReadInt(record->server_printer, u"BidiFlag", 7, ini)) == 7) {
    BidiIniDeleteSection(context);
    return;
  }
  {
    PrinterNameSlot slot(context);
    slot.Set(record->server_printer);
    BidiIniImportFrom(ini, context);
  }
  BidiIniSaveSection(context);
  ServerSyncMarkPresetRefresh(context);
}

}  // namespace

void ServerSyncApplyDataFiles(ServerSyncRecord* record, DriverContext* context, const char16_t* local_folder) {
  char16_t path[MAX_PATH] = {};
  if (!ServerSyncExpandLocal((std::u16string(local_folder) + kServerSyncBidiIni).c_str(), path)) return;
  ApplyBidiIni(path, record, context);
}

bool ServerSyncMergeLists(ServerSyncRecord* record, DriverContext* context) {
  char16_t source[MAX_PATH] = {}, folder[MAX_PATH] = {}, shared[MAX_PATH] = {};
  const char16_t* target = PathGetSettingsIni(context);
  if (!target || !target[0] || !ServerSyncIniPath(context, source) || !ServerSyncFolder(context, folder) ||
      PathGetSharedDir(shared, MAX_PATH, context) <= 0)
    return false;
  // The shared folder's own settings INI is every user's source: merging into it is refused.
  if (SysEqualNoCase(target, std::u16string(shared) + u"\\" + PathGetFileName(target))) return false;
  ListEntries lists[std::size(kLists)];
  for (size_t k = 0; k < std::size(kLists); ++k) {
    if (!ReadServerList(kLists[k], record->server_printer, source, &lists[k])) return false;
    for (const auto& name : lists[k].files)
      if (std::u16string(shared).size() + 1 + name.size() >= MAX_PATH) return false;
  }
  UserListCopyListEntries(target, source, context);
  std::u16string local_section = ContextGetPrinterSection(context);
  for (size_t k = 0; k < std::size(kLists); ++k)
    WriteList(kLists[k], lists[k], record->server_printer, local_section.c_str(), shared, source, target);
  for (size_t k = 0; k < std::size(kLists); ++k) RewriteFiles(kLists[k], lists[k], folder, *record, context);
  return true;
}

void ServerSyncApplyCopied(DriverContext* context) {
  if (!context || !context->printer) return;
  HANDLE printer = context->printer;
  char16_t ini[MAX_PATH] = {};
  if (!ServerSyncIniPath(context, ini)) return;
  const DWORD flag = IniReadInt(u"delvos", u"DelvosFlg", 0, ini);
  DWORD connection = 0;
  ServerSyncReadState(printer, u"DelvosConnection", &connection);
  if (connection != 1) {
    if (flag != 0) {
      ServerSyncWriteState(printer, u"DelvosConnection", 1);
      ServerSyncWriteState(printer, u"DelvosIni", flag);
    }
    if (flag != 1) return;
  }
  DWORD stored = 0;
  if ((!ServerSyncReadState(printer, u"DelvosIni", &stored) || stored == 0) && flag != 0)
    ServerSyncWriteState(printer, u"DelvosIni", flag);
  if (flag != 1) return;
  auto record = std::make_unique<ServerSyncRecord>();
  if (!ServerSyncLoadService(record.get(), 7, false)) return;
  ServerSyncAskServerType(record.get(), ContextGetPrinterName(context));
  char16_t name[MAX_PATH] = {};
  ServerSyncSanitiseName(ContextGetPrinterName(context), name, MAX_PATH);
  if (ServerSyncMergeLists(record.get(), context)) {
    ServerSyncApplyDataFiles(record.get(), context, (std::u16string(u"%SystemDrive%\\_zema\\") + name + u"\\").c_str());
    ServerSyncWriteState(printer, u"DelvosIni", 2);
    IniWriteString(u"delvos", u"DelvosFlg", u"2", ini);
  }
  ServerSyncUnloadService(record.get());
}

}  // namespace zema
