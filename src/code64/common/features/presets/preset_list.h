// The list operations of the user presets module: finding an entry by its name, finding and
// reporting a duplicate name, clearing the list, reading, swapping and rewriting the texts of an
// entry, and removing the last entry. The list is the "PresetList%d" keys of the printer's section
// of the settings INI (path, "Name", "Comment") with its "Count"; every change drops the context's
// preset value cache. The values are outside input: a value that does not fit the 1025 characters
// a list value may have is never copied onto another key, and an index outside the list is refused.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Characters of a list value with its terminator, and of a name in the duplicate checks.
inline constexpr int kPresetValueChars = 1025;
inline constexpr int kPresetNameChars = 260;
// The manager's name field, whose text the duplicate check compares for one entry.
inline constexpr int kPresetManagerNameField = 2145;
// Posted to a dialog that shows a duplicate name, the duplicate's index as wParam.
inline constexpr UINT kMsgPresetDuplicate = WM_APP + 4;
// The parts of an entry: its file path, its "Name", its "Comment".
inline constexpr int kPresetPartPath = 0;
inline constexpr int kPresetPartName = 1;
inline constexpr int kPresetPartComment = 2;

// The entry whose Name equals `name` exactly: `preferred` when it matches, else the first; -1.
int PresetFindByName(DriverContext* context, const char16_t* name, int preferred);
// With index -1 the later of the first two entries of one name; with an index, the entry whose
// Name equals the text of the dialog's name field (index 0 answers that entry, another index
// answers itself); -1 when no name is shared.
int PresetFindDuplicateName(DriverContext* context, HWND dialog, int index);
// As PresetFindDuplicateName; a duplicate is posted to the dialog (kMsgPresetDuplicate).
int PresetCheckDuplicateName(DriverContext* context, HWND dialog, int index);
// "Count" = "0".
int PresetClearList(DriverContext* context);
// One part of entry `row` into `out` (kPresetValueChars); empty when absent. 1 when non-empty.
int PresetReadListEntry(DriverContext* context, int row, int part, char16_t* out);
// Swaps the path, Name and Comment of two entries of the list. 0, with nothing written, when a
// row is outside the list or a value of either entry is longer than a list value may be.
int PresetSwapEntries(DriverContext* context, int row_a, int row_b);
// Swaps the values of two keys of `section` in the settings INI; 0 and nothing written when
// either value does not fit kPresetValueChars.
int PresetSwapIniValues(DriverContext* context, const char16_t* section, const char16_t* key_a,
                        const char16_t* key_b);
// Writes the Name and Comment of an entry of the list (texts kept to a list value's length).
int PresetWriteEntryTexts(DriverContext* context, int row, const char16_t* name, const char16_t* comment);
// Empties the path, Name and Comment of the last entry `row` and counts one fewer. 0 when `row`
// is not the last entry or entry 0. `in_use` receives whether another entry or quality set still
// lists its file (-1 when not asked).
int PresetRemoveLastEntry(DriverContext* context, int row, int* in_use = nullptr);
// 1 when another preset or quality-set entry than preset `except` lists `file`.
int PresetIsFileInUse(DriverContext* context, const char16_t* file, int except);

// The last file-dialog result of the context (kPresetFileResultChars characters), and the
// process-wide offset of its first file name.
inline constexpr int kPresetFileResultChars = 1025;
char16_t* PresetGetFileDialogResult(DriverContext* context);
void PresetSetFileNameOffset(int offset);
int PresetGetFileNameOffset();
// The files of a file-dialog result: a single path, or a folder followed by NUL-separated
// names. Calls `visit` with each full path (the folder and a "\" when it ends in none); answers
// how many were visited. A name that would not fit MAX_PATH is skipped.
int PresetForEachPickedFile(const char16_t* result, int chars, int picked, void (*visit)(const char16_t*, void*),
                            void* data);
// The display name of an imported file whose own name is empty: the file name without folder
// and without the part from its last ".".
void PresetNameFromFile(const char16_t* path, char16_t* out, int capacity);
// One file the user picked to add from: its display name ("wdmPresetName" of the printer's
// section, else PresetNameFromFile) and comment ("wdmPresetComment"), each up to a list value's
// length, appended as a new last entry naming the file. 1 when appended; 0, with nothing stored,
// when the list is full or its count is not one a list can have.
int PresetImportFile(DriverContext* context, const char16_t* path);

}  // namespace zema

namespace zema {

// The working settings become a new last entry of the list, named by wdmPresetName and
// commented by wdmPresetComment, in a fresh preset file. The new entry's index, or -1 when the
// list is full, the name is empty, or the file could not be written (the list is then as before).
int PresetSaveAsNew(DriverContext* context);

}  // namespace zema
