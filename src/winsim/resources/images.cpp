// The handle table of pictures, and LoadIcon, LoadCursor and LoadBitmap on top of it.
#include "internal/images.h"

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "internal/bytes.h"
#include "internal/faults.h"
#include "internal/resource_table.h"
#include "winsim/errors.h"
#include "winsim/gdi.h"
#include "winsim/resources.h"

namespace winsim::internal {
namespace {

struct ImageTable {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::shared_ptr<const Image>> images;
  UINT_PTR next = 0x20000000;  // far from kernel handles, which count up from 0x100
  // Shared pictures: one handle per system id or per icon resource, as LoadIcon answers.
  std::map<std::pair<int, UINT_PTR>, UINT_PTR> shared;
};

ImageTable& Images() {
  static auto* table = new ImageTable;  // never destroyed: handles may be used during exit
  return *table;
}

}  // namespace

void* InsertImage(std::shared_ptr<const Image> image) {
  auto& table = Images();
  std::lock_guard guard(table.lock);
  UINT_PTR value = table.next;
  table.next += 4;
  table.images.emplace(value, std::move(image));
  return reinterpret_cast<void*>(value);
}

std::shared_ptr<const Image> LookupImage(const void* handle) {
  auto& table = Images();
  std::lock_guard guard(table.lock);
  auto it = table.images.find(reinterpret_cast<UINT_PTR>(handle));
  return it == table.images.end() ? nullptr : it->second;
}

bool RemoveImage(const void* handle) {
  auto& table = Images();
  std::lock_guard guard(table.lock);
  auto it = table.images.find(reinterpret_cast<UINT_PTR>(handle));
  if (it == table.images.end() || it->second->shared) return false;
  table.images.erase(it);
  return true;
}

namespace {

// The one handle of a shared picture, made on first use.
void* SharedImage(ImageKind kind, UINT_PTR key, const std::function<std::shared_ptr<Image>()>& make) {
  auto& table = Images();
  {
    std::lock_guard guard(table.lock);
    auto it = table.shared.find({static_cast<int>(kind), key});
    if (it != table.shared.end()) return reinterpret_cast<void*>(it->second);
  }
  auto image = make();
  if (!image) return nullptr;
  image->kind = kind;
  image->shared = true;
  void* handle = InsertImage(std::move(image));
  std::lock_guard guard(table.lock);
  auto [it, inserted] = table.shared.emplace(std::pair{static_cast<int>(kind), key}, reinterpret_cast<UINT_PTR>(handle));
  if (!inserted) table.images.erase(reinterpret_cast<UINT_PTR>(handle));  // another thread won
  return reinterpret_cast<void*>(it->second);
}

bool IsSystemIcon(WORD id) { return id >= 32512 && id <= 32518; }

bool IsSystemCursor(WORD id) {
  return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

// A system picture by its IDI_/IDC_ id, of the size the system draws it at.
void* SystemImage(ImageKind kind, LPCWSTR name) {
  WORD id = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  if (kind == ImageKind::Icon ? !IsSystemIcon(id) : !IsSystemCursor(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return SharedImage(kind, id, [id] {
    auto image = std::make_shared<Image>();
    image->width = image->height = 32;
    image->bits_per_pixel = 32;
    image->system_id = id;
    return image;
  });
}

LONG ReadLong(const BYTE* p) { return ReadLittle<LONG>(p); }
WORD ReadWord(const BYTE* p) { return ReadLittle<WORD>(p); }

// Width, height and depth of a device-independent bitmap (BITMAPINFOHEADER or the older
// BITMAPCOREHEADER), checked against the bytes it claims. An icon image stacks its colour bits
// and a one-bit mask, each half of the height the header gives. `bits_at`, when asked, is where
// the pixel bits start: after the header and its colours.
bool ReadDibHeader(const BYTE* data, DWORD size, bool icon, LONG& width, LONG& height, WORD& bits,
                   DWORD* bits_at = nullptr) {
  if (size < 12) return false;
  DWORD header = static_cast<DWORD>(ReadLong(data));
  ULONGLONG colors = 0;
  ULONGLONG color_size = 4;
  if (header == 12) {
    width = ReadWord(data + 4);
    height = ReadWord(data + 6);
    bits = ReadWord(data + 10);
    color_size = 3;
  } else if (header >= 40 && header <= size) {
    width = ReadLong(data + 4);
    height = ReadLong(data + 8);
    bits = ReadWord(data + 14);
    if (ReadWord(data + 12) != 1) return false;
    colors = static_cast<DWORD>(ReadLong(data + 32));
    if (ReadLong(data + 16) == 3 && header == 40) colors = 3;  // BI_BITFIELDS: three masks follow
  } else {
    return false;
  }
  if (height < 0 && !icon) height = height == INT32_MIN ? 0 : -height;
  if (icon) height /= 2;
  if (width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000) return false;
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (colors == 0 && bits <= 8) colors = 1ull << bits;
  ULONGLONG row = (ULONGLONG(width) * bits + 31) / 32 * 4;
  ULONGLONG mask_row = icon ? (ULONGLONG(width) + 31) / 32 * 4 : 0;
  if (header + colors * color_size + (row + mask_row) * ULONGLONG(height) > size) return false;
  if (bits_at) *bits_at = static_cast<DWORD>(header + colors * color_size);
  return true;
}

// A device bitmap of the screen's format holding the picture of a packed DIB ReadDibHeader
// took: what LoadBitmap hands out is measured with GetObject, selected into a memory DC, drawn
// with BitBlt and freed with DeleteObject like any bitmap the program makes itself.
HBITMAP DeviceBitmapOf(const BYTE* dib, DWORD size) {
  LONG width = 0, height = 0;
  WORD bits = 0;
  DWORD bits_at = 0;
  if (!ReadDibHeader(dib, size, false, width, height, bits, &bits_at)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The older core header, with its three-byte colours, is drawn through the header GDI takes.
  std::vector<BYTE> info(dib, dib + bits_at);
  if (ReadLong(dib) == 12) {
    const DWORD colors = (bits_at - 12) / 3;
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB, 0, 0, 0, colors, 0};
    info.assign(sizeof h + colors * sizeof(RGBQUAD), 0);
    std::memcpy(info.data(), &h, sizeof h);
    for (DWORD i = 0; i < colors; ++i) {
      const BYTE* c = dib + 12 + 3 * i;
      const RGBQUAD quad{c[0], c[1], c[2], 0};
      std::memcpy(info.data() + sizeof h + i * sizeof quad, &quad, sizeof quad);
    }
  }
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
  if (!dc) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const int drawn = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, dib + bits_at,
                                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (drawn == 0) {
    DeleteObject(bitmap);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return bitmap;
}

const ResourceEntry* FindIn(const ResourceTable& table, WORD type, LPCWSTR name) {
  ResourceKey name_key;
  if (!ReadResourceKey(name, name_key)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return FindModuleResource(table, ResourceKey{type, {}}, name_key, 0);
}

// The image of an icon group to show: the one of the system icon size (32), else the largest.
void* ModuleIcon(HMODULE module, LPCWSTR name) {
  auto table = ModuleResourceTable(module);
  if (!table) return nullptr;
  const ResourceEntry* group = FindIn(*table, 14, name);
  if (!group) return nullptr;
  if (group->size < 6 || ReadWord(group->data + 2) != 1) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  WORD count = ReadWord(group->data + 4);
  if ((group->size - 6) / 14 < count || count == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  int best = 0;
  LONG best_size = -1;
  for (int i = 0; i < count; ++i) {
    LONG edge = group->data[6 + 14 * i] ? group->data[6 + 14 * i] : 256;
    if (best_size != 32 && (edge == 32 || edge > best_size)) {
      best = i;
      best_size = edge;
    }
  }
  WORD icon_id = ReadWord(group->data + 6 + 14 * best + 12);
  const ResourceEntry* icon = FindIn(*table, 3, MAKEINTRESOURCEW(icon_id));
  if (!icon) return nullptr;
  LONG width = 0, height = 0;
  WORD bits = 0;
  if (!ReadDibHeader(icon->data, icon->size, true, width, height, bits)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return SharedImage(ImageKind::Icon, reinterpret_cast<UINT_PTR>(icon->data), [&] {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->bits_per_pixel = bits;
    image->dib.assign(icon->data, icon->data + icon->size);
    return image;
  });
}

}  // namespace
}  // namespace winsim::internal

using winsim::internal::ImageKind;

WINSIM_API HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  if (winsim::internal::FailNow("LoadIconW")) return nullptr;
  void* handle = hInstance ? winsim::internal::ModuleIcon(hInstance, lpIconName)
                           : winsim::internal::SystemImage(ImageKind::Icon, lpIconName);
  return static_cast<HICON>(handle);
}

// Only the system cursors exist: no resource library of this system carries cursors.
WINSIM_API HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (winsim::internal::FailNow("LoadCursorW")) return nullptr;
  if (hInstance) {
    if (winsim::internal::ModuleResourceTable(hInstance)) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HCURSOR>(winsim::internal::SystemImage(ImageKind::Cursor, lpCursorName));
}

WINSIM_API HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  using namespace winsim::internal;
  if (FailNow("LoadBitmapW")) return nullptr;
  auto table = ModuleResourceTable(hInstance);
  if (!table) return nullptr;
  const ResourceEntry* entry = FindIn(*table, 2, lpBitmapName);
  return entry ? DeviceBitmapOf(entry->data, entry->size) : nullptr;
}

namespace winsim::internal {

void* BitmapFromFileBytes(const BYTE* bytes, size_t size) {
  constexpr size_t kFileHeader = 14;
  if (!bytes || size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const BYTE* info = bytes + kFileHeader;
  const DWORD header = static_cast<DWORD>(ReadLong(info));
  const DWORD offset = static_cast<DWORD>(ReadLong(bytes + 10));
  if (header < 40 || header > size - kFileHeader || offset < kFileHeader + header || offset > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The packed form a resource holds: the headers and colours, then the bits, whatever lies
  // between them in the file.
  WORD bits = ReadWord(info + 14);
  ULONGLONG colors = static_cast<DWORD>(ReadLong(info + 32));
  if (colors == 0 && bits <= 8) colors = 1ull << bits;
  if (ReadLong(info + 16) == 3 && header == 40) colors = 3;
  const ULONGLONG table = header + colors * 4;
  if (kFileHeader + table > offset) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<BYTE> dib(info, info + table);
  dib.insert(dib.end(), bytes + offset, bytes + size);
  return DeviceBitmapOf(dib.data(), static_cast<DWORD>(dib.size()));
}

}  // namespace winsim::internal
