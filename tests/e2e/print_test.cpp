// A document printed through winsim's printer DC with the built zemagr.dll and zemaspl.dll: the
// job stream that lands in the spooler, frame by frame and record by record.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "../../src/tools/zemahost/job_stream.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "winsim/ddi.h"
#include "winsim/gdi.h"

namespace zema {
namespace {

using stream::StreamFrame;
using stream::StreamRecord;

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
    DriverContext* context = ContextOpen(printer_, printer_, kClassRenderingAsPassed);
    EXPECT_NE(context, nullptr);
    if (!context) return {};
    for (const auto& [id, value] : std::map<int, ItemValue>{{7, 1}, {8, 9}, {14, 600}, {15, 2}, {38, 600}, {39, 600}}) ItemSetValue(context, id, value);
    for (const auto& [id, value] : items) ItemSetValue(context, id, value);
    std::vector<std::uint8_t> devmode(ContextGetDevmode(context), ContextGetDevmode(context) + DevmodeGetSize());
    ContextRelease(context, kReleaseDestroy);
    auto* public_part = reinterpret_cast<DEVMODEW*>(devmode.data());
    public_part->dmSize = static_cast<WORD>(DevmodeGetPublicSize());
    public_part->dmDriverExtra = static_cast<WORD>(DevmodeGetPrivateSize());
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

  // Prints `pages` pages and answers the job's stream as the spooler-side library kept it.
  Job Print(const std::vector<std::uint8_t>& devmode, int pages) {
    Job job;
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << "CreateDCW failed, error " << GetLastError();
    if (!dc) return job;
    DOCINFOW doc{sizeof(DOCINFOW), u"Proof sheet", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    EXPECT_GT(id, 0);
    for (int page = 0; page < pages; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      DrawPage(dc);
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
  EXPECT_EQ(job.Types(), "F3 F4 F0 F5 F1 F4 F0 F5 F1 ");
  EXPECT_TRUE(job.frames[2].bytes.empty());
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

TEST_F(PrintJob, RasterPagesArriveAsBandsOfBitmapRecords) {
  // At 300 dpi: the page is 2,380 x 3,408 pixels.
  const Job job = Print(Devmode({{kImagePrint, 1}, {kColorProcess, 2}, {14, 300}, {38, 300}, {39, 300}}), 2);
  ASSERT_TRUE(job.frames_ok);
  const auto pages = job.Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const Page& page : pages) {
    ASSERT_TRUE(page.records_ok);
    LONG covered = 0;
    for (const auto& record : page.records) {
      if (record.op != 0x20) continue;
      EXPECT_EQ(record.bytes[3] & 0x04, 0x04);  // drawn in raster mode
      EXPECT_EQ(record.I32(8), 0);
      EXPECT_EQ(record.I32(12), covered);  // bands follow each other down the page
      EXPECT_EQ(record.I32(32), 2380);
      covered += record.I32(36);
    }
    EXPECT_GE(covered, 3408);
    EXPECT_EQ(page.records.front().op, 0x60);
    EXPECT_EQ(page.records.back().op, 0x61);
  }
}

TEST_F(PrintJob, TheJobBindersFirstPageWritesOnlyTheJobStart) {
  const Job job = Print(Devmode({{kQuillet, 1}}), 2);
  ASSERT_TRUE(job.frames_ok);
  EXPECT_EQ(job.Types(), "F3 F4 F0 F5 F1 ");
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
  EXPECT_EQ(job.Types(), "F3 F4 F0 F5 F1 F3 F4 F0 F5 F1 ");
  // One channel for the whole job: the second page went to the library opened for the first.
  EXPECT_EQ(SplLog().find("DrvSplStartDocEx", 1), std::string::npos);
  EXPECT_NE(SplLog().find("DrvSplStartPage page=2"), std::string::npos);
}

// In vector mode a call the driver cannot draw itself (paths, text, a hatched brush) is declined
// and drawn by GDI's engine through the block transfers the driver does draw: every call that
// answers TRUE leaves drawing records on the page.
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
    for (const auto& record : pages[0].records) drawing += record.op == 0x10 || record.op == 0x20;
    EXPECT_GT(drawing, 0) << stream::CodeList(pages[0].records);
  }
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
