// The user's stored lists in the per-printer settings INI: the quality sets (each a settings file
// named by "QualityList%d" in the printer's section), the watermark entries ("Stamp%d%s"
// sections) and the ten named custom paper sizes ("FreeSize%d%s" sections). A list operation
// moves values between one entry and the working items of the context, always through the
// settings-file machinery. Counts read from an INI are kept inside their tables; an entry that
// cannot be read is left as it is stored, never written over with other values.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct FreeSizeSlot;

// Table sizes: the watermark entries 0-255 (256 is the settings API's scratch entry, never
// counted), the quality sets and the custom-size slots (ten named sizes, then the free sizes of
// papers 256 and 448).
inline constexpr int kStampEntries = 256;
inline constexpr int kStampScratchEntry = 256;
inline constexpr int kQualitySets = 16;
inline constexpr int kUserFreeSizeSlots = 10;
inline constexpr int kAllFreeSizeSlots = 12;
// Raised once the custom-size slots of a context are loaded.
inline constexpr std::uint32_t kChangeFreeSizesLoaded = 0x4000000;

// The entry mechanism shared by the lists (user_list_entries.cpp).
// A count key of `section` in `ini`, kept to 0..`table`: a missing, negative or unreadable
// count reads 0, a count beyond the table reads the table's size.
int UserListReadCount(const char16_t* ini, const char16_t* section, const char16_t* key, int table);
// Loads or saves the list entry section `section` of `ini` with the list's flag, the section
// standing in the context's printer-name slot meanwhile. A load answers 1 only when the section
// is there and its values were taken.
int UserListLoadEntry(DriverContext* context, const char16_t* ini, const char16_t* section, std::uint32_t flags);
int UserListSaveEntry(DriverContext* context, const char16_t* ini, const char16_t* section, std::uint32_t flags);
// Whether `section` of `ini` holds any key.
bool UserListHasSection(const char16_t* ini, const char16_t* section);

// Quality sets (user_list_qualities.cpp).
void UserListFormatQualityKey(char16_t* buffer, int index);
int UserListGetQualityCount(DriverContext* context);
int UserListApplyQualityByKey(DriverContext* context, const char16_t* key);
int UserListApplyQuality(DriverContext* context, int index);
int UserListSaveQualityByKey(DriverContext* context, const char16_t* key);
int UserListSaveQuality(DriverContext* context, int index);
void UserListLoadQualityEntryName(DriverContext* context, const char16_t* key);
void UserListRefreshQualities(DriverContext* context);

// Room for a section name of UserListFormatStampSection and UserListFormatFreeSizeSection.
inline constexpr int kUserListSectionChars = 64;

// Watermark entries (user_list_stamps.cpp).
void UserListFormatStampSection(char16_t* buffer, int entry, DriverContext* context);
int UserListGetStampCount(DriverContext* context);
void UserListSetStampCount(DriverContext* context, int count);
int UserListGetDefaultStampCount(DriverContext* context);
int UserListGetStampCountIn(const char16_t* file, const char16_t* section);
int UserListLoadStamp(DriverContext* context, int entry);
int UserListLoadStampSection(DriverContext* context, const char16_t* section);
int UserListSaveStamp(DriverContext* context, int entry);
int UserListSaveStampSection(DriverContext* context, const char16_t* section);
int UserListDeleteStamp(DriverContext* context, int entry);
int UserListLoadDefaultStamp(DriverContext* context, int entry);
int UserListLoadDefaultStampSection(DriverContext* context, const char16_t* section);
int UserListLoadStampFrom(const char16_t* file, int entry, DriverContext* context);
int UserListLoadStampSectionFrom(const char16_t* file, const char16_t* section, DriverContext* context);
void UserListReloadSelectedStamp(DriverContext* context);
void UserListRefreshStamps(DriverContext* context);
// The watermark font of a new entry: the Japanese gothic face with the Japanese resource
// library, else "Arial"; when the machine lacks that face, its first TrueType face.
bool UserListGetDefaultStampFont(DriverContext* context, char16_t* name, int capacity);

// Custom sizes (user_list_sizes.cpp: sections and slots; user_list_slots.cpp: paper codes).
// The string resource of the first slot's name; the others follow it.
inline constexpr int kFreeSizeFirstNameString = 109;
void UserListFormatFreeSizeSection(char16_t* buffer, int entry, DriverContext* context);
int UserListGetFreeSizeSlots(DriverContext* context);
int UserListGetUserFreeSizeSlots(DriverContext* context);
int UserListGetAllFreeSizeSlots(DriverContext* context);
int UserListGetDefaultFreeSizeCount(DriverContext* context);
void UserListSetFreeSizeCount(DriverContext* context, int count);
int UserListLoadFreeSize(DriverContext* context, int entry);
int UserListLoadFreeSizeSection(DriverContext* context, const char16_t* section);
int UserListLoadSourceFreeSize(DriverContext* context, int entry);
int UserListLoadSourceFreeSizeSection(DriverContext* context, const char16_t* section);
int UserListSaveFreeSize(DriverContext* context, int entry);
int UserListSaveFreeSizeSection(DriverContext* context, const char16_t* section);
int UserListLoadDefaultFreeSize(DriverContext* context, int entry);
int UserListLoadDefaultFreeSizeSection(DriverContext* context, const char16_t* section);
void UserListLoadFreeSizes(DriverContext* context);
void UserListSaveFreeSizes(DriverContext* context);
void UserListLoadDefaultFreeSizes(DriverContext* context);
void UserListRefreshFreeSizes(DriverContext* context);
void UserListSelectFreeSize(DriverContext* context, int slot);
void UserListSelectSourceFreeSize(DriverContext* context, int slot);
void UserListStoreFreeSize(DriverContext* context, int slot);
void UserListStoreSourceFreeSize(DriverContext* context, int slot);
void UserListApplyFreeSizeSlot(DriverContext* context, int slot);
void UserListCopyFreeSizeToSlotItems(DriverContext* context, const char16_t* section);
void UserListCaptureCustomSize(DriverContext* context, std::int32_t paper, int slot);
// The custom-size slot of a custom paper code, the free sizes of papers 256 and 448 captured
// into theirs first; null without a work record.
const FreeSizeSlot* UserListCapturedSlot(DriverContext* context, std::int32_t paper);
// Whether a named custom size's paper code (384-393) stands for a size the user has named, the
// slots loaded first: only those are papers.
bool UserListIsFreeSizeInUse(DriverContext* context, std::int32_t paper);
// The display name of a slot (its resource string decorated with the user's name of the size and
// the size; the user's name alone where no resource library is loaded), at most `capacity` - 1
// characters.
void UserListGetFreeSizeDisplayName(DriverContext* context, int slot, char16_t* buffer, int capacity);

// Paper codes of the slots and the units of the size fields: the 12-row table {slot, paper}.
struct FreeSizeSlotRow {
  std::int32_t slot;
  std::int32_t paper;
};
const FreeSizeSlotRow* UserListGetFreeSizeSlotItems();
bool UserListIsFreeSizePaper(std::int32_t paper);
// The slot of a paper code; a code the table does not hold answers 0, as paper 384 does, so a
// caller asks UserListIsFreeSizePaper first.
int UserListFreeSizeSlotOf(DriverContext* context, std::int32_t paper);
std::int32_t UserListFreeSizePaperOf(int slot, int count, DriverContext* context);
bool UserListIsInchCustomPaper(DriverContext* context);
bool UserListIsMetricCustomPaper(DriverContext* context);
// 0.01 inch to 0.1 mm, never below the value it converts back from; 0.1 mm to 0.01 inch.
std::uint32_t UserListInchToMm(std::uint32_t value);
std::uint32_t UserListMmToInch(std::uint32_t value);

}  // namespace zema
