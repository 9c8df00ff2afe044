// Linkage of the simulated Windows API: every call is a C function exported from libwinsim.so,
// so driver libraries bind to it by name exactly as they would to the system libraries.
#pragma once

#define WINSIM_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define WINSIM_EXTERN_C extern "C"
#define WINSIM_BEGIN_C extern "C" {
#define WINSIM_END_C }
#else
#define WINSIM_EXTERN_C
#define WINSIM_BEGIN_C
#define WINSIM_END_C
#endif

// The x64 calling convention has one convention; the Windows markers are kept for readability.
#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
