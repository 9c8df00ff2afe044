// The job-type module's part that every library carries: the separation-sheet cycle that
// follows the copies, the position adjustments kept inside the model's ranges, and the answers
// to the core's questions (bidirectional update, resolutions, automatic output paper size).
#pragma once

namespace zema {

struct DriverContext;
struct UiPage;

inline constexpr int kActionClampAdjustVertical = 329;
inline constexpr int kActionClampAdjustHorizontal = 330;
inline constexpr int kActionClampCutPosition = 331;
inline constexpr int kActionCopiesToSeparationCycle = 901;

int JobTypeActionNoUi(DriverContext* context, int code, void* data);
int JobTypeEvent(DriverContext* context, int event, void* argument, void* data);

// A sub-dialog of a page that keeps colour matching (page flag 0x20) was cancelled: the
// colour-matching settings kept before it come back, the profile references are checked again,
// an active quality set keeps them, and the backup is dropped (event 35). Accepted: the backup
// is dropped.
void JobTypeRestoreColorMatching(DriverContext* context, UiPage* page);
void JobTypeDropColorMatchingBackup(DriverContext* context, UiPage* page);

// The separation-sheet cycle set to the copies when there are any.
void JobTypeSyncSeparationCycle(DriverContext* context);
// An adjustment item kept inside its row of the model's range table, in the unit of the sheet.
void JobTypeClampAdjustment(DriverContext* context, int item);

}  // namespace zema
