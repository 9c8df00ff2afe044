#include "devmode/devmode_convert.h"

#include <algorithm>
#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/handed_out.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"

namespace zema {
namespace {

// Where the private header keeps the area bases, from the start of the private part. A private
// part behind a 188-byte public part has its header that much earlier in the buffer: the bases
// are written there, never at the 220-byte layout's offsets, which would land on item bytes.
constexpr std::uint32_t kAreaBasesInPrivate = 361 - 220, kAreaBasesBytes = 6;

bool HasHeader(const std::uint8_t* d) { return DmSize(d) >= dm::kHeaderBytes; }

void StampAreaBasesOfPrivate(std::uint8_t* t) {
  std::uint8_t* bases = t + DmSize(t) + kAreaBasesInPrivate;
  const std::uint32_t size = DevmodeGetSize();
  WriteU16(bases, 0, 0);
  WriteU16(bases, 2, static_cast<std::uint16_t>(size));
  WriteU16(bases, 4, static_cast<std::uint16_t>(size + DevmodeGetArea2Size()));
}

// The public part: the smaller dmSize, with the target's size fields and driver version kept and
// its dmSpecVersion derived from its own size.
void CopyPublic(const std::uint8_t* s, std::uint8_t* t) {
  const std::uint16_t version = static_cast<std::uint16_t>(DevmodeGetSpecVersion(t));
  const std::uint16_t driver_version = DmDriverVersion(t), extra = DmDriverExtra(t), size = DmSize(t);
  std::memmove(t, s, std::min(DmSize(s), size));
  WriteU16(t, dm::kDriverVersion, driver_version);
  WriteU16(t, dm::kDriverExtra, extra);
  WriteU16(t, dm::kSize, size);
  WriteU16(t, dm::kSpecVersion, version);
}

// The private part: the smaller dmDriverExtra from behind each public part. The area bases say
// where a working image keeps its item areas, which no source may set: whatever of the source's
// came along is stamped over, a shorter private part's too.
std::uint32_t CopyPrivate(const std::uint8_t* s, std::uint8_t* t) {
  const std::uint32_t length = std::min(DmDriverExtra(s), DmDriverExtra(t));
  std::memmove(t + DmSize(t), s + DmSize(s), length);
  if (length > kAreaBasesInPrivate && DmDriverExtra(t) >= kAreaBasesInPrivate + kAreaBasesBytes)
    StampAreaBasesOfPrivate(t);
  return length;
}

}  // namespace

std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* d) {
  if (!d) return 0;
  switch (DmSize(d)) {
    case 188: return 0x0320;
    case 212: return 0x0400;
    case 220: return 0x0401;
    default: return ReadU16(d, dm::kSpecVersion);
  }
}

bool DevmodeHasKnownLayout(const std::uint8_t* d) { return d && HasHeader(d) && DevmodeGetSpecVersion(d) != 0; }

int DevmodeCopy(const std::uint8_t* s, std::uint8_t* t) {
  if (!s || !t || !HasHeader(s) || !HasHeader(t)) return -1;
  if (DevmodeGetSpecVersion(s) == 0 || DevmodeGetSpecVersion(t) == 0) return -1;
  if (DmSize(s) != DevmodeGetPublicSize() && DevmodeGetSpecVersion(s) != kSpecVersion351) return -1;
  const std::uint32_t public_length = std::min(DmSize(s), DmSize(t));
  CopyPublic(s, t);
  return static_cast<int>(public_length + CopyPrivate(s, t));
}

int DevmodeConvert(const std::uint8_t* s, std::uint8_t* t) {
  if (!s || !t || !HasHeader(s) || !HasHeader(t)) return -1;
  if (DevmodeGetSpecVersion(s) == kSpecVersion351) return DevmodeCopy(s, t);
  const std::uint32_t public_length = std::min(DmSize(s), DmSize(t));
  CopyPublic(s, t);
  if (DmDriverExtra(s) != DevmodeGetPrivateSize() || DmDriverVersion(s) != DmDriverVersion(t)) return -1;
  return static_cast<int>(public_length + CopyPrivate(s, t));
}

int DevmodeMerge(const std::uint8_t* w, const std::uint8_t*, std::uint8_t* out, DriverContext*) {
  if (!out) return -1;
  if (!w) return 0;
  // The result is this driver's whole devmode whatever the caller handed in: a smaller public
  // or private part of the input (an older layout, another driver's devmode) would label this
  // driver's settings with another driver's version or cut them short, and the next merge would
  // refuse the private part and lose them. The caller's buffer is the size the size query
  // answered, which is this whole devmode.
  std::memcpy(out, w, static_cast<std::uint32_t>(DmSize(w)) + DmDriverExtra(w));
  return 1;
}

void DevmodeMerge(DriverContext* context, const std::uint8_t* in, std::uint8_t* out) {
  DevmodeMerge(ContextGetDevmode(context), in, out, context);
}

int DevmodeConvertCore(const char16_t* printer_name, const std::uint8_t* in, std::uint8_t* out, DWORD* size, DWORD mode) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (mode) {
    case 1: {  // CDM_CONVERT: into the header the caller filled
      // The header itself must lie inside the buffer the caller gave before it is read.
      if (!out || *size < dm::kHeaderBytes || !HasHeader(out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      const DWORD needed = static_cast<DWORD>(DmSize(out)) + DmDriverExtra(out);
      if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      if (DevmodeCopy(in, out) > 0) {
        *size = needed;
        return 1;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    case 2: {  // CDM_CONVERT351
      const DWORD needed = DevmodeGetPrivateSize() + kPublicSize351;
      if (!out || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      WriteU16(out, dm::kSpecVersion, kSpecVersion351);
      WriteU16(out, dm::kSize, kPublicSize351);
      WriteU16(out, dm::kDriverVersion, kDriverVersion351);
      WriteU16(out, dm::kDriverExtra, static_cast<std::uint16_t>(DevmodeGetPrivateSize()));
      if (DevmodeCopy(in, out) > 0) {
        *size = needed;
        return 1;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    case 4: {  // CDM_DRIVER_DEFAULT: the entry writes the defaults
      const DWORD needed = DevmodeGetSize();
      if (!out || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      *size = needed;
      // The spooler keeps what this buffer ends as for the printer's default: it is handed out
      // from here on, so no secret of the bytes the caller left in it stays behind whatever the
      // default's writer leaves of them.
      DevmodeHandOut(nullptr, out, printer_name);
      return 2;
    }
    default: return 2;
  }
}

}  // namespace zema
