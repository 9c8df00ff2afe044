// Answers of the port monitor's library, as random as a broken or hostile device could make them,
// fed through the library's function table into the full and the quick query set of the sample
// printer. Whatever the answers, nothing is read or written out of bounds, and a set that fails
// leaves the device area of the working devmode exactly as it was. The custom paper types are
// asked as well.
//
// Input: records {query (1 byte: low 4 bits pick one of the query ids, bit 4 the extended
// queries, bit 7 the quick set for the whole input), result (4 bytes), needed size (4 bytes),
// length (2 bytes), that many answer bytes}. A query without a record reports nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "printer_machine.h"
#include "clients/bidi_client.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"

namespace {

using namespace zema;

constexpr DWORD kQueries[] = {1, 20, 21, 23, 2, 11, 8, 90, 300, 80, 81, 82, 83, 1, 2, 8};
constexpr DWORD kExtended[] = {258, 2, 259, 258};

struct Answer {
  DWORD result = 0;
  DWORD needed = 0;
  std::vector<std::uint8_t> bytes;
};

// The answers of the current input, by query id (extended ids offset by 0x10000).
std::map<DWORD, Answer>& Answers() {
  static std::map<DWORD, Answer> answers;
  return answers;
}

DWORD Give(DWORD key, void* buffer, DWORD size, DWORD* needed) {
  const auto found = Answers().find(key);
  if (needed) *needed = found == Answers().end() ? 0 : found->second.needed;
  if (found == Answers().end()) return 0;
  // The device writes what it has, never past the buffer it was given.
  const std::vector<std::uint8_t>& bytes = found->second.bytes;
  if (buffer && !bytes.empty()) std::memcpy(buffer, bytes.data(), std::min<std::size_t>(size, bytes.size()));
  return found->second.result;
}

BOOL WINAPI OpenPort(const char16_t*, HANDLE* port, DWORD* usable) {
  *port = reinterpret_cast<HANDLE>(0x10);
  *usable = 1;
  return TRUE;
}
void WINAPI ClosePort(HANDLE) {}
BOOL WINAPI StartRequest(HANDLE, HANDLE* request, DWORD, ULONG_PTR*) {
  *request = reinterpret_cast<HANDLE>(0x20);
  return TRUE;
}
BOOL WINAPI BeginExtended(HANDLE, HANDLE*, WORD, DWORD) { return TRUE; }
BOOL WINAPI GetModelName(HANDLE, DWORD, char16_t* buffer, DWORD) {
  buffer[0] = 0;
  return TRUE;
}
DWORD WINAPI Query(HANDLE, DWORD id, void* buffer, DWORD size, DWORD* needed) { return Give(id, buffer, size, needed); }
BOOL WINAPI ExtendedQuery(HANDLE, WORD, DWORD id, void* buffer, DWORD size, DWORD* needed) {
  return Give(0x10000 + id, buffer, size, needed) ? TRUE : FALSE;
}

const bidi::FunctionTable kTable = {0, OpenPort, ClosePort, StartRequest, BeginExtended, GetModelName, nullptr,
                                    Query, ExtendedQuery};

DriverContext* Context() { return zema::fuzzing::SheetsContext(); }

std::uint32_t Read32(const std::uint8_t* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DriverContext* context = Context();
  Answers().clear();
  bool quick = false;
  for (std::size_t at = 0; at + 11 <= size;) {
    const std::uint8_t pick = data[at];
    quick = quick || (pick & 0x80);
    const DWORD key = (pick & 0x10) ? 0x10000 + kExtended[pick & 3] : kQueries[pick & 15];
    Answer answer;
    answer.result = Read32(data + at + 1);
    answer.needed = Read32(data + at + 5);
    const std::size_t length = std::min<std::size_t>(data[at + 9] | (data[at + 10] << 8), size - at - 11);
    answer.bytes.assign(data + at + 11, data + at + 11 + length);
    Answers()[key] = std::move(answer);
    at += 11 + length;
  }
  std::uint8_t* area = ContextGetDevmodeArea2(context);
  const std::vector<std::uint8_t> before(area, area + DevmodeGetArea2Size());
  HANDLE request = reinterpret_cast<HANDLE>(0x20);
  const bool done = quick ? BidiQueryQuickSet(kTable, nullptr, &request, context)
                          : BidiQueryFullSet(kTable, nullptr, &request, context);
  if (!done && !quick && std::memcmp(area, before.data(), before.size()) != 0) __builtin_trap();
  // The custom paper types, which this build's feature set leaves out of the full set.
  BidiQueryCustomPaper(kTable, request, context);
  return 0;
}
