// The job settings of a device instance at document start: between DrvEnablePDEV and DrvStartDoc
// the stored settings may have changed and escapes may have set job-code values, so the context
// keeps its job-code texts, reloads what is stored, merges the application's devmode again,
// applies the automatic output-paper fits, puts the job-code texts back and imports what the
// job-code library holds for the job.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}

namespace zema::gr {

inline constexpr std::uint32_t kFrontFuncFitA = 0x08;
inline constexpr std::uint32_t kFrontFuncFitB = 0x20;

// Always 1: a reload or merge that fails leaves the context as it is.
int JobSettingsRefresh(DriverContext* context, const std::uint8_t* devmode_copy, std::uint32_t merge_flags,
                       HANDLE printer, DWORD job_id);
// The devmode's flag that bidirectional information is in use, from the printer data for a
// connection or a printer the shared bidirectional INI does not name, else from that INI.
void BidiRefreshQueriedFlag(DriverContext* context);
// The collate switch from the working devmode, the automatic fits the front functions ask for,
// and module event 37.
void JobTrayFixups(DriverContext* context);
// Triple A: an automatic output size that fits the paper becomes that paper's size.
void JobTrayAutoFitA(DriverContext* context);
// Triple B: an automatic output size of a paper of the feed list becomes its size.
void JobTrayAutoFitB(DriverContext* context);
// Put the saved triple back when its mark is set.
void JobTrayRestoreA(DriverContext* context);
void JobTrayRestoreB(DriverContext* context);
bool JobTrayIsSavedA(DriverContext* context);
bool JobTrayIsSavedB(DriverContext* context);
void JobTraySetSavedA(DriverContext* context, bool saved);
void JobTraySetSavedB(DriverContext* context, bool saved);

}  // namespace zema::gr
