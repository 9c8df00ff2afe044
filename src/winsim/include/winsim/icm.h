// Colour management as a rendering library uses it: colour profiles from memory or a file,
// colour transforms applied to bitmaps, and the colour folder where profiles are installed.
#pragma once

#include "winsim/types.h"

using HPROFILE = HANDLE;
using HTRANSFORM = HANDLE;

#define ERROR_INVALID_PROFILE 2011L
#define ERROR_INVALID_COLORSPACE 2017L
#define ERROR_INVALID_TRANSFORM 2020L
#define ERROR_COLORSPACE_MISMATCH 2021L

#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2
#define PROFILE_READ 1
#define PROFILE_READWRITE 2

struct PROFILE {
  DWORD dwType;
  PVOID pProfileData;
  DWORD cbDataSize;
};
static_assert(sizeof(PROFILE) == 24 && offsetof(PROFILE, pProfileData) == 8 && offsetof(PROFILE, cbDataSize) == 16);

using FXPT2DOT30 = LONG;
struct CIEXYZ {
  FXPT2DOT30 ciexyzX;
  FXPT2DOT30 ciexyzY;
  FXPT2DOT30 ciexyzZ;
};
struct CIEXYZTRIPLE {
  CIEXYZ ciexyzRed;
  CIEXYZ ciexyzGreen;
  CIEXYZ ciexyzBlue;
};
struct LOGCOLORSPACEW {
  DWORD lcsSignature;
  DWORD lcsVersion;
  DWORD lcsSize;
  LONG lcsCSType;
  LONG lcsIntent;
  CIEXYZTRIPLE lcsEndpoints;
  DWORD lcsGammaRed;
  DWORD lcsGammaGreen;
  DWORD lcsGammaBlue;
  WCHAR lcsFilename[MAX_PATH];
};
static_assert(sizeof(LOGCOLORSPACEW) == 588 && offsetof(LOGCOLORSPACEW, lcsFilename) == 68);

#define LCS_SIGNATURE 0x50534F43  // 'PSOC'
#define LCS_sRGB 0x73524742       // 'sRGB'
#define LCS_CALIBRATED_RGB 0
#define LCS_GM_BUSINESS 1
#define LCS_GM_GRAPHICS 2
#define LCS_GM_IMAGES 4
#define LCS_GM_ABS_COLORIMETRIC 8

// CreateColorTransformW flags.
#define PROOF_MODE 0x00000001
#define NORMAL_MODE 0x00000002
#define BEST_MODE 0x00000003
#define ENABLE_GAMUT_CHECKING 0x00010000
#define USE_RELATIVE_COLORIMETRIC 0x00020000
#define FAST_TRANSLATE 0x00040000

// Bitmap formats. As in RGBTRIPLE and RGBQUAD, the RGB forms keep blue in the first byte and
// the BGR forms red; CMYK quads are cyan, magenta, yellow and black bytes in that order.
enum BMFORMAT {
  BM_x555RGB = 0x0000,
  BM_565RGB = 0x0001,
  BM_RGBTRIPLETS = 0x0002,
  BM_BGRTRIPLETS = 0x0004,
  BM_xRGBQUADS = 0x0008,
  BM_xBGRQUADS = 0x0010,
  BM_CMYKQUADS = 0x0020,
  BM_GRAY = 0x0209,
};

using PBMCALLBACKFN = BOOL(WINAPI*)(ULONG, ULONG, LPARAM);

WINSIM_BEGIN_C
WINSIM_API HPROFILE WINAPI OpenColorProfileW(PROFILE* pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                             DWORD dwCreationMode);
WINSIM_API BOOL WINAPI CloseColorProfile(HPROFILE hProfile);
// The colour folder of this machine (no trailing backslash); the size is in bytes.
WINSIM_API BOOL WINAPI GetColorDirectoryW(PCWSTR pMachineName, PWSTR pBuffer, PDWORD pdwSize);
// Copies a profile file, named by its full path, into the colour folder under its own name, so
// that it can afterwards be named by that bare name; only this machine (a null machine name).
WINSIM_API BOOL WINAPI InstallColorProfileW(PCWSTR pMachineName, PCWSTR pProfileName);
WINSIM_API HTRANSFORM WINAPI CreateColorTransformW(LOGCOLORSPACEW* pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD dwFlags);
WINSIM_API BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform);
WINSIM_API BOOL WINAPI TranslateBitmapBits(HTRANSFORM hColorTransform, PVOID pSrcBits, BMFORMAT bmInput, DWORD dwWidth,
                                           DWORD dwHeight, DWORD dwInputStride, PVOID pDestBits, BMFORMAT bmOutput,
                                           DWORD dwOutputStride, PBMCALLBACKFN pfnCallBack, LPARAM ulCallbackData);
WINSIM_END_C
