/*
 * Gathers the load library, resource library and version of each model from the install INI, the
 * driver INI or the model record, and keeps them in one section per model of the model-list INI.
 * ModelsOf finds the names and the form they are listed in, and that form decides where the
 * resource library comes from. The writer stores the wanted entries; the refresh compares them
 * with the stored ones first and calls the writer on a difference. The two readers at the end
 * serve the single-model form, whose name sits in a buffer of the work record that every lookup
 * overwrites.
 */
#include "install/model_list_ini.h"

#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr char16_t kModelListIni[] = u"orvdb.ini";
// Room for 32 characters and the terminating null.
constexpr int kModelNameChars = 33;
constexpr int kValueChars = MAX_PATH;

// An empty member stands for a key that is missing or has no value.
struct ModelEntry {
  std::u16string load_dll, res_dll, version;
};

// The section of the driver INI that lists the models: the driver's name.
const char16_t* DriverSection(DriverContext* context) {
  // Called for its effect: it fills the work record's driver_name, which is returned next.
  ContextGetDriverName(context);
  return context->work->driver_name;
}

const char16_t* SkipBlanks(const char16_t* text) {
  while (*text == u' ') ++text;
  return text;
}

std::u16string ReadText(const char16_t* section, const char16_t* key, const char16_t* file, int size) {
  std::u16string value(static_cast<std::size_t>(size), u'\0');
  IniReadString(section, key, u"", value.data(), static_cast<DWORD>(size), file);
  // Cuts the buffer at its first null: a two-character value read with size 33 ends as a string of
  // length 2, so empty() and comparisons work.
  value.resize(std::char_traits<char16_t>::length(value.c_str()));
  return value;
}

// The multi-model form's names: "Models1", "Models2", ... up to the first absent or empty one.
// Empty when "Models1" is absent (the single-model form).
std::vector<std::u16string> ListedModels(DriverContext* context, const char16_t* driver_ini) {
  std::vector<std::u16string> models;
  const char16_t* driver = DriverSection(context);
  // A gap ends the list: with Models1 and Models3 set and Models2 missing, only the first is
  // found.
  for (int n = 1;; ++n) {
    char16_t key[16] = {};
    wsprintfW(key, u"Models%d", n);
    const std::u16string name = ReadText(driver, key, driver_ini, kModelNameChars);
    if (name.empty()) break;
    // A name made up of blanks does not end the loop; it is added as an empty string, which the
    // writer and the refresh skip.
    models.emplace_back(SkipBlanks(name.c_str()));
  }
  return models;
}

const char16_t* ModelLibrary(DriverContext* context) {
  const char16_t* library = ModelGetContextRecord(context).model_data_library;
  return library ? library : u"";
}

// What the writer would write for a model of the multi-model form (the resource library from
// the driver INI) or of the single-model form (the model record's library).
ModelEntry WantedEntry(DriverContext* context, const std::u16string& model, bool multi) {
  const char16_t* install_ini = PathGetInstallIni(context);
  ModelEntry entry;
  entry.load_dll = ReadText(model.c_str(), u"LoadDll32", install_ini, kValueChars);
  entry.version = ReadText(model.c_str(), u"Version32", install_ini, kValueChars);
  entry.res_dll = multi ? ReadText(model.c_str(), u"ResDll", PathGetDriverIni(context), kValueChars)
                        : std::u16string(ModelLibrary(context));
  return entry;
}

// The list drops the "32" of the install INI's key names: LoadDll32 is stored as LoadDll and
// Version32 as Version.
ModelEntry StoredEntry(const std::u16string& model, const char16_t* list_ini) {
  return {ReadText(model.c_str(), u"LoadDll", list_ini, kValueChars),
          ReadText(model.c_str(), u"ResDll", list_ini, kValueChars),
          ReadText(model.c_str(), u"Version", list_ini, kValueChars)};
}

void WriteEntry(const std::u16string& model, const ModelEntry& entry, const char16_t* list_ini) {
  // An empty value is not written, so a value already in the list stays.
  if (!entry.load_dll.empty()) IniWriteString(model.c_str(), u"LoadDll", entry.load_dll.c_str(), list_ini);
  if (!entry.res_dll.empty()) IniWriteString(model.c_str(), u"ResDll", entry.res_dll.c_str(), list_ini);
  if (!entry.version.empty()) IniWriteString(model.c_str(), u"Version", entry.version.c_str(), list_ini);
}

// Letter case is ignored, so a library name that differs only in case causes no rewrite.
bool Differs(const ModelEntry& a, const ModelEntry& b) {
  return !SysEqualNoCase(a.load_dll, b.load_dll) || !SysEqualNoCase(a.res_dll, b.res_dll) ||
         !SysEqualNoCase(a.version, b.version);
}

// The models to list, each with the form it is written in; false without any model name.
bool ModelsOf(DriverContext* context, std::vector<std::u16string>& models, bool& multi) {
  const char16_t* driver_ini = PathGetDriverIni(context);
  if (!driver_ini || !*driver_ini) return false;
  // An own copy, since the path is still needed after further lookups on the same context.
  const std::u16string driver_copy(driver_ini);
  models = ListedModels(context, driver_copy.c_str());
  multi = !models.empty();
  // The numbered form wins: the plain "Models" key is read only when Models1 gives nothing.
  if (multi) return true;
  const char16_t* single = ModelGetDeviceModelName(context);
  if (!single) return false;
  models.emplace_back(SkipBlanks(single));
  return !models.back().empty();
}

bool ListPath(char16_t* buffer) {
  // Emptied first, so that a join that writes nothing shows as failure. The buffer must hold
  // MAX_PATH characters.
  buffer[0] = u'\0';
  PathJoinSystemDir(buffer, MAX_PATH, kModelListIni);
  return buffer[0] != u'\0';
}

}  // namespace

// The result points into the work record and lasts until the next call, which clears it. Leading
// blanks are kept, so callers skip them before using the name as a section.
const char16_t* ModelGetDeviceModelName(DriverContext* context) {
  if (!context || !context->work) return nullptr;
  char16_t* name = context->work->device_model_name;
  name[0] = u'\0';
  const char16_t* driver_ini = PathGetDriverIni(context);
  if (!driver_ini || !*driver_ini) return nullptr;
  const std::u16string driver_copy(driver_ini);
  IniReadString(DriverSection(context), u"Models", u"", name, kModelNameChars, driver_copy.c_str());
  return name[0] ? name : nullptr;
}

bool InstallWriteModelListIni(DriverContext* context) {
  std::vector<std::u16string> models;
  bool multi = false;
  if (!ModelsOf(context, models, multi)) return false;
  // Without the model's library nothing about the models can be told.
  if (!*ModelLibrary(context)) return true;
  char16_t list_ini[MAX_PATH];
  if (!ListPath(list_ini)) return false;
  for (const std::u16string& model : models)
    if (!model.empty()) WriteEntry(model, WantedEntry(context, model, multi), list_ini);
  return true;
}

bool InstallRefreshModelListIni(DriverContext* context) {
  std::vector<std::u16string> models;
  bool multi = false;
  if (!ModelsOf(context, models, multi)) return false;
  char16_t list_ini[MAX_PATH];
  if (!ListPath(list_ini)) return false;
  for (const std::u16string& model : models) {
    if (model.empty()) continue;
    // The first difference rewrites the entries of all models and ends the check; with three
    // models and the second out of date, the third is not compared.
    if (Differs(WantedEntry(context, model, multi), StoredEntry(model, list_ini)))
      return InstallWriteModelListIni(context);
  }
  return true;
}

int InstallReadModelDllInfo(char16_t* load_dll, int load_dll_size, char16_t* version, int version_size,
                            DriverContext* context) {
  const char16_t* name = ModelGetDeviceModelName(context);
  if (!name) return 0;
  // Copied out of the work record's buffer, so that the section name no longer depends on it.
  const std::u16string model(SkipBlanks(name));
  const char16_t* install_ini = PathGetInstallIni(context);
  IniReadString(model.c_str(), u"LoadDll32", u"", load_dll, static_cast<DWORD>(load_dll_size), install_ini);
  IniReadString(model.c_str(), u"Version32", u"", version, static_cast<DWORD>(version_size), install_ini);
  return 1;
}

int InstallReadModelListEntry(char16_t* load_dll, int load_dll_size, char16_t* res_dll, int res_dll_size,
                              char16_t* version, int version_size, const char16_t* list_ini, DriverContext* context) {
  const char16_t* name = ModelGetDeviceModelName(context);
  // On 0 the output buffers are left untouched, so a caller must not read them then.
  if (!name || !list_ini) return 0;
  const std::u16string model(SkipBlanks(name));
  IniReadString(model.c_str(), u"LoadDll", u"", load_dll, static_cast<DWORD>(load_dll_size), list_ini);
  IniReadString(model.c_str(), u"ResDll", u"", res_dll, static_cast<DWORD>(res_dll_size), list_ini);
  IniReadString(model.c_str(), u"Version", u"", version, static_cast<DWORD>(version_size), list_ini);
  return 1;
}

}  // namespace zema
