// Printing as an application does: a device context on the printer with the user's printing
// preferences (else the printer's own settings) or a devmode the person passes, a document of test
// pages drawn through GDI, and the job stream that the spooler-side library keeps for the job.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "ui_script.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/devmode_merge.h"
#include "library/attach.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/ddi.h"
#include "winsim/gdi.h"
#include "winsim/machine.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

struct PrintOptions {
  std::u16string printer;
  bool test_page = false;
  bool raster = false;
  bool device_fonts = false;  // the printer's own fonts switched on: text by font name
  int pages = 1;
  std::string devmode;  // a file holding the devmode to print with
  std::string output;
  std::string png;
  std::string script;  // the person's answers to the dialogs the job opens
};

bool ParseOptions(const Args& args, PrintOptions* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--test-page") {
      options->test_page = true;
    } else if (arg == "--raster") {
      options->raster = true;
    } else if (arg == "--device-fonts") {
      options->device_fonts = true;
    } else if ((arg == "-o" || arg == "--png" || arg == "--pages" || arg == "--devmode" || arg == "--script") &&
               i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (arg == "--script") options->script = value;
      if (arg == "--devmode") options->devmode = value;
      if (arg == "-o") options->output = value;
      if (arg == "--png") options->png = value;
      if (arg == "--pages") options->pages = std::atoi(value.c_str());
    } else if (options->printer.empty() && arg.rfind("-", 0) != 0) {
      options->printer = Wide(arg);
    } else {
      return false;
    }
  }
  return !options->printer.empty() && options->test_page && options->pages >= 1 && options->pages <= 10000;
}

// A devmode from a file: its public part and its private part as dmSize and dmDriverExtra give
// them. Empty, with the reason in `problem`, for a file that holds no devmode.
std::vector<BYTE> ReadDevmodeFile(const std::string& path, std::string* problem) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || !std::filesystem::is_regular_file(path, error)) {
    *problem = "cannot be read";
    return {};
  }
  constexpr std::uintmax_t kLargest = 0x10000;
  if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size > kLargest) {
    *problem = "is no devmode: " + std::to_string(size) + " bytes";
    return {};
  }
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  FILE* file = std::fopen(path.c_str(), "rb");
  const bool read = file && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file) std::fclose(file);
  if (!read) {
    *problem = "cannot be read";
    return {};
  }
  DEVMODEW head{};
  std::memcpy(&head, bytes.data(), std::min(bytes.size(), sizeof head));
  if (head.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || head.dmSize > sizeof(DEVMODEW) ||
      size_t{head.dmSize} + head.dmDriverExtra > bytes.size()) {
    *problem = "is no devmode: dmSize " + std::to_string(head.dmSize) + " and dmDriverExtra " +
               std::to_string(head.dmDriverExtra) + " do not fit its " + std::to_string(size) + " bytes";
    return {};
  }
  bytes.resize(size_t{head.dmSize} + head.dmDriverExtra);
  return bytes;
}

// The printer's settings (or the given devmode merged into them: the person's file or the user's
// printing preferences) with raster rendering asked for (GDI renders the pages into bands) or the
// printer's own fonts switched on.
std::vector<BYTE> AdjustedDevmode(HANDLE printer, const std::vector<BYTE>& given, bool raster, bool device_fonts) {
  zema::DriverContext* context = zema::ContextOpen(printer, printer, zema::kClassRenderingAsPassed);
  if (!context) return {};
  if (!given.empty() && !zema::DevmodeValidateAndMerge(context, given.data(), 0x10008)) {
    zema::ContextRelease(context, zema::kReleaseDestroy);
    return {};
  }
  if (raster) zema::ItemSetValue(context, zema::item::zdmImagePrint, 1);
  if (device_fonts) zema::ItemSetValue(context, zema::item::zdmHidden2Func28, 1);
  const BYTE* working = zema::ContextGetDevmode(context);
  std::vector<BYTE> devmode(working, working + zema::DevmodeGetSize());
  zema::ContextRelease(context, zema::kReleaseDestroy);
  auto* head = reinterpret_cast<DEVMODEW*>(devmode.data());
  head->dmSize = static_cast<WORD>(zema::DevmodeGetPublicSize());
  head->dmDriverExtra = static_cast<WORD>(zema::DevmodeGetPrivateSize());
  return devmode;
}


// What the document prints with, in a line: colour, resolution, paper, orientation and sides.
std::string Describe(const std::vector<BYTE>& devmode) {
  if (devmode.size() < offsetof(DEVMODEW, dmYResolution)) return "the driver's defaults";
  DEVMODEW dm{};
  std::memcpy(&dm, devmode.data(), std::min(devmode.size(), sizeof dm));
  char text[160];
  std::snprintf(text, sizeof text, "%s, %d dpi, paper %d, %s, %s", dm.dmColor == DMCOLOR_COLOR ? "colour" : "monochrome",
                dm.dmPrintQuality, dm.dmPaperSize, dm.dmOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait",
                dm.dmDuplex == DMDUP_VERTICAL     ? "duplex (long edge)"
                : dm.dmDuplex == DMDUP_HORIZONTAL ? "duplex (short edge)"
                                                  : "simplex");
  return text;
}

// A 24-bit picture of colour ramps, bottom-up as DIBs are.
std::vector<BYTE> RampPicture(int size) {
  std::vector<BYTE> bits(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      BYTE* pixel = &bits[(static_cast<size_t>(y) * size + x) * 3];
      pixel[0] = static_cast<BYTE>(255 * x / size);
      pixel[1] = static_cast<BYTE>(255 * y / size);
      pixel[2] = static_cast<BYTE>(255 - 255 * x / size);
    }
  return bits;
}

void Fill(HDC dc, COLORREF color, int x, int y, int width, int height) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, x, y, width, height, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// One test page: colour fills, a black frame of blits, a picture at its own size and stretched,
// a one-bit checker, the shapes (lines, curves, ellipses, polygons, a clip region, brushes) and
// text.
bool DrawTestPage(HDC dc) {
  const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  const int unit = width / 20;
  bool ok = PatBlt(dc, unit, unit, width - 2 * unit, unit / 4, BLACKNESS) &&
            PatBlt(dc, unit, height - unit - unit / 4, width - 2 * unit, unit / 4, BLACKNESS);
  const COLORREF colors[] = {RGB(220, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(0, 200, 200), RGB(220, 0, 220),
                             RGB(240, 220, 0)};
  for (int i = 0; i < 6; ++i) Fill(dc, colors[i], unit * (1 + 3 * i), unit * 2, unit * 2, unit * 2);
  BITMAPINFO info{};
  constexpr int kPicture = 256;
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kPicture, kPicture, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<BYTE> ramp = RampPicture(kPicture);
  ok = StretchDIBits(dc, unit, unit * 5, kPicture, kPicture, 0, 0, kPicture, kPicture, ramp.data(), &info,
                     DIB_RGB_COLORS, SRCCOPY) != 0 && ok;
  ok = StretchDIBits(dc, unit * 6, unit * 5, unit * 12, unit * 12, 0, 0, kPicture, kPicture, ramp.data(), &info,
                     DIB_RGB_COLORS, SRCCOPY) != 0 && ok;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } checker_info{{sizeof(BITMAPINFOHEADER), 32, 32, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  std::vector<BYTE> checker(32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int b = 0; b < 4; ++b) checker[y * 4 + b] = ((y / 8) % 2) ? 0xF0 : 0x0F;
  ok = StretchDIBits(dc, unit, unit * 18, unit * 4, unit * 4, 0, 0, 32, 32, checker.data(),
                     reinterpret_cast<BITMAPINFO*>(&checker_info), DIB_RGB_COLORS, SRCCOPY) != 0 && ok;
  ok = DrawTestShapes(dc, unit * 6, unit * 18, unit / 2) && ok;
  ok = DrawTestText(dc, unit * 45 / 2, unit) && ok;
  return ok;
}

std::filesystem::path JobFile(int job) {
  return std::filesystem::path(winsim::MachineRoot()) / "spooler" / "jobs" / (std::to_string(job) + ".zjs");
}

// Copies the job stream to the host file `to` as a shell redirection would write it (a device such
// as /dev/full or a pipe included): empty when done, else why not, in the system's words for what
// failed (a full disk, a folder in the way, a folder that is not there).
std::string CopyOut(const std::filesystem::path& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "the job stream cannot be read: " + std::string(std::strerror(errno));
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int cause = errno;
    close(in);
    return cause == EISDIR ? "it is a folder" : std::strerror(cause);
  }
  int cause = 0;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t got = read(in, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) cause = errno;
      break;
    }
    for (ssize_t done = 0; done < got && cause == 0;) {
      const ssize_t wrote = write(out, chunk.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) cause = wrote < 0 ? errno : EIO;
      else done += wrote;
    }
    if (cause) break;
  }
  close(in);
  if (close(out) != 0 && cause == 0) cause = errno;
  return cause ? std::strerror(cause) : "";
}

}  // namespace

// The devmode GetPrinterW `level` holds for the printer: 9 the current user's printing
// preferences, 2 the printer's own settings. A device context without a devmode of its caller
// takes the first of them there is.
std::vector<BYTE> StoredDevmode(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed == 0 || needed > 0x100000) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, level, info.data(), needed, &needed)) return {};
  const DEVMODEW* devmode = level == 9 ? reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode
                                       : reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

int PrintDocument(const Args& args) {
  PrintOptions options;
  if (!ParseOptions(args, &options)) {
    std::fprintf(stderr,
                 "usage: zemahost print PRINTER --test-page [--devmode FILE] [--raster] [--device-fonts] [--pages N] [-o FILE]\n"
                 "                     [--png FILE] [--script FILE]\n");
    return 2;
  }
  // The answers are read before anything prints, so a script that cannot be read costs no job.
  std::vector<winsim::testing::UiAction> answers;
  if (!ReadScript(options.script, {ScriptTarget::kDialogs, {}, {}}, answers)) return 1;
  zema::CoreProcessAttach(zema::CoreVariant::Ui);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(options.printer.data(), &printer, nullptr)) {
    std::fprintf(stderr, "zemahost: printer \"%s\" not found (%s)\n", Narrow(options.printer).c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  // The user's printing preferences when stored, else the printer's own settings, unless the
  // person passed a devmode; raster or the printer's own fonts asked for on top. Without a devmode
  // of the person's, the device context is created without one and the system picks the same.
  std::vector<BYTE> devmode;
  std::vector<BYTE> preferences = StoredDevmode(printer, 9);
  std::string source = preferences.empty() ? "the printer's settings" : "the user's printing preferences";
  if (!options.devmode.empty()) {
    preferences.clear();
    std::string problem;
    devmode = ReadDevmodeFile(options.devmode, &problem);
    if (devmode.empty()) {
      std::fprintf(stderr, "zemahost: %s %s\n", options.devmode.c_str(), problem.c_str());
      ClosePrinter(printer);
      return 1;
    }
    source = "the devmode in " + options.devmode;
  }
  if (options.raster || options.device_fonts) {
    devmode = AdjustedDevmode(printer, devmode.empty() ? preferences : devmode, options.raster, options.device_fonts);
    if (devmode.empty()) {
      std::fprintf(stderr, "zemahost: the driver refuses the settings (%s)\n", ErrorText(GetLastError()).c_str());
      ClosePrinter(printer);
      return 1;
    }
  }
  std::printf("settings: %s (%s)\n", source.c_str(),
              Describe(!devmode.empty() ? devmode : !preferences.empty() ? preferences : StoredDevmode(printer, 2)).c_str());
  ClosePrinter(printer);
  HDC dc = CreateDCW(nullptr, options.printer.c_str(), nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!dc) {
    std::fprintf(stderr, "zemahost: no device context for \"%s\" (%s)\n", Narrow(options.printer).c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  DOCINFOW doc{sizeof(DOCINFOW), u"Test page", nullptr, nullptr, 0};
  // The dialogs the driver opens at the document's start (a billing code, a login) take the
  // script's answers; without a script each is closed as Escape closes it.
  QueueScript(std::move(answers));
  const int job = StartDocW(dc, &doc);
  bool ok = job > 0;
  for (int page = 1; ok && page <= options.pages; ++page) {
    ok = StartPage(dc) > 0 && DrawTestPage(dc) && EndPage(dc) > 0;
    if (options.pages > 1) std::fprintf(stderr, "\rpage %d of %d", page, options.pages);
  }
  if (options.pages > 1) std::fputc('\n', stderr);
  if (job > 0 && (ok ? EndDoc(dc) : AbortDoc(dc)) <= 0) ok = false;
  DeleteDC(dc);
  const bool script_failed = ReportScriptErrors(options.script);
  const size_t unanswered = ScriptActionsLeft();
  winsim::testing::ResetUserScript();
  if (unanswered != 0 && !script_failed)
    std::fprintf(stderr, "zemahost: the job's dialogs did not take every action of the script (%zu left)\n", unanswered);
  if (!ok) {
    std::fprintf(stderr, "zemahost: printing failed (%s)\n", ErrorText(GetLastError()).c_str());
    return 1;
  }
  std::error_code error;
  const auto file = JobFile(job);
  std::printf("job %d: %ju bytes of job stream in spooler/jobs/%d.zjs (%s, %d page%s)\n", job,
              static_cast<std::uintmax_t>(std::filesystem::file_size(file, error)), job, options.raster ? "raster" : "vector",
              options.pages, options.pages == 1 ? "" : "s");
  if (!options.output.empty()) {
    if (const std::string why = CopyOut(file, options.output); !why.empty()) {
      std::fprintf(stderr, "zemahost: cannot write %s: %s\n", options.output.c_str(), why.c_str());
      return 1;
    }
    std::printf("copied to %s\n", options.output.c_str());
  }
  if (!options.png.empty() && SaveRasterPagePng(file, options.png) != 0) return 1;
  return script_failed || unanswered != 0 ? 1 : 0;
}

}  // namespace zemahost
