// What the no-sheet document path makes of the caller's input devmode: one it cannot read the
// layout of gives the printer's settings whole, never a header over the caller's own bytes, and
// without DM_IN_BUFFER the input is not looked at at all.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "../ui_library.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

constexpr LONG kDevmodeSize = 1236;
constexpr BYTE kCallerBytes = 0xCD;

using Buffer = std::vector<BYTE>;
DEVMODEW* Devmode(Buffer& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }

class NoSheetInput : public UiLibraryTest {
 protected:
  LPWSTR Name() { return const_cast<LPWSTR>(kSamplePrinter); }
  // The printer's document settings as the driver answers them without an input.
  Buffer Settings() {
    Buffer out(kDevmodeSize, kCallerBytes);
    EXPECT_EQ(ui_.document_properties(nullptr, printer_, Name(), Devmode(out), nullptr, DM_OUT_BUFFER), IDOK);
    return out;
  }
  // A devmode header of `size` bytes with dmSpecVersion `version`, no private part, asking for
  // landscape and 9 copies.
  static Buffer Header(WORD size, WORD version) {
    Buffer d(size, 0);
    DEVMODEW full{};
    full.dmSpecVersion = version;
    full.dmSize = size;
    full.dmFields = DM_ORIENTATION | DM_COPIES;
    full.dmOrientation = DMORIENT_LANDSCAPE;
    full.dmCopies = 9;
    std::memcpy(d.data(), &full, size < sizeof full ? size : sizeof full);
    return d;
  }
};

// The printer's settings handed back in come back byte for byte: nothing derived while the
// driver took them (the balance macro's default from the resolution) differs the second time.
TEST_F(NoSheetInput, ThePrinterSettingsHandedInAgainComeBackAsTheyAre) {
  Buffer own = Settings();
  Buffer again(kDevmodeSize, kCallerBytes);
  ASSERT_EQ(ui_.document_properties(nullptr, printer_, Name(), Devmode(again), Devmode(own),
                                    DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  for (LONG i = 0; i < kDevmodeSize; ++i) {
    if (own[i] == again[i]) continue;
    ADD_FAILURE() << "byte " << i << " was " << int(own[i]) << ", then " << int(again[i]);
    break;
  }
}

// What a merge of the printer's own settings answers: the defaults a refused input gets.
TEST_F(NoSheetInput, AnInputWhoseLayoutCannotBeToldGivesThePrinterSettingsWhole) {
  Buffer own = Settings();
  ASSERT_EQ(Devmode(own)->dmSize + Devmode(own)->dmDriverExtra, kDevmodeSize);
  Buffer settings(kDevmodeSize, kCallerBytes);
  ASSERT_EQ(ui_.document_properties(nullptr, printer_, Name(), Devmode(settings), Devmode(own),
                                    DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  for (WORD size : {WORD{76}, WORD{120}, WORD{200}, WORD{219}}) {
    SCOPED_TRACE(size);
    Buffer in = Header(size, 0);
    const Buffer in_before = in;
    Buffer out(kDevmodeSize, kCallerBytes);
    const LONG answer =
        ui_.document_properties(nullptr, printer_, Name(), Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(out == settings) << "the whole result devmode, none of the caller's bytes left";
    EXPECT_EQ(in, in_before);
  }
}

// The same headers with a dmSpecVersion of their own are devmodes of an older layout: their
// public fields are taken and the answer is written in their size.
TEST_F(NoSheetInput, AShortHeaderWithItsSpecVersionIsMerged) {
  Buffer in = Header(188, 0x0320);
  Buffer out(kDevmodeSize, kCallerBytes);
  ASSERT_EQ(ui_.document_properties(nullptr, printer_, Name(), Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(Devmode(out)->dmCopies, 9);
  EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(NoSheetInput, WithoutAnInputBufferTheInputIsNeverRead) {
  const Buffer settings = Settings();
  // Another driver's devmode asking for other settings, and one the caller may not read at all.
  Buffer other = Header(220, 0x0401);
  const long page = sysconf(_SC_PAGESIZE);
  void* unreadable = mmap(nullptr, static_cast<size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(unreadable, MAP_FAILED);
  for (DEVMODEW* input : {Devmode(other), static_cast<DEVMODEW*>(unreadable)}) {
    for (DWORD mode : {DWORD{DM_OUT_BUFFER}, DWORD{DM_OUT_BUFFER | DM_UPDATE}}) {
      Buffer out(kDevmodeSize, kCallerBytes);
      EXPECT_EQ(ui_.document_properties(nullptr, printer_, Name(), Devmode(out), input, mode), IDOK) << mode;
      EXPECT_TRUE(out == settings) << mode;
    }
  }
  munmap(unreadable, static_cast<size_t>(page));
}

}  // namespace
}  // namespace zema::testing
