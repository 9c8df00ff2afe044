// The user's presets: "PresetList%d" (0-15) in the printer's section of the settings INI names
// the settings file of preset %d, the same key followed by "Name" and "Comment" its name and
// comment, and "Count" says how many there are. Entry 0 is the fixed first preset that the
// others fall back to. A context keeps the values of each preset it applied, so that applying it
// again reads no file.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct ItemTable;

inline constexpr int kPresetEntries = 16;

// Operations of the preset value cache.
inline constexpr int kPresetCacheForget = 0;
inline constexpr int kPresetCacheRestore = 1;
inline constexpr int kPresetCacheStore = 2;
inline constexpr int kPresetCacheFree = 3;

// "PresetList%d" followed by nothing (part 0), "Name" (1) or "Comment" (2).
void PresetFormatKey(char16_t* buffer, int index, int part);
int PresetGetCount(DriverContext* context);
// Writes the key's "Name" and "Comment" (a null text as empty); 1 when both were written.
int PresetWriteKeyTexts(DriverContext* context, const char16_t* key, const char16_t* name, const char16_t* comment);
// The first free "user%04d.zst" of the preset folder, reserved by creating its empty file, so no
// concurrent caller gets the same name; false, with an empty name, when every one of the 10,000
// names is taken or the file cannot be made.
bool PresetMakeFileName(DriverContext* context, char16_t* out /* MAX_PATH */);
bool PresetIsWritable(DriverContext* context, const char16_t* path);
bool PresetIsWritableAt(DriverContext* context, int index);
// 1 when operation 1 restored the key's values, else 0. The key may be null for operations 0
// and 3.
int PresetCacheValues(DriverContext* context, const char16_t* key, int operation);
// Applies a preset; answers 1 when the key's own file was read, 0 when preset 0 stood in for a
// file that cannot be read (missing, another model's), kPresetRefused when the file is damaged
// (its values did not all read): the person is told and the settings stay as they were.
inline constexpr int kPresetRefused = -1;
int PresetApplyByKey(DriverContext* context, const char16_t* key);
int PresetApply(DriverContext* context, int index);
// Whether the working settings are preset `index`'s: every item applying it sets holds the value
// the pick gives (read from its file, the settings put aside, when it was not picked yet). True
// when the preset's file cannot be read, so a list keeps a name it cannot check.
bool PresetSettingsAre(DriverContext* context, int index);
// Takes the values of preset `index` from the settings package: the language section of the
// ".zsd" file of the same name in the settings folder. Answers 1 when they came in (from that
// file or the context's cache), 0 when the preset has no package file or it was refused.
int PresetApplyPackageSection(DriverContext* context, int index);
// After a load: the watermark the settings select is loaded again from the stored list while its
// kind is a text, image or overlay; a watermark past the list is turned off.
void PresetReselectWatermark(DriverContext* context);
// Puts the working settings aside with their change marks, change categories and the sheet's
// changed flag, for a step that must leave them as they were (the printer's defaults saved as
// the fixed first preset): everything comes back when it ends.
class PresetSettingsAside {
 public:
  explicit PresetSettingsAside(DriverContext* context);
  ~PresetSettingsAside();
  PresetSettingsAside(const PresetSettingsAside&) = delete;
  PresetSettingsAside& operator=(const PresetSettingsAside&) = delete;

 private:
  DriverContext* context_;
  ItemTable* marks_;
  std::uint32_t flags_;
  std::uint32_t changed_;
};

int PresetSaveByKey(DriverContext* context, const char16_t* key);
int PresetSave(DriverContext* context, int index);
void PresetRefreshAll(DriverContext* context);
std::uint8_t* PresetGetNameBuffer(DriverContext* context);
std::uint8_t* PresetGetCommentBuffer(DriverContext* context);

}  // namespace zema
