// Folder creation for the feature modules' lists, one component at a time from the drive down.
#include "features/settings_folders.h"

#include "storage/folders.h"
#include "storage/paths.h"

namespace zema {

void FeatureMakeParentFolders(const char16_t* path) {
  if (!path || lstrlenW(path) < 3) return;
  char16_t folder[MAX_PATH] = {};
  lstrcpynW(folder, path, MAX_PATH);
  for (char16_t* c = folder + 3; *c; ++c) {
    if (*c != u'\\') continue;
    *c = u'\0';
    PathCreateDir(folder);
    *c = u'\\';
  }
}

void FeatureEnsureSettingsFolders(DriverContext* context) {
  if (!context) return;
  FeatureMakeParentFolders(PathGetSettingsIni(context));
  char16_t folder[MAX_PATH] = {};
  if (PathGetSettingsDir(folder, MAX_PATH, context) <= 0) return;
  FeatureMakeParentFolders(folder);
  PathCreateDir(folder);
}

}  // namespace zema
