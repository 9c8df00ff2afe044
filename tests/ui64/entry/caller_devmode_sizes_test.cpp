// Every export that takes a caller's devmode, handed devmodes whose size fields lie: each buffer
// is exactly as long as its header declares (never shorter than the size fields themselves), so
// a read of one byte past what the caller handed over is caught. Whatever the sizes, the call
// answers without reading or writing outside the caller's buffers, and a devmode it hands out is
// this driver's whole devmode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../ui_library.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

using Buffer = std::vector<BYTE>;
DEVMODEW* Devmode(Buffer& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }

constexpr size_t kSizeFieldsEnd = offsetof(DEVMODEW, dmFields);  // dmSize and dmDriverExtra end here
constexpr WORD kPublic = sizeof(DEVMODEW);

struct Sizes {
  const char* name;
  WORD size;
  int extra;  // -1: the driver's own private size
  int extra_delta;
};

// The sizes a corruptor tries: none, small, one either side of each boundary, and the largest.
constexpr Sizes kSizes[] = {
    {"nothing", 0, 0, 0},
    {"two bytes", 2, 0, 0},
    {"ends before the fields", static_cast<WORD>(kSizeFieldsEnd), 0, 0},
    {"ends inside the fields", static_cast<WORD>(kSizeFieldsEnd + 3), 0, 0},
    {"ends after the fields", static_cast<WORD>(kSizeFieldsEnd + 4), 0, 0},
    {"public less one", kPublic - 1, 0, 0},
    {"public only", kPublic, 0, 0},
    {"public more one", kPublic + 1, 0, 0},
    {"private less one", kPublic, -1, -1},
    {"private more one", kPublic, -1, 1},
    {"private nothing, sizes wrong", 0, -1, 0},
    {"largest private", kPublic, 0xFFFF, 0},
    {"largest both", 0xFFFF, 0xFFFF, 0},
};

class CallerDevmodeSizes : public UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    if (HasFatalFailure()) return;
    own_ = DefaultDevmode();
    ASSERT_FALSE(own_.empty());
    private_size_ = Devmode(own_)->dmDriverExtra;
  }

  // A devmode of the printer's own settings asking for collation, with the size fields given and
  // cut (or padded with zeros) to exactly the length they declare.
  Buffer Lying(const Sizes& s) const {
    const WORD extra = static_cast<WORD>(s.extra < 0 ? private_size_ + s.extra_delta : s.extra);
    Buffer whole = own_;
    Devmode(whole)->dmFields |= DM_COLLATE;
    Devmode(whole)->dmCollate = DMCOLLATE_TRUE;
    const size_t length = std::max(kSizeFieldsEnd, size_t{s.size} + extra);
    whole.resize(std::max(whole.size(), length), 0);
    Devmode(whole)->dmSize = s.size;
    Devmode(whole)->dmDriverExtra = extra;
    return Buffer(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));  // allocated to its length
  }

  static void ExpectWhole(const Buffer& out, size_t size) {
    const auto* d = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(d->dmSize, kPublic);
    EXPECT_EQ(size_t{d->dmSize} + d->dmDriverExtra, size);
  }

  Buffer own_;
  WORD private_size_ = 0;
};

TEST_F(CallerDevmodeSizes, EveryEntryReadsOnlyWhatTheCallerHandedOver) {
  const size_t whole = own_.size();
  auto* name = const_cast<LPWSTR>(kSamplePrinter);
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(s.name);
    {
      Buffer in = Lying(s), out(whole, 0xA5);
      const Buffer before = in;
      EXPECT_EQ(ui_.document_properties(nullptr, printer_, name, Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER),
                IDOK);
      ExpectWhole(out, whole);
      EXPECT_EQ(in, before) << "the caller's input is not written";
    }
    {
      Buffer in = Lying(s), out(whole, 0xA5);
      DOCUMENTPROPERTYHEADER header{};
      header.cbSize = sizeof header;
      header.hPrinter = printer_;
      header.pszPrinterName = name;
      header.pdmIn = Devmode(in);
      header.pdmOut = Devmode(out);
      header.cbOut = static_cast<DWORD>(out.size());
      header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
      EXPECT_GT(ui_.document_sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 0);
      ExpectWhole(out, whole);
    }
    for (DWORD mode : {DWORD{CDM_CONVERT}, DWORD{CDM_CONVERT351}}) {
      Buffer in = Lying(s), out(whole, 0);
      if (mode == CDM_CONVERT) std::memcpy(out.data(), own_.data(), kPublic);  // the caller names the layout
      LONG size = static_cast<LONG>(out.size());
      ui_.convert(name, Devmode(in), Devmode(out), &size, mode);  // refused or converted, within the buffers
    }
    {
      Buffer in = Lying(s);
      std::vector<WORD> papers(4096);
      EXPECT_GT(ui_.capabilities(printer_, name, DC_PAPERS, papers.data(), Devmode(in)), 0u);
    }
    {
      Buffer in = Lying(s);
      char16_t reason[256] = {};
      DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer_, Devmode(in), reason, 256, 0};
      ui_.query_print(&query);
    }
  }
}

}  // namespace
}  // namespace zema::testing
