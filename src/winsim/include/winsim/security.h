// Security: SIDs, access-control lists, security descriptors (absolute and self-relative, with
// the x64 layouts), tokens and impersonation, access checks, and the security of files, which
// is recorded for the tests rather than enforced.
#pragma once

#include "winsim/access.h"
#include "winsim/types.h"

using PSID = void*;
using PBOOL = BOOL*;
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_DESCRIPTOR_CONTROL = WORD;
using PSECURITY_DESCRIPTOR_CONTROL = WORD*;
using SECURITY_INFORMATION = DWORD;
using PSECURITY_INFORMATION = DWORD*;

// The authority is a big-endian number, so the small well-known values sit in the last byte,
// Value[5].
struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;

// A header of variable length: SubAuthority really has SubAuthorityCount elements, so the size is
// 8 + 4 * count. Two sub-authorities take 16 bytes while sizeof(SID) stays 12; copying by sizeof
// or by assignment cuts such a SID short.
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
// The largest SID: 8 bytes of header plus 15 sub-authorities of 4 bytes each.
#define SECURITY_MAX_SID_SIZE 68

// These are braced initializers, not expressions: they can initialize a SID_IDENTIFIER_AUTHORITY
// variable but cannot be passed as an argument, so callers declare a variable and pass its
// address.
#define SECURITY_NULL_SID_AUTHORITY {0, 0, 0, 0, 0, 0}
#define SECURITY_WORLD_SID_AUTHORITY {0, 0, 0, 0, 0, 1}
#define SECURITY_LOCAL_SID_AUTHORITY {0, 0, 0, 0, 0, 2}
#define SECURITY_CREATOR_SID_AUTHORITY {0, 0, 0, 0, 0, 3}
#define SECURITY_NT_AUTHORITY {0, 0, 0, 0, 0, 5}

// A RID means something only under its authority. Several here are 0, and only the authority
// separates them: 0 under the world authority is Everyone, 0 under the creator authority is the
// creator owner.
#define SECURITY_NULL_RID 0x00000000L
#define SECURITY_WORLD_RID 0x00000000L
#define SECURITY_LOCAL_RID 0x00000000L
#define SECURITY_CREATOR_OWNER_RID 0x00000000L
#define SECURITY_INTERACTIVE_RID 0x00000004L
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000BL
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012L
#define SECURITY_LOCAL_SERVICE_RID 0x00000013L
#define SECURITY_NETWORK_SERVICE_RID 0x00000014L
#define SECURITY_NT_NON_UNIQUE 0x00000015L
// First of two sub-authorities for the built-in groups; a DOMAIN_ALIAS_RID value follows it.
// Administrators is thus S-1-5-32-544, from 0x20 and 0x220 under SECURITY_NT_AUTHORITY.
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020L
#define DOMAIN_USER_RID_ADMIN 0x000001F4L
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220L
#define DOMAIN_ALIAS_RID_USERS 0x00000221L
#define DOMAIN_ALIAS_RID_POWER_USERS 0x00000223L

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
using PSID_AND_ATTRIBUTES = SID_AND_ATTRIBUTES*;

#define SE_GROUP_MANDATORY 0x00000001L
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002L
#define SE_GROUP_ENABLED 0x00000004L
#define SE_GROUP_OWNER 0x00000008L
// A group with this bit counts when matching deny entries but gives no access through allow
// entries.
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010L

// Access-control lists: a header followed by entries, each a header, a mask and a SID.
struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  // Bytes of the whole list, including room not yet used by entries; AceCount tells how many
  // entries are there.
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
};
using PACL = ACL*;

struct ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  // Bytes from this header to the next entry. Walk a list by this and not by sizeof, since entries
  // vary with their SIDs.
  WORD AceSize;
};
using PACE_HEADER = ACE_HEADER*;

struct ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  // The first four bytes of the SID, which continues past the struct; its address is used as the
  // PSID. An entry therefore needs sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + the SID's length:
  // 12 - 4 + 12 = 20 bytes for a SID with one sub-authority.
  DWORD SidStart;
};
using PACCESS_ALLOWED_ACE = ACCESS_ALLOWED_ACE*;
using ACCESS_DENIED_ACE = ACCESS_ALLOWED_ACE;

#define ACL_REVISION 2
#define ACL_REVISION_DS 4
#define ACCESS_ALLOWED_ACE_TYPE 0x0
#define ACCESS_DENIED_ACE_TYPE 0x1
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define NO_PROPAGATE_INHERIT_ACE 0x4
// The entry is passed on to children but plays no part in access to the object that carries it.
#define INHERIT_ONLY_ACE 0x8
#define INHERITED_ACE 0x10
// The union of the five inheritance flags above: 1 + 2 + 4 + 8 + 0x10 = 0x1F.
#define VALID_INHERIT_FLAGS 0x1F

// The absolute descriptor holds pointers; the self-relative one holds offsets from its start.
struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  // SE_SELF_RELATIVE in this field tells which of the two layouts follows. It sits at offset 2 in
  // both, so it can be read before the layout is known.
  SECURITY_DESCRIPTOR_CONTROL Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
};
using PISECURITY_DESCRIPTOR = SECURITY_DESCRIPTOR*;

// Offsets of four bytes replace the pointers, so the block can be copied or stored whole: 4 + 4 *
// 4 = 20 bytes of header. An offset of 0 means the part is absent.
struct SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  DWORD Owner;
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
};

#define SECURITY_DESCRIPTOR_REVISION 1
// The size of the absolute form, 40 bytes. A self-relative header has only 20, so this is no lower
// bound for that form.
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

#define SE_OWNER_DEFAULTED 0x0001
#define SE_GROUP_DEFAULTED 0x0002
// Separates three cases: no DACL at all; a DACL present but null, which grants everyone full
// access; and a present DACL with no entries, which grants nobody access through it.
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008
#define SE_SACL_PRESENT 0x0010
#define SE_SACL_DEFAULTED 0x0020
#define SE_DACL_AUTO_INHERITED 0x0400
#define SE_SACL_AUTO_INHERITED 0x0800
#define SE_DACL_PROTECTED 0x1000
#define SE_SACL_PROTECTED 0x2000
#define SE_SELF_RELATIVE 0x8000

// Bits that select which parts of a descriptor a call reads or changes; they can be combined.
#define OWNER_SECURITY_INFORMATION 0x00000001L
#define GROUP_SECURITY_INFORMATION 0x00000002L
#define DACL_SECURITY_INFORMATION 0x00000004L
#define SACL_SECURITY_INFORMATION 0x00000008L

// Says which specific rights each generic right stands for on one kind of object; MapGenericMask
// and AccessCheck both take it.
struct GENERIC_MAPPING {
  ACCESS_MASK GenericRead;
  ACCESS_MASK GenericWrite;
  ACCESS_MASK GenericExecute;
  ACCESS_MASK GenericAll;
};
using PGENERIC_MAPPING = GENERIC_MAPPING*;

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};
// Ends in an array of PrivilegeCount elements with one declared. Each takes 12 bytes after the
// 8-byte header, so two privileges need 32 bytes.
struct PRIVILEGE_SET {
  DWORD PrivilegeCount;
  DWORD Control;
  LUID_AND_ATTRIBUTES Privilege[1];
};
using PPRIVILEGE_SET = PRIVILEGE_SET*;

// Tokens.
#define TOKEN_ASSIGN_PRIMARY 0x0001UL
#define TOKEN_DUPLICATE 0x0002UL
#define TOKEN_IMPERSONATE 0x0004UL
#define TOKEN_QUERY 0x0008UL
#define TOKEN_QUERY_SOURCE 0x0010UL
#define TOKEN_ADJUST_PRIVILEGES 0x0020UL
#define TOKEN_ADJUST_GROUPS 0x0040UL
#define TOKEN_ADJUST_DEFAULT 0x0080UL
#define TOKEN_ADJUST_SESSIONID 0x0100UL
#define TOKEN_READ (STANDARD_RIGHTS_READ | TOKEN_QUERY)
// The nine token bits add up to 0x1FF; with the standard rights 0xF0000 the result is 0xF01FF.
#define TOKEN_ALL_ACCESS                                                                                     \
  (STANDARD_RIGHTS_REQUIRED | TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY |    \
   TOKEN_QUERY_SOURCE | TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_GROUPS | TOKEN_ADJUST_DEFAULT |              \
   TOKEN_ADJUST_SESSIONID)

// Numbering starts at 1 and runs by position up to TokenStatistics = 10, so inserting or
// reordering names changes the values callers pass.
enum TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups,
  TokenPrivileges,
  TokenOwner,
  TokenPrimaryGroup,
  TokenDefaultDacl,
  TokenSource,
  TokenType,
  TokenImpersonationLevel,
  TokenStatistics,
};

// Ordered from the least to the most a server may do on the client's behalf, so levels can be
// compared with < and >.
enum SECURITY_IMPERSONATION_LEVEL {
  SecurityAnonymous,
  SecurityIdentification,
  SecurityImpersonation,
  SecurityDelegation,
};

enum TOKEN_TYPE {
  TokenPrimary = 1,
  TokenImpersonation,
};

struct TOKEN_USER {
  SID_AND_ATTRIBUTES User;
};
using PTOKEN_USER = TOKEN_USER*;

// Groups really has GroupCount elements of 16 bytes, starting at offset 8 after padding: three
// groups take 56 bytes, and the SIDs they point to need room beyond that.
struct TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[1];
};
using PTOKEN_GROUPS = TOKEN_GROUPS*;

static_assert(sizeof(SID) == 12 && offsetof(SID, SubAuthority) == 8);
static_assert(sizeof(ACL) == 8 && sizeof(ACE_HEADER) == 4 && sizeof(ACCESS_ALLOWED_ACE) == 12 &&
              offsetof(ACCESS_ALLOWED_ACE, SidStart) == 8);
// The four leading bytes are followed by four of padding so that Owner is aligned to 8.
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40 && offsetof(SECURITY_DESCRIPTOR, Owner) == 8 &&
              offsetof(SECURITY_DESCRIPTOR, Group) == 16 && offsetof(SECURITY_DESCRIPTOR, Sacl) == 24 &&
              offsetof(SECURITY_DESCRIPTOR, Dacl) == 32);
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20 && offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl) == 16);
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16 && sizeof(TOKEN_USER) == 16 && sizeof(TOKEN_GROUPS) == 24 &&
              offsetof(TOKEN_GROUPS, Groups) == 8);
static_assert(sizeof(PRIVILEGE_SET) == 20 && sizeof(GENERIC_MAPPING) == 16);

WINSIM_BEGIN_C
// SIDs.
WINSIM_API BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                                DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                                DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                                DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
// Releases a SID made by AllocateAndInitializeSid; SIDs built in the caller's own buffer do not
// belong here.
WINSIM_API PVOID WINAPI FreeSid(PSID pSid);
WINSIM_API DWORD WINAPI GetLengthSid(PSID pSid);
WINSIM_API BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
WINSIM_API BOOL WINAPI IsValidSid(PSID pSid);
WINSIM_API BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid);

// ACLs.
WINSIM_API BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
WINSIM_API BOOL WINAPI IsValidAcl(PACL pAcl);
// Appends at the end of a list prepared by InitializeAcl and fails when the remaining room is too
// small. Entries are judged in list order, so the order of the calls matters.
WINSIM_API BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
WINSIM_API BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask, PSID pSid);
// Gives a pointer into the list itself, not a copy: it is valid only as long as the list, and the
// caller does not free it.
WINSIM_API BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce);

// Security descriptors.
WINSIM_API BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
WINSIM_API BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor);
WINSIM_API DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor);
WINSIM_API BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision);
// Stores the pointer, not a copy, in an absolute descriptor, so the list must outlive the
// descriptor. With bDaclPresent FALSE pDacl is ignored; TRUE with a null pDacl is the full-access
// case.
WINSIM_API BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                                 BOOL bDaclDefaulted);
// Look at lpbDaclPresent first: when it comes back FALSE, pDacl has not been given a meaningful
// value.
WINSIM_API BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent,
                                                 PACL* pDacl, LPBOOL lpbDaclDefaulted);
WINSIM_API BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                                  BOOL bOwnerDefaulted);
WINSIM_API BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                                  LPBOOL lpbOwnerDefaulted);
WINSIM_API BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                                  BOOL bGroupDefaulted);
WINSIM_API BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pGroup,
                                                  LPBOOL lpbGroupDefaulted);
// Usually called twice: first with a length of 0, which fails with ERROR_INSUFFICIENT_BUFFER and
// stores the size needed, then with a buffer of that size.
WINSIM_API BOOL WINAPI MakeSelfRelativeSD(PSECURITY_DESCRIPTOR pAbsoluteSecurityDescriptor,
                                          PSECURITY_DESCRIPTOR pSelfRelativeSecurityDescriptor, LPDWORD lpdwBufferLength);

// Tokens and impersonation.
WINSIM_API BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// Fails with ERROR_NO_TOKEN when the thread is not impersonating; callers then turn to
// OpenProcessToken.
WINSIM_API BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, PHANDLE TokenHandle);
// Gives the calling thread an impersonation copy of the process token, which stays in force until
// RevertToSelf.
WINSIM_API BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel);
WINSIM_API BOOL WINAPI RevertToSelf(void);
WINSIM_API BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength);
// The return value only says whether the check ran; the answer is in IsMember. A null token means
// the caller's own.
WINSIM_API BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember);

// Access checks.
WINSIM_API void WINAPI MapGenericMask(PDWORD AccessMask, PGENERIC_MAPPING GenericMapping);
// Generic bits must first be turned into specific ones with MapGenericMask, and ClientToken must
// be an impersonation token. TRUE means only that the check was carried out: whether access is
// granted is in AccessStatus, so both have to be tested.
WINSIM_API BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken, DWORD DesiredAccess,
                                   PGENERIC_MAPPING GenericMapping, PPRIVILEGE_SET PrivilegeSet,
                                   LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess, LPBOOL AccessStatus);

// File security, kept per file.
WINSIM_API BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor);
WINSIM_API BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                        LPDWORD lpnLengthNeeded);

// Despite its name, pcbBuffer counts characters, and on return it includes the terminating null.
WINSIM_API BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
WINSIM_END_C
