// A document printed through winsim's printer DC with the built zemagr.dll and zemaspl.dll: the
// job stream that lands in the spooler, frame by frame and record by record.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../common/driver_machine.h"
#include "../../src/tools/zemadump/job_stream.h"
#include "../../src/tools/zemahost/job_stream.h"
#include "print_page.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/ddi.h"
#include "winsim/gdi.h"
#include "winsim/testing_modules.h"

namespace zema {
namespace {

using stream::StreamFrame;
using stream::StreamRecord;

// Drawing kinds of the path record's flags.
constexpr int kPathStrokeKind = 0, kPathClipKind = 5;

constexpr int kImagePrint = 174, kColorProcess = 175, kMachineColor = 236, kQuillet = 727;

// What one page of the stream holds: its text frames and its records.
struct Page {
  std::string start_text;
  std::string end_text;
  std::vector<StreamRecord> records;
  bool records_ok = false;
};

struct Job {
  std::vector<StreamFrame> frames;
  bool frames_ok = false;
  std::string Types() const { return stream::CodeList(frames); }
  // Pages by their 0xF4 frames: the 0xF5 frames up to the next 0xF1 are the page's records.
  std::vector<Page> Pages() const {
    std::vector<Page> pages;
    std::vector<std::uint8_t> bytes;
    for (const auto& frame : frames) {
      if (frame.type == 0xF4) {
        pages.push_back({frame.Text(), {}, {}, false});
        bytes.clear();
      } else if (frame.type == 0xF5) {
        bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
      } else if (frame.type == 0xF1 && !pages.empty()) {
        pages.back().end_text = frame.Text();
        pages.back().records = stream::ReadRecords(bytes, &pages.back().records_ok);
      }
    }
    return pages;
  }
};

std::string CommentText(const StreamRecord& record) {
  return std::string(record.bytes.begin() + 4, record.bytes.begin() + 4 + record.bytes[1]);
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallStandIn("zemagr.dll"));
    ASSERT_TRUE(machine_.InstallStandIn("zemaspl.dll"));
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    // The test's own reference keeps the spooler-side library and its call log between jobs.
    spl_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaspl.dll");
    ASSERT_NE(spl_, nullptr);
    Spl<void (*)()>("ZemaSplClearLog")();
  }
  void TearDown() override {
    if (spl_) FreeLibrary(spl_);
  }

  template <class Fn>
  Fn Spl(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(spl_, name)));
  }

  std::string SplLog() {
    auto log = Spl<DWORD (*)(char*, DWORD)>("ZemaSplCallLog");
    std::string text(log(nullptr, 0), '\0');
    log(text.data(), static_cast<DWORD>(text.size()));
    text.pop_back();
    return text;
  }

  // A devmode of the sample model: A4 portrait at 600 dpi (print quality and resolution) in
  // colour, with the given items.
  std::vector<std::uint8_t> Devmode(const std::map<int, ItemValue>& items) {
    std::vector<std::pair<int, ItemValue>> all{{7, 1}, {8, 9}, {14, 600}, {15, 2}, {38, 600}, {39, 600}};
    all.insert(all.end(), items.begin(), items.end());
    std::vector<std::uint8_t> devmode = testing::DriverDevmode(printer_, all);
    if (devmode.empty()) return {};
    auto* public_part = reinterpret_cast<DEVMODEW*>(devmode.data());
    public_part->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COLOR;
    return devmode;
  }

  // One page: a black bar, a green box and a 2 x 2 picture drawn at its own size.
  static void DrawPage(HDC dc) {
    PatBlt(dc, 100, 100, 400, 50, BLACKNESS);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    HGDIOBJ old = SelectObject(dc, green);
    PatBlt(dc, 100, 200, 300, 300, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(green);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    StretchDIBits(dc, 600, 600, 2, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
  }

  // Prints `pages` pages drawn by `draw` and answers the job's stream as the spooler-side library
  // kept it.
  Job Print(const std::vector<std::uint8_t>& devmode, int pages, const std::function<void(HDC)>& draw = DrawPage) {
    Job job;
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << "CreateDCW failed, error " << GetLastError();
    if (!dc) return job;
    DOCINFOW doc{sizeof(DOCINFOW), u"Proof sheet", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    EXPECT_GT(id, 0);
    for (int page = 0; page < pages; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      draw(dc);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return ReadJob(id);
  }

  // The job's stream as the spooler-side library kept it.
  Job ReadJob(int id) {
    Job job;
    job.frames = stream::ReadFrames(stream::ReadFileBytes(machine_.root() / "spooler/jobs" / (std::to_string(id) + ".zjs")),
                                    &job.frames_ok);
    return job;
  }

  testing::DriverMachine machine_;
  HANDLE printer_ = nullptr;
  HMODULE spl_ = nullptr;
};

TEST_F(PrintJob, TwoVectorPagesFrameTheirRecordsWithTheModelsCommandText) {
  const Job job = Print(Devmode({{kMachineColor, 1}}), 2);
  ASSERT_TRUE(job.frames_ok);
  EXPECT_EQ(job.Types(), "F3 F3 F4 F0 F5 F1 F4 F0 F5 F1 ");
  EXPECT_TRUE(job.frames[3].bytes.empty());
  // The first page's fixed block follows the job-start text, one job line each.
  const std::string block = job.frames[1].Text();
  EXPECT_EQ(block.rfind("@PJL SET ICMPROCESSOR = ", 0), 0u) << block;
  EXPECT_TRUE(block.ends_with("@PJL SET JOBNAME = \"Proof sheet\" \r\n")) << block;
  // The job-start text opens with the job's first command strings and ends by entering the
  // device's language; the page texts are the model's page commands.
  const std::string job_start = job.frames[0].Text();
  EXPECT_EQ(job_start.rfind("\x1b%-12345X@PJL\r\n@PJL JOB\r\n", 0), 0u) << job_start;
  EXPECT_TRUE(job_start.ends_with("@PJL ENTER LANGUAGE=ZEMA\r\n")) << job_start;

  const auto pages = job.Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const Page& page : pages) {
    EXPECT_EQ(page.start_text.rfind("\x1b[ZP", 0), 0u);
    EXPECT_EQ(page.end_text, "\x1b[ZE");
    ASSERT_TRUE(page.records_ok);
    // Page start, the black bar (solid black brush, colours, opaque, BLACKNESS as 0xFF, the
    // rectangle), the green box (a colour change and PATCOPY sent as SRCCOPY), the picture as a
    // bitmap record under the SRCCOPY already sent, and the page end.
    ASSERT_EQ(stream::CodeList(page.records), "60 70 40 30 32 31 10 30 31 10 20 70 61 ");
    const auto& records = page.records;
    EXPECT_EQ(records[0].U32(4), 4763u);  // printable width and length of A4 at 600 dpi
    EXPECT_EQ(records[0].U32(8), 6818u);
    EXPECT_EQ(records[0].bytes[12] | records[0].bytes[13] << 8, 600);
    EXPECT_EQ(CommentText(records[1]).rfind("StartPage : ", 0), 0u);
    EXPECT_EQ(CommentText(records[1]).size(), 24u);
    EXPECT_EQ(records[5].bytes[1], 0xFF);
    EXPECT_EQ(records[6].bytes[2], 1);  // fill kind
    EXPECT_EQ(records[6].I32(24), 100);
    EXPECT_EQ(records[6].I32(36), 150);
    EXPECT_EQ(records[8].bytes[1], 0xCC);
    EXPECT_EQ(records[9].I32(32), 400);
    const StreamRecord& bitmap = records[10];
    // The sample model prints monochrome: the 24-bit picture is sent as 8-bit grey.
    EXPECT_EQ(bitmap.bytes[2] & 0x0F, 2);
    EXPECT_EQ(bitmap.bytes[2] & 0x10, 0x10);
    EXPECT_EQ(bitmap.I32(8), 600);
    EXPECT_EQ(bitmap.I32(32), 2);
    EXPECT_EQ(bitmap.I32(36), 2);
    EXPECT_EQ(CommentText(records[11]).rfind("SendPage : ", 0), 0u);
  }
  EXPECT_EQ(SplLog(),
            "DrvSplStartDocEx job=1\nDrvSplStartPage page=1\nDrvSplEndPage page=1\nDrvSplStartPage page=2\n"
            "DrvSplEndPage page=2\nDrvSplEndDoc job=1 bytes=" +
                std::to_string(std::filesystem::file_size(machine_.root() / "spooler/jobs/1.zjs")) +
                "\nDrvSplClose\n");
}

// The rendering library stays loaded from one job of the process to the next, and with it the
// model image it read: a model description changed between two jobs reaches the second.
TEST_F(PrintJob, AModelDescriptionChangedBetweenJobsReachesTheNextJob) {
  const auto devmode = Devmode({});
  const Job first = Print(devmode, 1);
  ASSERT_TRUE(first.frames_ok);
  EXPECT_EQ(first.frames[0].Text().rfind("\x1b%-12345X@PJL\r\n@PJL JOB\r\n", 0), 0u) << first.frames[0].Text();

  const auto source = machine_.DriverFolder() / (std::string(testing::kSampleModel) + ".ZCS");
  const auto bytes = stream::ReadFileBytes(source);
  std::string text(bytes.begin(), bytes.end());
  const std::string job_command = "\"@PJL JOB<0D><0A>\"";
  const size_t at = text.find(job_command);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, job_command.size(), "\"@PJL JOB START<0D><0A>\"");
  std::ofstream(source, std::ios::binary | std::ios::trunc) << text;

  const Job second = Print(devmode, 1);
  ASSERT_TRUE(second.frames_ok);
  EXPECT_EQ(second.frames[0].Text().rfind("\x1b%-12345X@PJL\r\n@PJL JOB START\r\n", 0), 0u) << second.frames[0].Text();
}

// The rendering library and the spooler-side library it opens stay loaded from one job to the
// next once nothing else holds them: the second job maps no library, and the spooler-side
// library, loaded again, still has the first job's calls in its log.
TEST_F(PrintJob, TheJobLibrariesStayLoadedBetweenJobs) {
  FreeLibrary(spl_);
  spl_ = nullptr;
  const auto devmode = Devmode({});
  ASSERT_TRUE(Print(devmode, 1).frames_ok);
  const std::uint64_t mappings = winsim::testing::LibraryMappings();
  ASSERT_TRUE(Print(devmode, 1).frames_ok);
  EXPECT_EQ(winsim::testing::LibraryMappings(), mappings);
  spl_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaspl.dll");
  ASSERT_NE(spl_, nullptr);
  EXPECT_EQ(winsim::testing::LibraryMappings(), mappings);
  const std::string log = SplLog();
  EXPECT_NE(log.find("DrvSplEndDoc job=1 "), std::string::npos) << log;
  EXPECT_NE(log.find("DrvSplEndDoc job=2 "), std::string::npos) << log;
}

// The spooler-side library lives as long as the process: its call log keeps the last calls only.
TEST_F(PrintJob, TheSpoolerSideLogKeepsTheLastCalls) {
  constexpr int kKept = 1024;
  auto close = Spl<BOOL(WINAPI*)(ULONG_PTR)>("DrvSplClose");
  auto start_page = Spl<BOOL(WINAPI*)(ULONG_PTR)>("DrvSplStartPage");
  start_page(0);  // the oldest line, pushed out by the ones below
  for (int i = 0; i < kKept - 1; ++i) close(0);
  start_page(0);
  std::string expected;
  for (int i = 0; i < kKept - 1; ++i) expected += "DrvSplClose\n";
  EXPECT_EQ(SplLog(), expected + "DrvSplStartPage page=0\n");
}

TEST_F(PrintJob, RasterPagesArriveAsBandsOfBitmapRecords) {
  // At 300 dpi: the page is 2,380 x 3,408 pixels.
  const Job job = Print(Devmode({{kImagePrint, 1}, {kColorProcess, 2}, {14, 300}, {38, 300}, {39, 300}}), 2);
  ASSERT_TRUE(job.frames_ok);
  const auto pages = job.Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const Page& page : pages) {
    ASSERT_TRUE(page.records_ok);
    // Bands follow each other down the page; of each only its runs of rows that are not white
    // are sent, so the records go down the page without overlapping, leaving out white rows.
    LONG covered = 0;
    int bitmaps = 0;
    for (const auto& record : page.records) {
      if (record.op != 0x20) continue;
      ++bitmaps;
      EXPECT_EQ(record.bytes[3] & 0x04, 0x04);  // drawn in raster mode
      EXPECT_EQ(record.I32(8), 0);
      EXPECT_GE(record.I32(12), covered);
      EXPECT_EQ(record.I32(32), 2380);
      EXPECT_GT(record.I32(36), 0);
      covered = record.I32(12) + record.I32(36);
    }
    EXPECT_GT(bitmaps, 0);
    EXPECT_EQ(page.records.front().op, 0x60);
    EXPECT_EQ(page.records.back().op, 0x61);
  }
}

TEST_F(PrintJob, TheJobBindersFirstPageWritesOnlyTheJobStart) {
  const Job job = Print(Devmode({{kQuillet, 1}}), 2);
  ASSERT_TRUE(job.frames_ok);
  EXPECT_EQ(job.Types(), "F3 F3 F4 F0 F5 F1 ");
  ASSERT_EQ(job.Pages().size(), 1u);
  EXPECT_EQ(job.Pages()[0].records.front().op, 0x60);
}

TEST_F(PrintJob, AResetBetweenPagesKeepsTheJobAndStartsItsTextAgain) {
  const std::vector<std::uint8_t> devmode = Devmode({{kMachineColor, 1}});
  HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Reset", nullptr, nullptr, 0};
  const int id = StartDocW(dc, &doc);
  ASSERT_GT(id, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(devmode.data())), dc);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const Job job = ReadJob(id);
  ASSERT_TRUE(job.frames_ok);
  EXPECT_EQ(job.Types(), "F3 F3 F4 F0 F5 F1 F3 F4 F0 F5 F1 ");
  // One channel for the whole job: the second page went to the library opened for the first.
  EXPECT_EQ(SplLog().find("DrvSplStartDocEx", 1), std::string::npos);
  EXPECT_NE(SplLog().find("DrvSplStartPage page=2"), std::string::npos);
}

// In vector mode a call the driver draws (paths, a hatched brush) becomes its records, and one it
// cannot draw itself (text) is declined and drawn by GDI's engine through the block transfers the
// driver does draw: every call that answers TRUE leaves drawing records on the page.
TEST_F(PrintJob, EveryCallAnsweredTrueReachesThePage) {
  struct Case {
    const char* name;
    std::function<BOOL(HDC)> draw;
  };
  const Case cases[] = {
      {"Rectangle", [](HDC dc) { return Rectangle(dc, 100, 100, 300, 200); }},
      {"Ellipse", [](HDC dc) { return Ellipse(dc, 100, 100, 300, 200); }},
      {"LineTo",
       [](HDC dc) {
         MoveToEx(dc, 100, 100, nullptr);
         return LineTo(dc, 400, 250);
       }},
      {"TextOut", [](HDC dc) { return TextOutW(dc, 100, 100, u"Proof", 5); }},
      {"hatched PatBlt",
       [](HDC dc) {
         HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, hatch);
         const BOOL ok = PatBlt(dc, 100, 100, 64, 64, PATCOPY);
         SelectObject(dc, old);
         DeleteObject(hatch);
         return ok;
       }},
  };
  const std::vector<std::uint8_t> devmode = Devmode({{kMachineColor, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Calls", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    ASSERT_GT(id, 0);
    ASSERT_GT(StartPage(dc), 0);
    const BOOL answered = c.draw(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    if (std::string(c.name) == "TextOut" && !answered) continue;  // a machine without fonts draws no text
    EXPECT_TRUE(answered);
    const auto pages = ReadJob(id).Pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(pages[0].records_ok);
    int drawing = 0;
    for (const auto& record : pages[0].records)
      drawing += record.op == 0x10 || record.op == 0x11 || record.op == 0x12 || record.op == 0x20;
    EXPECT_GT(drawing, 0) << stream::CodeList(pages[0].records);
  }
}

// The devmodes of a page drawn as vector records and of one drawn as raster bands.
struct RenderingMode {
  const char* name;
  std::map<int, ItemValue> items;
};
const RenderingMode kRenderingModes[] = {{"vector", {{kMachineColor, 1}}},
                                         {"raster", {{kImagePrint, 1}, {kColorProcess, 2}, {14, 300}, {38, 300}, {39, 300}}}};

// The driver gives its printable size in micrometres; an application scaling by the page's size
// in millimetres gets the page the resolution gives.
TEST_F(PrintJob, ThePrintableSizeIsAnsweredInMillimetres) {
  for (const RenderingMode& mode : kRenderingModes) {
    SCOPED_TRACE(mode.name);
    const std::vector<std::uint8_t> devmode = Devmode(mode.items);
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr);
    for (const auto& [size, pixels, dpi] : {std::tuple{HORZSIZE, HORZRES, LOGPIXELSX}, std::tuple{VERTSIZE, VERTRES, LOGPIXELSY}}) {
      const double expected = GetDeviceCaps(dc, pixels) * 25.4 / GetDeviceCaps(dc, dpi);
      EXPECT_GT(GetDeviceCaps(dc, size), 0);
      EXPECT_NEAR(GetDeviceCaps(dc, size), expected, 1.0) << size;
    }
    DeleteDC(dc);
  }
}

// Drawing calls with coordinates at the ends of the 32-bit range, pictures of a bit count
// Windows refuses, and text beyond the 16-bit plane: each is cut to the page, refused or drawn,
// and the page still reaches the job, as vector records and as raster bands.
TEST_F(PrintJob, HostileDrawingCallsLeaveAWholePage) {
  struct Case {
    const char* name;
    std::function<bool(HDC)> draw;  // whether the call answered as Windows answers it
  };
  const Case cases[] = {
      {"text ending past the right end", [](HDC dc) { return TextOutW(dc, 2147483637, 100, u"Far", 3) != FALSE; }},
      {"text at the left and top ends", [](HDC dc) { return TextOutW(dc, -2147483647, -2147483647, u"Far", 3) != FALSE; }},
      {"text at the bottom end", [](HDC dc) { return TextOutW(dc, 100, INT_MAX, u"Far", 3) != FALSE; }},
      {"text with a surrogate pair", [](HDC dc) { return TextOutW(dc, 100, 100, u"A\xD83D\xDE00" u"B", 4) != FALSE; }},
      {"curve with control points near the end",
       [](HDC dc) {
         const POINT curve[] = {{100, 100}, {INT_MAX - 5, INT_MAX - 9}, {INT_MAX - 1, 10}, {INT_MAX, INT_MAX}};
         return PolyBezier(dc, curve, 4) != FALSE;
       }},
      {"dotted line from end to end",
       [](HDC dc) {
         HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, dotted);
         MoveToEx(dc, INT_MIN, INT_MIN, nullptr);
         const BOOL ok = LineTo(dc, INT_MAX, INT_MAX);
         SelectObject(dc, old);
         DeleteObject(dotted);
         return ok != FALSE;
       }},
      {"ellipse of the whole range", [](HDC dc) { return Ellipse(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX) != FALSE; }},
      {"rectangle at the low ends", [](HDC dc) { return Rectangle(dc, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5) != FALSE; }},
      {"picture of 7 bits per pixel",
       [](HDC dc) {
         std::vector<BYTE> header(sizeof(BITMAPINFOHEADER));  // exactly the header: no colour table follows
         const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
         std::memcpy(header.data(), &h, sizeof h);
         std::vector<BYTE> bits(4 * 4 * 4);
         return StretchDIBits(dc, 100, 100, 40, 40, 0, 0, 4, 4, bits.data(), reinterpret_cast<BITMAPINFO*>(header.data()),
                              DIB_RGB_COLORS, SRCCOPY) == 0;
       }},
  };
  for (const RenderingMode& mode : kRenderingModes) {
    const std::vector<std::uint8_t> devmode = Devmode(mode.items);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ": " + c.name);
      bool answered = false;
      const Job job = Print(devmode, 1, [&](HDC dc) { answered = c.draw(dc); });
      EXPECT_TRUE(answered);
      ASSERT_TRUE(job.frames_ok);
      const auto pages = job.Pages();
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_TRUE(pages[0].records_ok);
    }
  }
}

// A page of every drawing kind: wide and styled lines, a Bezier curve, ellipses, polygons filled
// by both rules, a clip region, hatch and pattern brushes.
void DrawShapes(HDC dc) {
  HPEN dashed = CreatePen(PS_DASH, 0, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, dashed);
  MoveToEx(dc, 100, 100, nullptr);
  LineTo(dc, 900, 100);
  LOGBRUSH blue{BS_SOLID, RGB(0, 0, 200), 0};
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 12, &blue, 0, nullptr);
  SelectObject(dc, wide);
  MoveToEx(dc, 100, 150, nullptr);
  LineTo(dc, 900, 150);
  const POINT curve[] = {{100, 300}, {300, 200}, {500, 400}, {700, 300}};
  PolyBezier(dc, curve, 4);
  SelectObject(dc, old_pen);
  Ellipse(dc, 100, 400, 400, 600);
  Ellipse(dc, 500, 400, 800, 600);  // the same state: only its path record
  const POINT star[] = {{300, 700}, {420, 1000}, {100, 800}, {500, 800}, {180, 1000}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  SetPolyFillMode(dc, ALTERNATE);
  Polygon(dc, star, 5);
  HRGN region = CreateRectRgn(600, 700, 700, 900);
  HRGN second = CreateRectRgn(750, 750, 900, 850);
  CombineRgn(region, region, second, RGN_OR);
  SelectClipRgn(dc, region);
  Ellipse(dc, 600, 700, 900, 900);
  SelectClipRgn(dc, nullptr);
  DeleteObject(second);
  DeleteObject(region);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
  HGDIOBJ old_brush = SelectObject(dc, hatch);
  Rectangle(dc, 100, 1100, 400, 1300);
  struct {
    BITMAPINFOHEADER header;
    BYTE bits[4 * 4 * 3];
  } dib{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
  for (int i = 0; i < 16; ++i) dib.bits[i * 3 + i % 3] = 255;
  HBRUSH pattern = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  SelectObject(dc, pattern);
  Ellipse(dc, 500, 1100, 800, 1300);
  SelectObject(dc, old_brush);
  DeleteObject(pattern);
  DeleteObject(hatch);
  DeleteObject(wide);
  DeleteObject(dashed);
}

TEST_F(PrintJob, ShapesBecomePathRecordsWhoseStateIsSentOnlyWhenItChanges) {
  const Job job = Print(Devmode({{kMachineColor, 1}}), 1, DrawShapes);
  ASSERT_TRUE(job.frames_ok);
  // The whole stream reads as valid with the stream reader, which checks every path and pattern.
  const auto bytes = stream::ReadFileBytes(machine_.root() / "spooler/jobs/1.zjs");
  std::string listing;
  const zemadump::StreamReport report = zemadump::ReadJobStream(bytes, &listing);
  EXPECT_TRUE(report.valid) << report.problem << " at " << report.offset;
  const auto pages = job.Pages();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_TRUE(pages[0].records_ok);
  std::map<std::uint8_t, std::vector<std::uint8_t>> last;
  std::set<int> path_kinds;
  int curves = 0, patterns = 0;
  for (const StreamRecord& record : pages[0].records) {
    const std::uint8_t op = record.op;
    if (op == 0x11 || op == 0x12) {
      path_kinds.insert(record.bytes[2] & 7);
      curves += op == 0x11;
    }
    // Colours also change with the drawing kind, which their record does not carry.
    if (op >= 0x31 && op <= 0x36) {
      EXPECT_NE(last[op], record.bytes) << "state record " << std::hex << int{op} << " sent again unchanged";
      last[op] = record.bytes;
    }
    if (op == 0x40) {
      const bool solid = !(record.bytes[1] & 0x80);
      patterns += !solid;
      EXPECT_FALSE(solid && !last[op].empty() && !(last[op][1] & 0x80)) << "a solid brush sent twice";
      last[op] = record.bytes;
    }
  }
  // Strokes, both fill rules with a pen around them, the clip region, and fills with a pattern
  // brush, which go out as a fill and then a stroke.
  EXPECT_EQ(path_kinds, (std::set<int>{kPathStrokeKind, 1, 3, 4, kPathClipKind}));
  EXPECT_GT(curves, 0);
  EXPECT_EQ(patterns, 2);  // the hatch and the pattern bitmap
  EXPECT_NE(listing.find("clip closed"), std::string::npos) << listing;
}

// Whether (x, y) lies inside the figures of a fill path record, by its fill rule.
bool InsideFill(const StreamRecord& record, double x, double y) {
  int winding = 0, crossings = 0;
  std::size_t at = 28;
  while (at + 12 <= record.bytes.size()) {
    const std::uint32_t segments = record.U32(at);
    std::vector<std::pair<double, double>> points{{record.I32(at + 4) / 16.0, record.I32(at + 8) / 16.0}};
    at += 12;
    for (std::uint32_t s = 0; s < segments; ++s) {
      const bool bezier = record.U32(at) == 1;
      const std::size_t end = at + (bezier ? 20 : 4);  // the segment's end point
      points.emplace_back(record.I32(end) / 16.0, record.I32(end + 4) / 16.0);
      at += bezier ? 28 : 12;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto [x0, y0] = points[i];
      const auto [x1, y1] = points[(i + 1) % points.size()];
      if ((y0 <= y) == (y1 <= y)) continue;
      if (x0 + (y - y0) / (y1 - y0) * (x1 - x0) <= x) continue;
      ++crossings;
      winding += y1 > y0 ? 1 : -1;
    }
  }
  const int kind = record.bytes[2] & 7;
  return kind == 2 || kind == 4 ? winding != 0 : crossings % 2 == 1;
}

// Whether the raster page is dark at (x, y): the band record that covers it, by its format; a
// point no record covers lies in a band's white rows, which are not sent.
bool DarkAt(const std::vector<StreamRecord>& records, LONG x, LONG y) {
  for (const StreamRecord& r : records) {
    if (r.op != 0x20) continue;
    const LONG x0 = r.I32(40), y0 = r.I32(44), width = r.I32(32), rows = r.I32(36);
    if (x < x0 || x >= x0 + width || y < y0 || y >= y0 + rows) continue;
    const std::uint8_t format = r.bytes[2];
    const int code = format & 0x0F;
    const int bits = (format & 0x10) ? 8 : code == 0 ? 1 : code == 2 ? 8 : 24;
    const std::size_t palette = (format & 0x30) ? 0 : code == 0 ? 8 : code == 2 ? 768 : 0;
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::uint8_t* row = r.bytes.data() + 56 + palette + row_bytes * static_cast<std::size_t>(y - y0);
    const LONG px = x - x0;
    if (bits == 24) return row[3 * px] + row[3 * px + 1] + row[3 * px + 2] < 384;
    if (bits == 8 && !palette) return row[px] < 128;
    const int index = bits == 8 ? row[px] : (row[px / 8] >> (7 - px % 8)) & 1;
    if (!palette) return index == 0;
    const std::uint8_t* entry = r.bytes.data() + 56 + 3 * index;
    return entry[0] + entry[1] + entry[2] < 384;
  }
  return false;
}

// Two black stars, one filled by the winding rule (its centre filled) and one by the alternate
// rule (its centre empty), drawn once as vector records and once as raster bands: at every probe
// the pixels agree with what the path records say.
TEST_F(PrintJob, VectorAndRasterPagesOfTheSameDrawingAgree) {
  auto draw = [](HDC dc) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (int mode : {WINDING, ALTERNATE}) {
      SetPolyFillMode(dc, mode);
      const LONG left = mode == WINDING ? 200 : 900;
      const POINT star[] = {{left + 300, 300}, {left + 480, 900}, {left, 520}, {left + 600, 520}, {left + 120, 900}};
      Polygon(dc, star, 5);
    }
  };
  const std::map<int, ItemValue> dpi{{14, 300}, {38, 300}, {39, 300}};
  auto with = [&](std::map<int, ItemValue> items) {
    items.insert(dpi.begin(), dpi.end());
    return items;
  };
  const Job vector_job = Print(Devmode(with({{kMachineColor, 1}})), 1, draw);
  const Job raster_job = Print(Devmode(with({{kImagePrint, 1}, {kColorProcess, 2}})), 1, draw);
  const auto vector_pages = vector_job.Pages(), raster_pages = raster_job.Pages();
  ASSERT_EQ(vector_pages.size(), 1u);
  ASSERT_EQ(raster_pages.size(), 1u);
  std::vector<StreamRecord> fills;
  for (const auto& record : vector_pages[0].records)
    if (record.op == 0x12 && (record.bytes[2] & 7) != 5) fills.push_back(record);
  ASSERT_EQ(fills.size(), 2u);
  struct Probe {
    LONG x, y;
  };
  // The centres, a point in an arm of each star, and points outside both.
  const Probe probes[] = {{500, 600}, {1200, 600}, {500, 330}, {1200, 330}, {250, 530},
                          {960, 530},  {100, 100},  {850, 600}, {1200, 950}};
  int inside = 0;
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    bool filled = false;
    for (const auto& fill : fills) filled = filled || InsideFill(fill, p.x + 0.5, p.y + 0.5);
    EXPECT_EQ(DarkAt(raster_pages[0].records, p.x, p.y), filled);
    inside += filled;
  }
  EXPECT_EQ(inside, 5);  // the winding star's centre and two arms of each star
}

// The strings of a page's text records: a string record's characters, a glyph list's characters,
// and a run of character records one after the other joined.
std::vector<std::u16string> PageStrings(const std::vector<StreamRecord>& records) {
  std::vector<std::u16string> strings;
  auto u16 = [](const StreamRecord& r, std::size_t at) { return static_cast<char16_t>(r.bytes[at] | r.bytes[at + 1] << 8); };
  std::uint8_t previous = 0;
  for (const auto& r : records) {
    if (r.op == 0x52) {
      const std::size_t count = u16(r, 32), advances = (r.bytes[2] & 0x80) ? count : 1;
      std::u16string text;
      for (std::size_t i = 0; i < count; ++i) text += u16(r, 36 + 2 * advances + 2 * i);
      strings.push_back(text);
    } else if (r.op == 0x55) {
      std::u16string text;
      for (std::size_t i = 0; i < u16(r, 32); ++i) text += u16(r, 36 + 6 * i + 4);
      strings.push_back(text);
    } else if (r.op == 0x51) {
      if (previous != 0x51) strings.emplace_back();
      strings.back() += u16(r, 32);
    }
    previous = r.op;
  }
  return strings;
}

// Text in three fonts: the vector page carries the strings drawn, with the download path and with
// the printer's own fonts switched on; the raster page shows them in its bands.
TEST_F(PrintJob, TextArrivesAsTheStringsDrawnAndShowsOnTheRasterPage) {
  const std::vector<std::u16string> lines = {u"Hello printer", u"Zema 123", u"日本語のテキスト"};
  auto draw = [&](HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    const char16_t* faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"IPAGothic"};
    for (int i = 0; i < 3; ++i) {
      LOGFONTW lf{};
      lf.lfHeight = -100;
      lf.lfCharSet = i == 2 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
      std::char_traits<char16_t>::copy(lf.lfFaceName, faces[i], std::char_traits<char16_t>::length(faces[i]));
      HFONT font = CreateFontIndirectW(&lf);
      HGDIOBJ old = SelectObject(dc, font);
      EXPECT_TRUE(TextOutW(dc, 200, 200 + 200 * i, lines[i].c_str(), static_cast<int>(lines[i].size())));
      SelectObject(dc, old);
      DeleteObject(font);
    }
  };
  const std::map<int, ItemValue> dpi{{14, 300}, {38, 300}, {39, 300}};
  struct Case {
    const char* what;
    std::map<int, ItemValue> items;
    std::uint8_t font_record;
    UINT code_page;
  };
  const Case cases[] = {
      {"glyph download", {}, 0x56, 1252},
      // The sample model's text bitmaps: glyphs of a bitmap font, each font named by record 0x56.
      {"the printer's own fonts on", {{item::zdmHidden2Func28, 1}}, 0x56, 1252},
      {"glyph download on a Japanese machine", {}, 0x56, 932},
      {"the printer's own fonts on a Japanese machine", {{item::zdmHidden2Func28, 1}}, 0x56, 932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winsim::MachineProfile profile;
    profile.ansi_code_page = c.code_page;
    machine_.SetProfile(profile);
    std::map<int, ItemValue> items = c.items;
    items.insert(dpi.begin(), dpi.end());
    const auto pages = Print(Devmode(items), 1, draw).Pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(pages[0].records_ok);
    EXPECT_EQ(PageStrings(pages[0].records), lines);
    int font_records = 0;
    for (const auto& r : pages[0].records) font_records += r.op == c.font_record;
    EXPECT_EQ(font_records, 3);
  }
  machine_.SetProfile(winsim::MachineProfile{});
  std::map<int, ItemValue> raster{{kImagePrint, 1}};
  raster.insert(dpi.begin(), dpi.end());
  const auto pages = Print(Devmode(raster), 1, draw).Pages();
  ASSERT_EQ(pages.size(), 1u);
  // Ink in each line's cell, none above the first.
  for (int i = 0; i < 3; ++i) {
    int dark = 0;
    for (LONG y = 200 + 200 * i; y < 300 + 200 * i; y += 4)
      for (LONG x = 200; x < 900; x += 4) dark += DarkAt(pages[0].records, x, y);
    EXPECT_GT(dark, 100) << i;
  }
  int above = 0;
  for (LONG x = 200; x < 900; x += 4) above += DarkAt(pages[0].records, x, 150);
  EXPECT_EQ(above, 0);
}

// The exports GDI and the spooler call by name.
class RenderingLibrary : public PrintJob {
 protected:
  template <class Fn>
  Fn Export(const char* name) {
    HMODULE library = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemagr.dll");
    libraries_.push_back(library);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
  }
  void TearDown() override {
    for (HMODULE library : libraries_) FreeLibrary(library);
    PrintJob::TearDown();
  }
  std::vector<HMODULE> libraries_;
};

TEST_F(RenderingLibrary, EnableDriverChecksTheEngineAndHandsOutTheTable) {
  auto enable = Export<PFN_DrvEnableDriver>("DrvEnableDriver");
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA data{};
  EXPECT_FALSE(enable(0x2FFFF, sizeof data, &data));
  EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
  EXPECT_FALSE(enable(0x30000, 15, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(enable(0x30000, 16, &data));
  EXPECT_EQ(data.iDriverVersion, 0x30101u);
  ASSERT_EQ(data.c, 35u);
  const ULONG order[35] = {0,  2,  1,  7,  3,  4,  35, 34, 33, 32, 57, 58, 18, 20, 69, 19, 23, 14,
                           15, 16, 12, 13, 24, 37, 26, 28, 27, 53, 64, 65, 70, 71, 68, 74, 76};
  for (ULONG row = 0; row < 35; ++row) {
    EXPECT_EQ(data.pdrvfn[row].iFunc, order[row]) << "row " << row;
    EXPECT_NE(data.pdrvfn[row].pfn, nullptr);
  }
  // PlgBlt, AlphaBlend, GradientFill and TransparentBlt share one entry that draws nothing.
  for (ULONG row = 31; row < 34; ++row) EXPECT_EQ(data.pdrvfn[row].pfn, data.pdrvfn[30].pfn);
  EXPECT_TRUE(reinterpret_cast<BOOL (*)()>(reinterpret_cast<void (*)()>(data.pdrvfn[30].pfn))());
}

TEST_F(RenderingLibrary, QueryDriverInfoAnswersUserMode) {
  auto query = Export<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
  ASSERT_NE(query, nullptr);
  BYTE buffer[4] = {};
  DWORD needed = 0;
  EXPECT_FALSE(query(DRVQUERY_USERMODE, buffer, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(query(DRVQUERY_USERMODE, buffer, 4, &needed));
  EXPECT_EQ(buffer[0], 1);
  EXPECT_FALSE(query(2, buffer, 4, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zema
