// The calling contract between the driver and the job-code library ORVJC64.DLL of the driver
// folder: the two exports, the function tables of interface versions 517 and 642 and the values that
// travel through it. The library is outside the driver; this header is what both sides agree on,
// so the stand-in library builds against it too. It holds declarations only.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::jobcode {

// The library's file, in the driver folder.
inline constexpr char16_t kLibraryFileName[] = u"ORVJC64.DLL";
// No value of a field is larger: a size beyond it is a library out of contract.
inline constexpr DWORD kLargestValueBytes = 0x10000;

// The one interface version the driver offers.
inline constexpr WORD kInterfaceVersion = 517;

// Value kinds of the get and set slots.
inline constexpr DWORD kValueText = 1;    // UTF-16, zero-terminated, size in bytes
inline constexpr DWORD kValueNumber = 4;  // 32-bit, size 4

// Results beyond 0 (success) that the callers tell apart.
inline constexpr DWORD kUnknownField = 0x20000001;
// An answer of the get slot that two callers take as "no value".
inline constexpr DWORD kNoValue = 13;

// Attribute 9 of the query slot: bit 0x100 set means the printer authenticates users by card.
inline constexpr DWORD kAttributeAuthentication = 9;
inline constexpr DWORD kCardAuthentication = 0x100;
// Property 1 of the set-property slot: the 8-byte language record.
inline constexpr DWORD kPropertyLanguage = 1;
// Bit 0 of the field-attribute slot: the store holds a readable value.
inline constexpr DWORD kFieldHasValue = 0x1;

using Session = std::uint64_t;

// The table the library hands out for version 517. It opens with its own size in bytes so that a
// table of another layout is recognised before any slot is called.
struct Interface {
  DWORD size;
  DWORD version;
  DWORD(WINAPI* open_session)(const char16_t* printer, Session* session);
  DWORD(WINAPI* close_session)(Session session);
  DWORD(WINAPI* get_field)(Session session, DWORD field, DWORD kind, void* buffer, DWORD size, DWORD* needed);
  DWORD(WINAPI* set_field)(Session session, DWORD field, DWORD kind, const void* data, DWORD size);
  DWORD(WINAPI* delete_field)(Session session, DWORD field);
  DWORD(WINAPI* set_property)(Session session, DWORD property, const void* record);
  DWORD(WINAPI* change_flags)(Session session, DWORD set, DWORD clear);
  DWORD(WINAPI* query_attribute)
  (Session session, DWORD attribute, DWORD count, DWORD width, void* buffer, DWORD size, DWORD* written);
  DWORD(WINAPI* field_attributes)(Session session, DWORD field, DWORD* flags);
};
static_assert(sizeof(Interface) == 80, "two 32-bit words and nine slots");

// The library's exports, looked up by these names.
inline constexpr char kGetInterfaceName[] = "JCGetInterface";
inline constexpr char kDisposeInterfaceName[] = "JCDisposeInterface";
// One export hands out either table by the version asked, so it is typed with an untyped table:
// a call through a pointer of another function type is undefined.
using GetInterfaceFn = DWORD(WINAPI*)(WORD version, void** table);
using DisposeInterfaceFn = void(WINAPI*)(void* table);

// The cipher table the same export hands out for version 642: it re-encodes the passwords the
// library stores for other programs of the package into the form the driver's items hold. Only
// the rendering library's import asks for it.
inline constexpr WORD kCipherInterfaceVersion = 642;
// Modes of a cipher context: 2 and 4 take a stored password out of the store's form (2 bound to
// the authentication user and network key of parameter 256), 1 turns that into the item's form.
inline constexpr DWORD kCipherToItem = 1;
inline constexpr DWORD kCipherSecureStore = 2;
inline constexpr DWORD kCipherStore = 4;
// Parameter 256: a CipherCredentials record.
inline constexpr DWORD kCipherParameterCredentials = 256;

using CipherContext = std::uint64_t;

struct CipherCredentials {
  const char16_t* user_name;
  const char16_t* network_key;
};
static_assert(sizeof(CipherCredentials) == 16, "two text pointers");

struct CipherInterface {
  DWORD size;
  DWORD version;
  DWORD(WINAPI* open)(DWORD mode, CipherContext* context);
  DWORD(WINAPI* close)(CipherContext context);
  DWORD(WINAPI* set_parameter)(CipherContext context, DWORD id, const void* data, DWORD length);
  // Two calls: with a null output the length of the result, then the result.
  DWORD(WINAPI* transform)
  (CipherContext context, const void* input, DWORD input_length, void* output, DWORD output_size, DWORD* length);
};
static_assert(sizeof(CipherInterface) == 40, "two 32-bit words and four slots");

// The language record of property 1.
inline constexpr DWORD kLanguageRecordSize = 8;

}  // namespace zema::jobcode
