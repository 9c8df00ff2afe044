// The DC table, the attribute calls, selection and clipping.
#include "gdi/dc.h"

#include <algorithm>
#include <utility>

#include "ddi/object_table.h"
#include "gdi/bitmap.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

// Handles from InsertDc are keys into this table, which holds the shared ownership that keeps a DC
// alive between calls. It is built on first use and not deleted, so code running during static
// destruction can still look handles up.
ddi::ObjectTable<DeviceContext>& Dcs() {
  static auto* table = new ddi::ObjectTable<DeviceContext>(0x60000);
  return *table;
}

std::mutex& SelectionLock() {
  static std::mutex lock;
  return lock;
}
// Weak pointers, so being listed here does not keep a DC alive. Hold SelectionLock while touching
// the list.
std::vector<std::weak_ptr<DeviceContext>>& AllDcs() {
  static auto* all = new std::vector<std::weak_ptr<DeviceContext>>;
  return *all;
}

// Writes one attribute through a pointer to member and returns the old value, or `failure` when
// FindDc finds no DC. T is deduced from the field, the value and the failure alike, which is why
// callers cast CLR_INVALID and GDI_ERROR to the field's type.
template <class T>
T Swap(HDC hdc, T DcState::*field, T value, T failure) {
  auto dc = FindDc(hdc);
  if (!dc) return failure;
  return std::exchange(dc->state.*field, value);
}

}  // namespace

// Stock objects fill the slots so that the first SelectObject of a pen, brush or font has a
// previous handle to return. The bitmap stays null and the clip unset.
DeviceContext::DeviceContext(std::unique_ptr<DcDevice> device) : device_(std::move(device)) {
  state.pen = GetStockObject(BLACK_PEN);
  state.brush = GetStockObject(WHITE_BRUSH);
  state.font = GetStockObject(DEVICE_DEFAULT_FONT);
  state.palette = GetStockObject(DEFAULT_PALETTE);
}

// Any type other than OBJ_PEN and OBJ_BRUSH is answered with the font.
std::shared_ptr<GdiObject> DeviceContext::Selected(DWORD type) const {
  switch (type) {
    case OBJ_PEN: return FindObject(state.pen, OBJ_PEN);
    case OBJ_BRUSH: return FindObject(state.brush, OBJ_BRUSH);
    default: return FindObject(state.font, OBJ_FONT);
  }
}

HDC InsertDc(std::shared_ptr<DeviceContext> dc) {
  {
    std::lock_guard guard(SelectionLock());
    // The list must copy the pointer before Insert moves it away; afterwards `dc` would be empty.
    AllDcs().push_back(dc);
  }
  return reinterpret_cast<HDC>(Dcs().Insert(std::move(dc)));
}

// The returned pointer keeps the DC alive for the caller even if its handle is removed meanwhile.
// The error is set here, so callers need only return their own failure value.
std::shared_ptr<DeviceContext> FindDc(HDC hdc) {
  auto dc = Dcs().Find(reinterpret_cast<UINT_PTR>(hdc));
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

bool RemoveDc(HDC hdc) { return Dcs().Remove(reinterpret_cast<UINT_PTR>(hdc)); }

// Asks the table directly, since FindDc would set the last error for a handle that is merely
// something else.
bool IsDc(HGDIOBJ handle) { return Dcs().Find(reinterpret_cast<UINT_PTR>(handle)) != nullptr; }

bool ObjectSelected(HGDIOBJ handle) {
  std::lock_guard guard(SelectionLock());
  auto& all = AllDcs();
  // RemoveDc leaves the list alone, so entries of destroyed DCs are dropped here.
  all.erase(std::remove_if(all.begin(), all.end(), [](auto& w) { return w.expired(); }), all.end());
  for (auto& weak : all)
    if (auto dc = weak.lock())
      if (dc->state.pen == handle || dc->state.brush == handle || dc->state.font == handle ||
          dc->state.bitmap == handle || dc->state.palette == handle)
        return true;
  return false;
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = FindDc(hdc);
  auto object = FindObject(h);
  if (!dc || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  switch (object->type) {
    case OBJ_PEN: return std::exchange(dc->state.pen, h);
    case OBJ_BRUSH: return std::exchange(dc->state.brush, h);
    case OBJ_FONT: return std::exchange(dc->state.font, h);
    case OBJ_BITMAP: return SelectBitmap(*dc, h, *object);
    case OBJ_REGION: {
      // The DC keeps the region's value, not its handle, so the result is the region's complexity
      // instead of a previous object.
      dc->state.clip = object->region;
      const size_t n = object->region.rects().size();
      return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION));
    }
    default: return nullptr;
  }
}

WINSIM_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return Swap(hdc, &DcState::text_color, color, static_cast<COLORREF>(CLR_INVALID));
}
WINSIM_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return Swap(hdc, &DcState::bk_color, color, static_cast<COLORREF>(CLR_INVALID));
}
WINSIM_API int WINAPI SetBkMode(HDC hdc, int mode) {
  // Both accepted modes are nonzero, so 0 can only mean failure.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Swap(hdc, &DcState::bk_mode, mode, 0);
}
WINSIM_API int WINAPI SetROP2(HDC hdc, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return Swap(hdc, &DcState::rop2, rop2, 0);
}
WINSIM_API int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Swap(hdc, &DcState::fill_mode, mode, 0);
}
// The mode is stored as given so that the next call can return it; the stretching calls treat
// everything but HALFTONE as COLORONCOLOR.
WINSIM_API int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Swap(hdc, &DcState::stretch_mode, mode, 0);
}
WINSIM_API UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  // TA_LEFT | TA_TOP is 0, a valid old value, so failure needs GDI_ERROR.
  return Swap(hdc, &DcState::text_align, align, static_cast<UINT>(GDI_ERROR));
}

WINSIM_API COLORREF WINAPI GetTextColor(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.text_color : CLR_INVALID;
}
WINSIM_API COLORREF WINAPI GetBkColor(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.bk_color : CLR_INVALID;
}
WINSIM_API int WINAPI GetBkMode(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->state.bk_mode : 0;
}
WINSIM_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    case OBJ_PAL: return dc->state.palette;
    default: return nullptr;
  }
}

// Saves a full copy of the state, clip included. Levels count from 1, leaving 0 for failure.
WINSIM_API int WINAPI SaveDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

WINSIM_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with 3 saved, -1 gives 3 and -3 gives 1, while -4
  // gives 0 and is refused.
  const int level = nSavedDC < 0 ? count + nSavedDC + 1 : nSavedDC;
  if (level < 1 || level > count) return FALSE;
  dc->state = dc->saved[static_cast<size_t>(level - 1)];
  // Drops the restored level and all newer ones: restoring 2 of 3 leaves 1. The copy above must
  // come first, as this destroys its source.
  dc->saved.resize(static_cast<size_t>(level - 1));
  return TRUE;
}

WINSIM_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  // SelectObject packs the region's complexity into a handle; its nullptr on failure becomes 0,
  // which is ERROR.
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(SelectObject(hdc, hrgn)));
}

namespace {

int RegionType(const winsim::ddi::Region& region) {
  const size_t n = region.rects().size();
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The DC's clip region (the whole page when it has none) combined with one rectangle.
int CombineClipRect(HDC hdc, RECTL rect, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  const SIZEL page = dc->device().PageSize();
  // An unset clip means the whole page, not an empty region, so excluding 0,0,100,50 from an
  // unclipped 100 by 100 page leaves 0,50,100,100. A combination that leaves nothing stays set as
  // an empty region.
  const winsim::ddi::Region current = dc->state.clip ? *dc->state.clip : winsim::ddi::Region(RECTL{0, 0, page.cx, page.cy});
  dc->state.clip = winsim::ddi::Region::Combine(current, winsim::ddi::Region(rect), mode);
  return RegionType(*dc->state.clip);
}

}  // namespace

WINSIM_API int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, RECTL{left, top, right, bottom}, RGN_AND);
}

WINSIM_API int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, RECTL{left, top, right, bottom}, RGN_DIFF);
}

WINSIM_API int WINAPI GetClipBox(HDC hdc, RECT* lprect) {
  auto dc = FindDc(hdc);
  if (!dc || !lprect) return ERROR;
  const SIZEL page = dc->device().PageSize();
  const RECTL whole{0, 0, page.cx, page.cy};
  // The clip may reach past the page, so it is cut for the answer only: a clip of 50,50,300,300 on
  // a 200 by 200 page reports 50,50,200,200 and stays as it was.
  const winsim::ddi::Region visible =
      dc->state.clip ? winsim::ddi::Region::Combine(*dc->state.clip, winsim::ddi::Region(whole), RGN_AND) : winsim::ddi::Region(whole);
  *lprect = visible.bounds();
  return RegionType(visible);
}

WINSIM_API int WINAPI GetDeviceCaps(HDC hdc, int index) {
  auto dc = FindDc(hdc);
  return dc ? dc->device().DeviceCaps(index) : 0;
}
