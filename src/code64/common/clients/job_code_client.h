// The job-code client: the driver's only way into the job-code library of the driver folder. It
// binds the library for one operation (loaded by full path from the driver folder, its two exports
// looked up, the function table negotiated and checked), opens a session for the printer, moves
// fields between the library and the context's items, and closes and unbinds again. The fields
// themselves (which item each one feeds) are in job_code_fields.h.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct JobCodeClientState;

// Operation codes of the dispatcher.
inline constexpr std::uint32_t kJobCodeRead = 0x100;
inline constexpr std::uint32_t kJobCodeWrite = 0x200;
inline constexpr std::uint32_t kJobCodeErase = 0x400;
inline constexpr std::uint32_t kJobCodeOpenOp = 0x10004;
inline constexpr std::uint32_t kJobCodeCloseOp = 0x20008;
inline constexpr std::uint32_t kJobCodeClearProviderOp = 0x30001;
inline constexpr std::uint32_t kJobCodeFetch = 0x30040;
inline constexpr std::uint32_t kJobCodeStore = 0x30080;

// Field masks the callers use.
inline constexpr std::uint32_t kJobCodeUserCodeField = 0x1;
inline constexpr std::uint32_t kJobCodeInstallFields = 0x789E;
inline constexpr std::uint32_t kJobCodeDriverInfoFields = 0x700;
// The authentication fields, which take part only at feature level 0.
inline constexpr std::uint32_t kJobCodeAuthenticationFields = 0x3800;

// A library that broke the contract (a table of another size or with empty slots, a field larger
// than any buffer or than the buffer it was given) is treated as a missing library with this result.
inline constexpr DWORD kJobCodeLibraryFault = ERROR_INVALID_DATA;

// Public operations: each answers 0 without doing anything when the model does not use the
// common features.
DWORD JobCodeOpen(DriverContext* context);
int JobCodeClose(DriverContext* context);
int JobCodeReadFields(DriverContext* context, std::uint32_t mask);
int JobCodeWriteFields(DriverContext* context, std::uint32_t mask);
int JobCodeEraseFields(DriverContext* context, std::uint32_t mask);
DWORD JobCodeFetchFields(DriverContext* context, std::uint32_t mask);
DWORD JobCodeStoreFields(DriverContext* context, std::uint32_t mask);
int JobCodeClearProviderFlags(DriverContext* context);
// The routine behind them; any other code answers 0 and does nothing.
DWORD JobCodeDispatch(DriverContext* context, std::uint32_t code, std::uint32_t mask);

// The binding, for the fields and services of the client.
DWORD JobCodeBind(JobCodeClientState* client, DriverContext* context);
// The same for a library given by its full path (the callers that have no context).
DWORD JobCodeBindFile(JobCodeClientState* client, const char16_t* path);
int JobCodeUnbind(JobCodeClientState* client, DriverContext* context);
DWORD JobCodeOpenSession(DriverContext* context);
DWORD JobCodeCloseSession(DriverContext* context);
// The context's client, or null.
JobCodeClientState* JobCodeClientOf(DriverContext* context);
// True while the client has a session (and so a bound, checked table).
bool JobCodeHasSession(const JobCodeClientState* client);
// The library broke the contract during a session: the session and the binding are dropped, so
// the rest of the operation does what it does without the library.
DWORD JobCodeDropLibrary(DriverContext* context);

}  // namespace zema
