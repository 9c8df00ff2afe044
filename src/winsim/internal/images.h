// Icons, cursors and bitmaps the resource calls hand out. Each handle records what GDI and the
// window manager need of the picture: its size, its depth and the device-independent bitmap it
// came from (BITMAPINFOHEADER, colour table and bits as a resource holds them).
#pragma once

#include <memory>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

enum class ImageKind { Bitmap, Icon, Cursor };

struct Image {
  ImageKind kind = ImageKind::Bitmap;
  LONG width = 0;
  LONG height = 0;
  WORD bits_per_pixel = 0;
  bool shared = false;        // system and LoadIcon pictures: owned by the system, never destroyed
  WORD system_id = 0;         // IDI_* or IDC_* for the system's own pictures
  std::vector<BYTE> dib;      // empty for the system's own pictures
};

// A new handle for the picture, in a range no kernel handle uses.
WINSIM_API void* InsertImage(std::shared_ptr<const Image> image);

// The picture behind a handle, or null.
WINSIM_API std::shared_ptr<const Image> LookupImage(const void* handle);

// A GDI bitmap of the bytes of a bitmap file (file header, info header, colours, bits at the
// file header's offset); null with ERROR_INVALID_DATA when the bytes do not hold one.
WINSIM_API void* BitmapFromFileBytes(const BYTE* bytes, size_t size);

// Forgets a picture that is not shared (DeleteObject, DestroyIcon); false otherwise.
WINSIM_API bool RemoveImage(const void* handle);

}  // namespace winsim::internal
