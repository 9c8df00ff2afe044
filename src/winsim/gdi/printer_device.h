// The device behind a printer DC: the printer's rendering library (DRIVER_INFO_3 pDriverPath)
// with one PDEV and its surface, the document and page state, and the drawing of a page either
// straight onto the surface or, on a banding surface, kept and played once per band. The
// printer's configuration library (pConfigFile) stays loaded with the DC and hears the document
// events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddi/engine.h"
#include "gdi/dc.h"
#include "gdi/driver.h"
#include "winsim/printer_ui.h"

namespace winsim::gdi {

class PrinterDevice : public DcDevice {
 public:
  // Opens the printer, loads and enables its rendering library and a PDEV with a surface.
  // Null (last error set) when any step fails; what was made is undone.
  static std::unique_ptr<PrinterDevice> Create(const std::u16string& printer, const DEVMODEW* devmode);
  ~PrinterDevice() override;

  SURFOBJ* Surface() override { return so_; }
  FLONG Hooks() override;
  PFN Entry(ULONG index) override { return library_->Entry(index); }
  HDEV Hdev() override { return hdev_; }
  BOOL Draw(Operation op) override;
  bool KeepsDrawing() override;
  SIZEL PageSize() override { return SIZEL{static_cast<LONG>(gdiinfo_.ulHorzRes), static_cast<LONG>(gdiinfo_.ulVertRes)}; }
  int DeviceCaps(int index) override;

  int StartDoc(const DOCINFOW& info);
  int EndDoc(bool abort);
  int StartPage();
  int EndPage();
  int Escape(int escape, int cj_in, LPCSTR in, int cj_out, LPSTR out);
  // A new PDEV for the devmode that takes over from the current one (outside a page).
  bool Reset(const DEVMODEW* devmode);

  // The DC handle the events name, once the DC exists.
  void Attach(HDC hdc) { hdc_ = hdc; }
  // Sends a document event to the configuration library and answers its result;
  // DOCUMENTEVENT_UNSUPPORTED when the library has no DrvDocumentEvent.
  int DocumentEvent(int event, ULONG in_size = 0, PVOID in = nullptr);

 private:
  PrinterDevice() = default;
  // Enables a PDEV and its surface; the previous PDEV (if any) is handed over with DrvResetPDEV.
  bool Enable(const DEVMODEW* devmode, bool reset);
  void Disable();
  bool PlayBands();
  // DrvStartDoc for the current document on the current PDEV.
  bool CallStartDoc();

  std::u16string printer_;
  std::u16string port_;
  HANDLE handle_ = nullptr;
  HDC hdc_ = nullptr;
  HMODULE config_ = nullptr;
  PFN_DrvDocumentEvent document_event_ = nullptr;
  std::shared_ptr<DriverLibrary> library_;
  std::shared_ptr<ddi::Device> device_;
  HDEV hdev_ = nullptr;
  DHPDEV dhpdev_ = nullptr;
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
  GDIINFO gdiinfo_{};
  DEVINFO devinfo_{};
  std::vector<BYTE> devmode_;
  // The most private bytes a caller's devmode may claim, or -1 when the printer gives nothing to
  // judge by (see PrivateLimit).
  int private_limit_ = -1;
  std::u16string doc_name_;  // the current document's name and job, for a PDEV of a reset
  DWORD job_ = 0;
  bool in_doc_ = false;
  bool in_page_ = false;
  std::vector<Operation> page_;  // a banded page's drawing, played per band
};

}  // namespace winsim::gdi
