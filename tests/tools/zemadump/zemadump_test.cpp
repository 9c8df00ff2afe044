// zemadump on hand-built job streams: a valid two-page document is listed frame by frame and
// record by record; every kind of malformed stream ends with exit code 1 and a message naming
// the offset of the problem.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "job_stream.h"
#include "stream_builder.h"

namespace zemadump::testing {
namespace {

// Runs the zemadump program on hand-built job streams and compares its exit code, listing and
// messages with what the stream's layout gives. The fixture writes a stream to a file in a
// temporary folder, starts the program through the shell and returns its exit status and both
// outputs as one value, whose status stays -1 when there was no normal exit. Several tests begin
// with the same valid job head and first page and append frames or change single bytes, so their
// expected offsets and counts depend on the exact sizes of that job. The last test calls the
// reader in process, with a generated source in place of a file.
struct DumpRun {
  int status = -1;
  std::string out;
  std::string err;
};

class Zemadump : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zemadump-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Each call overwrites the same job.zjs, so one test can dump several streams in turn. The
  // options go before the file name; when they are empty the shell drops the extra blank.
  DumpRun Dump(const Bytes& stream, const std::string& options = "") {
    const auto file = folder_ / "job.zjs";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    return Run(options + " " + file.string());
  }

  // zemadump with `arguments`, its standard output and standard error apart.
  DumpRun Run(const std::string& arguments) {
    const auto err = folder_ / "stderr";
    // popen gives a pipe for standard output only, so standard error goes to a file. The shell
    // splits `arguments` at blanks, which lets one string carry several options.
    const std::string command = std::string(ZEMA_BIN_DIR_PATH) + "/zemadump " + arguments + " 2>" + err.string();
    DumpRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe)) run.out += chunk.data();
    // pclose waits for the command to end, so the error file is complete when it is read below.
    const int status = pclose(pipe);
    // Ended by a signal, the command has no exit code; -1 cannot be mistaken for one, as exit
    // codes run from 0 to 255.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  }

  std::filesystem::path folder_;
};

// The listing test expects 44 bytes: 15 for the escape sequence with its first line, 10 for the
// JOB line and 19 for the COPIES line, each with its CR LF.
const std::string kJobText = "\x1b%-12345X@PJL\r\n@PJL JOB\r\n@PJL SET COPIES=2\r\n";
const std::string kFixedBlock = "@PJL SET ICMPROCESSOR = PREPROCESSOR \r\n";

// The job head and page 1 of a document: job-start text, the fixed block, the settings blob,
// then a page of state, fill and path records.
StreamBuilder JobWithFirstPage() {
  // Seven frames and eight records in all. The abort test's totals and the offsets in the listing
  // test count on this, so a frame or record added here changes them.
  StreamBuilder s;
  s.Text(kJobStart, kJobText);
  s.Text(kJobStart, kFixedBlock);
  s.Frame(kBlob, SettingsBlob());
  s.Text(kPageStart, "\x1b[ZP");
  s.Frame(kEmpty, {});
  // The records take 16 + 28 + 4 + 8 + 40 + 76 + 28 + 4 = 204 bytes, the size the listing's
  // summary of page 1 must show.
  s.Frame(kList, PageStartRecord(4961, 7016, 600) + CommentRecord("StartPage : 12:00:00.000") + RopRecord(0xCC) +
                     ColourRecord(0x0000FF) + FillRecord(100, 100, 200, 300) + LinePathRecord(3, 1) +
                     CommentRecord("SendPage : 12:00:01.000") + PageEndRecord());
  s.Text(kPageEnd, "\x1b[ZE");
  return s;
}

TEST_F(Zemadump, ListsAValidTwoPageDocument) {
  StreamBuilder s = JobWithFirstPage();
  // Page 2: a 1-bit bitmap with its palette, and a colour-matched 24-bit bitmap whose rows run on
  // through an empty frame into the next, as a flush between the pieces of a split bitmap leaves
  // them.
  Bytes wide = BitmapRecord(4, 2, 4, 0, 8);
  // The fourth byte is the high byte of the flags: with 0x24 in the third (24-bit format 4 and
  // 0x20 for no palette) the listing shows 0x000824.
  wide[3] |= 0x08;
  s.Text(kPageStart, "\x1b[ZP");
  s.Frame(kEmpty, {});
  s.Frame(kList, PageStartRecord(4961, 7016, 600) + CommentRecord("StartPage : 12:00:02.000") +
                     BitmapRecord(0, 100, 10, 6, 16) +
                     // An 8 x 4 glyph of rows 00 3C 3C 00: compressed as one zero and a repeat of
                     // two bytes, and raw.
                     GlyphLoadRecord(u'o', 8, 4, 2, {0x08 | 0x80, 0x3C}) + GlyphLoadRecord(u'o', 8, 4, 0, {0, 0x3C, 0x3C, 0}) +
                     Bytes(wide.begin(), wide.begin() + 56 + 16));
  // The wide bitmap starts at 0x79b and its first piece is a 56-byte head and two 8-byte rows, 72
  // bytes, so this frame stands at 0x7e3. Its own header and the next one take 16 bytes and the
  // last two rows 16 more, which puts the page end record at 0x803.
  s.Frame(kList, {});
  s.Frame(kList, Bytes(wide.begin() + 56 + 16, wide.end()) + PageEndRecord());
  s.Text(kPageEnd, "\x1b[ZE");

  DumpRun run = Dump(s.bytes());
  EXPECT_EQ(run.status, kStreamValid) << run.err;
  EXPECT_EQ(run.err, "");
  // Each text is looked for anywhere in the listing, so their order is not tested, except through
  // the offsets and the line breaks some of them contain.
  for (const char* expected : {
           "00000000  F3 job-start text, 44 bytes\n            | <1B>%-12345X@PJL\n            | @PJL JOB\n",
           "            | @PJL SET ICMPROCESSOR = PREPROCESSOR \n",
           "F7 settings blob, 1236 bytes\n            devmode 220 + 1016 bytes, private part \"ZEMA\"\n",
           "60 page start: 4961x7016 pixels at 600x600 dpi\n",
           "70 comment: \"StartPage : 12:00:00.000\"\n",
           "10 area fill: kind 1 bounds (100,100)-(200,300) fill (100,100)-(200,300)\n",
           "12 line path: fill alternate closed bounds (0,0)-(10,10) figures 1 lines 3 curves 0\n",
           "page 1: 8 records in 1 display-list frames (204 bytes): 10 x1 12 x1 30 x1 31 x1 60 x1 61 x1 70 x2;"
           " page-start text 4 bytes, page-end text 4 bytes\n",
           "20 bitmap: 1-bit flags 0x000000 bounds (10,20)-(110,30) source (0,0) 100x10 dest (10,20) 100x10\n",
           "20 bitmap: 24-bit no palette colour-matched flags 0x000824",
           "000007e3  F5 display list, 0 bytes\n            rows of the bitmap at 0000079b: 0 bytes\n",
           "            rows of the bitmap at 0000079b: 16 bytes\n00000803    61 page end\n",
           "54 glyph load: code 0x006f \"o\" bitmap 8x4, 2 bytes, compressed, 8 ink pixels\n",
           "54 glyph load: code 0x006f \"o\" bitmap 8x4, 4 bytes, raw, 8 ink pixels\n",
           "page 2: 7 records in 3 display-list frames",
           "2 pages, 15 records: valid\n",
       }) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n--- listing:\n" << run.out;
  }
  // The check prints its one summary line and no listing (the path in that line is random, so
  // the listing's words are looked for, not its opcodes).
  const std::string checked = Dump(s.bytes(), "--check").out;
  // Counting line ends shows that the summary is the only line, without comparing its text.
  EXPECT_EQ(std::count(checked.begin(), checked.end(), '\n'), 1) << checked;
  EXPECT_EQ(checked.find("job-start text"), std::string::npos) << "--check lists nothing";

  // The job-binding application's first page leaves only the job head: still a valid stream.
  StreamBuilder head;
  head.Text(kJobStart, kJobText);
  head.Frame(kBlob, SettingsBlob());
  EXPECT_EQ(Dump(head.bytes()).status, kStreamValid);
}

// A job stopped before its completion ends with an empty job-aborted frame wherever it was: before
// its first page, between pages, inside a page and even inside a bitmap's rows. It reads as a
// whole, is summed up as aborted and exits with 0.
TEST_F(Zemadump, AnAbortedJobIsListedAsAbortedWhereverItStopped) {
  // Each build makes the job up to the point where it stopped, and the loop appends the aborted
  // frame. The frame totals include that one: a build that adds nothing gives 1 frame.
  struct Case {
    const char* name;
    std::function<void(StreamBuilder&)> build;  // the job up to its abort
    const char* where;
    const char* summary;
  } cases[] = {
      {"before its first page", [](StreamBuilder&) {}, "job aborted after 0 complete pages\n",
       "1 frames, 0 pages, 0 records: aborted\n"},
      {"after the job head",
       [](StreamBuilder& s) {
         s.Text(kJobStart, kJobText);
         s.Frame(kBlob, SettingsBlob());
       },
       "job aborted after 0 complete pages\n", "3 frames, 0 pages, 0 records: aborted\n"},
      {"between pages", [](StreamBuilder& s) { s = JobWithFirstPage(); }, "job aborted after 1 complete pages\n",
       "8 frames, 1 pages, 8 records: aborted\n"},
      {"right after a page start",
       [](StreamBuilder& s) {
         // Seven frames of the first job, these two and the aborted frame make 10. The page counts
         // as the second as soon as its start text is there, although it has no records yet.
         s = JobWithFirstPage();
         s.Text(kPageStart, "\x1b[ZP");
         s.Frame(kEmpty, {});
       },
       "job aborted inside page 2\n", "10 frames, 2 pages, 8 records: aborted\n"},
      {"inside a bitmap's rows",
       [](StreamBuilder& s) {
         s = JobWithFirstPage();
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(4, 2, 4, 0, 8);
         // The bitmap has its head and two of its four rows here. It still counts as a record, so
         // the total is 8 + 3 = 11.
         s.Frame(kList, PageStartRecord(10, 10, 600) + CommentRecord("StartPage : 12:00:00.000") +
                            Bytes(bitmap.begin(), bitmap.begin() + 56 + 16));
       },
       "job aborted inside page 2\n", "11 frames, 2 pages, 11 records: aborted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder s;
    c.build(s);
    const size_t at = s.Frame(kAborted, {});
    DumpRun run = Dump(s.bytes());
    EXPECT_EQ(run.status, kStreamValid) << run.err;
    EXPECT_EQ(run.err, "");
    char frame[64];
    // `at` is where the aborted frame's header begins, printed as eight hexadecimal digits as the
    // listing does for every frame.
    std::snprintf(frame, sizeof frame, "%08zx  F6 job aborted, 0 bytes\n", at);
    for (const std::string& expected : {std::string(frame), std::string(c.where), std::string(c.summary)})
      EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n--- listing:\n" << run.out;
    EXPECT_EQ(Dump(s.bytes(), "--check").status, kStreamValid);
    // The exit code is the same for a complete and an aborted job, so the reader is also called
    // directly for its `aborted` flag.
    const StreamReport report = ReadJobStream(s.bytes(), nullptr);
    EXPECT_TRUE(report.valid) << report.problem;
    EXPECT_TRUE(report.aborted);
  }
  // A complete job is not taken for an aborted one.
  EXPECT_FALSE(ReadJobStream(JobWithFirstPage().bytes(), nullptr).aborted);
}

struct Malformed {
  const char* name;
  std::function<size_t(StreamBuilder&)> build;  // appends to a valid first page; answers the offset of the fault
  const char* message;
};

// Each case appends one fault to a valid first page and answers where it must be reported: at a
// frame's header, or at a record inside the frame. For a record the offset is the frame's plus 8
// for its header plus the sizes of the records before it, so + 8 + 16 means right behind the page
// start record.
TEST_F(Zemadump, AMalformedStreamEndsWithTheOffsetOfItsFirstProblem) {
  const Malformed cases[] = {
      {"bad frame type", [](StreamBuilder& s) { return s.Frame(0xF2, {1, 2, 3, 4}); }, "unknown frame type 0xf2"},
      {"header bytes not zero",
       [](StreamBuilder& s) { return s.Raw({0xF4, 0, 1, 0, 0, 0, 0, 0}); },
       "frame header bytes 1-3 are 00 01 00, not zero"},
      {"length past the end",
       [](StreamBuilder& s) { return s.Frame(kPageStart, {1, 2, 3}, 1000); },
       "page-start text frame of 1000 bytes runs past the end of the stream (3 bytes left)"},
      {"header cut off", [](StreamBuilder& s) { return s.Raw({0xF4, 0, 0}); }, "the stream ends inside a frame header"},
      {"unaligned display-list frame",
       [](StreamBuilder& s) {
         // Page-start text and an empty frame must come before a display list. Without them the
         // reader would report the order of the frames and never reach the fault meant here; the
         // cases below open their second page the same way.
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // These bytes also lack a page start record, but the frame's length is judged before its
         // records, so the length is what gets reported.
         return s.Frame(kList, {0x61, 0, 0, 0, 0, 0});
       },
       "display-list frame of 6 bytes, not a multiple of 4"},
      {"unaligned record",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes fill = FillRecord(0, 0, 1, 1);
         // The length is stored low byte first from offset 4, so this turns 40 into 38 while the
         // record keeps its 40 bytes.
         fill[4] = 38;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + fill) + 8 + 16;
       },
       "area fill record of 38 bytes, not a multiple of 4"},
      {"page-start text before the empty frame",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         return s.Frame(kList, PageStartRecord(10, 10, 600));
       },
       "display list frame out of order: page-start text is followed by an empty frame (F0)"},
      {"display list between pages",
       [](StreamBuilder& s) { return s.Frame(kList, PageStartRecord(10, 10, 600)); },
       "display list frame out of order: after a page comes page-start text (F4)"},
      {"settings blob inside the document",
       [](StreamBuilder& s) { return s.Frame(kBlob, SettingsBlob()); },
       "settings blob frame out of order"},
      {"record past its frame",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes fill = FillRecord(0, 0, 1, 1);
         // The frame ends after 24 of the fill's 40 bytes. The rest does follow in the next frame,
         // but a fill may not run on from frame to frame as a bitmap's rows may.
         const size_t at = s.Frame(kList, PageStartRecord(10, 10, 600) + Bytes(fill.begin(), fill.begin() + 24));
         s.Frame(kList, Bytes(fill.begin() + 24, fill.end()) + PageEndRecord());
         return at + 8 + 16;
       },
       "area fill record of 40 bytes runs past its frame (24 bytes left)"},
      {"bitmap split inside a row",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(4, 2, 4, 0, 8);
         // 12 bytes are one row of 8 and half of the next. A split after 16 bytes, between two
         // rows, is accepted in the valid document above.
         const size_t at = s.Frame(kList, PageStartRecord(10, 10, 600) + Bytes(bitmap.begin(), bitmap.begin() + 56 + 12));
         s.Frame(kList, Bytes(bitmap.begin() + 56 + 12, bitmap.end()) + PageEndRecord());
         return at + 8 + 16;
       },
       "bitmap record is split between frames inside a row of 8 bytes"},
      {"bitmap rows missing at the page end",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(4, 2, 4, 0, 8);
         // Two of the four rows are there and 16 bytes are missing. The gap shows only when the
         // page-end text arrives, yet the offset reported is that of the bitmap record.
         const size_t at = s.Frame(kList, PageStartRecord(10, 10, 600) + Bytes(bitmap.begin(), bitmap.begin() + 56 + 16));
         s.Text(kPageEnd, "");
         return at + 8 + 16;
       },
       "bitmap record runs past its frames: 16 bytes of its rows are missing"},
      {"display list without its page start",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // Only the frame header is added, because the fault is the very first record.
         return s.Frame(kList, RopRecord(0xCC) + PageEndRecord()) + 8;
       },
       "the display list of page 2 begins with raster operation (0x31), not page start (0x60)"},
      {"page without its page end",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         s.Frame(kList, PageStartRecord(10, 10, 600));
         // A missing record has no place of its own, so the problem is reported at the page-end
         // text, where its absence is noticed.
         return s.Text(kPageEnd, "");
       },
       "page 2 ends without its page end record (0x61)"},
      {"record after the page end",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // 20 is the page start record of 16 bytes and the page end record of 4.
         return s.Frame(kList, PageStartRecord(10, 10, 600) + PageEndRecord() + RopRecord(0xCC)) + 8 + 20;
       },
       "raster operation record after the page end record of page 2"},
      {"stream ends inside a page",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         s.Frame(kList, PageStartRecord(10, 10, 600));
         // The offset is the length of the stream, one past its last byte, since nothing in the
         // bytes themselves is wrong.
         return s.bytes().size();
       },
       "the stream ends inside page 2"},
      {"unknown opcode",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         return s.Frame(kList, PageStartRecord(10, 10, 600) + Bytes{0x99, 0, 0, 0}) + 8 + 16;
       },
       "unknown record opcode 0x99"},
      {"record fields against its length",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes colour = ColourRecord(0xFF);
         // With 0x01 the flags announce one colour, 4 header bytes and 4 for the colour, which
         // matches the length byte of 8. With 0x09 they ask for 12.
         colour[2] = 0x09;  // a second colour announced, none there
         return s.Frame(kList, PageStartRecord(10, 10, 600) + colour) + 8 + 16;
       },
       "colours record: length 8 does not match its colour flags (12)"},
      {"bitmap rows against its length",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(0, 100, 10, 6, 16);
         // Offset 36 is the source height. The record's length is 56 + 8 for the padded palette +
         // 10 rows of 16 = 224, while eleven rows would need 240.
         bitmap[36] = 11;  // one row more than the record holds
         return s.Frame(kList, PageStartRecord(10, 10, 600) + bitmap) + 8 + 16;
       },
       "bitmap record: length 224 does not match its header, palette and rows (240)"},
      {"path work count",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes path = LinePathRecord(3, 1);
         // The builder's count for three lines is 3 * 3 + 3 = 12, so 13 is one too many.
         path[24] = 13;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + path) + 8 + 16;
       },
       "line path record: work count 13, but the figures give 12"},
      {"several-figures flag on one figure",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes path = LinePathRecord(3, 1);
         path[2] |= 0x10;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + path) + 8 + 16;
       },
       "line path record: one figure, but the several-figures flag is set"},
      {"path bounds inside out",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes path = LinePathRecord(3, 1);
         path[16] = 0xFF;  // right -1 left of left 0
         // All four bytes of the right edge must be 0xFF to read as -1; the first alone would make
         // it 255, a valid edge.
         path[17] = path[18] = path[19] = 0xFF;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + path) + 8 + 16;
       },
       "line path record: bounds (0,0)-(-1,10) turned inside out"},
      {"pattern flag without pattern bytes",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         return s.Frame(kList, PageStartRecord(10, 10, 600) + Bytes{0x40, 0x80, 32, 1, 0, 0, 0, 0}) + 8 + 16;
       },
       "pattern brush record: pattern flag set with 0 pattern bytes"},

      {"compressed glyph run past its bitmap",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // An 8 x 4 glyph has one byte a row, four in all, and the run announced in the first byte
         // goes beyond them. The message counts within the compressed bytes, the offset still
         // points to the record.
         return s.Frame(kList, PageStartRecord(10, 10, 600) + GlyphLoadRecord(u'x', 8, 4, 2, {0x80 | 0x18 | 3, 0x3C})) + 8 + 16;
       },
       "glyph load record: run past the end of the bitmap at byte 0 of the compressed bitmap"},
      {"raw glyph bitmap of the wrong size",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // The builder pads the record to a multiple of 4 but announces the 3 bytes it was given,
         // so the alignment is right and only the size is wrong: 8 x 4 pixels take 4.
         return s.Frame(kList, PageStartRecord(10, 10, 600) + GlyphLoadRecord(u'x', 8, 4, 0, {1, 2, 3})) + 8 + 16;
       },
       "glyph load record: raw bitmap of 3 bytes for a 8x4 glyph (4)"},
      {"bitmap bounds other than its destination",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(0, 100, 10, 6, 16);
         bitmap[16] = 111;  // the right edge one pixel past the destination
         return s.Frame(kList, PageStartRecord(10, 10, 600) + bitmap) + 8 + 16;
       },
       "bitmap record: bounds (10,20)-(111,30) differ from the destination (10,20) 100x10"},
      {"non-zero palette fill",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes bitmap = BitmapRecord(0, 100, 10, 6, 16);
         // The palette's 6 bytes lie at 56 to 61, and 62 and 63 fill it up to a multiple of 4.
         bitmap[62] = 1;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + bitmap) + 8 + 16;
       },
       "bitmap record: palette fill byte 62 is 0x01, not 0"},
      {"non-zero comment fill",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes comment = CommentRecord("notes");  // 5 text bytes and 3 fill bytes
         // Behind the 4 header bytes the text takes bytes 4 to 8, which leaves 9 to 11 as fill;
         // the middle one is changed.
         comment[10] = 'x';
         return s.Frame(kList, PageStartRecord(10, 10, 600) + comment) + 8 + 16;
       },
       "comment record: fill byte 10 is 0x78, not 0"},
      {"non-zero colour fill",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         Bytes colour = ColourRecord(0xFF);
         colour[7] = 1;
         return s.Frame(kList, PageStartRecord(10, 10, 600) + colour) + 8 + 16;
       },
       "colours record: fill byte 7 is 0x01, not 0"},
      {"garbled StartPage comment",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         return s.Frame(kList, PageStartRecord(10, 10, 600) + CommentRecord("StartPage : 12:0x:00.000")) + 8 + 16;
       },
       "page 2: the comment \"StartPage : 12:0x:00.000\" does not end in a time of day"},
      {"StartPage comment away from the page start",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // The comment itself is well formed. Its offset is behind the page start record of 16
         // bytes and the raster operation of 4.
         return s.Frame(kList, PageStartRecord(10, 10, 600) + RopRecord(0xCC) +
                                   CommentRecord("StartPage : 12:00:00.000")) + 8 + 20;
       },
       "page 2: the StartPage comment comes only right after the page start record"},
      {"drawing after the SendPage comment",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         // The fill stands behind the page start record (16) and the comment: 23 characters and 4
         // header bytes, filled up to 28.
         return s.Frame(kList, PageStartRecord(10, 10, 600) + CommentRecord("SendPage : 12:00:00.000") +
                                   FillRecord(0, 0, 1, 1)) + 8 + 16 + 28;
       },
       "page 2: area fill record after the SendPage comment"},
      {"a second job-start text",
       [](StreamBuilder& s) {
         s.Text(kPageStart, "");
         s.Frame(kEmpty, {});
         s.Frame(kList, PageStartRecord(10, 10, 600) + PageEndRecord());
         s.Text(kPageEnd, "");
         s.Text(kJobStart, kJobText);
         // The job-start text straight after the last page is let through; the offset answered
         // here is that of the one following it, which is the fault.
         return s.Text(kJobStart, kJobText);
       },
       "a second job-start text"},
      {"a frame after the job-aborted frame",
       [](StreamBuilder& s) {
         s.Frame(kAborted, {});
         return s.Text(kPageStart, "");
       },
       "page-start text frame out of order: the job-aborted frame (F6) is the last frame of the stream"},
      {"a second job-aborted frame",
       [](StreamBuilder& s) {
         s.Frame(kAborted, {});
         return s.Frame(kAborted, {});
       },
       "a second job-aborted frame (F6)"},
      {"a job-aborted frame that is not empty",
       [](StreamBuilder& s) { return s.Frame(kAborted, {0, 0, 0, 0}); },
       "job-aborted frame of 4 bytes, not empty"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    // A new job for each case, because the builds append to the stream they are given.
    StreamBuilder s = JobWithFirstPage();
    const size_t offset = c.build(s);
    DumpRun run = Dump(s.bytes());
    EXPECT_EQ(run.status, kStreamMalformed) << run.out;
    // The blank behind the number ends the match, so that an expected offset of 158 is not found
    // in a reported 1587.
    EXPECT_NE(run.err.find("malformed job stream at offset " + std::to_string(offset) + " "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }

  // The head of a stream.
  struct Head {
    // These streams are whole, not appended to a valid page, because their faults lie in the job
    // head itself. Only the message is compared, not the offset.
    Bytes stream;
    const char* message;
  } heads[] = {
      {StreamBuilder().bytes() + Bytes{0xF4, 0, 0, 0, 0, 0, 0, 0}, "a job stream begins with job-start text (F3)"},
      {Bytes{0xF3, 0, 0, 0, 0, 0, 0, 0, 0xF7, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4},
       "settings blob of 4 bytes, shorter than a devmode of 1236"},
  };
  for (const Head& h : heads) {
    DumpRun run = Dump(h.stream);
    EXPECT_EQ(run.status, kStreamMalformed);
    EXPECT_NE(run.err.find(h.message), std::string::npos) << run.err;
  }
  StreamBuilder blob;
  blob.Text(kJobStart, "");
  // 1236 bytes are enough for the shortest blob accepted, but the size fields inside announce 220
  // + 2000 = 2220, so this reaches the check behind the one for a short blob.
  blob.Frame(kBlob, SettingsBlob(220, 2000, 1236));
  EXPECT_NE(Dump(blob.bytes()).err.find("settings blob of 1236 bytes for a devmode of 220 + 2000 bytes"), std::string::npos);

  EXPECT_EQ(Dump({}, "--no-such-option extra").status, kUsage);
}

// Asked for its usage, zemadump prints it and succeeds; arguments that do not read are refused
// with the usage on standard error, after a line that says what is wrong: an option is never
// taken for the file's name.
TEST_F(Zemadump, PrintsItsUsageWhenAskedAndRefusesArgumentsThatDoNotRead) {
  const struct {
    const char* arguments;
    int status;
    bool on_output;
    const char* said;  // the line before the usage
  } cases[] = {
      {"--help", 0, true, ""},
      {"-h", 0, true, ""},
      {"", kUsage, false, "zemadump: no file named\n"},
      {"a.zjs b.zjs c.zjs", kUsage, false, "zemadump: one file at a time\n"},
      {"--check", kUsage, false, "zemadump: --check needs the file to check\n"},
      {"--list", kUsage, false, "zemadump: no option --list\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Run and not Dump, which would add a file name. The files named in the table do not exist:
    // the arguments must be refused before anything is opened.
    const DumpRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    const std::string& usage = c.on_output ? run.out : run.err;
    // rfind from position 0 can match only at the very start, so the expected line must come first
    // while more of the usage may follow it.
    EXPECT_EQ(usage.rfind(std::string(c.said) + "usage: zemadump [--check] FILE.zjs\n", 0), 0u) << run.out << run.err;
    EXPECT_EQ((c.on_output ? run.err : run.out), "");
  }
}

// A stream without its job-start text is no job, whatever else it lacks: an empty file is refused
// at its start, listed or checked.
TEST_F(Zemadump, AStreamWithoutItsJobStartIsNoJob) {
  for (const char* options : {"", "--check"}) {
    SCOPED_TRACE(options);
    // An empty list of bytes leaves a file that exists with length 0, which is a malformed stream
    // and not a file that cannot be read.
    const DumpRun run = Dump({}, options);
    EXPECT_EQ(run.status, kStreamMalformed) << run.out;
    EXPECT_NE(run.err.find(": malformed job stream at offset 0 (0x0): the stream ends before its job-start text (F3): "
                           "it holds no job\n"),
              std::string::npos)
        << run.err;
    // The summary of a good job ends in "valid", so the word must not appear on standard output,
    // with or without --check.
    EXPECT_EQ(run.out.find("valid"), std::string::npos) << run.out;
  }
}

// What cannot be opened as a file is refused with a message, never with a crash.
TEST_F(Zemadump, RefusesWhatItCannotOpen) {
  // A folder and a name with nothing behind it: one exists but cannot be read as a file, the other
  // does not exist.
  for (const std::string& path : {folder_.string(), (folder_ / "missing.zjs").string()}) {
    SCOPED_TRACE(path);
    FILE* pipe = popen((std::string(ZEMA_BIN_DIR_PATH) + "/zemadump " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
    const int status = pclose(pipe);
    // The status is that of the shell. A crash shows here as a signal, or as an exit code the
    // shell makes from it, which then differs from the one expected below.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kUsage);
    EXPECT_NE(out.find("zemadump: cannot read " + path + ": "), std::string::npos) << out;
  }
}

// The reader takes the stream as it comes: a job whose bitmap rows make up most of a gigabyte is
// read through from a source that never holds them, and a source that ends early is a problem.
TEST(ZemadumpReader, ReadsAStreamAsItComes) {
  StreamBuilder head = JobWithFirstPage();
  head.Text(kPageStart, "");
  head.Frame(kEmpty, {});
  const uint32_t width = 8192, rows = 32768;  // 24-bit rows: 768 MiB in all
  // The record is built with a single row and cut back to its 56-byte head, so the 768 MiB of rows
  // (32768 of 8192 * 3 = 24576 bytes) are never allocated.
  Bytes bitmap = BitmapRecord(4, width, 1, 0, width * 3);
  bitmap.resize(56);
  // The fields that depend on the number of rows are set by hand and must agree, or the reader
  // would refuse the record: its length at 4, the lower bound at 20, the source height at 36 and
  // the destination height at 52.
  Put32At(bitmap, 4, 56 + rows * width * 3);
  Put32At(bitmap, 20, 20 + rows);
  Put32At(bitmap, 36, rows);
  Put32At(bitmap, 52, rows);
  // The frame's length counts the page start record, the bitmap's head and rows, the SendPage
  // comment of 28 bytes and the page end record of 4. The sum must match what `before`, the
  // generated rows and `after` really give.
  const uint64_t frame = 16 + 56 + uint64_t{rows} * width * 3 + 28 + 4;
  Bytes list_header{kList, 0, 0, 0};
  Put32(list_header, uint32_t(frame));
  // Everything up to the first byte of the rows; `after` holds everything behind their last byte,
  // so only these two small pieces are kept in memory.
  Bytes before = head.bytes() + list_header + PageStartRecord(10, 10, 600) + bitmap;
  Bytes after = CommentRecord("SendPage : 12:00:00.000") + PageEndRecord();
  StreamBuilder tail;
  tail.Text(kPageEnd, "");
  after = after + tail.bytes();
  const uint64_t rows_bytes = uint64_t{rows} * width * 3, size = before.size() + rows_bytes + after.size();
  // `after` is 28 + 4 + 8 = 40 bytes, so a cut of 1000 ends the source 960 bytes before the end of
  // the bitmap's rows.
  for (const uint64_t cut : {uint64_t{0}, uint64_t{1000}}) {
    SCOPED_TRACE(cut);
    uint64_t at = 0;
    // Works like a file read: it fills `out` with up to `count` bytes from the position `at`,
    // which it moves on, and answers fewer once the source is used up.
    const ReadBytes read = [&](uint8_t* out, size_t count) -> size_t {
      const uint64_t end = size - cut;
      size_t given = 0;
      // One request may reach from one part of the stream into the next, so each turn copies from
      // a single part and the loop goes on until the request is met or the source ends.
      while (given < count && at < end) {
        // While `at` is still inside `before` this wraps round to a huge number, so it may be used
        // only after the first branch has ruled that out.
        const uint64_t in_rows = at - before.size();
        size_t n;
        if (at < before.size()) {
          n = std::min<uint64_t>(count - given, before.size() - at);
          std::memcpy(out + given, before.data() + at, n);
        } else if (in_rows < rows_bytes) {
          // Limited by the request, the rows left and the end of the source; the last one matters
          // when the cut falls inside the rows.
          n = std::min<uint64_t>({count - given, rows_bytes - in_rows, end - at});
          std::memset(out + given, 0x5A, n);
        } else {
          n = std::min<uint64_t>({count - given, size - at, end - at});
          std::memcpy(out + given, after.data() + (at - before.size() - rows_bytes), n);
        }
        given += n;
        at += n;
      }
      return given;
    };
    // The reader is told the full size in both rounds, so with the cut the source gives less than
    // was announced.
    const StreamReport report = ReadJobStream(size, read, nullptr);
    if (cut == 0) {
      EXPECT_TRUE(report.valid) << report.problem << " at " << report.offset;
      // The small first page and the large one.
      EXPECT_EQ(report.pages, 2);
    } else {
      EXPECT_FALSE(report.valid);
      EXPECT_EQ(report.problem, "the stream could not be read to its end");
    }
  }
}

}  // namespace
}  // namespace zemadump::testing
