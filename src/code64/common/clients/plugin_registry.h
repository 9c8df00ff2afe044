// The plug-in registry: the plug-ins of a category, registered in the machine's registry (one
// subkey per plug-in under the category key) or in "ZEMAPLUG.ini" of the driver folder. Linked
// into all three libraries; the rendering library asks it for its output filters. A plug-in's
// library is taken only inside the driver folder: a registry path must name a file directly in
// that folder, an INI path must be a bare file name there; any other path leaves the plug-in
// without an install path, so no caller loads it.
#pragma once

#include <cstdint>

namespace zema {

inline constexpr char kPluginRegistryKey[] = "Software\\ORVEN\\ZemaPlugins";
inline constexpr char kPluginIniName[] = "ZEMAPLUG.ini";
inline constexpr char kPluginCategoryTabPage[] = "SorbaUI";
inline constexpr char kPluginCategoryUiControl[] = "UIControl";
inline constexpr char kPluginCategoryFilter[] = "iZEMAFilter";
// Identifiers and values longer than this are not taken.
inline constexpr int kPluginTextChars = 250;

struct PluginRecord {
  char* id;
  char* name;          // null when absent
  char* install_path;  // full path in the driver folder; null when absent or refused
  std::int32_t force_raw;
  std::int32_t per_printer;
};

struct PluginList {
  std::int32_t count;
  PluginRecord** records;
};

struct PluginIdList {
  std::int32_t count;
  char** ids;
};

// The plug-ins of `category`: registry plug-ins first in subkey order, then INI plug-ins in
// "PluginID" order; an identifier in both (compared without case) is taken from the registry.
// Null when there is none or memory runs out. `driver_dir` has no trailing backslash.
PluginList* PluginEnumerate(const char* category, const char* driver_dir);
void PluginFreeList(PluginList* list);
void PluginFreeIdList(PluginIdList* list);

// The two identifier sources on their own; null when a source has none.
PluginIdList* PluginListRegistryIds(const char* category);
PluginIdList* PluginListIniIds(const char* category, const char* driver_dir, const PluginIdList* registry);

// The library chain handed to an output filter: the install paths of the filters that have one,
// in list order, then `spl_path`, then a null entry (counted). Null when memory runs out or no
// filter has a library (the debug output names each filter left out for want of one).
PluginIdList* PluginFilterChain(const PluginList* filters, const char* spl_path);

// Says in the debug output that the filter at the head of `chain` (the first of `filters` with a
// library) cannot take the document, and `why`: the document then fails, and the message is
// what names the plug-in INI entry at fault.
void PluginReportUnusableFilter(const PluginList* filters, const PluginIdList* chain, const char* why);

// The full path of a plug-in library in the driver folder: `value` as a bare name (`relative`)
// or, from the registry, also as a full path whose folder is the driver folder. False, and `out`
// empty, for any other value.
bool PluginResolvePath(const char* driver_dir, const char* value, bool relative, char* out, int size);

}  // namespace zema
