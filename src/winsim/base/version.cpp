// The system version as the machine profile describes it, and VerifyVersionInfoW over it.
#include "winsim/version.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "winsim/errors.h"
#include "winsim/machine.h"

namespace {

// The suites the system reports: terminal services are always installed; a machine that does
// not serve terminal sessions says so with the single-user flag.
WORD SuiteMask(const winsim::MachineProfile& p) {
  WORD suite = p.suite_mask | VER_SUITE_TERMINAL;
  if (p.terminal_server) {
    suite &= static_cast<WORD>(~VER_SUITE_SINGLEUSERTS);
  } else {
    suite |= VER_SUITE_SINGLEUSERTS;
  }
  return suite;
}

OSVERSIONINFOEXW CurrentVersion() {
  const auto& p = winsim::CurrentProfile();
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwMajorVersion = p.major_version;
  v.dwMinorVersion = p.minor_version;
  v.dwBuildNumber = p.build_number;
  v.dwPlatformId = p.platform_id;
  size_t n = std::min(p.csd_version.size(), std::size(v.szCSDVersion) - 1);
  std::copy_n(p.csd_version.data(), n, v.szCSDVersion);
  v.wServicePackMajor = p.service_pack_major;
  v.wServicePackMinor = p.service_pack_minor;
  v.wSuiteMask = SuiteMask(p);
  v.wProductType = p.product_type;
  return v;
}

// Each type bit owns three bits of the condition mask, at three times its bit position.
BYTE ConditionOf(ULONGLONG mask, DWORD type_bit) {
  int index = __builtin_ctz(type_bit);
  return static_cast<BYTE>((mask >> (3 * index)) & 0x7);
}

bool Compare(ULONGLONG current, ULONGLONG wanted, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return current == wanted;
    case VER_GREATER: return current > wanted;
    case VER_GREATER_EQUAL: return current >= wanted;
    case VER_LESS: return current < wanted;
    case VER_LESS_EQUAL: return current <= wanted;
    default: return false;
  }
}

struct Field {
  DWORD type_bit;
  ULONGLONG current;
  ULONGLONG wanted;
};

// Major, minor and service-pack numbers form one version and are compared as one, with the
// condition of the highest one asked for: "greater than 5.1" means 5.2 or 6.0, not minor > 1.
bool CompareVersion(const OSVERSIONINFOEXW& current, const OSVERSIONINFOEXW& wanted, DWORD type_mask,
                    ULONGLONG condition_mask) {
  const Field parts[] = {
      {VER_MAJORVERSION, current.dwMajorVersion, wanted.dwMajorVersion},
      {VER_MINORVERSION, current.dwMinorVersion, wanted.dwMinorVersion},
      {VER_SERVICEPACKMAJOR, current.wServicePackMajor, wanted.wServicePackMajor},
      {VER_SERVICEPACKMINOR, current.wServicePackMinor, wanted.wServicePackMinor},
  };
  BYTE condition = 0;
  for (const auto& part : parts) {
    if (!(type_mask & part.type_bit)) continue;
    if (condition == 0) condition = ConditionOf(condition_mask, part.type_bit);
    if (part.current != part.wanted) return Compare(part.current, part.wanted, condition);
  }
  return condition == 0 || Compare(0, 0, condition);
}

}  // namespace

// The profile's version is reported as it is, whatever version the calling program declares
// it was written for.
WINSIM_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  OSVERSIONINFOEXW v = CurrentVersion();
  v.dwOSVersionInfoSize = size;
  std::memcpy(lpVersionInformation, &v, size);
  return TRUE;
}

// Major version in the low byte, minor in the next, the build number in the high word (its top
// bit clear: the NT platform).
WINSIM_API DWORD WINAPI GetVersion(void) {
  const auto& p = winsim::CurrentProfile();
  return (p.major_version & 0xFF) | ((p.minor_version & 0xFF) << 8) | ((p.build_number & 0x7FFF) << 16);
}

WINSIM_API ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  if (TypeMask == 0 || Condition == 0) return ConditionMask;
  for (int index = 0; index < 8; ++index) {
    if (!(TypeMask & (1u << index))) continue;
    ConditionMask &= ~(0x7ULL << (3 * index));
    ConditionMask |= static_cast<ULONGLONG>(Condition & 0x7) << (3 * index);
  }
  return ConditionMask;
}

WINSIM_API BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                          DWORDLONG dwlConditionMask) {
  if (!lpVersionInformation || dwTypeMask == 0 || dwlConditionMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const OSVERSIONINFOEXW& wanted = *lpVersionInformation;
  OSVERSIONINFOEXW current = CurrentVersion();
  bool ok = CompareVersion(current, wanted, dwTypeMask, dwlConditionMask);
  const Field others[] = {
      {VER_BUILDNUMBER, current.dwBuildNumber, wanted.dwBuildNumber},
      {VER_PLATFORMID, current.dwPlatformId, wanted.dwPlatformId},
      {VER_PRODUCT_TYPE, current.wProductType, wanted.wProductType},
  };
  for (const auto& field : others) {
    if (ok && (dwTypeMask & field.type_bit))
      ok = Compare(field.current, field.wanted, ConditionOf(dwlConditionMask, field.type_bit));
  }
  if (ok && (dwTypeMask & VER_SUITENAME)) {
    WORD common = current.wSuiteMask & wanted.wSuiteMask;
    BYTE condition = ConditionOf(dwlConditionMask, VER_SUITENAME);
    ok = condition == VER_OR ? (wanted.wSuiteMask == 0 || common != 0) : common == wanted.wSuiteMask;
  }
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}
