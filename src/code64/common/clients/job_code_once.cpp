/*
 * Reads one field of the job-code store using nothing but a printer handle. The plain entry point
 * finds the library file and hands on to the variant that takes a path, which opens a scoped
 * session and calls the get slot twice, first for the length and then for the bytes. No state
 * outlives a call, and the session object's destructor does the closing on every return.
 */
#include "clients/job_code_once.h"

#include <cstring>

#include "clients/job_code_client.h"
#include "clients/job_code_interface.h"
#include "context/driver_context.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr int kNameChars = 261;

// The library's session and binding for one read, closed and unbound when it ends.
class OnceSession {
 public:
  ~OnceSession() {
    // The session goes first, because close_session is itself a slot of the table that the unbind
    // gives up.
    if (client_.iface != nullptr && session_ != 0) client_.iface->close_session(session_);
    JobCodeUnbind(&client_, nullptr);
  }
  bool Open(HANDLE printer, const char16_t* library) {
    if (library == nullptr || library[0] == u'\0') return false;
    if (JobCodeBindFile(&client_, library) != 0 || client_.iface == nullptr) return false;
    auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
    char16_t name[kNameChars] = {};
    if (info != nullptr) PathGetInfoServerPrinterName(printer, name, kNameChars, info);
    MemFree(info);
    if (name[0] == u'\0') return false;
    jobcode::Session session = 0;
    // The handle reaches session_ only after a result of 0 and a nonzero handle, so a failed open
    // leaves the destructor nothing to close.
    if (client_.iface->open_session(name, &session) != 0 || session == 0) return false;
    session_ = session;
    return true;
  }
  jobcode::Interface* iface() const { return client_.iface; }
  jobcode::Session session() const { return session_; }

 private:
  JobCodeClientState client_{};
  jobcode::Session session_ = 0;
};

}  // namespace

// Sizes are bytes: 18 holds 8 UTF-16 characters and the NUL, 34 holds 16, 130 holds 64. Any other
// field gets 2, room for the terminator alone.
DWORD JobCodeFieldCapacity(DWORD field) {
  switch (field) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
      return 18;
    case 2:
    case 5:
      return 34;
    case 6:
      return 130;
    default:
      return 2;
  }
}

int JobCodeReadFieldOnce(HANDLE printer, DWORD field, DWORD kind, char16_t* buffer) {
  if (printer == nullptr || buffer == nullptr) return 0;
  char16_t library[MAX_PATH] = {};
  if (!JobCodeLibraryOf(printer, library)) return 0;
  return JobCodeReadFieldFrom(printer, library, field, kind, buffer);
}

bool JobCodeLibraryOf(HANDLE printer, char16_t* path) {
  if (path == nullptr) return false;
  path[0] = u'\0';
  return PathDriverFileOf(printer, path, jobcode::kLibraryFileName) && path[0] != u'\0';
}

int JobCodeReadFieldFrom(HANDLE printer, const char16_t* library, DWORD field, DWORD kind, char16_t* buffer) {
  if (printer == nullptr || buffer == nullptr) return 0;
  OnceSession once;
  if (!once.Open(printer, library)) return 0;
  DWORD needed = 0;
  const DWORD asked = once.iface()->get_field(once.session(), field, kind, nullptr, 0, &needed);
  // The upper limit also keeps the two bytes added for the allocation from overflowing.
  if (asked == jobcode::kNoValue || needed == 0 || needed > jobcode::kLargestValueBytes) return 0;
  if (asked != 0) return 0;
  const DWORD capacity = JobCodeFieldCapacity(field);
  // The value is fetched whole and cut to the caller's capacity, always terminated.
  auto* block = static_cast<std::uint8_t*>(MemAllocZero(needed + sizeof(char16_t)));
  if (block == nullptr) return 1;
  DWORD got = 0;
  if (once.iface()->get_field(once.session(), field, kind, block, needed, &got) == 0) {
    // The last character of the capacity is the terminator, whatever the value's length.
    const DWORD room = capacity - sizeof(char16_t);
    // The whole capacity is cleared, so the caller's buffer must really be that large. Field 2
    // with a 50-byte value: capacity 34, room 32, so 16 characters are copied and the last two
    // bytes stay zero.
    std::memset(buffer, 0, capacity);
    std::memcpy(buffer, block, needed < room ? needed : room);
  }
  // The value does not stay behind in freed memory.
  for (volatile std::uint8_t* at = block; at < block + needed; ++at) *at = 0;
  MemFree(block);
  return 1;
}

}  // namespace zema
