// The plug-ins that zemaui itself uses, as far as the settings core reaches them: the UI-control
// plug-ins, asked whether they take over the copy guard or the watermark, and whether the
// tab-page plug-in is listed for the printer and installed. Each UI-control library is loaded for
// one query and freed again; one that cannot be loaded or lacks an export is passed over.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "clients/export_as.h"
#include "clients/outside_clients.h"
#include "clients/plugin_interface.h"
#include "clients/plugin_registry.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {
namespace {

// Identifiers in printer data are wide texts of up to this many characters with the terminator.
constexpr DWORD kListedIdChars = 130;
// "PluginIDCount" is outside input; no printer lists more plug-ins than this.
constexpr DWORD kMostListedIds = 1024;

// The driver folder in 8 bits, without its trailing backslash.
bool DriverDirAnsi(DriverContext* context, char* out) {
  const char16_t* dir = PathGetDriverDir(context);
  if (!dir || !dir[0]) return false;
  SysWideToAnsi(out, dir, MAX_PATH);
  out[MAX_PATH - 1] = 0;
  std::size_t length = std::strlen(out);
  while (length && out[length - 1] == '\\') out[--length] = 0;
  return length > 0;
}

struct Answers {
  DWORD copy_guard = 0;
  DWORD watermark = 0;
};

void AskOne(const char* path, HANDLE printer, Answers& answers) {
  char16_t wide[MAX_PATH] = {};
  SysAnsiToWide(wide, path, MAX_PATH);
  HMODULE module = LoadLibraryW(wide);
  if (!module) return;
  const auto get = ExportAs<plugin::UiControlGetInterfaceFn>(GetProcAddress(module, plugin::kUiControlGetInterface));
  const auto dispose =
      ExportAs<plugin::UiControlDisposeInterfaceFn>(GetProcAddress(module, plugin::kUiControlDisposeInterface));
  plugin::UiControlInterface* table = nullptr;
  if (get && dispose && get(plugin::kInterfaceVersion, &table) && table) {
    plugin::UiControlHandle control = nullptr;
    const bool opened = table->open && table->open(printer, &control);
    if (opened && control && table->query) {
      DWORD answer = 0;
      if (answers.copy_guard != 1 && table->query(control, plugin::kQuestionCopyGuard, &answer) && answer)
        answers.copy_guard = 1;
      answer = 0;
      if (answers.watermark != 1 && table->query(control, plugin::kQuestionWatermark, &answer) && answer)
        answers.watermark = 1;
    }
    if (opened && table->close) table->close(control);
    dispose(table);
  }
  FreeLibrary(module);
}

}  // namespace

void PluginQueryUiControls(DriverContext* context) {
  if (!context) return;
  Answers answers;
  char driver_dir[MAX_PATH] = {};
  PluginList* list = DriverDirAnsi(context, driver_dir) ? PluginEnumerate(kPluginCategoryUiControl, driver_dir) : nullptr;
  for (int i = 0; list && i < list->count; ++i)
    if (list->records[i]->install_path) AskOne(list->records[i]->install_path, context->printer, answers);
  PluginFreeList(list);
  ItemSetValue(context, item::zdmFunc2SelectUICtrlCopyGuard, answers.copy_guard);
  if (answers.copy_guard == 1) ItemSetValue(context, item::zdmFuncSelectCopyProtect, 0);
  ItemSetValue(context, item::zdmFunc2SelectUICtrlWaterMark, answers.watermark);
  if (answers.watermark == 1) ItemSetValue(context, item::zdmFuncSelectWaterMark, 0);
}

bool PluginIsTabPageListed(DriverContext* context) {
  if (!context) return false;
  DWORD count = 0;
  if (!PrnDataReadValue(context->printer, &count, sizeof count, u"PluginIDCount")) return false;
  if (count > kMostListedIds) count = kMostListedIds;
  for (DWORD i = 0; i < count; ++i) {
    char16_t name[32] = {};
    SysAnsiToWide(name, ("PluginID" + std::to_string(i)).c_str(), 32);
    char16_t id[kListedIdChars + 1] = {};
    if (!PrnDataReadValue(context->printer, id, kListedIdChars * sizeof(char16_t), name)) continue;
    if (std::char_traits<char16_t>::compare(id, plugin::kTabPagePluginIdWide,
                                            std::char_traits<char16_t>::length(plugin::kTabPagePluginIdWide) + 1) == 0)
      return true;
  }
  return false;
}

bool PluginFindTabPagePath(DriverContext* context, char* path) {
  if (path) path[0] = 0;
  char driver_dir[MAX_PATH] = {};
  if (!context || !DriverDirAnsi(context, driver_dir)) return false;
  PluginList* list = PluginEnumerate(kPluginCategoryTabPage, driver_dir);
  bool found = false;
  for (int i = 0; list && i < list->count && !found; ++i) {
    const PluginRecord* record = list->records[i];
    char lower_id[kPluginTextChars + 1] = {};
    for (int c = 0; record->id[c] && c < kPluginTextChars; ++c)
      lower_id[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(record->id[c])));
    if (std::strcmp(lower_id, plugin::kTabPagePluginId) != 0 || !record->install_path) continue;
    found = true;
    if (path) std::snprintf(path, MAX_PATH, "%s", record->install_path);
  }
  PluginFreeList(list);
  return found;
}

}  // namespace zema

namespace zema {

bool PluginSetCapability(DriverContext* context, DWORD value) {
  if (!context || !context->printer) return false;
  return PrnDataWriteValue(context->printer, &value, sizeof value, REG_DWORD, u"ZCapability");
}

}  // namespace zema
