// The administrator locks taken out of a batch-install package: the export copies each user
// preset and quality set whole, with the user's own value of every locked setting kept under its
// Lock key; a printer that starts from the package must not inherit those keys as if its own
// administrator had set the locks.
#include "features/admin_lock/lock_package.h"

#include "features/admin_lock/lock_categories.h"
#include "features/admin_lock/lock_files.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/package_names.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// The package's main file name "Zxxxxxx1.zsb": a letter, six base-36 characters, the index
// character and a three-letter extension.
constexpr int kPackageNameChars = 12;
constexpr int kIndexFromEnd = 5, kExtensionChars = 3, kSixFromEnd = 11;

// The main file's path, checked for the package name form; false for anything else.
bool CopyPackagePath(const char16_t* main, char16_t* out) {
  if (!main) return false;
  const int length = lstrlenW(main);
  if (length < kPackageNameChars || length >= MAX_PATH) return false;
  const char16_t* file = main + length - kPackageNameChars;
  if (file > main && file[-1] != u'\\') return false;
  if (file[kPackageNameChars - kExtensionChars - 1] != u'.') return false;
  lstrcpynW(out, main, MAX_PATH);
  return true;
}

// Entry n's file of the package: the index character and the extension replaced.
void EntryFile(char16_t* path, int n, const char16_t* extension) {
  const int length = lstrlenW(path);
  path[length - kIndexFromEnd] = InstallPackageDigit(n);
  lstrcpynW(path + length - kExtensionChars, extension, kExtensionChars + 1);
}

void DeleteLockKey(DriverContext* context, const char16_t* file, int item) {
  char16_t key[MAX_PATH] = {};
  if (LockFormatKey(context, item, key, MAX_PATH)) IniWriteString(ContextGetLanguageCode(context), key, nullptr, file);
}

}  // namespace

int LockStripPackagePresets(DriverContext* context, const char16_t* main) {
  char16_t file[MAX_PATH] = {};
  if (!context || !CopyPackagePath(main, file)) return 0;
  const int count = PresetGetCount(context);
  for (int n = 0; n < count && n < 36; ++n) {
    EntryFile(file, n, u"zsd");
    for (const LockCategory& category : LockPresetCategories()) {
      if (!LockIsOn(context, category)) continue;
      for (const LockTarget& target : category.targets) DeleteLockKey(context, file, target.item);
    }
  }
  return 1;
}

int LockStripPackageQualitySets(DriverContext* context, const char16_t* main) {
  char16_t file[MAX_PATH] = {};
  if (!context || !CopyPackagePath(main, file)) return 0;
  InstallNextPackageName(file + lstrlenW(file) - kSixFromEnd);
  if (ItemGetValue(context, item::zdmLock000InfoBitResolution, nullptr) == 0) return 1;
  const int count = UserListGetQualityCount(context);
  for (int n = 0; n < count && n < 36; ++n) {
    EntryFile(file, n, u"zsq");
    for (int item : {item::zdmDstResolutionBoth, item::zdmDstResolutionW, item::zdmDstResolutionH}) DeleteLockKey(context, file, item);
  }
  return 1;
}

}  // namespace zema
