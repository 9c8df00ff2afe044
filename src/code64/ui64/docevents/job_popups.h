// The per-job questions at document start: whether the printer's stored print method keeps the
// job out of the job-time dialogs, whether an application drives the printer through the settings
// API, and the job-time values (billing code, authentication) handed to the job-code library.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::ui {

struct UiEntryInfo;

// Bits of the printer data "UserCustomizePopup".
inline constexpr std::uint32_t kPopupBillingCode = 0x1;
inline constexpr std::uint32_t kPopupAuthentication = 0x2;
// The job-time dialogs, billing code first.
inline constexpr int kPageBillingCode = 4042;
inline constexpr int kPageAuthentication = 4043;
// Job-code fields of the job-time values.
inline constexpr std::uint32_t kFieldsBillingCode = 0x4000;
inline constexpr std::uint32_t kFieldsAuthentication = 0x1800;

// 1 when the printer's stored print method ("PrnMethod" of its section in the settings INI of the
// shared settings folder) starts with '5' or '7'; the Tse variant reads the per-user folder's INI
// on a terminal server.
int DocEventIsJobType57(HANDLE printer);
int DocEventIsJobType57Tse(HANDLE printer);
// "APIUseFlag" of the printer's section in the shared settings INI; 0 when unknown.
int DocEventApiUseFlag(HANDLE printer);
// The job-code fields the pop-up bits ask for.
std::uint32_t DocEventPopupFields(std::uint32_t bits);
// Asks the person for the job-time values of `bits` in their dialogs (billing code, then
// authentication), owned by the active window and starting from the stored values, and writes
// what they end with to the job-code library for this job. 0 when the print method keeps the job
// out or no context opens.
int DocEventJobPages(HANDLE printer, std::uint32_t bits, const UiEntryInfo& records);

}  // namespace zema::ui
