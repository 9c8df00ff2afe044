// Drawing calls of an application, as GDI hands them to the rendering library's entries
// (DrvStartDoc, DrvStartPage, DrvBitBlt, DrvStretchBlt, DrvCopyBits, DrvTextOut, DrvStrokePath,
// DrvFillPath): the input is decoded into a short document of calls with coordinates and sizes
// kept to the page, and whatever the calls, each answers (the run's timeout bounds it), the
// document ends, and the job stream it leaves in the spooler is one the job-stream reader takes
// whole, with the pages the document printed.
//
// Input: each call is seven bytes, the call's kind first, then six parameters; at most 24 calls
// and 3 pages.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "job_stream.h"
#include "machine_cleanup.h"
#include "../tests/common/driver_machine.h"
#include "winsim/gdi.h"

namespace {

using zema::fuzzing::Check;

constexpr std::size_t kCallBytes = 7;
constexpr int kMostCalls = 24, kMostPages = 3;
constexpr int kPicture = 4;  // the side of the pictures the calls copy, in pixels
constexpr const char16_t* kFaces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Courier New"};
constexpr DWORD kRops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, MERGECOPY, PATCOPY, PATINVERT,
                           DSTINVERT, BLACKNESS, WHITENESS, 0x00B8074A};

struct Fixture {
  zema::testing::DriverMachine machine;
  HDC dc = nullptr;
  HDC memory = nullptr;  // the source of the blits, a small colour bitmap in it
  int width = 0, height = 0;
};

// The printer's device context, made once; a memory context beside it for the copies.
Fixture& Fixed() {
  static Fixture* fixture = [] {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    auto* made = new Fixture();
    zema::fuzzing::RemoveAtExit(made->machine.root());
    if (!made->machine.InstallStandIn("zemagr.dll") || !made->machine.InstallStandIn("zemaspl.dll") ||
        !made->machine.InstallDriver() || !made->machine.AddPrinter())
      std::abort();
    made->dc = CreateDCW(nullptr, zema::testing::kSamplePrinter, nullptr, nullptr);
    made->memory = CreateCompatibleDC(made->dc);
    if (!made->dc || !made->memory) std::abort();
    HBITMAP bitmap = CreateCompatibleBitmap(made->dc, 16, 16);
    if (!bitmap) std::abort();
    SelectObject(made->memory, bitmap);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) SetPixel(made->memory, x, y, RGB(x * 16, y * 16, (x ^ y) * 16));
    made->width = GetDeviceCaps(made->dc, HORZRES);
    made->height = GetDeviceCaps(made->dc, VERTRES);
    if (made->width <= 0 || made->height <= 0) std::abort();
    return made;
  }();
  return *fixture;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The calls of one input, drawn on the page that is open.
class Calls {
 public:
  Calls(Fixture& fixture, const std::uint8_t* p) : f_(fixture), p_(p) {}
  // A place on the page (a little past its edges too) and a size up to an eighth of it.
  int X(int i) const { return p_[i] * (f_.width + f_.width / 8) / 256 - f_.width / 16; }
  int Y(int i) const { return p_[i] * (f_.height + f_.height / 8) / 256 - f_.height / 16; }
  int W(int i) const { return (p_[i] - 128) * f_.width / 1024; }
  int H(int i) const { return (p_[i] - 128) * f_.height / 1024; }
  COLORREF Colour() const { return RGB(p_[3], p_[4], p_[5]); }
  POINT Point(int i) const { return {X(i), Y(i + 1)}; }

  // One call of kind `kind`; answers whether it asks for a new page.
  bool Draw(std::uint8_t kind, std::vector<HGDIOBJ>& made) {
    HDC dc = f_.dc;
    switch (kind % 18) {
      case 0: PatBlt(dc, X(0), Y(1), W(2), H(3), kRops[p_[4] % std::size(kRops)]); break;
      case 1: Rectangle(dc, X(0), Y(1), X(0) + W(2), Y(1) + H(3)); break;
      case 2: Ellipse(dc, X(0), Y(1), X(0) + W(2), Y(1) + H(3)); break;
      case 3: {
        const POINT points[] = {Point(0), Point(2), Point(4)};
        Polyline(dc, points, 2 + p_[5] % 2);
        break;
      }
      case 4: {
        const POINT points[] = {Point(0), Point(2), Point(4)};
        Polygon(dc, points, 3);
        break;
      }
      case 5: {
        const POINT points[] = {Point(0), Point(2), Point(4), Point(1)};
        PolyBezier(dc, points, 4);
        break;
      }
      case 6: {
        char16_t text[4] = {};
        for (int i = 0; i < 4; ++i) text[i] = static_cast<char16_t>(p_[2 + i] < 32 ? u' ' + p_[2 + i] : p_[2 + i]);
        if (p_[5] & 1)
          ExtTextOutW(dc, X(0), Y(1), ETO_OPAQUE, nullptr, text, 4, nullptr);
        else
          TextOutW(dc, X(0), Y(1), text, 1 + p_[5] % 4);
        break;
      }
      case 7:
      case 8: {
        BITMAPINFO info{};
        const WORD bits = (p_[5] & 1) ? 32 : 24;
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kPicture, (p_[5] & 2) ? -kPicture : kPicture,
                                          1, bits, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<BYTE> picture(kPicture * kPicture * 4);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<BYTE>(p_[i % 6] + i * 13);
        if (kind % 18 == 7)
          StretchDIBits(dc, X(0), Y(1), W(2), H(3), 0, 0, kPicture, kPicture, picture.data(), &info, DIB_RGB_COLORS,
                        kRops[p_[4] % std::size(kRops)]);
        else
          SetDIBitsToDevice(dc, X(0), Y(1), kPicture, kPicture, 0, 0, 0, kPicture, picture.data(), &info,
                            DIB_RGB_COLORS);
        break;
      }
      case 9: BitBlt(dc, X(0), Y(1), 1 + p_[2] % 16, 1 + p_[3] % 16, f_.memory, 0, 0, kRops[p_[4] % std::size(kRops)]); break;
      case 10:
        StretchBlt(dc, X(0), Y(1), W(2), H(3), f_.memory, p_[4] % 8, p_[5] % 8, 1 + p_[4] % 8, 1 + p_[5] % 8,
                   kRops[p_[4] % std::size(kRops)]);
        break;
      case 11: Select(CreateSolidBrush(Colour()), made); break;
      case 12: Select(CreateHatchBrush(p_[0] % 6, Colour()), made); break;
      case 13: Select(CreatePen(p_[0] % 6, p_[1] % 24, Colour()), made); break;
      case 14: {
        LOGFONTW font{};
        font.lfHeight = -(4 + p_[0] % 96) * GetDeviceCaps(dc, LOGPIXELSY) / 72;
        font.lfEscapement = font.lfOrientation = (p_[1] % 8) * 450;
        font.lfWeight = (p_[2] & 1) ? FW_BOLD : FW_NORMAL;
        font.lfItalic = (p_[2] >> 1) & 1;
        font.lfUnderline = (p_[2] >> 2) & 1;
        const char16_t* face = kFaces[p_[3] % std::size(kFaces)];
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
        Select(CreateFontIndirectW(&font), made);
        SetTextColor(dc, RGB(p_[4], p_[5], p_[3]));
        break;
      }
      case 15:
        if (p_[4] & 1)
          SelectClipRgn(dc, nullptr);
        else
          IntersectClipRect(dc, X(0), Y(1), X(0) + W(2), Y(1) + H(3));
        break;
      case 16:
        SetROP2(dc, 1 + p_[0] % 16);
        SetBkMode(dc, 1 + p_[1] % 2);
        SetPolyFillMode(dc, 1 + p_[2] % 2);
        SetBkColor(dc, Colour());
        break;
      case 17: return true;
    }
    return false;
  }

 private:
  void Select(HGDIOBJ object, std::vector<HGDIOBJ>& made) {
    if (!object) return;
    SelectObject(f_.dc, object);
    made.push_back(object);
  }

  Fixture& f_;
  const std::uint8_t* p_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  HDC dc = fixture.dc;
  const int saved = SaveDC(dc);
  DOCINFOW doc{sizeof(DOCINFOW), u"Fuzz", nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  Check(job > 0, "a document starts");
  int pages = 0;
  Check(StartPage(dc) > 0, "a page starts");
  ++pages;
  std::vector<HGDIOBJ> made;
  const std::size_t calls = std::min<std::size_t>(size / kCallBytes, kMostCalls);
  for (std::size_t i = 0; i < calls; ++i) {
    const std::uint8_t* call = data + i * kCallBytes;
    if (!Calls(fixture, call + 1).Draw(call[0], made) || pages == kMostPages) continue;
    Check(EndPage(dc) > 0 && StartPage(dc) > 0, "a page ends and the next starts");
    ++pages;
  }
  Check(EndPage(dc) > 0, "the last page ends");
  Check(EndDoc(dc) > 0, "the document ends");
  RestoreDC(dc, saved);
  for (HGDIOBJ object : made) DeleteObject(object);

  const std::filesystem::path file = fixture.machine.root() / "spooler" / "jobs" / (std::to_string(job) + ".zjs");
  const std::vector<std::uint8_t> stream = ReadFile(file);
  std::filesystem::remove(file);
  const zemadump::StreamReport report = zemadump::ReadJobStream({stream.data(), stream.size()}, nullptr);
  if (!report.valid || report.aborted || report.pages != pages) {
    std::fprintf(stderr, "fuzz check failed: the job stream of %d pages reads as %s, %d pages, %s at %zu\n", pages,
                 report.valid ? "accepted" : "refused", report.pages, report.problem.c_str(),
                 static_cast<std::size_t>(report.offset));
    __builtin_trap();
  }
  return 0;
}
