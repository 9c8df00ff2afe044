// A printer's rendering library driven as GDI drives it: PDEV and surface at creation, the
// document and page calls, banding, ResetDC and the tear-down.
#include "gdi/printer_device.h"

#include <cstdint>
#include <cstring>

#include "winsim/errors.h"
#include "winsim/modules.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace winsim::gdi {
namespace {

// A spooler answer of the two-call kind, as bytes.
template <class Call>
std::vector<BYTE> Query(Call call) {
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  if (needed == 0 || needed > 0x100000) return {};
  std::vector<BYTE> block(needed);
  if (!call(block.data(), needed, &needed)) return {};
  return block;
}

std::vector<BYTE> CopyDevmode(const DEVMODEW* devmode) {
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFields) || devmode->dmSize > sizeof(DEVMODEW)) return {};
  const size_t size = size_t{devmode->dmSize} + devmode->dmDriverExtra;
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + size);
}

// A caller's devmode carries no more private bytes than the printer's driver gives its own: the
// header's dmDriverExtra is all a caller says of its buffer's length, and a larger one would have
// the copy read past what was handed over. The driver's own are those of the printer's devmode as
// the spooler keeps it, else its configuration library's DC_EXTRA answer; a printer with neither
// gives nothing to judge by (-1), and a devmode is then taken as it declares itself.
int PrivateLimit(const std::u16string& printer, const PRINTER_INFO_2W& info) {
  if (info.pDevMode) return info.pDevMode->dmDriverExtra;
  const int extra = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_EXTRA, nullptr, nullptr);
  return extra >= 0 ? extra : -1;
}

bool Fits(const DEVMODEW* devmode, int private_limit) {
  return !devmode || private_limit < 0 || devmode->dmDriverExtra <= private_limit;
}

constexpr ULONG kPatterns = 6;

// A driver gives the printable size in millimetres, or as a negative number in micrometres;
// applications are always answered millimetres, rounded to the nearest.
int Millimetres(ULONG size_field) {
  const std::int64_t value = static_cast<LONG>(size_field);
  return static_cast<int>(value >= 0 ? value : (-value + 500) / 1000);
}  // HS_DDI_MAX: the hatch surfaces a driver may offer

}  // namespace

std::unique_ptr<PrinterDevice> PrinterDevice::Create(const std::u16string& printer, const DEVMODEW* devmode) {
  std::unique_ptr<PrinterDevice> device(new PrinterDevice);
  device->printer_ = printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &device->handle_, nullptr)) return nullptr;
  HANDLE h = device->handle_;
  const auto info2 = Query([&](LPBYTE p, DWORD n, LPDWORD needed) { return GetPrinterW(h, 2, p, n, needed); });
  const auto driver3 =
      Query([&](LPBYTE p, DWORD n, LPDWORD needed) { return GetPrinterDriverW(h, nullptr, 3, p, n, needed); });
  if (info2.empty() || driver3.empty()) return nullptr;
  const auto* printer_info = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
  const auto* driver_info = reinterpret_cast<const DRIVER_INFO_3W*>(driver3.data());
  if (printer_info->pPortName) device->port_ = printer_info->pPortName;
  device->private_limit_ = PrivateLimit(printer, *printer_info);
  if (!Fits(devmode, device->private_limit_)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Without a devmode of the caller's the current user's printing preferences apply when the
  // user stored some, else the printer's default devmode.
  if (!devmode) {
    const auto info9 = Query([&](LPBYTE p, DWORD n, LPDWORD needed) { return GetPrinterW(h, 9, p, n, needed); });
    if (!info9.empty()) device->devmode_ = CopyDevmode(reinterpret_cast<const PRINTER_INFO_9W*>(info9.data())->pDevMode);
  }
  if (device->devmode_.empty()) device->devmode_ = CopyDevmode(devmode ? devmode : printer_info->pDevMode);
  if (!driver_info->pDriverPath) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  // The configuration library hears the document events; a driver without one, or without the
  // export, simply gets none.
  if (driver_info->pConfigFile && driver_info->pConfigFile[0]) {
    device->config_ = LoadLibraryW(driver_info->pConfigFile);
    if (device->config_)
      device->document_event_ = reinterpret_cast<PFN_DrvDocumentEvent>(
          reinterpret_cast<void (*)()>(GetProcAddress(device->config_, "DrvDocumentEvent")));
  }
  DOCEVENT_CREATEDCPRE create{nullptr, device->printer_.data(),
                              device->devmode_.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(device->devmode_.data()),
                              FALSE};
  if (device->DocumentEvent(DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  device->library_ = DriverLibrary::Open(driver_info->pDriverPath);
  if (!device->library_) return nullptr;
  if (!device->Enable(device->devmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(device->devmode_.data()), false))
    return nullptr;
  return device;
}

bool PrinterDevice::Enable(const DEVMODEW* devmode, bool reset) {
  auto enable_pdev = library_->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto complete = library_->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  auto enable_surface = library_->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (!enable_pdev || !complete || !enable_surface) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  auto device = std::make_shared<ddi::Device>();
  device->realize_brush = library_->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  device->bit_blt = library_->Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  HDEV hdev = ddi::RegisterDevice(device);
  GDIINFO gdiinfo{};
  DEVINFO devinfo{};
  HSURF patterns[kPatterns] = {};
  std::vector<BYTE> copy = CopyDevmode(devmode);  // the driver may write into what it is given
  LogDdiCall("DrvEnablePDEV", devmode ? "devmode" : "no devmode");
  DHPDEV dhpdev = enable_pdev(copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data()),
                              port_.empty() ? nullptr : port_.data(), kPatterns, patterns, sizeof gdiinfo,
                              reinterpret_cast<ULONG*>(&gdiinfo), sizeof devinfo, &devinfo, hdev, printer_.data(), handle_);
  if (!dhpdev) {
    ddi::UnregisterDevice(hdev);
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  device->dhpdev = dhpdev;
  device->palette = ddi::PaletteFromHandle(devinfo.hpalDefault);
  if (reset) {
    auto reset_pdev = library_->Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    LogDdiCall("DrvResetPDEV");
    if (reset_pdev && !reset_pdev(dhpdev_, dhpdev)) {
      LogDdiCall("DrvDisablePDEV");
      library_->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev);
      ddi::UnregisterDevice(hdev);
      return false;
    }
    Disable();
  }
  hdev_ = hdev;
  device_ = device;
  dhpdev_ = dhpdev;
  gdiinfo_ = gdiinfo;
  devinfo_ = devinfo;
  LogDdiCall("DrvCompletePDEV");
  complete(dhpdev, hdev);
  LogDdiCall("DrvEnableSurface");
  hsurf_ = enable_surface(dhpdev);
  so_ = EngLockSurface(hsurf_);
  if (!so_) {
    Disable();
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

void PrinterDevice::Disable() {
  if (!dhpdev_) return;
  if (hsurf_) {
    LogDdiCall("DrvDisableSurface");
    if (auto disable = library_->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) disable(dhpdev_);
  }
  LogDdiCall("DrvDisablePDEV");
  if (auto disable = library_->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(dhpdev_);
  ddi::UnregisterDevice(hdev_);
  dhpdev_ = nullptr;
  hsurf_ = nullptr;
  so_ = nullptr;
  hdev_ = nullptr;
}

PrinterDevice::~PrinterDevice() {
  if (in_doc_) EndDoc(true);
  Disable();
  library_.reset();
  document_event_ = nullptr;
  if (config_) FreeLibrary(config_);
  if (handle_) ClosePrinter(handle_);
}

int PrinterDevice::DocumentEvent(int event, ULONG in_size, PVOID in) {
  if (!document_event_) return DOCUMENTEVENT_UNSUPPORTED;
  LogDdiCall("DrvDocumentEvent", [&] { return std::to_string(event); });
  return document_event_(handle_, event == DOCUMENTEVENT_CREATEDCPRE ? nullptr : hdc_, event, in_size, in, 0, nullptr);
}

FLONG PrinterDevice::Hooks() {
  auto* surface = ddi::SurfaceFromObj(so_);
  return surface ? surface->hooks : 0;
}

BOOL PrinterDevice::Draw(Operation op) {
  if (!in_page_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* surface = ddi::SurfaceFromObj(so_);
  if (surface && surface->banding) {
    page_.push_back(std::move(op));
    return TRUE;
  }
  Frame frame{so_, POINTL{0, 0}, RECTL{0, 0, so_->sizlBitmap.cx, so_->sizlBitmap.cy}, this};
  return op(frame);
}

bool PrinterDevice::KeepsDrawing() {
  const auto* surface = ddi::SurfaceFromObj(so_);
  return surface && surface->banding;
}

int PrinterDevice::DeviceCaps(int index) {
  const GDIINFO& g = gdiinfo_;
  switch (index) {
    case DRIVERVERSION: return static_cast<int>(g.ulVersion);
    case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
    case HORZSIZE: return Millimetres(g.ulHorzSize);
    case VERTSIZE: return Millimetres(g.ulVertSize);
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case PLANES: return static_cast<int>(g.cPlanes);
    case NUMCOLORS: return static_cast<int>(g.ulNumColors);
    case RASTERCAPS: return static_cast<int>(g.flRaster);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH: return g.szlPhysSize.cx;
    case PHYSICALHEIGHT: return g.szlPhysSize.cy;
    case PHYSICALOFFSETX: return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return g.ptlPhysOffset.y;
    default: return 0;
  }
}

int PrinterDevice::StartDoc(const DOCINFOW& info) {
  if (in_doc_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  const DOCINFOW* given = &info;
  if (DocumentEvent(DOCUMENTEVENT_STARTDOCPRE, sizeof given, &given) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  std::u16string name = info.lpszDocName ? info.lpszDocName : u"";
  DOC_INFO_1W doc{name.data(), const_cast<LPWSTR>(info.lpszOutput), const_cast<LPWSTR>(u"RAW")};
  const DWORD job = StartDocPrinterW(handle_, 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) return SP_ERROR;
  doc_name_ = name;
  job_ = job;
  if (!CallStartDoc()) {
    EndDocPrinter(handle_);
    return SP_ERROR;
  }
  in_doc_ = true;
  LONG job_id = static_cast<LONG>(job);
  DocumentEvent(DOCUMENTEVENT_STARTDOCPOST, sizeof job_id, &job_id);
  return static_cast<int>(job);
}

bool PrinterDevice::CallStartDoc() {
  LogDdiCall("DrvStartDoc", "job");
  auto start = library_->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  return !start || start(so_, doc_name_.data(), job_);
}

int PrinterDevice::EndDoc(bool abort) {
  if (!in_doc_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The driver hears of the document's end only after the last page was rendered: a page still
  // open is ended first. When it cannot be, the document was not finished and ends as aborted,
  // and the caller is told.
  bool page_ended = true;
  if (!abort && in_page_) page_ended = EndPage() > 0;
  if (!page_ended) abort = true;
  DocumentEvent(abort ? DOCUMENTEVENT_ABORTDOC : DOCUMENTEVENT_ENDDOCPRE);
  in_page_ = false;
  page_.clear();
  LogDdiCall("DrvEndDoc", abort ? "abort" : "");
  auto end = library_->Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  const BOOL ok = end ? end(so_, abort ? ED_ABORTDOC : 0) : TRUE;
  EndDocPrinter(handle_);
  in_doc_ = false;
  if (!abort) DocumentEvent(DOCUMENTEVENT_ENDDOCPOST);
  return ok && page_ended ? 1 : SP_ERROR;
}

int PrinterDevice::StartPage() {
  if (!in_doc_ || in_page_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (DocumentEvent(DOCUMENTEVENT_STARTPAGE) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  LogDdiCall("DrvStartPage");
  auto start = library_->Get<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (start && !start(so_)) return SP_ERROR;
  in_page_ = true;
  page_.clear();
  return 1;
}

bool PrinterDevice::PlayBands() {
  auto start = library_->Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto next = library_->Get<PFN_DrvNextBand>(INDEX_DrvNextBand);
  if (!start || !next) return false;
  POINTL band{0, 0};
  LogDdiCall("DrvStartBanding");
  if (!start(so_, &band)) return false;
  // A band count far beyond any page guards against a driver that never ends its page.
  for (int bands = 0; band.x != -1 && band.y != -1 && bands < 0x10000; ++bands) {
    Frame frame{so_, band, RECTL{band.x, band.y, band.x + so_->sizlBitmap.cx, band.y + so_->sizlBitmap.cy}, this};
    for (Operation& op : page_) op(frame);
    LogDdiCall("DrvNextBand");
    if (!next(so_, &band)) return false;
  }
  return true;
}

int PrinterDevice::EndPage() {
  if (!in_page_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (DocumentEvent(DOCUMENTEVENT_ENDPAGE) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  in_page_ = false;
  auto* surface = ddi::SurfaceFromObj(so_);
  bool ok;
  if (surface && surface->banding) {
    ok = PlayBands();  // the driver sends the page after its last band
  } else {
    LogDdiCall("DrvSendPage");
    auto send = library_->Get<PFN_DrvSendPage>(INDEX_DrvSendPage);
    ok = !send || send(so_);
  }
  page_.clear();
  return ok ? 1 : SP_ERROR;
}

int PrinterDevice::Escape(int escape, int cj_in, LPCSTR in, int cj_out, LPSTR out) {
  if (cj_in < 0 || cj_out < 0) return 0;
  DOCEVENT_ESCAPE event{escape, cj_in, const_cast<LPSTR>(in)};
  if (DocumentEvent(DOCUMENTEVENT_ESCAPE, sizeof event, &event) == DOCUMENTEVENT_FAILURE) return 0;
  auto esc = library_->Get<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!esc) return 0;
  LogDdiCall("DrvEscape", [&] { return std::to_string(escape) + " in=" + std::to_string(cj_in); });
  return static_cast<int>(esc(so_, static_cast<ULONG>(escape), static_cast<ULONG>(cj_in), const_cast<LPSTR>(in),
                              static_cast<ULONG>(cj_out), out));
}

bool PrinterDevice::Reset(const DEVMODEW* devmode) {
  if (in_page_ || !Fits(devmode, private_limit_)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<BYTE> copy = CopyDevmode(devmode);
  PDEVMODEW given = copy.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(copy.data());
  if (DocumentEvent(DOCUMENTEVENT_RESETDCPRE, sizeof given, &given) == DOCUMENTEVENT_FAILURE) return false;
  if (!copy.empty()) devmode_ = copy;
  if (!Enable(devmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode_.data()), true)) return false;
  // Inside a document the new PDEV is told of it: the document goes on with the new settings.
  if (in_doc_ && !CallStartDoc()) return false;
  DocumentEvent(DOCUMENTEVENT_RESETDCPOST);
  return true;
}

}  // namespace winsim::gdi
