// Documents printed through winsim's printer DC on both sample models with the settings an
// application asks for in its devmode: colour or monochrome, one side or two, every resolution
// (and ones the model lacks). The job-start text, what the device context reports (GDIINFO) and
// the page records must tell the same story.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "print_page.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/ddi.h"
#include "winsim/gdi.h"

namespace zema {
namespace {

using stream::StreamFrame;
using stream::StreamRecord;

constexpr char16_t kMonoDriver[] = u"ORVEN pelora TK H3210 ZEMA";
constexpr char16_t kColourDriver[] = u"ORVEN pelora TK H4810 ZEMA";
constexpr char16_t kMonoPrinter[] = u"Mono";
constexpr char16_t kColourPrinter[] = u"Colour";

struct Model {
  const char16_t* printer;
  bool colour;                   // the machine prints colour
  std::vector<short> supported;  // resolutions, lowest first
  short fallback;                // the resolution of a request the model cannot print
};

const Model kMono{kMonoPrinter, false, {300, 600}, 600};
const Model kColour{kColourPrinter, true, {600, 1200}, 600};

// What one printed job shows.
struct Printed {
  std::string job_text;
  int logpixels = 0, horzres = 0, vertres = 0, bitspixel = 0;
  std::vector<StreamRecord> records;  // of the first page
  bool ok = false;
};

class PrintSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallStandIn("zemagr.dll"));
    ASSERT_TRUE(machine_.InstallStandIn("zemaspl.dll"));
    ASSERT_TRUE(machine_.InstallDriver(kMonoDriver, "ZEMH3210"));
    ASSERT_TRUE(machine_.InstallDriver(kColourDriver, "ZEMH4810"));
    ASSERT_NE(machine_.AddPrinter(kMonoPrinter, kMonoDriver), nullptr);
    ASSERT_NE(machine_.AddPrinter(kColourPrinter, kColourDriver), nullptr);
  }

  // An application's devmode: the public part with the fields it sets.
  static DEVMODEW Devmode(short color, short duplex, short quality, short paper = DMPAPER_A4) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmFields = DM_COLOR | DM_DUPLEX | DM_PRINTQUALITY | DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmColor = color;
    dm.dmDuplex = duplex;
    dm.dmPrintQuality = quality;
    dm.dmPaperSize = paper;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    return dm;
  }

  Printed Print(const char16_t* printer, const DEVMODEW& dm) {
    Printed printed;
    HDC dc = CreateDCW(nullptr, printer, nullptr, &dm);  // the driver's part follows the public one
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return printed;
    printed.logpixels = GetDeviceCaps(dc, LOGPIXELSX);
    printed.horzres = GetDeviceCaps(dc, HORZRES);
    printed.vertres = GetDeviceCaps(dc, VERTRES);
    printed.bitspixel = GetDeviceCaps(dc, BITSPIXEL);
    const auto frames = testing::ReadJobFrames(machine_.root(), testing::PrintOnePage(dc, u"Settings"));
    std::vector<std::uint8_t> list;
    for (const StreamFrame& frame : frames) {
      if (frame.type == 0xF3) printed.job_text += frame.Text();
      if (frame.type == 0xF5) list.insert(list.end(), frame.bytes.begin(), frame.bytes.end());
      if (frame.type == 0xF1) break;
    }
    printed.records = stream::ReadRecords(list, &printed.ok);
    return printed;
  }

  // The same with raster rendering asked for in the devmode's private part, which an
  // application gets from the driver's sheets.
  Printed PrintRaster(const char16_t* printer, const DEVMODEW& asked) {
    std::vector<std::uint8_t> devmode =
        testing::DriverDevmode(machine_.OpenPrinter(printer), {{item::zdmImagePrint, 1}});
    if (devmode.empty()) return {};
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmFields |= asked.dmFields;
    dm->dmColor = asked.dmColor;
    dm->dmDuplex = asked.dmDuplex;
    dm->dmPrintQuality = asked.dmPrintQuality;
    dm->dmPaperSize = asked.dmPaperSize;
    dm->dmOrientation = asked.dmOrientation;
    return Print(printer, *dm);
  }

  testing::DriverMachine machine_;
};

// The resolution, sides and colour of the job text, GDIINFO and the page start record agree with
// each other and with what the model can print.
void ExpectAgreement(const Model& model, const Printed& p, short resolution, bool duplex, bool colour) {
  ASSERT_TRUE(p.ok);
  ASSERT_FALSE(p.records.empty());
  const StreamRecord& start = p.records.front();
  ASSERT_EQ(start.op, 0x60);
  EXPECT_EQ(p.logpixels, resolution);
  EXPECT_EQ(start.bytes[12] | start.bytes[13] << 8, resolution);
  EXPECT_EQ(start.bytes[14] | start.bytes[15] << 8, resolution);
  EXPECT_EQ(static_cast<int>(start.U32(4)), p.horzres);
  EXPECT_EQ(static_cast<int>(start.U32(8)), p.vertres);
  EXPECT_NE(p.job_text.find("@PJL SET RESOLUTION=" + std::to_string(resolution) + "\r\n"), std::string::npos)
      << p.job_text;
  EXPECT_NE(p.job_text.find(duplex ? "@PJL SET DUPLEX=ON\r\n" : "@PJL SET DUPLEX=OFF\r\n"), std::string::npos)
      << p.job_text;
  const bool colour_job = model.colour && colour;
  EXPECT_NE(p.job_text.find(colour_job ? "RENDERMODE=COLOR" : "RENDERMODE=GRAYSCALE"), std::string::npos) << p.job_text;
  // A4 at this resolution: about 8.3 by 11.7 inches, less the margins.
  EXPECT_NEAR(p.horzres, resolution * 794 / 100, resolution / 3);
  EXPECT_NEAR(p.vertres, resolution * 1136 / 100, resolution / 3);
}

TEST_F(PrintSettings, JobTextGdiinfoAndPageRecordsAgreeOnEveryModelAndSetting) {
  for (const Model* model : {&kMono, &kColour}) {
    for (const short color : {short{DMCOLOR_MONOCHROME}, short{DMCOLOR_COLOR}}) {
      for (const short duplex : {short{DMDUP_SIMPLEX}, short{DMDUP_VERTICAL}}) {
        for (const short resolution : model->supported) {
          SCOPED_TRACE(::testing::Message() << (model->colour ? "colour model" : "monochrome model") << " dmColor "
                                            << color << " dmDuplex " << duplex << " " << resolution << " dpi");
          const Printed p = Print(model->printer, Devmode(color, duplex, resolution));
          ExpectAgreement(*model, p, resolution, duplex != DMDUP_SIMPLEX, color == DMCOLOR_COLOR);
        }
      }
    }
  }
}

// A resolution the model lacks is printed at one it has, and all three say so.
TEST_F(PrintSettings, AResolutionTheModelLacksBecomesOneItHas) {
  for (const Model* model : {&kMono, &kColour}) {
    for (const short asked : {short{150}, short{7}, short{2400}, static_cast<short>(model->colour ? 300 : 1200)}) {
      SCOPED_TRACE(::testing::Message() << (model->colour ? "colour model " : "monochrome model ") << asked << " dpi");
      const Printed p = Print(model->printer, Devmode(DMCOLOR_MONOCHROME, DMDUP_SIMPLEX, asked));
      ExpectAgreement(*model, p, model->fallback, false, false);
    }
  }
}

// Raster pages: a monochrome job is never sent as colour (its bands go out as 1-bit or as 8-bit
// grey, a third of the colour bytes), a colour job as 24-bit bands; both at the page's own width.
TEST_F(PrintSettings, RasterBandsHaveTheDepthOfTheJob) {
  struct Case {
    const Model* model;
    short color;
    short resolution;
    bool colour_bands;
  } cases[] = {
      {&kMono, DMCOLOR_MONOCHROME, 300, false},
      {&kMono, DMCOLOR_COLOR, 300, false},
      {&kColour, DMCOLOR_MONOCHROME, 600, false},
      {&kColour, DMCOLOR_COLOR, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.model->colour ? "colour model" : "monochrome model") << " dmColor " << c.color);
    const Printed p = PrintRaster(c.model->printer, Devmode(c.color, DMDUP_SIMPLEX, c.resolution, DMPAPER_A5));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.logpixels, c.resolution);
    int bands = 0;
    for (const StreamRecord& record : p.records) {
      if (record.op != 0x20) continue;
      ++bands;
      const int code = record.bytes[2] & 0x0F;
      const bool grey = (record.bytes[2] & 0x10) != 0;
      if (c.colour_bands) {
        EXPECT_EQ(code, 4);
        EXPECT_FALSE(grey);
      } else {
        EXPECT_TRUE(code == 0 || (code == 2 && grey)) << code;
      }
      EXPECT_EQ(record.I32(32), p.horzres);
    }
    EXPECT_GT(bands, 0);
  }
}

// A custom paper size the application gives in tenths of a millimetre is the job's page: the
// device context and the page start record are the entered size in dots.
TEST_F(PrintSettings, ACustomSizeIsTheJobsPage) {
  struct Case {
    short width, length;  // 0.1 mm
  } cases[] = {{2159, 2794}, {2100, 3300}, {1500, 2600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.length);
    DEVMODEW dm = Devmode(DMCOLOR_MONOCHROME, DMDUP_SIMPLEX, 600, DMPAPER_USER);
    dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    dm.dmPaperWidth = c.width;
    dm.dmPaperLength = c.length;
    const Printed p = Print(kColourPrinter, dm);
    ASSERT_TRUE(p.ok);
    ASSERT_FALSE(p.records.empty());
    EXPECT_EQ(static_cast<int>(p.records.front().U32(4)), p.horzres);
    EXPECT_EQ(static_cast<int>(p.records.front().U32(8)), p.vertres);
    EXPECT_EQ(p.horzres, c.width * 600 / 254);
    EXPECT_EQ(p.vertres, c.length * 600 / 254);
  }
}

}  // namespace
}  // namespace zema
