// What the driver and a user-code provider library agree on: where the provider is registered,
// its three exports and their results. The provider's code is 8-bit text in a 32-byte buffer.
#pragma once

#include "winsim/win32.h"

namespace zema::usercode {

inline constexpr char16_t kProviderKey[] = u"Software\\ORVEN\\orvucode\\Providers";
inline constexpr char16_t kProviderValue[] = u"ProviderDLL";
// The registry value is read into a buffer of this many bytes.
inline constexpr DWORD kProviderValueBytes = 1025;
inline constexpr DWORD kCodeBufferBytes = 32;
// The provider has no code for this user; counts as an answer with an empty code.
inline constexpr DWORD kNoCode = ERROR_NO_DATA;

using ProviderHandle = void*;
using OpenFn = DWORD(WINAPI*)(DWORD, DWORD, DWORD, ProviderHandle*);
using GetCodeFn = DWORD(WINAPI*)(ProviderHandle, DWORD, DWORD, DWORD, char*, DWORD*);
using CloseFn = DWORD(WINAPI*)(ProviderHandle, DWORD);

inline constexpr char kOpenName[] = "ZUCOpenUCDataA";
inline constexpr char kGetCodeName[] = "ZUCGetClientUserCodeA";
inline constexpr char kCloseName[] = "ZUCCloseUCDataA";

}  // namespace zema::usercode
