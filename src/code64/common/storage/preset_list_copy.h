// The copy of the custom-size and watermark list sections, and of the version and device
// switches, from one settings INI to another, and the named custom sizes of the default package
// taken into the settings INI.
#pragma once

namespace zema {

struct DriverContext;

inline constexpr int kFreeSizeTable = 10;
inline constexpr int kStampTable = 256;
// The items an entry of each list keeps, in their order (the watermark kind first).
inline constexpr int kFreeSizeListItems[] = {938, 939, 940, 941, 942};
inline constexpr int kStampListItems[] = {117, 958, 959, 960, 961, 962, 963, 964, 965, 966, 967, 118,  968, 969,
                                          970, 971, 972, 973, 974, 975, 952, 953, 954, 955, 956, 1113, 1130};
// Module event 15: the lists were copied ({source, target, 1} when the target was current and
// nothing was copied).
inline constexpr int kEventListsCopied = 15;
struct ListsCopiedEvent {
  const char16_t* source;
  const char16_t* target;
  int unchanged;
};

// 1, or 0 when the printer name or language code is unknown. A count is copied only within its
// table; the entries copied are those below it.
int UserListCopyLists(const char16_t* target, const char16_t* source, DriverContext* context);
// The custom-size and watermark entries alone (counts and sections of the language section), as
// the list copy copies them; 0 when the language code is unknown.
int UserListCopyListEntries(const char16_t* target, const char16_t* source, DriverContext* context);
int UserListCopyVersion(const char16_t* target, const char16_t* source, DriverContext* context);
// The package's entries below the driver INI's "FreeSizeCount", key by key where the package has
// the key; then the driver INI is marked "BatchInstallDone" with its time kept. 0 without a
// package, or (strict) when the driver INI cannot be opened.
int UserListCopyPackageFreeSizes(const char16_t* settings_ini, const char16_t* driver_ini, DriverContext* context,
                                 int strict);
// Repairs the settings INI's custom-size list (an entry without its width, length, tray or
// orientation: the driver INI's ten defaults, or none) and watermark list (no entry, or one
// without a key its kind needs: the driver INI's entries under the user's present keys). The
// working settings are as before. 1, or 0 when a file name, the printer or the language is unknown.
int UserListValidateLists(DriverContext* context);
int UserListCopyFreeSizesFrom(const char16_t* package, const char16_t* settings_ini, const char16_t* driver_ini,
                              DriverContext* context, int strict);

}  // namespace zema
