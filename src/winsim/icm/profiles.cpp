// Colour profiles: ICC profile data from memory or from a file (a bare name is looked for in
// the colour folder), kept once the header checks out.
#include "icm/icm.h"

#include <cstring>

#include "ddi/object_table.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"

namespace winsim::icm {
namespace {

// The table is made on first use and never destroyed, so handles still resolve while other statics
// are being torn down at exit.
ddi::ObjectTable<Profile>& Profiles() {
  static auto* table = new ddi::ObjectTable<Profile>(0x70000);
  return *table;
}

}  // namespace

// On failure `out` may already be resized or partly filled, so its contents count only when the
// result is true.
bool ReadProfileFile(const std::u16string& path, std::vector<BYTE>& out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The cap of 0x4000000 bytes (64 MiB) bounds the allocation and keeps the cast to DWORD below
  // exact.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= 0x4000000;
  if (ok) {
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without a read and is left to the header check to refuse; a short
    // read is a failure.
    ok = out.empty() || (ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) && read == out.size());
  }
  CloseHandle(file);
  return ok;
}

bool IsProfileHeaderSound(const std::vector<BYTE>& d) {
  // The length test must come first, since the reads after it reach byte 39. Data longer than its
  // declared size passes: 200 bytes declaring 180 are accepted, 200 declaring 300 are not.
  return d.size() >= 128 && BigEndian(d.data()) >= 128 && BigEndian(d.data()) <= d.size() &&
         std::memcmp(d.data() + 36, "acsp", 4) == 0;
}

std::shared_ptr<Profile> FindProfile(HPROFILE handle) { return Profiles().Find(reinterpret_cast<UINT_PTR>(handle)); }

}  // namespace winsim::icm

using namespace winsim::icm;

WINSIM_API HPROFILE WINAPI OpenColorProfileW(PROFILE* pProfile, DWORD dwDesiredAccess, DWORD, DWORD) {
  if (!pProfile || !pProfile->pProfileData || (dwDesiredAccess != PROFILE_READ && dwDesiredAccess != PROFILE_READWRITE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto profile = std::make_shared<Profile>();
  if (pProfile->dwType == PROFILE_MEMBUFFER) {
    const auto* bytes = static_cast<const BYTE*>(pProfile->pProfileData);
    // The bytes are copied, so the caller may free its buffer once the call returns.
    profile->data.assign(bytes, bytes + pProfile->cbDataSize);
  } else if (pProfile->dwType == PROFILE_FILENAME) {
    std::u16string path(static_cast<const char16_t*>(pProfile->pProfileData));
    // A colon also marks a path, so "C:a.icm" is opened as given while "a.icm" gets the folder in
    // front.
    if (path.find_first_of(u"\\/:") == std::u16string::npos) path = std::u16string(kColorFolder) + u"\\" + path;
    if (!ReadProfileFile(path, profile->data)) return nullptr;  // the file call's error stands
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The ICC header: its size, within the data, and the 'acsp' signature.
  const auto& d = profile->data;
  if (!IsProfileHeaderSound(d)) {
    SetLastError(ERROR_INVALID_PROFILE);
    return nullptr;
  }
  profile->color_space = BigEndian(d.data() + 16);
  return reinterpret_cast<HPROFILE>(Profiles().Insert(std::move(profile)));
}

WINSIM_API BOOL WINAPI CloseColorProfile(HPROFILE hProfile) {
  if (!Profiles().Remove(reinterpret_cast<UINT_PTR>(hProfile))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
