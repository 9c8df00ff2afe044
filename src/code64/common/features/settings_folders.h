// The folders a feature module's list writes into: a user who has never stored a list entry
// may have neither the settings INI's folder nor the settings folder yet.
#pragma once

namespace zema {

struct DriverContext;

// Makes every missing folder above `path` (a file's full Windows path).
void FeatureMakeParentFolders(const char16_t* path);
// Makes the folders of the settings INI and of the settings files of the context's printer.
void FeatureEnsureSettingsFolders(DriverContext* context);

}  // namespace zema
