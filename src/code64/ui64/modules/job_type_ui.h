// The job-type module's hooks in the property sheets: the print-type, authentication, hidden-
// function and disk-limit dialogs, the focus a rule's message asks for, and the text guards.
#pragma once

#include <string>

#include "controls/ui_records.h"

namespace zema::ui {

INT_PTR JobTypeControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                           void* data);

// The module's other pages (see job_type_pages.cpp); 1 consumes the message.
INT_PTR JobTypePageMessage(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                           LPARAM lparam);
// The advanced page's network key (4019), the output-tray names (1015), the perfect-binding page
// (4035) and the information-code list (4038): 1 consumes the message, 2 keeps the sheet on the
// page at its apply; -1 for the other pages.
INT_PTR JobTypeDevicePageMessage(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                                 LPARAM lparam);
// The information-code list of page 4038: its columns and rows, drawn by the module.
INT_PTR JobTypeMacInfoCodes(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                            LPARAM lparam);
// The dialog build's action hook: action 250 reads the printer's version, the rest as without dialogs.
int JobTypeAction(DriverContext* context, int code, void* data);

// A secret typed again in its confirmation dialog (`confirm_page`, whose field is bound to
// `confirm_item`); the confirmation is emptied before and after, whatever the answer.
enum class SecretConfirmation { Same, Cancelled, Differs };
SecretConfirmation JobTypeConfirmSecret(DriverContext* context, UiPage* page, int confirm_page, int confirm_item,
                                        const std::u16string& secret);

// The job-type module's event hook in the sheets: the hidden-function dialog a page's flagged
// control opens, then the events of every library.
int JobTypeUiEvent(DriverContext* context, int event, void* argument, void* data);

// The job-merge folder of the settings INI ("DrvDefJobMergePath", "<OS>" and "<OSDRIVE>" taking
// the Windows folder or its drive) and the file extension ("DrvDefJobMergeFileExt").
std::u16string JobMergeFolder(DriverContext* context);
std::u16string JobMergeExtension(DriverContext* context);
// The check of a merge file name before a job uses it: 0 when it may be used (or is empty), else
// the message: a name with a path or wildcard character, or a file of that name already there.
unsigned JobMergeCheckName(DriverContext* context, const std::u16string& name);

// The authentication user name and password handed to the job-code store (an absent user name
// deletes its field; an absent password is written empty).
void JobTypeStoreAuthentication(DriverContext* context);

}  // namespace zema::ui
