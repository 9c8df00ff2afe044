// The default settings package keeps the condition, disable and language sections of all its
// preset and quality files in one container file each, every section named by its prefix
// followed by the file name; the split writes them into the files themselves.
#include <memory>

#include "clients/install_services.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/preset_files.h"

namespace zema {
namespace {

// One kind of file of the package: the key naming the container (index 0) and each target
// (1 to the count), the key of the count, and the section prefixes the targets receive.
struct PackageFiles {
  const char16_t* file_key;
  const char16_t* count_key;
  bool with_condition_sections;
};

constexpr PackageFiles kPresetFiles{u"Deficonfiles%u", u"NumDeficonfiles", true};
constexpr PackageFiles kQualityFiles{u"Defqualityfiles%u", u"NumDefqualityfiles", false};

// The container: a bare name in the driver folder.
bool ContainerPath(const char16_t* package, const char16_t* language, const PackageFiles& kind, char16_t* out,
                   DriverContext* context) {
  char16_t key[32] = {};
  wsprintfW(key, kind.file_key, 0u);
  char16_t name[MAX_PATH] = {};
  IniReadString(language, key, u"", name, MAX_PATH, package);
  return PathIsBareName(name) && PathJoinContextDriverDir(out, MAX_PATH, name, context);
}

// A target as the package names it, expanded; a name with a drive of its own is refused, so the
// package writes only into the folders its macros stand for.
bool TargetPath(const char16_t* package, const char16_t* language, const PackageFiles& kind, unsigned index,
                char16_t* out, const char16_t** name, DriverContext* context) {
  char16_t key[32] = {};
  wsprintfW(key, kind.file_key, index);
  IniReadString(language, key, u"", out, MAX_PATH, package);
  if (!out[0] || PathIsAbsolute(out) || !PathExpandUserFile(out, MAX_PATH, context)) return false;
  *name = PathGetFileName(out);
  return PathIsBareName(*name);
}

void SplitKind(const char16_t* package, const PackageFiles& kind, char16_t* lines, DriverContext* context) {
  const char16_t* language = ContextGetLanguageCode(context);
  char16_t container[MAX_PATH] = {};
  if (!ContainerPath(package, language, kind, container, context)) return;
  const INT count = static_cast<INT>(IniReadInt(language, kind.count_key, 0, package));
  // Only as many files as a list can hold are taken from the package.
  for (INT i = 1; i <= count && i <= kListEntries; ++i) {
    char16_t target[MAX_PATH] = {};
    const char16_t* name = nullptr;
    if (!TargetPath(package, language, kind, static_cast<unsigned>(i), target, &name, context)) continue;
    const char16_t* prefixes[] = {language, u"condition", u"disable"};
    for (int p = 0; p < (kind.with_condition_sections ? 3 : 1); ++p) {
      char16_t section[kIniSectionChars] = {};
      if (!PathAppendAll(section, kIniSectionChars, {prefixes[p], name})) continue;
      if (IniReadSection(section, lines, kPresetSectionChars, container) > 0)
        IniWriteSection(prefixes[p], lines, target);
    }
  }
}

}  // namespace

int PresetExtractPackage(const char16_t* package, DriverContext* context) {
  if (!PathIsAbsolute(package) || !context || !context->work) return 1;
  std::unique_ptr<char16_t, MemFreer> lines(static_cast<char16_t*>(MemAllocZero(kPresetSectionChars * sizeof(char16_t))));
  if (!lines) return 0;
  SplitKind(package, kPresetFiles, lines.get(), context);
  SplitKind(package, kQualityFiles, lines.get(), context);
  return 1;
}

int PresetExtractPackageFiles(DriverContext* context) {
  char16_t package[MAX_PATH] = {};
  if (!InstallGetDriverIniDefaultPackage(package, context)) return 1;
  if (!PathIsBareName(package) && !PathIsAbsolute(package)) return 1;
  PathResolveInDriverDir(package, MAX_PATH, context);
  return PresetExtractPackage(package, context);
}

}  // namespace zema
