// English texts of the error codes this system sets, as the system's message table holds them.
#include <algorithm>
#include <iterator>

#include "internal/messages.h"
#include "winsim/errors.h"

namespace winsim::internal {
namespace {

// Maps an error code to its English text by binary search over a constant table. The search needs
// the table in strictly ascending order of code, and Sorted() checks that during compilation, so a
// misplaced or repeated entry stops the build instead of spoiling a lookup at run time.
// SystemMessageText is the one function outside the unnamed namespace; it hands back a view of the
// stored text, or an empty view for a code the table lacks. Nothing here changes at run time, so
// callers need no lock and no set-up call.
struct SystemMessage {
  // The search key. It is unsigned, which decides where the COM-style results go: E_FAIL is
  // 0x80004005, so it compares greater than the small Win32 codes and belongs at the end of the
  // table. Compared as a signed number it would be negative and would have to come first.
  DWORD code;
  // Points at a string literal, which lives as long as the program, so nothing has to be freed and
  // a view of it stays valid. The closing \r\n is part of each text, and insert marks such as the
  // %1 of ERROR_BAD_EXE_FORMAT are stored as they are, not filled in.
  const char16_t* text;
};

// Sorted by code.
constexpr SystemMessage kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_WRITE_PROTECT, u"The media is write protected.\r\n"},
    {ERROR_NOT_READY, u"The device is not ready.\r\n"},
    {ERROR_BAD_LENGTH, u"The program issued a command but the command length is incorrect.\r\n"},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_LOCK_VIOLATION,
     u"The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_BAD_NETPATH, u"The network path was not found.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended.\r\n"},
    {ERROR_OPEN_FAILED, u"The system cannot open the device or file specified.\r\n"},
    {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_INVALID_LEVEL, u"The system call level is not correct.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_NEGATIVE_SEEK, u"An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid.\r\n"},
    {ERROR_BUSY, u"The requested resource is in use.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_BAD_EXE_FORMAT, u"%1 is not a valid Win32 application.\r\n"},
    {ERROR_ENVVAR_NOT_FOUND, u"The system could not find the environment option that was entered.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_NO_DATA, u"The pipe is being closed.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {ERROR_WAIT_TIMEOUT, u"The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_DIRECTORY, u"The directory name is invalid.\r\n"},
    {ERROR_NOT_OWNER, u"Attempt to release mutex not owned by caller.\r\n"},
    {ERROR_TOO_MANY_POSTS, u"Too many posts were made to a semaphore.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, u"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_INVALID_ADDRESS, u"Attempt to access invalid address.\r\n"},
    {ERROR_ARITHMETIC_OVERFLOW, u"Arithmetic result exceeded 32 bits.\r\n"},
    {ERROR_INVALID_FLAGS, u"Invalid flags.\r\n"},
    {ERROR_FILE_INVALID,
     u"The volume for a file has been externally altered so that the opened file is no longer valid.\r\n"},
    {ERROR_NO_TOKEN, u"An attempt was made to reference a token that does not exist.\r\n"},
    {ERROR_BADDB, u"The configuration registry database is corrupt.\r\n"},
    {ERROR_BADKEY, u"The configuration registry key is invalid.\r\n"},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened.\r\n"},
    {ERROR_CANTREAD, u"The configuration registry key could not be read.\r\n"},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written.\r\n"},
    {ERROR_REGISTRY_CORRUPT,
     u"The registry is corrupted. The structure of one of the files containing registry data is corrupted, or the "
     u"system's memory image of the file is corrupted, or the file could not be recovered because the alternate copy "
     u"or log was absent or corrupted.\r\n"},
    {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {ERROR_CHILD_MUST_BE_VOLATILE, u"Cannot create a stable subkey under a volatile parent key.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, u"No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {ERROR_NOT_FOUND, u"Element not found.\r\n"},
    {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
    {ERROR_PRIVILEGE_NOT_HELD, u"A required privilege is not held by the client.\r\n"},
    {ERROR_INVALID_ACL, u"The access control list (ACL) structure is invalid.\r\n"},
    {ERROR_INVALID_SID, u"The security ID structure is invalid.\r\n"},
    {ERROR_INVALID_SECURITY_DESCR, u"The security descriptor structure is invalid.\r\n"},
    {ERROR_BAD_IMPERSONATION_LEVEL,
     u"Either a required impersonation level was not provided, or the provided impersonation level is invalid.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle.\r\n"},
    {ERROR_INVALID_INDEX, u"Invalid index.\r\n"},
    {ERROR_INVALID_MSGBOX_STYLE, u"Invalid message box style.\r\n"},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired.\r\n"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown.\r\n"},
    {ERROR_UNKNOWN_PRINTPROCESSOR, u"The print processor is unknown.\r\n"},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid.\r\n"},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists.\r\n"},
    {ERROR_INVALID_PRINTER_COMMAND, u"The printer command is invalid.\r\n"},
    {ERROR_INVALID_DATATYPE, u"The specified datatype is invalid.\r\n"},
    {ERROR_INVALID_ENVIRONMENT, u"The environment specified is invalid.\r\n"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, u"The specified image file did not contain a resource section.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, u"The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, u"The specified resource name cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_LANG_NOT_FOUND, u"The specified resource language ID cannot be found in the image file.\r\n"},
    {ERROR_INVALID_FORM_NAME, u"The specified form name is invalid.\r\n"},
    {ERROR_INVALID_FORM_SIZE, u"The specified form size is invalid.\r\n"},
    {ERROR_ALREADY_WAITING, u"The specified printer handle is already being waited on.\r\n"},
    {ERROR_PRINTER_DELETED, u"The specified printer has been deleted.\r\n"},
    {ERROR_INVALID_PRINTER_STATE, u"The state of the printer is invalid.\r\n"},
    {ERROR_PRINTER_DRIVER_IN_USE, u"The specified printer driver is currently in use.\r\n"},
    {ERROR_SPOOL_FILE_NOT_FOUND, u"The spool file was not found.\r\n"},
    {ERROR_INVALID_OPERATION, u"The operation identifier is not valid.\r\n"},
    // Result codes of the COM-style calls share the table under their own values.
    {static_cast<DWORD>(E_NOTIMPL), u"Not implemented\r\n"},
    {static_cast<DWORD>(E_FAIL), u"Unspecified error\r\n"},
    {static_cast<DWORD>(E_OUTOFMEMORY), u"Not enough memory resources are available to complete this operation.\r\n"},
    {static_cast<DWORD>(E_INVALIDARG), u"The parameter is incorrect.\r\n"},
};

// Compares each entry with its neighbour only; that is enough, because if every neighbour is
// greater than the one before it, the whole table ascends. It has to stay constexpr, since the
// static_assert below evaluates it while compiling.
constexpr bool Sorted() {
  // Starts at 1 because each step looks back at entry i - 1; starting at 0 would read in front of
  // the table.
  for (size_t i = 1; i < std::size(kMessages); ++i) {
    // The test is >= and not >, so that equal codes fail too. With codes 5, 6, 6 the last pair
    // gives 6 >= 6 and the result is false. A repeated code would otherwise leave its second text
    // unreachable, as the lookup stops at the first match.
    if (kMessages[i - 1].code >= kMessages[i].code) return false;
  }
  // Reached only when every pair ascends strictly, as the first four entries do with 0, 1, 2, 3.
  return true;
}
// A new message goes where its numeric value puts it, not at the end and not by name:
// ERROR_DISK_FULL (112) stands between ERROR_OPEN_FAILED (110) and ERROR_CALL_NOT_IMPLEMENTED
// (120). In an unsorted table the search could discard the half that holds the wanted entry and
// report a known code as unknown.
static_assert(Sorted(), "the system messages are looked up by binary search");

}  // namespace

// An empty view is the only sign of an unknown code; the last error is left alone. The code is
// matched on all 32 bits, so 0x80070005 is not reduced to the Win32 code 5 in its low word and
// finds nothing, while plain 5 finds the text of ERROR_ACCESS_DENIED.
std::u16string_view SystemMessageText(DWORD code) {
  // Finds the first entry whose code is not less than the wanted one, which need not be a match.
  // For 6 it stops at ERROR_INVALID_HANDLE (6); for 7, which has no entry, it stops at
  // ERROR_NOT_ENOUGH_MEMORY (8). The lambda takes an entry on the left and a bare code on the
  // right, the order in which lower_bound passes them.
  auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                             [](const SystemMessage& m, DWORD c) { return m.code < c; });
  // The test for the end must come first: a code above the last entry, such as 0xFFFFFFFF, leaves
  // no element to read. The second test catches gaps, like 7 landing on 8, which would otherwise
  // return the text of a different error.
  if (it == std::end(kMessages) || it->code != code) return {};
  // The pointer turns into a view by counting units up to the terminating null, which the view
  // leaves out. No stored text is empty, so a found code can't be mistaken for a missing one.
  return it->text;
}

}  // namespace winsim::internal
