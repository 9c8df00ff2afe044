// Device contexts. A DC is a set of drawing attributes (selected pen, brush and font, colours,
// mixes, clip region, current position) in front of a device: whatever owns the surface the
// drawing lands on. Drawing calls turn the attributes into engine objects and hand them to the
// device's Draw, which runs them once (or once per band) against its surface; the dispatch
// (dispatch.h) then calls the driver's entry when the surface hooks the call and the engine
// otherwise.
//
// A printer DC's device is a PrinterDevice (printer_device.h): the rendering library's PDEV and
// surface. A memory DC plugs in as a device of its own: it owns an engine bitmap made with
// EngCreateBitmap (the bitmap selected into it), has no driver and no hooks, and its Draw runs
// each operation once at origin (0, 0); every drawing call then renders through the engine.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ddi/region.h"
#include "gdi/objects.h"
#include "winsim/ddi.h"

namespace winsim::gdi {

class DcDevice;

// One run of a drawing operation against a surface: the band's origin on the page (drawing
// coordinates minus the origin are surface coordinates) and the part of the page it covers.
struct Frame {
  SURFOBJ* so;
  POINTL origin;
  RECTL bounds;  // page coordinates the surface covers
  DcDevice* device;
};

using Operation = std::function<BOOL(Frame&)>;

class DcDevice {
 public:
  virtual ~DcDevice() = default;
  virtual SURFOBJ* Surface() = 0;
  virtual FLONG Hooks() = 0;
  // The driver's entry point of a DDI index, or null.
  virtual PFN Entry(ULONG index) = 0;
  virtual HDEV Hdev() = 0;
  // Runs a drawing operation now, or keeps it for the bands of the page.
  virtual BOOL Draw(Operation op) = 0;
  // True when Draw keeps operations to play after the call that drew them has returned, so what
  // they read of the caller's memory must be copied first.
  virtual bool KeepsDrawing() { return false; }
  // Size of the drawing area in device pixels.
  virtual SIZEL PageSize() = 0;
  virtual int DeviceCaps(int index) = 0;
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;  // a memory DC's selected bitmap
  HGDIOBJ palette = nullptr;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fill_mode = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  UINT text_align = TA_LEFT | TA_TOP;
  POINT position{0, 0};
  std::optional<ddi::Region> clip;  // none: the whole page
};

class DeviceContext {
 public:
  explicit DeviceContext(std::unique_ptr<DcDevice> device);
  DcDevice& device() { return *device_; }
  void set_device(std::unique_ptr<DcDevice> device) { device_ = std::move(device); }
  DcState state;
  std::vector<DcState> saved;

  std::shared_ptr<GdiObject> Selected(DWORD type) const;

 private:
  std::unique_ptr<DcDevice> device_;
};

WINSIM_API HDC InsertDc(std::shared_ptr<DeviceContext> dc);
WINSIM_API std::shared_ptr<DeviceContext> FindDc(HDC hdc);
bool RemoveDc(HDC hdc);
bool IsDc(HGDIOBJ handle);
// True when some DC has the object selected.
bool ObjectSelected(HGDIOBJ handle);

}  // namespace winsim::gdi
