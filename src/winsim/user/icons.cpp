// Pictures of the user interface: LoadImageW over the resource pictures, and icons drawn from
// their device-independent bits (the colour bits through the AND mask). Bitmaps are GDI bitmaps.
#include <cstring>
#include <vector>

#include "internal/images.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"
#include "winsim/paint.h"
#include "winsim/resources.h"

namespace winsim::user {
namespace {

// The parts of a DIB picture: its header with the colour table, and where the bits start.
struct DibParts {
  std::vector<BYTE> info;  // BITMAPINFO with its colours, height made that of one image
  const BYTE* bits = nullptr;
  const BYTE* mask = nullptr;  // the one-bit AND mask after the colour bits
  LONG width = 0, height = 0;
};

bool SplitDib(const internal::Image& image, DibParts& parts) {
  const auto& dib = image.dib;
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  if (h.biSize < sizeof h || h.biSize > dib.size()) return false;
  size_t colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  if (h.biCompression == BI_BITFIELDS) colors = 3;
  const size_t header = h.biSize + colors * 4;
  parts.width = image.width;
  parts.height = image.height;
  const size_t row = (static_cast<size_t>(parts.width) * h.biBitCount + 31) / 32 * 4;
  const size_t mask_row = (static_cast<size_t>(parts.width) + 31) / 32 * 4;
  const size_t need = header + (row + mask_row) * parts.height;
  if (need > dib.size()) return false;
  parts.info.assign(dib.begin(), dib.begin() + static_cast<long>(header));
  BITMAPINFOHEADER fixed = h;
  fixed.biSize = sizeof fixed;
  fixed.biHeight = h.biHeight < 0 ? -parts.height : parts.height;
  fixed.biSizeImage = 0;
  std::memcpy(parts.info.data(), &fixed, sizeof fixed);
  parts.bits = dib.data() + header;
  parts.mask = parts.bits + row * parts.height;
  return true;
}

// The system's icons have no bits here: each is drawn as a disc of its colour.
void DrawSystemIcon(HDC hdc, WORD id, int x, int y, int cx, int cy) {
  COLORREF color = RGB(0, 120, 215);  // information, application, question
  if (id == 32513) color = RGB(232, 17, 35);     // IDI_ERROR (hand)
  if (id == 32515) color = RGB(255, 185, 0);     // IDI_WARNING (exclamation)
  const HBRUSH brush = CreateSolidBrush(color);
  const HGDIOBJ old_brush = SelectObject(hdc, brush), old_pen = SelectObject(hdc, GetStockObject(NULL_PEN));
  Ellipse(hdc, x, y, x + cx, y + cy);
  SelectObject(hdc, old_pen);
  SelectObject(hdc, old_brush);
  DeleteObject(brush);
}

}  // namespace

// Draws a picture of the image table (a loaded icon) at (x, y), stretched to cx by cy
// (0: its own size). False when the handle is no picture.
bool DrawPicture(HDC hdc, HANDLE picture, int x, int y, int cx, int cy, UINT flags) {
  auto image = internal::LookupImage(picture);
  if (!image) return false;
  if (cx <= 0) cx = image->width;
  if (cy <= 0) cy = image->height;
  if (image->dib.empty()) {
    DrawSystemIcon(hdc, image->system_id, x, y, cx, cy);
    return true;
  }
  DibParts parts;
  if (!SplitDib(*image, parts)) return false;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(parts.info.data());
  // The mask clears where the picture goes (AND), the colour bits go in (XOR).
  if (flags & DI_MASK) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } mono{{sizeof(BITMAPINFOHEADER), parts.width, parts.height, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
           {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    StretchDIBits(hdc, x, y, cx, cy, 0, 0, parts.width, parts.height, parts.mask, reinterpret_cast<const BITMAPINFO*>(&mono),
                  DIB_RGB_COLORS, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  }
  if (flags & DI_IMAGE) {
    StretchDIBits(hdc, x, y, cx, cy, 0, 0, parts.width, parts.height, parts.bits, info, DIB_RGB_COLORS,
                  (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
  return true;
}

// The whole of a bitmap file, at most kMostFileBytes of it: a larger file is no picture a page
// shows.
HBITMAP LoadBitmapFile(LPCWSTR path) {
  constexpr DWORD kMostFileBytes = 64u << 20;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  std::vector<BYTE> bytes;
  bool read = size != INVALID_FILE_SIZE && high == 0 && size <= kMostFileBytes;
  if (read) {
    bytes.resize(size);
    DWORD got = 0;
    read = ReadFile(file, bytes.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(file);
  if (!read) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return static_cast<HBITMAP>(winsim::internal::BitmapFromFileBytes(bytes.data(), bytes.size()));
}

}  // namespace winsim::user

WINSIM_API HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  (void)cx;
  (void)cy;
  if (fuLoad & LR_LOADFROMFILE) {
    // Bitmap files; icons and cursors come from resource libraries only.
    if (type != IMAGE_BITMAP) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    return winsim::user::LoadBitmapFile(name);
  }
  switch (type) {
    case IMAGE_BITMAP: return LoadBitmapW(hInst, name);
    case IMAGE_ICON: return LoadIconW(hInst, name);
    case IMAGE_CURSOR: return LoadCursorW(hInst, name);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

WINSIM_API BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                                  HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  (void)istepIfAniCur;
  auto image = winsim::internal::LookupImage(hIcon);
  if (!image || image->kind == winsim::internal::ImageKind::Bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (diFlags & DI_DEFAULTSIZE) cxWidth = cyWidth = 0;
  const int cx = cxWidth > 0 ? cxWidth : image->width, cy = cyWidth > 0 ? cyWidth : image->height;
  if (hbrFlickerFreeDraw) {
    const RECT area{xLeft, yTop, xLeft + cx, yTop + cy};
    FillRect(hdc, &area, hbrFlickerFreeDraw);
  }
  return winsim::user::DrawPicture(hdc, hIcon, xLeft, yTop, cx, cy, diFlags & DI_NORMAL ? diFlags & DI_NORMAL : DI_NORMAL)
             ? TRUE
             : FALSE;
}

WINSIM_API BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
