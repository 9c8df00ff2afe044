// The document events: at STARTDOC the calling user's settings are brought up to date, the
// rendering library gets the texts record, the job-code library may prepare the card login, and
// the job-time values are asked for; at STARTPAGE the user's settings are checked again. The
// other events are accepted or declined without work.
#include "docevents/document_events.h"

#include "clients/job_code_services.h"
#include "docevents/job_popups.h"
#include "docevents/texts_record.h"
#include "entry/entry_frame.h"
#include "library/switches.h"
#include "modules/build_features.h"
#include "storage/admin_locks.h"
#include "winsim/printer_ui.h"

namespace zema::ui {
namespace {

constexpr int kFeaturePopups = 24;

void StartDoc(HANDLE printer, HDC dc) {
  UiEntryFrame frame(printer);
  frame.UserSetup(kUserSetupNormal, false);
  DocEventSendTexts(printer, dc);
  // The card login is prepared unless the print method or an application of the settings API
  // takes the job out of the user's hands.
  if (ModelUsesCommonFeatures() && IsFeatureLevel(0) &&
      DocEventIsJobType57(printer) != 1 && DocEventApiUseFlag(printer) == 0) {
    std::uint32_t mode = 0;
    if (PrnDataReadAuthenticationMode(printer, &mode) && mode != 0) JobCodePrepareCardAuthentication(printer);
  }
  std::uint32_t bits = 0;
  if (SysIsBuildFeatureOn(kFeaturePopups) && PrnDataReadUserCustomizePopup(printer, &bits))
    DocEventJobPages(printer, bits, frame.info());
}

}  // namespace

INT UiDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG, PVOID, ULONG, PVOID) {
  switch (event & 0xFFFF) {
    case kEventCreateDcPre:
    case kEventCreateDcPost:
    case kEventStartDocPost:
      return DOCUMENTEVENT_SUCCESS;
    case kEventStartDoc:
      StartDoc(printer, dc);
      return DOCUMENTEVENT_SUCCESS;
    case kEventStartPage: {
      UiEntryFrame frame(printer);
      frame.UserSetup(kUserSetupNormal, false);
      return DOCUMENTEVENT_SUCCESS;
    }
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}

}  // namespace zema::ui
