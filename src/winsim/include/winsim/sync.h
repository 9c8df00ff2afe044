// Synchronisation: critical sections, mutexes (named ones shared across processes), events and
// the wait functions.
#pragma once

#include "winsim/access.h"
#include "winsim/types.h"

// Gives threads and processes their locks and signals. A critical section lives in the caller's
// memory and is used through its address, while mutexes and events are handles that the wait
// functions accept. A mutex gained by a wait is given back with ReleaseMutex.
#define MUTEX_MODIFY_STATE 0x0001UL
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)
#define EVENT_MODIFY_STATE 0x0002UL
// The standard rights, SYNCHRONIZE and the two low bits make 0x1F0003, which includes
// EVENT_MODIFY_STATE.
#define EVENT_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x0003UL)

// A base to which the handle's index is added: WAIT_ABANDONED_0 + 2 means the third handle was a
// mutex whose owner ended without releasing it.
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define MAXIMUM_WAIT_OBJECTS 64

// The x64 size and alignment of a critical section. Its bytes are the caller's; winsim keeps
// a pointer to its own recursive lock in them.
struct CRITICAL_SECTION {
  // Because a lock pointer is kept in these bytes, initialise them before the first Enter, and do
  // not copy them or reuse their memory before DeleteCriticalSection.
  void* Reserved[5];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;
static_assert(sizeof(CRITICAL_SECTION) == 40 && alignof(CRITICAL_SECTION) == 8);

WINSIM_BEGIN_C
WINSIM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINSIM_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
WINSIM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Returns at once, and only a nonzero result calls for a matching LeaveCriticalSection.
WINSIM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINSIM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINSIM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

WINSIM_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
WINSIM_API HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
WINSIM_API HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINSIM_API BOOL WINAPI ReleaseMutex(HANDLE hMutex);

WINSIM_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName);
WINSIM_API BOOL WINAPI SetEvent(HANDLE hEvent);
WINSIM_API BOOL WINAPI ResetEvent(HANDLE hEvent);

WINSIM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
WINSIM_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds);
WINSIM_END_C
